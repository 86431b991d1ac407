// The byte stream through which the library reads and writes: an operating-system file, a file
// opened through the calling thread's I/O callbacks, or a block of memory.
#ifndef VTDIC_FILE_H
#define VTDIC_FILE_H

#include <cstdint>
#include <memory>
#include <string>

#include <vtdic/export.h>

// Flag bits of a file object.
constexpr uint16_t kFileCreate = 0x0001;        // create the file, or empty it when it exists
constexpr uint16_t kFileRead = 0x0002;          // read access
constexpr uint16_t kFileWrite = 0x0004;         // write access
constexpr uint16_t kFileTemporary = 0x0008;     // with kFileCreate: a new unique "DIC..." file in
                                                // the folder named by the name (the system's
                                                // temporary folder when it is empty)
constexpr uint16_t kFileMemory = 0x0010;        // no file: the bytes live in a memory block
constexpr uint16_t kFileCallbacks = 0x0020;     // go through the calling thread's I/O callbacks
constexpr uint16_t kFileOwned = 0x0040;         // the object owns the handle or block: a plain
                                                // Close releases it
constexpr uint16_t kFileDeleteOnClose = 0x0080; // the file disappears when it is closed
constexpr uint16_t kFileCallerBlock = 0x1000;   // memory mode: the caller's block; never freed,
                                                // grown or shrunk
constexpr uint16_t kFileNoTruncate = 0x2000;    // memory mode: a write of zero bytes
                                                // (truncation) is refused

// Flag combinations the library uses.
constexpr uint16_t kFileScratch = 0x00CF;    // a data set's private scratch file
constexpr uint16_t kFileLoadByName = 0x0062; // loading a file by name through the callbacks
constexpr uint16_t kFileSaveByName = 0x0065; // saving a file by name through the callbacks
constexpr uint16_t kFileMessage = 0x008F;    // a connection's message file (not owned: the
                                             // connection closes it with force)

// Seek origins.
enum VDicomFileOrigin : uint16_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Reads and writes are issued to files in pieces of at most this many bytes.
constexpr uint32_t kFilePieceSize = 65000;
// What a file reads ahead after a jump; fills that follow on from the last one double up to a
// piece, so reading forward soon costs a call per piece while small reads at scattered places
// do not each pay for a whole piece.
constexpr uint32_t kFileFirstReadAhead = 4096;
// Sizes and positions are 32-bit in DICOM; nothing may reach beyond this byte offset.
constexpr uint32_t kFileMaxSize = 0xFFFFFFFEu;
// The handle of a closed or never-opened file object.
constexpr intptr_t kFileNoHandle = -1;

// Not copyable: two objects sharing one descriptor would both close it, and the second close
// would hit whatever file reused that descriptor number. An object is used by one thread at a
// time. Every operation returning unsigned int gives 1 for success and 0 for failure.
//
// Files (not memory blocks) are read ahead: a small read that misses the read-ahead bytes
// fills them with one read of at most kFilePieceSize bytes at the position (see
// kFileFirstReadAhead) and is served from them, as are the small reads after it; a seek
// within them moves no file pointer; reads of half kFilePieceSize or more go straight to the
// file. Any write, truncation, close, open or handle change drops them, so the object never
// serves bytes older than its own last write. Bytes written to the file through another
// object or descriptor are seen once this object has been reopened or has adopted its handle
// again.
class VTDIC_API VDicomFile {
public:
  VDicomFile() = default;
  ~VDicomFile();
  VDicomFile(const VDicomFile &) = delete;
  VDicomFile &operator=(const VDicomFile &) = delete;

  // Closes the object (plain close), then opens `name` with `flags`. Memory mode opens an empty
  // stream without a file. Files larger than kFileMaxSize are refused.
  unsigned int Open(const char *name, uint16_t flags);
  // Releases the handle or block when the object owns it (kFileOwned) or force is non-zero;
  // otherwise leaves everything as it is. A closed object is left alone. A block that the
  // object grew from nothing itself stays readable after a plain close; reopening or
  // destroying the object frees it.
  void Close(unsigned int force);

  // Reads count bytes at the position and advances by what was read; 0 when fewer bytes than
  // asked were there (what there was has been copied).
  unsigned int Read(void *buffer, uint32_t count);
  // Writes count bytes at the position and advances; the size follows the position. A count of
  // 0 truncates at the position (operating-system files and memory blocks only). Memory blocks
  // grow as needed; a gap left by a seek past the end is filled with zero bytes.
  unsigned int Write(const void *buffer, uint32_t count);
  // Moves to offset from kSeekStart, kSeekCurrent or kSeekEnd (the size). Memory and
  // operating-system files may be positioned past the end. A target outside 0..kFileMaxSize
  // fails and leaves the position unchanged; a callback file whose seek fails still takes the
  // requested position, and the next read or write seeks again.
  unsigned int Seek(int64_t offset, uint16_t origin);
  uint32_t Tell() const { return m_position; }

  // Closes the object (plain close) and adopts an open handle: a file descriptor, or with
  // kFileCallbacks a handle of the thread's open callback. Position and size are read from it.
  unsigned int SetHandle(intptr_t handle, uint16_t flags);
  // Memory mode: closes the object and adopts a block of size bytes at position 0 (kFileMemory
  // is implied). A block that the object may free or resize (kFileOwned, or no
  // kFileCallerBlock) must come from malloc.
  unsigned int SetHandle(void *block, uint32_t size, uint16_t flags);
  // Closes the object (plain close) and reads and writes the caller's length bytes at data in
  // place: flags become kFileMemory | kFileCallerBlock, plus kFileNoTruncate when fixed is
  // non-zero. The position is kept. Fails for null data or a length of 0.
  unsigned int SetMemoryBuffer(uint8_t *data, uint32_t length, unsigned int fixed);

  // The name given to Open (for temporary files, the folder argument).
  const std::string &GetName() const { return m_name; }
  intptr_t GetHandle() const { return m_handle; }
  uint16_t GetFlags() const { return m_flags; }
  uint32_t GetSize() const { return m_size; }
  // Memory mode: the block (GetSize() bytes are in use); null otherwise.
  const uint8_t *GetMemory() const { return m_pMemory; }

private:
  bool InMemory() const { return (m_flags & kFileMemory) != 0; }
  bool ThroughCallbacks() const { return (m_flags & kFileCallbacks) != 0; }
  void Reset(uint16_t flags);
  void Detach();
  unsigned int OpenFile(const char *name);
  bool AdoptFileHandle(intptr_t handle);
  uint32_t TransferPieces(uint8_t *bytes, uint32_t count, bool write);
  int64_t TransferPiece(uint8_t *bytes, uint32_t count, bool write);
  bool MoveCallbackPointer();
  uint32_t ReadFile(uint8_t *bytes, uint32_t count);
  uint32_t CopyReadAhead(uint8_t *bytes, uint32_t count);
  bool HaveReadAheadMemory();
  bool FillReadAhead(uint32_t wanted);
  bool InReadAhead(uint32_t position) const;
  void DropReadAhead();
  unsigned int ReadMemory(void *buffer, uint32_t count);
  unsigned int WriteMemory(const void *buffer, uint32_t count);
  unsigned int TruncateMemory();
  bool ReserveMemory(uint32_t size);
  void ReleaseMemory();

  std::string m_name;
  intptr_t m_handle = kFileNoHandle;
  uint16_t m_flags = 0;
  uint32_t m_size = 0;     // bytes in the file or block as known to the object
  uint32_t m_position = 0; // current byte offset
  uint8_t *m_pMemory = nullptr;
  uint32_t m_capacity = 0;                 // memory mode: bytes allocated (at least m_size)
  bool m_blockAllocatedHere = false;       // memory mode: nobody but this object holds the block
  int64_t m_callbackPointer = -1;          // where the callback file's own pointer is; -1 unknown
  std::unique_ptr<uint8_t[]> m_pReadAhead; // files: kFilePieceSize bytes, made on first need
  uint32_t m_readAheadStart = 0;           // file offset of the first read-ahead byte
  uint32_t m_readAheadLength = 0;          // read-ahead bytes held; 0 when none
};

#endif
