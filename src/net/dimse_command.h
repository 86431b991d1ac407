// DIMSE command sets: the arguments of every message kind in one record, the descriptor
// table that says which of them each command field writes, and the two directions between
// a record and a group 0000 data set.
#ifndef VTDIC_NET_DIMSE_COMMAND_H
#define VTDIC_NET_DIMSE_COMMAND_H

#include <cstdint>
#include <vector>

class VDicomDS;

namespace vtdic::net {

// Texts read from the wire: at most 64 characters and the terminator.
constexpr unsigned int kCommandTextSize = 65;

struct CommandArguments {
  uint16_t commandField = 0;
  uint16_t dataSetType = 0;
  uint16_t messageId = 0;
  uint16_t respondedTo = 0;
  uint16_t moveOriginatorId = 0;
  uint16_t priority = 0;
  uint16_t status = 0;
  uint16_t eventType = 0;
  uint16_t actionType = 0;
  uint16_t remaining = 0;
  uint16_t completed = 0;
  uint16_t failed = 0;
  uint16_t warning = 0;
  const char *affectedClass = nullptr;
  const char *affectedInstance = nullptr;
  const char *requestedClass = nullptr;
  const char *requestedInstance = nullptr;
  const char *moveDestination = nullptr;
  const char *moveOriginatorTitle = nullptr;
  const uint32_t *attributes = nullptr;
  uint32_t attributeCount = 0;
};

// Fills the command set (emptied first) with the command field, Data Set Type by whether a
// data set follows, and the elements the command's descriptor lists. False for a command
// field without a descriptor.
bool BuildCommand(const CommandArguments &arguments, bool withData, VDicomDS &command);

// A received command read back; texts and the attribute list live in the record.
struct ReceivedCommand {
  CommandArguments arguments;
  char texts[6][kCommandTextSize] = {};
  std::vector<uint32_t> attributes;
};
void ReadCommand(VDicomDS &command, ReceivedCommand &out);

} // namespace vtdic::net

#endif
