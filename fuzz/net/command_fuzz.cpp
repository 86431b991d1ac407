#include "command_fuzz.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <vtdic/dataset.h>

#include "net/dimse_command.h"
#include "net/message_assembly.h"

namespace fuzznet {
namespace {

using vtdic::net::CommandArguments;
using vtdic::net::ReceivedCommand;

bool Agree(const CommandArguments &a, const CommandArguments &b) {
  return a.commandField == b.commandField && a.messageId == b.messageId &&
         a.respondedTo == b.respondedTo && a.status == b.status && a.priority == b.priority &&
         a.attributeCount == b.attributeCount;
}

} // namespace

int decodeCommand(const uint8_t *data, size_t size) {
  if (size == 0 || size > vtdic::net::kMaxCommandSet)
    return 0;
  // The bytes in a heap block of their own size, so that a read past them is caught.
  std::vector<uint8_t> bytes(data, data + size);
  VDicomDS command;
  const int result = command.LoadDSMemory(bytes.data(), static_cast<uint32_t>(size), 0x16);
  if (result)
    return result;
  ReceivedCommand received;
  vtdic::net::ReadCommand(command, received);
  for (const char(&text)[vtdic::net::kCommandTextSize] : received.texts)
    if (std::strlen(text) >= vtdic::net::kCommandTextSize)
      std::abort();
  if (received.arguments.attributeCount != received.attributes.size())
    std::abort();
  // What a command set built from the record holds reads back to a record that builds the
  // same again: the elements its descriptor writes survive both ways.
  VDicomDS built;
  if (!vtdic::net::BuildCommand(received.arguments, false, built))
    return result; // a command field without a descriptor
  ReceivedCommand again, third;
  vtdic::net::ReadCommand(built, again);
  VDicomDS rebuilt;
  vtdic::net::BuildCommand(again.arguments, false, rebuilt);
  vtdic::net::ReadCommand(rebuilt, third);
  if (!Agree(again.arguments, third.arguments) ||
      std::strcmp(again.arguments.affectedClass, third.arguments.affectedClass) != 0)
    std::abort();
  return result;
}

} // namespace fuzznet
