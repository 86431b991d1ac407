// VDicomDS: a DICOM data set as a tree of elements whose values stay in files: the input the
// data set was loaded from, or the data set's own scratch storage.
#ifndef VTDIC_DATASET_H
#define VTDIC_DATASET_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <vtdic/annotation.h>
#include <vtdic/element.h>
#include <vtdic/export.h>
#include <vtdic/file.h>
#include <vtdic/image.h>
#include <vtdic/iod.h>
#include <vtdic/j2k_options.h>
#include <vtdic/module.h>
#include <vtdic/presentation.h>
#include <vtdic/results.h>
#include <vtdic/tree.h>

struct VDicomDSState;
class VDicomWaveformGroup;
struct VDicomDSInternals;
struct _IMAGEINFO;
namespace vtdic {
class ValueParts;
struct AnnotationLink;
struct AnnotationLinkRelease {
  void operator()(AnnotationLink *link) const;
};
} // namespace vtdic

// Length of the preamble of a file.
constexpr uint16_t kPreambleSize = 128;

// A data set is used by one thread at a time. Element handles stay valid until the element is
// deleted or the data set is reset, reloaded or destroyed. While a debug callback is installed
// (SetDebugDS), operations that take an element handle first check that it belongs to this data
// set and report a foreign one to the callback instead of acting on it.
//
// Not copyable: a copy would share the element records, the files and the internal records
// with its source, and destroying both would release them twice. CopyDS copies deeply.
class VTDIC_API VDicomDS {
public:
  // Values set through the interface go to scratch storage: memory at first, a temporary file
  // ("DIC..." in temporaryPath, or the system's temporary folder when it is null or empty) once
  // it grows large. Nothing is created before the first value is written.
  explicit VDicomDS(const char *temporaryPath = nullptr);
  virtual ~VDicomDS();
  VDicomDS(const VDicomDS &) = delete;
  VDicomDS &operator=(const VDicomDS &) = delete;

  // Empties the data set and sets the flags: each of the pairs 0x0003, 0x000C and 0x0030 is
  // replaced when flags has a bit of it; 0x0400 and 0x1000 are added when given. A class of
  // the IOD dictionary is recorded and its modules are inserted (InsertModule), with only their
  // mandatory elements when 0x1000 is given (always for a directory, which starts without
  // records).
  void InitDS(uint32_t classCode, uint16_t flags);
  // Either pointer may be null. The class code is 0xFFFF when the data set names no known class.
  void GetInfoDS(uint32_t *classCode, uint16_t *flags);
  // An empty DIMSE command set (raw, implicit VR little endian) with the elements of the command
  // and its Command Field set; request zero makes the response (bit 0x8000). An unknown command
  // leaves the command set empty.
  void InitCS(uint16_t commandField, unsigned int request);
  // The Command Field without bit 0x8000 (0 when absent) and whether it is a request.
  void GetInfoCS(uint16_t *commandField, unsigned int *request);
  // Copy the first min(length, 128) bytes of the preamble out or in.
  void GetPreamble(char *buffer, uint16_t length);
  void SetPreamble(const char *buffer, uint16_t length);
  void SetKeepPixelDataIntactFlag(unsigned int keep);
  // VTDIC_DS_KEEP_PIXEL_DATA or 0.
  unsigned int GetKeepPixelDataIntactFlag();
  // Installs the debug callback (null switches the handle check off).
  void SetDebugDS(DICOMELEMENTCALLBACK callback, void *userData);

  // Inserts an element below reference (child non-zero) or beside it; null reference: at the
  // root level. Non-item elements are kept in ascending tag order and unique per list; an item
  // (FFFE,E000) goes to index position of its list (VTDIC_APPEND: at the end). A vr of 0 or UN
  // takes the tag dictionary's VR. SQ, or sequence non-zero, makes an element of undefined
  // length. Null when refused: a busy data set, a group length (element 0000), a delimitation
  // item, (FFFC,FFFC), a duplicate, children for an element of defined length, no memory.
  _DICOMELEMENT *InsertElement(_DICOMELEMENT *reference, unsigned int child, uint32_t tag,
                               uint16_t vr, unsigned int sequence, uint32_t position);
  // Deletes the element with everything below it; returns its next sibling, else its previous
  // sibling, else its parent.
  _DICOMELEMENT *DeleteElement(_DICOMELEMENT *element);
  // Deletes every element, empties the scratch storage, restores the default flags and closes
  // the current input.
  void ResetDS();
  // Deep copy of the children of sourceElement (the source's root level when null) below
  // destinationParent (the root level when null). Elements with a tag the destination level
  // already has are merged: sequences item by item appended, values replaced whole, empty
  // values leaving the destination's as it was. An empty destination first takes the source's
  // flags and preamble. 0 success, 2 refused insertion or no memory, 4 read failure, 5 write
  // failure, 9 null source or a destination inside the copied subtree.
  uint16_t CopyDS(_DICOMELEMENT *destinationParent, VDicomDS *source, _DICOMELEMENT *sourceElement);

  // Navigation. sameLevel non-zero: the element's list; zero: the whole tree in pre-order.
  // includeVolatile zero skips the elements the library derives itself (IsVolatileElement).
  _DICOMELEMENT *GetRootElement(_DICOMELEMENT *element);
  _DICOMELEMENT *GetParentElement(_DICOMELEMENT *element);
  _DICOMELEMENT *GetChildElement(_DICOMELEMENT *element, unsigned int includeVolatile);
  _DICOMELEMENT *GetFirstElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                 unsigned int includeVolatile);
  _DICOMELEMENT *GetLastElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                unsigned int includeVolatile);
  _DICOMELEMENT *GetPrevElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                unsigned int includeVolatile);
  _DICOMELEMENT *GetNextElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                unsigned int includeVolatile);
  // Number of ancestors: 0 at the root level.
  uint32_t GetLevelElement(_DICOMELEMENT *element);
  // 1 when the handle is an element of this data set (a walk of the whole tree).
  unsigned int ExistsElement(_DICOMELEMENT *element);
  // 1 for the image description, palette, transfer syntax and directory offset elements and
  // for the fragments of encapsulated pixel data.
  unsigned int IsVolatileElement(_DICOMELEMENT *element);
  // The header offset recorded for the element by the last load with VTDIC_DS_ELEMENT_OFFSETS,
  // else 0.
  uint32_t GetElementOffset(_DICOMELEMENT *element);
  // The length the element had in the input of the last load: the defined length of a
  // sequence or item that was read with one; the element's length otherwise (for containers
  // VTDIC_UNDEFINED_LENGTH: read with undefined length, or made through the interface). Not
  // updated by later changes of the tree. 0 for a null or foreign handle.
  uint32_t GetFileLengthElement(_DICOMELEMENT *element);

  // Search by tag, volatile elements included, in the walk chosen by sameLevel.
  _DICOMELEMENT *FindFirstElement(_DICOMELEMENT *element, uint32_t tag, unsigned int sameLevel);
  _DICOMELEMENT *FindLastElement(_DICOMELEMENT *element, uint32_t tag, unsigned int sameLevel);
  _DICOMELEMENT *FindNextElement(_DICOMELEMENT *element, unsigned int sameLevel);
  _DICOMELEMENT *FindPrevElement(_DICOMELEMENT *element, unsigned int sameLevel);

  // Raw values, in native byte order. The getters copy min(length, value length - offset)
  // bytes and fail for an empty value or one of undefined length. SetBinaryValue replaces the
  // whole value; an odd length gets one fill byte. InsertBinaryValue inserts length bytes (zero
  // bytes when data is null) before offset, at the end when offset is past it, without a fill
  // byte. 1 success, 0 failure.
  unsigned int GetBinaryValue(_DICOMELEMENT *element, void *buffer, uint32_t length);
  unsigned int GetBinaryValue(_DICOMELEMENT *element, void *buffer, uint32_t offset,
                              uint32_t length);
  unsigned int SetBinaryValue(_DICOMELEMENT *element, const void *buffer, uint32_t length);
  unsigned int InsertBinaryValue(_DICOMELEMENT *element, const void *data, uint32_t offset,
                                 uint32_t length);

  // Typed values. A value is parsed once into the element's cache (numbers, tags, trimmed
  // strings, dates, times, ages); the getters return pointers into it, valid until FreeValue,
  // DeleteElement or a reset. A changed value is seen after FreeValue. Each getter takes the
  // index of the first value and a count that must be present (VTDIC_ALL_VALUES: all from index on)
  // and refuses an element whose VR is not one of its type.
  // The number of values; 0 for an element of undefined length or a value that cannot be read.
  uint32_t GetCountValue(_DICOMELEMENT *element);
  void FreeValue(_DICOMELEMENT *element);
  char *GetCharValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);     // OB SQ UN
  int16_t *GetShortValue(_DICOMELEMENT *element, uint32_t index, uint32_t count); // OW SS US
  int32_t *GetLongValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);  // AT IS SL UL
  float *GetFloatValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);   // FL OF
  double *GetDoubleValue(_DICOMELEMENT *element, uint32_t index, uint32_t count); // DS FD
  // The index-th of the NUL-terminated strings (AE CS LO LT PN SH ST UI UT).
  char *GetStringValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);
  _VALUEAGE *GetAgeValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);
  // Null (and reported to the debug callback) when a requested value is a range.
  _VALUEDATE *GetDateValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);
  _VALUETIME *GetTimeValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);
  _VALUEDATETIME *GetDateTimeValue(_DICOMELEMENT *element, uint32_t index, uint32_t count);
  // IS values with 64 bits: 0, 9 for a bad argument or too few values, 14 when the value
  // cannot be read.
  uint16_t GetLong64Value(_DICOMELEMENT *element, int64_t *values, uint32_t index, uint32_t count);
  // One value as a range: 0, 9 for a bad argument, wrong VR or missing value, 2 no memory.
  uint16_t GetDateRangeValue(_DICOMELEMENT *element, uint32_t index, _VALUEDATERANGE *range);
  uint16_t GetTimeRangeValue(_DICOMELEMENT *element, uint32_t index, _VALUETIMERANGE *range);
  uint16_t GetDateTimeRangeValue(_DICOMELEMENT *element, uint32_t index,
                                 _VALUEDATETIMERANGE *range);

  // The setters encode count values in the element's VR and replace its value (count 0 empties
  // it): 1 success, 0 failure. Strings are count NUL-terminated strings laid end to end.
  unsigned int SetCharValue(_DICOMELEMENT *element, const char *values, uint32_t count);
  unsigned int SetShortValue(_DICOMELEMENT *element, const int16_t *values, uint32_t count);
  unsigned int SetLongValue(_DICOMELEMENT *element, const int32_t *values, uint32_t count);
  unsigned int SetFloatValue(_DICOMELEMENT *element, const float *values, uint32_t count);
  unsigned int SetDoubleValue(_DICOMELEMENT *element, const double *values, uint32_t count);
  unsigned int SetStringValue(_DICOMELEMENT *element, const char *values, uint32_t count);
  unsigned int SetAgeValue(_DICOMELEMENT *element, const _VALUEAGE *values, uint32_t count);
  unsigned int SetDateValue(_DICOMELEMENT *element, const _VALUEDATE *values, uint32_t count);
  unsigned int SetTimeValue(_DICOMELEMENT *element, const _VALUETIME *values, uint32_t count);
  unsigned int SetDateTimeValue(_DICOMELEMENT *element, const _VALUEDATETIME *values,
                                uint32_t count);
  // As the plain setters; 9 for a null record or a range type above 3.
  unsigned int SetDateRangeValue(_DICOMELEMENT *element, const _VALUEDATERANGE *values,
                                 uint32_t count);
  unsigned int SetTimeRangeValue(_DICOMELEMENT *element, const _VALUETIMERANGE *values,
                                 uint32_t count);
  unsigned int SetDateTimeRangeValue(_DICOMELEMENT *element, const _VALUEDATETIMERANGE *values,
                                     uint32_t count);

  // The first element with the tag in the context's list, else in the lists above it (the root
  // level without a context); its values from start on, at most count, converted to the
  // destination type (VTDIC_VALUE_CHAR ... VTDIC_VALUE_DOUBLE). Returns how many were written,
  // or would be with a null destination.
  uint32_t FindGetValue(_DICOMELEMENT *context, uint32_t tag, void *destination, uint32_t start,
                        uint32_t count, int16_t type);
  // Stores count values of the source type into the element with the tag in the context's list
  // (the root level without a context), which is inserted when absent. The element, or null
  // (a value the element's VR cannot hold, such as NaN or an infinity for DS, leaves its value
  // as it was).
  _DICOMELEMENT *FindSetValue(_DICOMELEMENT *context, uint32_t tag, const void *source,
                              uint32_t count, int16_t type);

  // The value as display text, values joined by a backslash. Returns the size with the final
  // NUL; with a null text only the size is computed. 0 for an empty value or one that cannot be
  // read.
  uint32_t GetConvertValue(_DICOMELEMENT *element, char *text);
  // Parses at most count backslash-separated values (never more than the text holds) and
  // stores them; count 0 empties the value. 1 success, 0 failure.
  unsigned int SetConvertValue(_DICOMELEMENT *element, const char *text, uint32_t count);

  // Modules, keys and conformance.
  //
  // Modules come from the IOD dictionary for the data set's class. all non-zero takes every
  // element of a module; zero only those of type 1 and 2 (and, nested in modules, mandatory
  // modules). Modules of the Basic Directory class are never inserted or deleted here:
  // directory records are made with InsertKey.
  //
  // Inserts the module's elements at the root level, with items in the sequences whose items
  // the module defines. Elements already present keep their values; a sequence that already
  // has an item is left as it is. Returns the module record, or null when the module is not
  // one the data set can hold or none of its elements is present.
  _DICOMMODULE *InsertModule(uint32_t moduleCode, unsigned int all);
  // Deletes the elements that FindModule lists, with everything below them.
  void DeleteModule(uint32_t moduleCode);
  // The root-level elements of the module of the data set's class, volatile elements left out;
  // null when none is present, for a directory, and for a module the class does not have.
  _DICOMMODULE *FindModule(uint32_t moduleCode);
  // The index-th (from 0) module of the class that is present.
  _DICOMMODULE *FindIndexModule(uint32_t index);
  uint32_t GetCountModule();

  // Checks every element, at every level, against the tag and VR dictionaries and calls the
  // callback (when given) with the VTDIC_CHECK_... flags of each element that fails; a zero
  // answer stops the check. While it runs, elements can be neither inserted nor deleted.
  // Non-zero when every element passed.
  unsigned int ConformanceDS(DICOMELEMENTCALLBACK callback, void *userData);

  // Directory records (keys): items of the root-level Directory Record Sequence (0004,1220),
  // chained by their offset elements into a tree of levels. A key argument may be the record
  // item or any element inside it; anything else is no key. sibling non-zero walks the
  // record's own level, zero the whole tree in pre-order.
  //
  // Appends a record below parent (null: at the top level) and links it in as the last of its
  // level. The record gets the given type; with a null or empty one it takes the type of its
  // level's first record (none when that has none either). applyModule 1 fills the record
  // with the key module of its type. Null when the sequence or the item cannot be created.
  _DICOMELEMENT *InsertKey(_DICOMELEMENT *parent, const char *type, unsigned int applyModule);
  // Deletes the record and every record below it, and links its neighbours to each other.
  void DeleteKey(_DICOMELEMENT *key);
  _DICOMELEMENT *GetRootKey(_DICOMELEMENT *key);
  _DICOMELEMENT *GetParentKey(_DICOMELEMENT *key);
  // The first record of the level below.
  _DICOMELEMENT *GetChildKey(_DICOMELEMENT *key);
  // A null key starts at the first top-level record.
  _DICOMELEMENT *GetFirstKey(_DICOMELEMENT *key, unsigned int sibling);
  _DICOMELEMENT *GetLastKey(_DICOMELEMENT *key, unsigned int sibling);
  _DICOMELEMENT *GetPrevKey(_DICOMELEMENT *key, unsigned int sibling);
  _DICOMELEMENT *GetNextKey(_DICOMELEMENT *key, unsigned int sibling);
  // The first (last) record of that type, searching from GetFirstKey (GetLastKey) on, the
  // starting record included.
  _DICOMELEMENT *FindFirstKey(_DICOMELEMENT *key, const char *type, unsigned int sibling);
  _DICOMELEMENT *FindLastKey(_DICOMELEMENT *key, const char *type, unsigned int sibling);
  // The previous (next) record with the key's own type, the key itself not tested.
  _DICOMELEMENT *FindPrevKey(_DICOMELEMENT *key, unsigned int sibling);
  _DICOMELEMENT *FindNextKey(_DICOMELEMENT *key, unsigned int sibling);
  // The record type (0004,1430) without surrounding spaces, or null. The text lives in the
  // type element's parsed values (valid until FreeValue or the element goes away).
  char *GetValueKey(_DICOMELEMENT *key);

  // Reading and writing.
  //
  // Loading empties the data set and reads a DICOM file (preamble, "DICM", meta group) or a raw data set. Load flags: the
  // data set flag bits; VTDIC_DS_PART10 demands a preamble and "DICM", VTDIC_DS_RAW skips the
  // detection; byte order and VR bits limit the encodings tried (implicit VR little endian,
  // explicit VR little endian, explicit VR big endian; all three when none is given);
  // VTDIC_DS_VALUES_COPIED copies every value into scratch storage and closes the input;
  // VTDIC_DS_KEEP_PIXEL_DATA sets that flag; VTDIC_DS_ELEMENT_OFFSETS records header offsets;
  // VTDIC_DS_DEFLATED says that a raw input is deflated (a DICOM file says so in its meta group). Values
  // stay in the input otherwise, which must stay open and unchanged while the data set lives.
  // Elements read with an odd length are completed with a fill byte (numbers are cut to whole
  // units). In implicit VR, private creator elements (gggg,0010) to (gggg,00FF) of odd groups
  // are LO, and the "US or SS" elements whose sign follows the pixel data are SS when the
  // Pixel Representation in force is 1 (the lookup table descriptors stay US). While a debug
  // callback is installed (SetDebugDS), a load that succeeds tells it each repair it made
  // (VTDIC_REPAIR_...). Results: 0 success, 2 no memory, 3 the file cannot be opened, 4 a read
  // failed, 8 not a DICOM input in any of the encodings tried (no element at all found
  // included: an empty file, a file of zeros), 9 null argument or empty buffer, 16 the
  // deflated data set inflates past the inflation limit (SetInflateLimit).
  uint16_t LoadDS(const char *fileName, uint16_t flags);
  uint16_t LoadDSMemory(const uint8_t *buffer, uint32_t length, uint16_t flags);
  // From a file object the caller opened; it becomes the data set's input. A non-zero probe
  // accepts only inputs that hold pixel data and at least 11 elements (the image filter's
  // test).
  uint16_t LoadDS(VDicomFile *file, uint16_t flags, unsigned int probe = 0);
  // 1 when the last load stopped before the end of its input and kept what it had read: a
  // value, a header or the meta group cut by the end of the input, sequences or items left
  // open (delimiters missing), a deflated stream that ends early, or damage after the pixel
  // data that the load forgave. 0 again after a reset.
  unsigned int IsIncompleteDS();
  // The most bytes a load inflates from a deflated data set, for every data set of the
  // process (loads inside the library too): past it the load fails with 16. 1 GiB unless set;
  // VTDIC_MAX_FILE_SIZE lets a load inflate as much as a DICOM file can hold.
  static void SetInflateLimit(uint32_t bytes);
  static uint32_t GetInflateLimit();
  // Saving writes the tree as a DICOM file (preamble, "DICM", meta group with its group
  // length) or a raw data set. Save flags: the data set flag bits (those not given are taken
  // from the data set), VTDIC_DS_GROUP_LENGTHS, VTDIC_DS_DEFINED_LENGTHS, VTDIC_DS_NO_META,
  // VTDIC_DS_DEFLATED. A data set whose transfer syntax names a compression is always written
  // in explicit VR little endian and keeps its transfer syntax; otherwise (0002,0010) is
  // written with the UID of the encoding chosen. A DICOM file also gets (0002,0001) 00 01,
  // (0002,0002) and (0002,0003) from the SOP Class and Instance UIDs (0008,0016) and
  // (0008,0018) when the data set has them, and this library's (0002,0012) and (0002,0013)
  // (VTDIC_IMPLEMENTATION_CLASS_UID, VTDIC_IMPLEMENTATION_VERSION_NAME); other meta elements
  // are written as the tree holds them, and the tree keeps its own values. Results: 0 success, 3 the file cannot be
  // created, 5 a write or a value read failed, a value is too long for its VR's length field,
  // or a directory link points to no record, 9 null argument or contradictory flags. By name,
  // the file is written under a temporary name beside the target and renamed over it: a failed
  // save leaves an existing file as it was. A name that is a symbolic link saves to the file
  // the link leads to, and the link stays. To a file object, writing starts at its position
  // and ends with a plain close; the data set's own input is refused (9).
  uint16_t SaveDS(const char *fileName, uint16_t flags);
  uint16_t SaveDS(VDicomFile *file, uint16_t flags);
  // The encoding flags (VTDIC_DS_LITTLE_ENDIAN ... VTDIC_DS_EXPLICIT_VR, plus VTDIC_DS_DEFLATED)
  // and the compression code (0 none, 1 RLE, 2 JPEG lossless, 3 JPEG lossy, 4 JPEG-LS lossless,
  // 5 JPEG-LS near-lossless, 6 JPEG 2000 lossless, 7 JPEG 2000, 8 MPEG-2) of the uid, or of
  // (0002,0010) when uid is null. 0 (implicit VR little endian, no compression) when the data
  // set has no transfer syntax. Either output may be null.
  unsigned int GetTS(uint16_t *encoding, int32_t *compression, const char *uid = nullptr);
  // Writes (0002,0010) for the encoding and compression code 0 to 7; 0 for other codes.
  unsigned int SetTS(uint16_t encoding, int32_t compression);
  // The class code of uid, or of the data set's SOP class UID ((0002,0002), else (0008,0016))
  // when uid is null: 0xFFFF when no class has it. 0 when the data set names no SOP class.
  unsigned int GetClass(uint32_t *classCode, const char *uid = nullptr);
  // Writes the class's SOP class UID to (0002,0002) and (0008,0016), its Modality to
  // (0008,0060) when it has one, and the source application entity title. 0 for an unknown
  // class.
  unsigned int SetClass(uint32_t classCode);

  // Presentation states.
  //
  // Every operation works on the elements of the data set, nothing is cached; the items handed
  // out are element handles. UIDs and layer names are compared exactly. A value that cannot be
  // set gives 70, and an operation that adds an image reference, a layer or an object and fails
  // part of the way removes what it added. Records carry their size (VTDIC_..._SIZE): a wrong one
  // gives 213 when reading into it and 0xFCEB when writing from it; a null record 214.
  //
  // The identification: (0020,0013) and (0070,0080) to (0070,0084). Strings whose pointer is
  // null are left as they are; the date and time elements are present afterwards in any case.
  uint16_t SetPresStateInfo(const tagDICOMPRESSTATEINFO *info);
  // Clears min(size, record size) bytes, then fills the record from the root-level elements
  // that have a value.
  uint16_t GetPresStateInfo(tagDICOMPRESSTATEINFO *info, unsigned int size);
  // Adds one series item with one image item to the Referenced Series Sequence (0008,1115):
  // the image's SOP class, SOP instance and series UIDs and, when frames is not null and
  // frameCount positive, its Referenced Frame Numbers. 9 for a null argument, 70 when the
  // image's Study Instance UID differs from this one's (or the file cannot be loaded) or a value
  // cannot be set, 2 when an element cannot be inserted.
  uint16_t AddPresStateImageRefByFileName(const char *fileName, const int32_t *frames,
                                          unsigned int frameCount);
  uint16_t AddPresStateImageRefByDS(VDicomDS *image, const int32_t *frames,
                                    unsigned int frameCount);
  // Deletes the image item with that SOP instance UID, and its series item when that is left
  // without images; a UID not referenced changes nothing (0).
  uint16_t RemovePresStateImageRefBySOPInstance(const char *uid);
  // Deletes every series item; the sequence stays.
  uint16_t RemoveAllPresStateImageRefs();
  _DICOMELEMENT *FindFirstPresStateRefSeriesItem();
  _DICOMELEMENT *FindNextPresStateRefSeriesItem(_DICOMELEMENT *seriesItem);
  // The image items of a series item (0 without a Referenced Image Sequence).
  uint16_t GetPresStateImageRefCount(_DICOMELEMENT *seriesItem, unsigned int *count);
  _DICOMELEMENT *GetPresStateImageRefBySOPInstance(const char *uid);
  // The (0008,1155) value of the index-th image item of a series item, or of an annotation item
  // (GetLayerImageRefSOPInstance); null when there is none.
  char *GetPresStateImageRefSOPInstance(_DICOMELEMENT *seriesItem, unsigned int index);
  char *GetLayerImageRefSOPInstance(_DICOMELEMENT *item, unsigned int index);

  // Graphic layers: the items of the root-level Graphic Layer Sequence (0070,0060), indexed
  // from 0 in order. CreateLayer: 9 for a null argument or a name already in use; the new
  // layer's index is stored.
  uint16_t CreateLayer(const tagDICOMGRAPHICLAYER *layer, unsigned int *index);
  // 4 when there is no such layer or it has no name.
  uint16_t GetLayerInfo(unsigned int index, tagDICOMGRAPHICLAYER *layer, unsigned int size);
  uint16_t SetLayerInfo(unsigned int index, const tagDICOMGRAPHICLAYER *layer);
  uint16_t GetLayerCount(unsigned int *count);
  // -1 when no layer has the name.
  uint16_t GetLayerIndex(const char *name, int *index);
  _DICOMELEMENT *GetLayerElementByIndex(unsigned int index);
  _DICOMELEMENT *GetLayerElementByName(const char *name);
  // withAnnotations non-zero also deletes the annotation items on the layer. 4 for a layer
  // that is not there.
  uint16_t RemoveLayerByIndex(unsigned int index, unsigned int withAnnotations);
  uint16_t RemoveLayerByName(const char *name, unsigned int withAnnotations);
  // Removes every layer, then the Graphic Layer Sequence.
  uint16_t RemoveAllLayers(unsigned int withAnnotations);

  // Annotation items: the items of the Graphic Annotation Sequence (0070,0001). A new item
  // goes to position among them (past the end: appended) with its layer name (when given); its
  // text object, graphic object and referenced image sequences are inserted with their first
  // items.
  uint16_t CreateGraphicAnnSQItem(uint32_t position, const char *layer);
  _DICOMELEMENT *FindFirstGraphicAnnSQItem();
  _DICOMELEMENT *FindNextGraphicAnnSQItem(_DICOMELEMENT *item);
  char *GetLayerName(_DICOMELEMENT *item);
  uint16_t SetLayerName(_DICOMELEMENT *item, const char *name);

  // Graphic objects of an annotation item, indexed from 0. checkLayer 1 demands a layer with
  // the object's layer name (70). Type and units outside their ranges give 70 before anything
  // is written.
  uint16_t CreateGraphicObject(_DICOMELEMENT *item, const tagDICOMGRAPHICOBJECT *object,
                               unsigned int checkLayer);
  // The caller's points array takes at most pointCount points; pointCount becomes the number
  // copied, never more than the Graphic Data holds. A missing object leaves the record as it
  // is (0).
  uint16_t GetGraphicObjectInfo(_DICOMELEMENT *item, unsigned int index,
                                tagDICOMGRAPHICOBJECT *object, unsigned int size);
  uint16_t SetGraphicObjectInfo(_DICOMELEMENT *item, unsigned int index,
                                const tagDICOMGRAPHICOBJECT *object);
  // The Number of Graphic Points of the object (0 when it or the value is missing).
  uint16_t GetGraphicObjPointCount(_DICOMELEMENT *item, unsigned int index, unsigned int *count);
  _DICOMELEMENT *GetGraphicObjElement(_DICOMELEMENT *item, unsigned int index);
  uint16_t RemoveGraphicObject(_DICOMELEMENT *item, unsigned int index);
  uint16_t GetGraphicObjectCount(_DICOMELEMENT *item, unsigned int *count);
  uint16_t GetLayerGraphicObjectCount(_DICOMELEMENT *item, unsigned int *count);
  uint16_t RemoveAllGraphicObjects(_DICOMELEMENT *item);
  uint16_t RemoveLayerGraphicObjects(_DICOMELEMENT *item);

  // Text objects of an annotation item, indexed from 0. The bounding box elements are written
  // only with a bounding box, the anchor elements only with an anchor point; a record with
  // neither, or with one corner only, gives 9. Corners and the anchor point read back as
  // pointers only when their element holds two values.
  uint16_t CreateTextObject(_DICOMELEMENT *item, const tagDICOMTEXTOBJECT *object,
                            unsigned int checkLayer);
  uint16_t GetTextObjectInfo(_DICOMELEMENT *item, unsigned int index, tagDICOMTEXTOBJECT *object,
                             unsigned int size);
  uint16_t SetTextObjectInfo(_DICOMELEMENT *item, unsigned int index,
                             const tagDICOMTEXTOBJECT *object);
  _DICOMELEMENT *GetTextObjElement(_DICOMELEMENT *item, unsigned int index);
  uint16_t RemoveTextObject(_DICOMELEMENT *item, unsigned int index);
  uint16_t GetTextObjectCount(_DICOMELEMENT *item, unsigned int *count);
  uint16_t GetLayerTextObjectCount(_DICOMELEMENT *item, unsigned int *count);
  uint16_t RemoveAllTextObjects(_DICOMELEMENT *item);
  uint16_t RemoveLayerTextObjects(_DICOMELEMENT *item);

  // Image references of an annotation item, copied from the presentation state's own
  // reference with that SOP instance UID (70 when there is none).
  uint16_t AddLayerImageRef(_DICOMELEMENT *item, const char *uid);
  uint16_t GetLayerImageRefCount(_DICOMELEMENT *item, unsigned int *count);
  _DICOMELEMENT *GetLayerImageRefElement(_DICOMELEMENT *item, const char *uid);
  uint16_t RemoveImageRefFromLayer(_DICOMELEMENT *item, const char *uid);
  uint16_t RemoveAllImageRefsFromLayer(_DICOMELEMENT *item);
  uint16_t RemoveAllImageRefFromAllLayers();

  // Annotation module objects and files. The module (libVTRAN14N.so beside the library, or the
  // table registered with RegisterAnnModule) is loaded on the first call that needs it and kept
  // until the data set goes away. 72 when it, or an entry point a call needs, is missing.
  //
  // Converts one module object into a graphic or text object; stored in item when one is given
  // (without an item, the first annotation item's layer names the object). 70 for a failed
  // module query or too few points, 208 for a type that is not converted, 9 for an empty text;
  // the conversion hook's non-zero answer is returned and nothing is stored.
  uint16_t ConvertVANTROAnnObjToDicomAnnObjs(VtAnnObject *object, _DICOMELEMENT *item,
                                             unsigned int reserved);
  // A new module object from exactly one of the two records (9 otherwise, and for a record with
  // fewer points or corners than it needs, 208 for a graphic type outside 1 to 5); the caller
  // owns it, also when a module call fails on the way (70).
  uint16_t ConvertDicomAnnObjToVANTROAnnObj(VtAnnObject **object,
                                            const tagDICOMGRAPHICOBJECT *graphic,
                                            const tagDICOMTEXTOBJECT *text);
  // The hook that sees every converted object (null removes it), and the measure of texts
  // placed beside an anchor point (null restores the default cells of 8 by 16 pixels).
  void SetAnnConversionCallback(DICOMANNCONVERSIONCALLBACK callback, void *userData);
  void SetAnnTextExtentCallback(DICOMTEXTEXTENTCALLBACK callback, void *userData);
  // Calls the conversion hook; 0 without one.
  virtual uint16_t OnConvertVANTROAnnObjToDicomAnnObj(tagDICOMGRAPHICOBJECT *graphic,
                                                      tagDICOMTEXTOBJECT *text);
  // Process-wide: the annotation module data sets load from now on (null: libVTRAN14N.so
  // again). 0xFCEB for a table of the wrong size.
  static uint16_t RegisterAnnModule(const tagANNMODULE *module);

  // Annotation files in private elements: under the creator "VANTRO_ANNOTATION_0013" in a
  // private group gggg at the root level, page p (0 to 255) is (gggg,ee00 + p), VR UN.
  // AnnSave writes the container as the page (with options, into the page's current file);
  // creatorTag in: a wanted creator (0: any; group only; or group and element), out: the
  // creator used. 9 for a bad page or tag, 73 when a creator exists elsewhere, 2 when no
  // creator slot is free, 208 for a format the module does not write. A failed save leaves
  // the data set as it was.
  uint16_t AnnSave(VtAnnObject *container, unsigned int format, unsigned int reserved,
                   const _SAVEFILEOPTION *options, int page, uint32_t *creatorTag);
  // 74 without a creator or page, 70 when the module cannot read it.
  uint16_t AnnLoad(VtAnnObject **container, int page, const _LOADFILEOPTION *options);
  // present[256]: 1 for each page present.
  uint16_t AnnCount(int *present, uint32_t *creatorTag);
  // page -1: every page and the creator; innerPage -1: the whole page; else that page of the
  // file inside it (70, element unchanged, when the module refuses).
  uint16_t AnnDelete(int page, int innerPage);
  // Inserts a creator element at the first free tag the hint allows (0: (0051,0010),
  // (0053,0010) ... (00FF,0010); group only: (gggg,0010); a full tag: that tag). 1 and a copy of
  // the element record in out; 0 when out is null or no tag is free.
  unsigned int CreatePrivateCreatorElement(_DICOMELEMENT *out, uint32_t hint);
  // 1 for a root-level element of a private group, element 0x10 to 0xFF, whose value is the
  // creator text exactly.
  unsigned int IsAnnPrivateCreatorElement(_DICOMELEMENT *element);
  // The first root-level creator element (the argument is not used), or null.
  _DICOMELEMENT *FindAnnPrivateCreatorElement(const char *reserved);

  // Images. A null pixel data element stands for all of them: the root-level Pixel Data
  // (7FE0,0010) first, then the nested ones (icons) in pre-order, their frames counted in turn.
  //
  // Frames of the element (of all pixel data elements when null); 0 when a frame cannot be
  // described.
  uint32_t GetCountImage(_DICOMELEMENT *element);
  // The description of the frame. 0, 8 unsupported sample layout, 9 failed handle check or null
  // record, 10 no such frame, not pixel data or a malformed item, 12 unknown photometric
  // interpretation, 14 rows or columns missing.
  uint16_t GetInfoImage(_DICOMELEMENT *element, _DICOMIMAGE *image, uint32_t frame);
  // The bytes of a frame as stored: the native frame, or every fragment of an encapsulated one
  // laid end to end. With a null buffer *size receives the frame's length; otherwise at most
  // *size bytes are copied and *size becomes the number copied. Codes of GetInfoImage; 4 a read
  // failed; 9 a null size or negative frame; 10 an empty frame.
  uint16_t GetFrameBinaryData(_DICOMELEMENT *element, int32_t frame, uint8_t *buffer,
                              uint32_t *size);
  // Decodes the frame into a kernel bitmap (grayscale 1, 8 or 16 bits, 8-bit palette, 24-bit
  // BGR; a colour JPEG stream in an 8-bit one-sample description loads as 24-bit BGR), calling
  // the callback for every row when given; flags are VTDIC_LOAD_... The two
  // reserved arguments are not used. 0; 1 an MPEG-2 frame; 2 memory; 4 compressed data
  // unreadable; 5 a native frame unreadable; 8 an unsupported layout; 9 a failed handle check;
  // 10 no such frame, an empty or damaged frame, the bitmap or a row not stored; 11 no codec;
  // 15 a JPEG stream that does not fit the layout; 215, 231, 232 the image-processing, JPEG or
  // JPEG 2000 module missing; 0xFCEB a record size other than the bitmap record's; a callback's
  // own result when it stops the load (10 for a result of 0). After a failure the bitmap holds
  // no pixels.
  uint16_t GetImage(_DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap, unsigned int recordSize,
                    uint32_t frame, int32_t reserved1, int32_t reserved2, unsigned int flags,
                    VTDIC_IMAGE_CALLBACK *callback, void *user);
  // Sets the valid bits of a bitmap loaded from the description: low bit high bit - bits stored
  // + 1, the high bit, the display bits the same, and the signed flag from the pixel
  // representation (32-bit samples load reduced to 16 unsigned bits and are painted so). 0; 214
  // a null argument; 0xFCEB a bitmap whose size field is not the bitmap record's.
  static uint16_t SetPaintParams(struct_VANTRO_Bitmap *bitmap, const _DICOMIMAGE *image);
  // A palette of the count colours (0 to 256; null above 256 or for null colours with a count);
  // release it with DeletePalette.
  static VDICOMPALETTE *CreateColorPalette(const tagRGBQUAD *colours, uint32_t count);
  // A palette of 2^bits gray levels (bits 0 means 8), level i = i x 255 / (levels - 1); null
  // for more than 8 bits.
  static VDICOMPALETTE *CreateGrayPalette(uint32_t bits);
  static void DeletePalette(VDICOMPALETTE *palette);
  // Frames first .. first + count - 1 (clamped to those present) appended to a kernel bitmap
  // list (VtrBitmapList). Codes of GetImage; 2 an append failed.
  uint16_t GetImageList(_DICOMELEMENT *element, void *list, uint32_t first, uint32_t count,
                        int32_t reserved1, int32_t reserved2, unsigned int flags);
  // Inserts the bitmap as a new frame before frame `frame` of the pixel data element (at the end
  // past the last). A null element is the root-level Pixel Data (7FE0,0010), made when absent
  // (never an icon's). compression: 0 none, 1 RLE, 2 JPEG lossless, 3 JPEG lossy, 6 JPEG 2000
  // lossless, 7 JPEG 2000; photometric 0 to 3 (MONOCHROME1, MONOCHROME2, PALETTE COLOR, RGB);
  // bitsPerPixel 0 (the bitmap's), 1, 8, 12, 16 or 24; quality 2 (best) to 255 for lossy
  // coding (clamped); flags VTDIC_INSERT_... The first frame of an element sets its Image Pixel
  // attributes and, at the root level, the transfer syntax from the compression; later frames
  // take the layout and compression already there (the bitmap resized and converted to it),
  // and the transfer syntax never changes under frames. Everything is checked and the frame
  // coded before the data set changes; a failure leaves it as it was. Number of Frames
  // (0028,0008) is set to the new count; lossy coding adds Lossy Image Compression (0028,2110),
  // its ratio and method. Results: 0; 2 memory or the element not made; 5 a write failed or
  // the JPEG module missing; 9 a failed handle check, an argument out of range; 10 a row not
  // read, no such pixel data element, malformed items or a coding failure; 11 a compression
  // not available for the request (1 bit compressed, JPEG-LS, MPEG-2, a data set in big endian
  // or implicit VR asked to compress); 12 palette colour with lossy coding, a photometric
  // interpretation frames cannot be added to; 13 the bitmap not copied, converted or resized,
  // stored planar configuration 1 or 32-bit samples; 214 a null bitmap; 0xFCEB a bitmap record
  // of another size; 232 the JPEG 2000 module missing; the callback's own result.
  uint16_t InsertImage(_DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap, uint32_t frame,
                       int32_t compression, int32_t photometric, int32_t bitsPerPixel,
                       int32_t quality, unsigned int flags, VTDIC_INSERT_CALLBACK *callback,
                       void *user);
  // Every bitmap of a kernel bitmap list (VtrBitmapList) at frame, frame + 1, ...; 10 for an
  // item that cannot be read. A failure takes out the frames this call inserted.
  uint16_t InsertImageList(_DICOMELEMENT *element, void *list, uint32_t frame, int32_t compression,
                           int32_t photometric, int32_t bitsPerPixel, int32_t quality,
                           unsigned int flags);
  // Replaces every frame of the element (null: the root-level Pixel Data) with the bitmap, whose
  // layout and compression are those asked for; the frame is coded before the old frames go.
  // Results of InsertImage.
  uint16_t SetImage(_DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap, int32_t compression,
                    int32_t photometric, int32_t bitsPerPixel, int32_t quality, unsigned int flags,
                    VTDIC_INSERT_CALLBACK *callback, void *user);
  uint16_t SetImageList(_DICOMELEMENT *element, void *list, int32_t compression,
                        int32_t photometric, int32_t bitsPerPixel, int32_t quality,
                        unsigned int flags);
  // The JPEG 2000 options the data set's insertions code with. Get copies the first size bytes
  // (at most VTDIC_J2K_OPTIONS_SIZE) and, when they hold it, sets the record's size field to
  // size: 9 for a null record or a size below 1. GetDefault does the same with the defaults:
  // VTDIC_ERR_J2K_DEFAULTS for a null record or a size below 1. Set takes a whole record whose
  // fields pass their checks (9 otherwise, the options unchanged); null restores the defaults.
  uint16_t GetJ2KOptions(_tagFILEJ2KOPTIONS *options, int size);
  uint16_t GetDefaultJ2KOptions(_tagFILEJ2KOPTIONS *options, int size);
  uint16_t SetJ2KOptions(_tagFILEJ2KOPTIONS *options);
  // Deletes count frames from firstFrame on (clamped to the frames present), every fragment of
  // an encapsulated frame; the offset table then has one entry per frame and Number of Frames
  // (0028,0008), when present, the new count. 0; 9 a failed handle check; 5 a deletion failed.
  uint16_t DeleteImage(_DICOMELEMENT *element, uint32_t firstFrame, uint32_t count);
  // Changes the data set to the transfer syntax uid: "1.2.840.10008.1.2", "1.2.840.10008.1.2.1",
  // "1.2.840.10008.1.2.2" (native pixel data), "1.2.840.10008.1.2.5" (RLE),
  // "1.2.840.10008.1.2.4.50" (JPEG baseline, 8 bits stored or fewer), "1.2.840.10008.1.2.4.51"
  // (JPEG 12-bit, 12 bits stored), "1.2.840.10008.1.2.4.57" and "1.2.840.10008.1.2.4.70" (JPEG
  // lossless, first-order prediction), "1.2.840.10008.1.2.4.90" and "1.2.840.10008.1.2.4.91"
  // (JPEG 2000 lossless and lossy). The frames of the root-level pixel data are decoded to their
  // stored samples and coded again one at a time, so a lossless target keeps every stored value;
  // a stream the target's syntax also names (JPEG lossless with first-order prediction, JPEG 2000
  // lossless into the lossy syntax) is relabelled as it is. quality: 2 (best) to 255 (smallest)
  // for the lossy targets (a JPEG quality factor; for JPEG 2000 the compression ratio), ignored
  // by the others. flags: bit 0x1 computes Huffman tables for each JPEG frame. Lossy coding sets
  // Lossy Image Compression (0028,2110) "01" and adds its ratio and method. The new pixel data
  // and data set are built apart and take the place of the old ones only on success: after a
  // failure the data set is as it was. Element handles are not valid after a change. progress,
  // when given, is called after each frame with the frames done and their count. Results: 0
  // (also when the data set already has that syntax); 9 an unknown uid or current transfer
  // syntax, a raw data set asked for a compressed syntax, a bit depth the target cannot hold
  // (JPEG above 16 bits, baseline above 8, 12-bit JPEG other than 12 bits stored, lossy JPEG of
  // signed samples); 208 lossy coding of a PALETTE COLOR image; 12 a photometric interpretation
  // the target does not take; codes of the frame decoding (1, 4, 5, 8, 10, 11, 15, 231, 232),
  // of the coding (5 the JPEG module missing, 10, 232), of SaveDS and of LoadDS.
  uint16_t ChangeTransferSyntax(const char *uid, int32_t quality, uint32_t flags);
  uint16_t ChangeTransferSyntax(const char *uid, int32_t quality, uint32_t flags,
                                VTDIC_FRAME_PROGRESS *progress, void *user);
  // Checks the frames of the first root-level pixel data element: a frame is bad when it cannot
  // be described or its element is empty. 1 when there is no such element or a frame is bad.
  unsigned int IsBadPixelData(uint32_t *badFrames, uint32_t *goodFrames);

  // Modality transformation, windows and VOI tables, all at the root level. The unnamed
  // arguments are reserved. Reading into a record whose size argument is not its
  // VTDIC_..._SIZE gives 213, writing from one whose size field is not gives 0xFCEB; a null
  // record 214 (9 for the window and VOI getters).
  //
  // The rescale ((0028,1052) to (0028,1054)) or else the table of the Modality LUT Sequence
  // (0028,3000): 205 no sequence, 201 its first child no item, 204 an empty item or a
  // descriptor value missing, 206 a pixel representation other than 0 or 1.
  uint16_t GetModalityLUTAttributes(tagDICOMMLUTATTRIBS *attributes, unsigned int size,
                                    unsigned int);
  // The table's entries (entries at least its count, else 9); 4 a read failure.
  uint16_t GetModalityLUTData(uint16_t *data, unsigned int entries, unsigned int);
  // Writes the rescale (the table goes) or the table (the rescale goes). 9 both or neither
  // present, table bits not 8 or 16, no data or entries other than the descriptor's count.
  uint16_t SetModalityLUT(tagDICOMMLUTATTRIBS *attributes, uint16_t *data, unsigned int entries,
                          unsigned int);
  uint16_t DeleteModalityLUT(unsigned int);
  // Windows: value n of (0028,1050), (0028,1051) and (0028,1055).
  uint16_t GetWindowCount(unsigned int *count);
  // 9 index not below the count, 4 a centre or width value missing.
  uint16_t GetWindow(unsigned int index, tagDICOMWINDOWATTRIBS *window, unsigned int size,
                     unsigned int);
  // Replaces window index, or appends one when index is not below the count; 9 a width below 1,
  // 201 more than 29 values present, 5 a write failed.
  uint16_t SetWindow(unsigned int index, tagDICOMWINDOWATTRIBS *window, unsigned int);
  uint16_t DeleteWindow(unsigned int);
  // VOI tables: the items of VOI LUT Sequence (0028,3010). A descriptor's first mapped value
  // follows the rescale: signed when the lowest stored value rescales below 0.
  uint16_t GetVOILUTCount(unsigned int *count);
  uint16_t GetVOILUT(unsigned int index, tagDICOMVOILUTATTRIBS *attributes, unsigned int size,
                     unsigned int);
  uint16_t GetVOILUTData(unsigned int index, uint16_t *data, unsigned int entries, unsigned int);
  // Replaces table index, or inserts the table as the first item; 9 no data, 0 entries, bits
  // not 8 or 16 or entries other than the descriptor's count.
  uint16_t SetVOILUT(unsigned int index, tagDICOMVOILUTATTRIBS *attributes, uint16_t *data,
                     unsigned int entries, unsigned int);
  uint16_t DeleteVOILUT(unsigned int);

  // Palette color tables at the root level (records as above). Descriptors read their first
  // value signed when the pixel representation is 1.
  uint16_t GetPaletteColorLUTAttributes(tagDICOMPALCOLORLUTATTRIBS *attributes, unsigned int size,
                                        unsigned int);
  // The colour's table: its segmented element expanded (of bytes for 8-bit entries, the
  // layout of the standard's colour palettes), else its plain one
  // (8-bit entries by the value's length, packed or one per word). 207 neither element, 9
  // entries below the descriptor's count, 201 or 9 a malformed segmented table.
  uint16_t GetPaletteColorLUTData(uint16_t *data, unsigned int entries,
                                  tagDICOMPALETTECOLORLUTTYPE colour, unsigned int);
  // 9 a descriptor whose bits are not 8 or 16.
  uint16_t SetPaletteColorLUTAttributes(tagDICOMPALCOLORLUTATTRIBS *attributes, unsigned int);
  // Writes at most the descriptor's count of entries as the colour's plain table (8-bit entries
  // packed) and removes its segmented table.
  uint16_t SetPaletteColorLUTData(uint16_t *data, unsigned int entries,
                                  tagDICOMPALETTECOLORLUTTYPE colour, unsigned int);
  uint16_t DeletePaletteColorLUT(unsigned int);

  // Overlays: the groups 6000 to 601E that hold Overlay Columns (60xx,0011) or an activation
  // layer (60xx,1001), numbered in group order; read wherever they are, written at the root.
  // Records and bitmaps as above; bitmaps are the kernel's records (size VTR_BITMAP_RECORD_SIZE).
  uint16_t GetOverlayCount(unsigned int *count);
  // group (may be null) receives the group's offset from 6000; full is 0 for an overlay that
  // has only an activation layer (then only that is filled). 9 a null record or full pointer or
  // no such overlay, 210 a required element missing (rows, columns, type, bits, bit position).
  uint16_t GetOverlayAttributes(unsigned int index, tagOVERLAYATTRIBUTES *attributes,
                                unsigned int size, int *group, unsigned int *full, unsigned int);
  // At most size - 1 characters; 211 no such overlay or no activation layer.
  uint16_t GetOverlayActivationLayer(unsigned int index, char *buffer, unsigned int size);
  // Writes group 6000 + 2 x index (index 0 to 15); with flags bit 0x1 a group that has rows and
  // columns stays as it is.
  uint16_t SetOverlayAttributes(unsigned int index, tagOVERLAYATTRIBUTES *attributes,
                                unsigned int flags);
  // Frame 0 of the overlay as a new 1-bit top-down bitmap (palette black, white). 212 an
  // embedded overlay, no overlay data or no such overlay; 4 data shorter than the frame.
  uint16_t GetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap, unsigned int size,
                            unsigned int);
  // Appends the frames to a kernel bitmap list (VtrBitmapList); 9 a frame past the overlay's.
  uint16_t GetOverlayBitmapList(unsigned int index, void *list, uint32_t firstFrame,
                                uint32_t count, unsigned int);
  // Stores a 1-bit bitmap of exactly columns x rows as frame 0 (9 otherwise).
  uint16_t SetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap, unsigned int);
  // Stores list item i as frame i; 10 an item that cannot be read.
  uint16_t SetOverlayBitmapList(unsigned int index, void *list, unsigned int);
  // Deletes the overlay's group at the root level; an unknown index changes nothing.
  uint16_t DeleteOverlay(unsigned int index, unsigned int);

  // Waveforms: the items of the root-level Waveform Sequence (5400,0100), one multiplex group
  // each, numbered from 0 here and from 1 in the references of the root-level Waveform
  // Annotation Sequence (0040,B020), which follow insertions and deletions of groups.
  uint32_t GetWaveformGroupCount();
  // Stores the group as a new item at position (VTDIC_APPEND or past the end: appended), its
  // annotations as items of (0040,B020). 8-bit samples are packed as bytes (OB in an explicit
  // VR data set, else OW). 0; 214 null group, 9 more than 65535 channels, 2 an element that
  // cannot be set (nothing of the group stays).
  uint16_t AddWaveformGroup(VDicomWaveformGroup *group, uint16_t, uint32_t position);
  // Fills the group (reset first) from the index-th item. 0; 214 null group, 9 no such item,
  // 8 a sample interpretation or width the group cannot hold, 4 Waveform Data shorter than
  // channels x samples, 2 exhausted memory.
  uint16_t GetWaveformGroup(uint32_t index, VDicomWaveformGroup *group);
  // Deletes the index-th item (the sequence with its last item) and the annotation references
  // to it; references to later groups move down by one. 0; 9 no such item, 2 a value that
  // cannot be set.
  uint16_t DeleteWaveformGroup(uint32_t index, uint16_t);

  // Additions: text values in their character sets.
  //
  // The bytes of SH, LO, ST, LT, UT, PN and UC values are characters of the Specific Character
  // Set (0008,0005) nearest above them: in the element's own list, else in the lists of the
  // items and sequences that hold it, up to the root level (none anywhere: the default
  // repertoire, ASCII). Every defined term is read: the single-byte sets, ISO 2022 code
  // extensions with their escape sequences (a multi-valued set starts each value, line, and in
  // person names each component and group, in its first value's state), ISO_IR 192 (UTF-8),
  // GB18030 and GBK. A term that is no defined term is read as the one it plainly misspells
  // ("ISO-IR 100", "ISO_IR100") and reported to the debug callback with
  // VTDIC_CHECK_CHARSET_GUESSED; a term that names nothing known is left out and reported with
  // VTDIC_CHECK_CHARSET_IGNORED (both with the (0008,0005) element).
  //
  // The value as UTF-8 text without its trailing padding (spaces and NULs), values still
  // separated by backslashes. Bytes its character set does not define become U+FFFD and the
  // element is reported with VTDIC_CHECK_TEXT_REPLACED. Returns the size with the final NUL
  // (1 for an empty value); the text is written only when size is at least that. 0 for a null
  // element, one of another VR or of undefined length, and a value that cannot be read.
  uint32_t GetUTF8Value(_DICOMELEMENT *element, char *text, uint32_t size);
  // Stores UTF-8 text as the element's value, in the element's character set: escape sequences
  // where the set has code extensions, and the initial state again before every delimiter and
  // at the end. 0; 9 for a null argument, an element of another VR or of undefined length, or
  // text that is not well-formed UTF-8; VTDIC_ERR_NOT_REPRESENTABLE when the character set has
  // no code for a character (the value is left as it was); 2 no memory; 5 a write failed.
  uint16_t SetUTF8Value(_DICOMELEMENT *element, const char *text);
  // Rewrites every text value, at every level, in UTF-8, and every (0008,0005) as "ISO_IR 192";
  // the root level gets one when a value that the default repertoire governed is no longer
  // ASCII. Changed values have their parsed values released. Bytes a character set does not
  // define: with replaceInvalid zero nothing is changed and the result is
  // VTDIC_ERR_INVALID_TEXT (every such element reported with VTDIC_CHECK_TEXT_REPLACED);
  // otherwise they become U+FFFD. 0; 2 no memory; 4 a value could not be read; 5 a write
  // failed (the values converted until then stay converted); 4 also for a (0008,0005) of
  // undefined length, which is found before anything changes.
  uint16_t ConvertUTF8DS(unsigned int replaceInvalid);

private:
  uint16_t GetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap, unsigned int size,
                            uint32_t frame, unsigned int);
  uint16_t SetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap, uint32_t frame,
                            unsigned int);

  // Images.
  // The full description of the frame; palette tables are read when loadPalette is non-zero.
  uint16_t GetInfoImage(_DICOMELEMENT *element, _IMAGEINFO *info, uint32_t frame,
                        unsigned int loadPalette);
  void FreeInfoImage(_IMAGEINFO *info);
  // The pixel data element and frame within it of frame `frame` counted over all of them.
  _DICOMELEMENT *LocateImage(_DICOMELEMENT *element, uint32_t *frame);
  // Rebuilds the offset table of encapsulated pixel data: one entry per frame.
  uint16_t RefreshImage(_DICOMELEMENT *element);

  friend struct VDicomDSInternals;
  friend struct VDicomDSCharset; // the character set additions

  // Handle check while a debug callback is installed: true (and reported) for a non-null
  // handle that is not an element of this data set.
  bool IsForeign(_DICOMELEMENT *element);
  void ResetDS(bool closeInput);
  void DeleteSubtree(_DICOMELEMENT *element);
  _DICOMELEMENT *LinkNewElement(_DICOMELEMENT *parent, uint32_t tag, uint16_t vr, bool sequence,
                                uint32_t position);
  _DICOMELEMENT *SkipVolatile(_DICOMELEMENT *element, unsigned int sameLevel, bool forwards);
  // Records the class and inserts its modules.
  void ApplyClass(uint32_t classCode, uint16_t flags);
  // The class code of the data set's SOP class UID, 0xFFFF when there is none or it is unknown.
  uint32_t GetClassCode();
  // Copies the children of sourceParent but skip (with everything below it).
  uint16_t CopyLevel(_DICOMELEMENT *destinationParent, VDicomDS &source,
                     _DICOMELEMENT *sourceParent, bool copyRecordOffsets,
                     const _DICOMELEMENT *skip = nullptr);
  // The transfer syntax change with the new data set built in work, then loaded from a
  // temporary file in its place.
  uint16_t ReloadFrom(VDicomDS &work, uint16_t encoding);
  uint16_t CopyValue(_DICOMELEMENT *destination, VDicomDS &source, _DICOMELEMENT *element);

  // Value storage. Segments that lie in the input are never written to; every byte written
  // goes to the end of the scratch storage. The fill rule: an operation that leaves a value of
  // odd length appends one fill byte (NUL for UI and binary VRs, a space otherwise), and the
  // next such operation removes it again before it works, so fill bytes never pile up.
  //
  // Reads min(length, value length - offset) bytes in native order; fails for an offset at or
  // past the end.
  unsigned int GetFileBinaryValue(_DICOMELEMENT *element, void *buffer, uint32_t offset,
                                  uint32_t length);
  // Makes bytes offset to offset + length - 1 equal to data, extending the value (a gap past
  // the end reads as zero bytes); length 0 cuts the value at offset.
  unsigned int SetFileBinaryValue(_DICOMELEMENT *element, const void *data, uint32_t offset,
                                  uint32_t length);
  unsigned int InsertFileBinaryValue(_DICOMELEMENT *element, const void *data, uint32_t offset,
                                     uint32_t length);
  unsigned int DeleteFileBinaryValue(_DICOMELEMENT *element, uint32_t offset, uint32_t length);
  // The segment holding byte position (clamped to the last byte); position becomes the offset
  // inside that segment.
  uint32_t GetFileBinaryIndex(_DICOMELEMENT *element, uint32_t *position);
  // Between native order and stored order: reverses the bytes of each unit of the VR (2-byte
  // halves for AT) unless littleEndian is non-zero.
  static void ConvertFileBinaryValue(void *buffer, uint32_t length, uint16_t vr,
                                     unsigned int littleEndian);
  // Writes length bytes of the value from offset to file at fileOffset, in the byte order
  // littleEndian chooses, converting units of vr. Fails when the range passes the value's end.
  unsigned int CopyFileBinaryValue(_DICOMELEMENT *element, uint32_t offset, uint32_t length,
                                   uint16_t vr, VDicomFile *file, uint32_t fileOffset,
                                   unsigned int littleEndian);
  // Makes the element's value the single segment of length bytes at offset in file (the
  // reader's way of leaving a value in its input).
  unsigned int AttachFileSegment(_DICOMELEMENT *element, VDicomFile *file, uint32_t offset,
                                 uint32_t length);

  bool StoredLittleEndian(const _DICOMELEMENT *element) const;
  bool ReadStored(const _DICOMELEMENT *element, uint8_t *buffer, uint32_t offset, uint32_t length);
  bool ReadNative(const _DICOMELEMENT *element, uint8_t *buffer, uint32_t offset, uint32_t length);
  bool OverwriteStored(_DICOMELEMENT *element, const uint8_t *data, uint32_t offset,
                       uint32_t length);
  bool OverwriteNative(_DICOMELEMENT *element, const uint8_t *data, uint32_t offset,
                       uint32_t length);
  bool InsertRaw(_DICOMELEMENT *element, const uint8_t *data, uint32_t offset, uint32_t length);
  bool AppendScratchSegment(_DICOMELEMENT *element, uint32_t index, const uint8_t *data,
                            uint32_t length, uint32_t phase);
  bool DeleteRaw(_DICOMELEMENT *element, uint32_t offset, uint32_t length);
  bool InScratch(const _DICOMELEMENT *element, uint32_t offset, uint32_t length) const;
  void RemovePlaceholder(_DICOMELEMENT *element);
  bool DropFill(_DICOMELEMENT *element);
  bool ApplyFill(_DICOMELEMENT *element);
  bool ReplaceValue(_DICOMELEMENT *element, const void *data, uint32_t length);

  // Typed values.
  // Parses the value into the cache unless it is there (binary values may be only counted).
  bool GetTypeValue(_DICOMELEMENT *element);
  // Encodes count values (range records with range) in the element's VR and stores them.
  bool SetTypeValue(_DICOMELEMENT *element, const void *values, uint32_t count, bool range);
  void *TypedValues(_DICOMELEMENT *element, int type, uint32_t index, uint32_t count,
                    uint32_t valueSize);
  unsigned int SetTyped(_DICOMELEMENT *element, int type, const void *values, uint32_t count,
                        bool range);
  bool ReadText(_DICOMELEMENT *element, std::string *text);
  bool RangePart(_DICOMELEMENT *element, uint16_t vr, uint32_t index, std::string *text,
                 std::string_view *part, uint16_t *result);
  bool RenderValue(_DICOMELEMENT *element, uint32_t index, vtdic::ValueParts &parts,
                   std::string &text);
  _DICOMELEMENT *FindUpward(_DICOMELEMENT *context, uint32_t tag);
  // The VR an element with the tag takes at its place: the context is the element itself when
  // elementIsParent is non-zero, else its parent.
  uint16_t GetDefaultVR(_DICOMELEMENT *element, uint32_t tag, unsigned int elementIsParent);

  VDicomTree m_tree;
  uint16_t m_flags = VTDIC_DS_DEFAULT;
  VDicomDSState *m_pState = nullptr; // scratch storage, bad-element and offset lists
  uint8_t m_preamble[kPreambleSize] = {};
  VDicomFile *m_pInput;    // where values that were not copied are read from
  VDicomFile m_loadFile;   // the file or buffer opened by loading
  unsigned int m_busy = 0; // set while a conformance check runs
  DICOMELEMENTCALLBACK m_debugCallback = nullptr;
  void *m_debugUserData = nullptr;

  // Reading and writing.
  struct HandleCheckPause;
  friend struct VDicomDSReader;
  friend struct VDicomDSWriter;
  // Resolves multi-referenced file records of a directory: each record's (0004,1504) goes away
  // and the record takes the Referenced File ID of the record it pointed to.
  void RefreshKeys();
  bool m_incompleteLoad = false;

  // modules, keys and conformance
  //
  friend struct VDicomDSModuleInternals; // the unit tests' access to the module walk
  // The answer of the last module query.
  _DICOMMODULE m_module = {};
  // The module walk. InsertModule with a target inserts into that item, or into a new item of
  // that sequence at position. FillModule fills the target (null: the root level) from a
  // node's children; InsertModuleKey does so for a directory record or the root level and
  // gives every sequence it meets a new item.
  _DICOMMODULE *InsertModule(_DICOMELEMENT *target, uint32_t moduleCode, uint32_t position,
                             unsigned int all);
  void InsertModuleKey(_DICOMELEMENT *target, _DICOMIOD *node, unsigned int all);
  void FillModule(_DICOMELEMENT *target, _DICOMIOD *node, unsigned int all, bool newItems);
  // Queries the modules of the class in order up to the index-th present one, whose record is
  // then current; returns the number of present modules met.
  uint32_t WalkPresentModules(uint32_t index);
  // The dictionary module that code names for the target (null: the root level), or null.
  _DICOMIOD *VerifyModule(_DICOMELEMENT *target, uint32_t moduleCode);
  // Element nodes below node that the rule takes, other nodes counted through their children.
  static uint32_t GetCountElementIOD(_DICOMIOD *node, unsigned int all);
  // The element checks of ConformanceDS, and its pixel data step (false when the callback
  // stopped the check).
  uint16_t CheckConformance(_DICOMELEMENT *element);
  bool CheckPixelData(DICOMELEMENTCALLBACK callback, void *userData, unsigned int &conforms);

  // Presentation states: the annotation module, the conversion hook and the text measure.
  friend struct VDicomDSPresentation;
  std::unique_ptr<vtdic::AnnotationLink, vtdic::AnnotationLinkRelease> m_pAnnotation;
};

#endif
