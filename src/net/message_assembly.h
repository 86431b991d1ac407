// What a connection collects of the message being received: command fragments in memory,
// data set fragments in memory up to a bound and in a temporary file past it, and the two data
// sets they are loaded into.
#ifndef VTDIC_NET_MESSAGE_ASSEMBLY_H
#define VTDIC_NET_MESSAGE_ASSEMBLY_H

#include <vtdic/dataset.h>
#include <vtdic/file.h>

#include <cstddef>
#include <cstdint>

#include "dataset/storage/scratch_storage.h"
#include "net/value_buffer.h"

namespace vtdic::net {

// Real command sets stay below 1 KiB; fragments that pile up past this are a fault.
constexpr size_t kMaxCommandSet = 64 * 1024;
// Received data sets up to this size are kept in memory: no file to write, read back and
// truncate for each small message.
constexpr uint32_t kDataInMemory = 1u << 20;
// What gathers of a data set in its file before it is written there, from fragments shorter
// than the second (a longer one costs a write of its own less than a copy).
constexpr size_t kWriteBehind = 256 * 1024;
constexpr size_t kGatheredFragment = 32 * 1024;

class MessageAssembly {
public:
  explicit MessageAssembly(const char *temporaryPath);

  // Appends a fragment; false when the command passes its cap or the data file fails.
  bool AppendCommand(const uint8_t *bytes, size_t count);
  bool AppendData(const uint8_t *bytes, size_t count);
  // Loads what was collected: 0 or the load's result. The command file is emptied either way
  // (the loaded command set stays), so a later command never lands behind an old one.
  uint16_t LoadCommand();
  uint16_t LoadData(uint16_t flags);
  // Whether the loaded command announces a data set to follow.
  bool CommandWantsData();
  void ClearCommand();
  void ClearData();
  void Clear();

  VDicomDS &Command() { return m_command; }
  VDicomDS &Data() { return m_data; }

private:
  static void Empty(VDicomFile &file);

  VDicomFile m_commandFile;
  ValueBuffer m_loadedCommand; // the bytes the command set reads its values from
  // Writes out what gathered; false (the data set dropped) when the file refuses it.
  bool WritePending();

  ScratchStorage m_dataFile;
  ValueBuffer m_pending; // fragments not yet written to the data file
  size_t m_pendingUsed = 0;
  VDicomDS m_command;
  VDicomDS m_data;
};

} // namespace vtdic::net

#endif
