/*
 * Converts between the argument record and a command data set, driven by tables. For sending,
 * BuildCommand finds the descriptor of the command field, writes Command Field and Data Set Type
 * itself, and has WriteElement fetch each listed element through the member pointers in kNumbers
 * and kTexts. For receiving, ReadCommand uses no descriptor: it reads all elements of both tables,
 * and those the message lacks come out as zero or an empty text. A new element therefore needs a
 * tag, a field, a table row and a place in the descriptors that send it.
 */
#include "net/dimse_command.h"

#include <vtdic/dataset.h>
#include <vtdic/results.h>

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "dataset/iod/no_class.h"

namespace vtdic::net {
namespace {

enum CommandTag : uint32_t {
  kAffectedClass = 0x0002,
  kRequestedClass = 0x0003,
  kCommandField = 0x0100,
  kMessageId = 0x0110,
  kRespondedTo = 0x0120,
  kMoveDestination = 0x0600,
  kPriority = 0x0700,
  kDataSetType = 0x0800,
  kStatus = 0x0900,
  kAffectedInstance = 0x1000,
  kRequestedInstance = 0x1001,
  kEventType = 0x1002,
  kAttributeList = 0x1005,
  kActionType = 0x1008,
  kRemaining = 0x1020,
  kCompleted = 0x1021,
  kFailed = 0x1022,
  kWarning = 0x1023,
  kMoveOriginatorTitle = 0x1030,
  kMoveOriginatorId = 0x1031,
};

// DICOM reserves 0x0101 for a message without a data set; a different value says that one follows.
constexpr uint16_t kNoDataSet = 0x0101;
constexpr uint16_t kIdentifierFollows = 0x0102;

// Where each element's value lives in the argument record.
using Number = uint16_t CommandArguments::*;
using TextField = const char *CommandArguments::*;
struct NumberElement {
  uint32_t tag;
  Number field;
};
struct TextElement {
  uint32_t tag;
  TextField field;
};
// Command Field and Data Set Type have no row here because BuildCommand and ReadCommand handle
// them by name.
constexpr NumberElement kNumbers[] = {
    {kMessageId, &CommandArguments::messageId},
    {kRespondedTo, &CommandArguments::respondedTo},
    {kPriority, &CommandArguments::priority},
    {kStatus, &CommandArguments::status},
    {kEventType, &CommandArguments::eventType},
    {kActionType, &CommandArguments::actionType},
    {kRemaining, &CommandArguments::remaining},
    {kCompleted, &CommandArguments::completed},
    {kFailed, &CommandArguments::failed},
    {kWarning, &CommandArguments::warning},
    {kMoveOriginatorId, &CommandArguments::moveOriginatorId},
};
// A row's position is also its slot in ReceivedCommand::texts, so the number of rows must match
// that array.
constexpr TextElement kTexts[] = {
    {kAffectedClass, &CommandArguments::affectedClass},
    {kAffectedInstance, &CommandArguments::affectedInstance},
    {kRequestedClass, &CommandArguments::requestedClass},
    {kRequestedInstance, &CommandArguments::requestedInstance},
    {kMoveDestination, &CommandArguments::moveDestination},
    {kMoveOriginatorTitle, &CommandArguments::moveOriginatorTitle},
};

// One descriptor per command field: the elements it writes besides Command Field and Data
// Set Type, and the Data Set Type it writes when a data set follows.
struct Descriptor {
  uint16_t commandField;
  // Unused when no data set follows: BuildCommand then writes kNoDataSet. The 0 in many rows is a
  // valid "data set follows" value, since it differs from 0x0101.
  uint16_t withData;
  std::initializer_list<uint32_t> elements;
};
// A response has its request's field plus 0x8000, as in 0x0020 and 0x8020; 0x0FFF, the cancel, has
// no response. The lists are not in tag order, and BuildCommand does not sort them.
const Descriptor kDescriptors[] = {
    {0x0001,
     0,
     {kMessageId, kPriority, kMoveOriginatorId, kAffectedClass, kAffectedInstance,
      kMoveOriginatorTitle}},
    {0x8001, 0, {kRespondedTo, kStatus, kAffectedClass, kAffectedInstance}},
    {0x0020, kIdentifierFollows, {kMessageId, kPriority, kAffectedClass}},
    {0x8020, 0, {kRespondedTo, kStatus, kAffectedClass}},
    {0x0010, kIdentifierFollows, {kMessageId, kPriority, kAffectedClass}},
    {0x8010, 0, {kRespondedTo, kStatus, kRemaining, kCompleted, kFailed, kWarning, kAffectedClass}},
    {0x0021, kIdentifierFollows, {kMessageId, kPriority, kAffectedClass, kMoveDestination}},
    {0x8021, 0, {kRespondedTo, kStatus, kRemaining, kCompleted, kFailed, kWarning, kAffectedClass}},
    {0x0FFF, 0, {kRespondedTo}},
    {0x0030, 0, {kMessageId, kAffectedClass}},
    {0x8030, 0, {kRespondedTo, kStatus, kAffectedClass}},
    {0x0100, 0, {kMessageId, kEventType, kAffectedClass, kAffectedInstance}},
    {0x8100, 0, {kRespondedTo, kStatus, kEventType, kAffectedClass, kAffectedInstance}},
    {0x0110, 0, {kMessageId, kAttributeList, kRequestedClass, kRequestedInstance}},
    {0x8110, 0, {kRespondedTo, kStatus, kAffectedClass, kAffectedInstance}},
    {0x0120, 0, {kMessageId, kRequestedClass, kRequestedInstance}},
    {0x8120, 0, {kRespondedTo, kStatus, kAffectedClass, kAffectedInstance}},
    {0x0130, 0, {kMessageId, kActionType, kRequestedClass, kRequestedInstance}},
    {0x8130, 0, {kRespondedTo, kStatus, kActionType, kAffectedClass, kAffectedInstance}},
    {0x0140, 0, {kMessageId, kAffectedClass, kAffectedInstance}},
    {0x8140, 0, {kRespondedTo, kStatus, kAffectedClass, kAffectedInstance}},
    {0x0150, 0, {kMessageId, kRequestedClass, kRequestedInstance}},
    {0x8150, 0, {kRespondedTo, kStatus, kAffectedClass, kAffectedInstance}},
};

void SetNumber(VDicomDS &set, uint32_t tag, uint16_t value) {
  set.FindSetValue(nullptr, tag, &value, 1, VTDIC_VALUE_SHORT);
}

// An absent element reads as 0, so callers cannot tell it from a stored 0.
uint16_t GetNumber(VDicomDS &set, uint32_t tag) {
  uint16_t value = 0;
  return set.FindGetValue(nullptr, tag, &value, 0, 1, VTDIC_VALUE_SHORT) == 1 ? value : 0;
}

// At most 64 characters, without the space and NUL padding of UI and AE values.
void GetText(VDicomDS &set, uint32_t tag, char (&out)[kCommandTextSize]) {
  uint32_t count = set.FindGetValue(nullptr, tag, out, 0, kCommandTextSize - 1, VTDIC_VALUE_CHAR);
  // Whatever count comes back, the clamp keeps the terminator inside the array: at most index 64
  // of 65.
  if (count > kCommandTextSize - 1)
    count = kCommandTextSize - 1;
  // Only trailing padding goes: "1.2.3" with one NUL gives count 6, which drops to 5. A value of
  // nothing but padding becomes an empty string.
  while (count && (out[count - 1] == ' ' || out[count - 1] == '\0'))
    --count;
  out[count] = '\0';
}

// Numbers are written even when 0, while a null text leaves its element out. An empty text is
// still written, with length 0.
void WriteElement(const CommandArguments &arguments, uint32_t tag, VDicomDS &command) {
  for (const NumberElement &number : kNumbers)
    if (number.tag == tag) {
      SetNumber(command, tag, arguments.*number.field);
      return;
    }
  for (const TextElement &text : kTexts)
    if (text.tag == tag) {
      if (const char *value = arguments.*text.field)
        command.FindSetValue(nullptr, tag, value, static_cast<uint32_t>(std::strlen(value)),
                             VTDIC_VALUE_CHAR);
      return;
    }
  // The attribute list fits neither table, being a pointer with a count; a null pointer or a zero
  // count omits the element.
  if (tag == kAttributeList && arguments.attributes && arguments.attributeCount)
    command.FindSetValue(nullptr, tag, arguments.attributes, arguments.attributeCount,
                         VTDIC_VALUE_LONG);
}

} // namespace

bool BuildCommand(const CommandArguments &arguments, bool withData, VDicomDS &command) {
  const Descriptor *descriptor = nullptr;
  for (const Descriptor &entry : kDescriptors)
    if (entry.commandField == arguments.commandField)
      descriptor = &entry;
  // Checked before InitDS, so an unknown command field leaves the caller's data set as it was.
  if (!descriptor)
    return false;
  // DICOM fixes command sets to implicit VR little endian, whatever transfer syntax the
  // presentation context negotiated for the data.
  command.InitDS(kNoClass, VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR);
  SetNumber(command, kCommandField, arguments.commandField);
  // With data, a C-FIND request (0x0020) writes 0x0102 and a C-STORE request (0x0001) writes 0;
  // without data both write 0x0101.
  SetNumber(command, kDataSetType, withData ? descriptor->withData : kNoDataSet);
  for (const uint32_t tag : descriptor->elements)
    WriteElement(arguments, tag, command);
  return true;
}

// The pointers in out.arguments lead into out itself, so they last only as long as out, and a copy
// of the record would still point into the first one.
void ReadCommand(VDicomDS &command, ReceivedCommand &out) {
  CommandArguments &arguments = out.arguments;
  arguments.commandField = GetNumber(command, kCommandField);
  arguments.dataSetType = GetNumber(command, kDataSetType);
  for (const NumberElement &number : kNumbers)
    arguments.*number.field = GetNumber(command, number.tag);
  // Six texts of 65 characters are 390 bytes, and 390 / 65 = 6; a row added to kTexts without
  // enlarging texts stops the build.
  static_assert(std::size(kTexts) == sizeof ReceivedCommand::texts / kCommandTextSize);
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    GetText(command, kTexts[i].tag, out.texts[i]);
    arguments.*kTexts[i].field = out.texts[i];
  }
  // The list's length is bounded by the command set's cap.
  const uint32_t count =
      command.FindGetValue(nullptr, kAttributeList, nullptr, 0, 0xFFFFFFFF, VTDIC_VALUE_LONG);
  // The first call, with no buffer, only asks for the count. Sizing the vector before the second
  // call gives that call room for all the values.
  out.attributes.assign(count, 0);
  if (count)
    command.FindGetValue(nullptr, kAttributeList, out.attributes.data(), 0, count,
                         VTDIC_VALUE_LONG);
  arguments.attributes = count ? out.attributes.data() : nullptr;
  arguments.attributeCount = count;
}

} // namespace vtdic::net
