// VDicomNet: the DIMSE send operations. Each only names its command field and places its
// arguments in the record; the descriptor table decides what is written.
#include <vtdic/dataset.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include "net/dimse_command.h"

using vtdic::net::CommandArguments;

namespace {

// Fields not set here stay 0 or null. The record borrows the caller's strings, which need to live
// until the send operation returns.
CommandArguments Request(uint16_t field, uint16_t messageId, const char *affectedClass) {
  CommandArguments arguments;
  arguments.commandField = field;
  arguments.messageId = messageId;
  arguments.affectedClass = affectedClass;
  return arguments;
}

// respondedTo must be the message ID of the request being answered; the record has no messageId,
// and the response descriptors do not list one.
CommandArguments Response(uint16_t field, uint16_t respondedTo, const char *affectedClass,
                          uint16_t status) {
  CommandArguments arguments;
  arguments.commandField = field;
  arguments.respondedTo = respondedTo;
  arguments.affectedClass = affectedClass;
  arguments.status = status;
  return arguments;
}

// N- requests name the requested instance, the responses the affected one.
CommandArguments Requested(uint16_t field, uint16_t messageId, const char *requestedClass,
                           const char *requestedInstance) {
  // The affected class stays null, as the descriptors of these requests list the requested class
  // and instance instead.
  CommandArguments arguments = Request(field, messageId, nullptr);
  arguments.requestedClass = requestedClass;
  arguments.requestedInstance = requestedInstance;
  return arguments;
}

// Takes the record by value and returns it, so it can wrap Request or Response within one
// expression.
CommandArguments Affected(CommandArguments arguments, const char *affectedInstance) {
  arguments.affectedInstance = affectedInstance;
  return arguments;
}

// Only the 0x8010 and 0x8021 descriptors list these counters; they write all four, zeros included.
CommandArguments Counters(CommandArguments arguments, uint16_t remaining, uint16_t completed,
                          uint16_t failed, uint16_t warning) {
  arguments.remaining = remaining;
  arguments.completed = completed;
  arguments.failed = failed;
  arguments.warning = warning;
  return arguments;
}

} // namespace

// The common end of all send operations. It builds the command set, sends it and then the data
// set, and returns 0 or the first error.
int VDicomNet::SendCommand(uint8_t identifier, const CommandArguments &arguments, VDicomDS *data) {
  VDicomDS command(m_temporaryPath);
  // Whether data is null decides both the Data Set Type and the second send below, so what the
  // command announces matches what follows. The build fails only for a command field without a
  // descriptor, before a byte is sent.
  if (!vtdic::net::BuildCommand(arguments, data != nullptr, command))
    return VTDIC_ERR_ARGUMENT;
  // The first argument tells a command set (1) from a data set (0). The command must go first,
  // since the peer learns from it whether to expect data; if it fails, the data is not sent.
  int result = SendData(1, identifier, &command);
  if (!result && data)
    result = SendData(0, identifier, data);
  return result;
}

int VDicomNet::SendCStoreRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                                 const char *affectedInstance, uint16_t priority,
                                 const char *moveOriginatorTitle, uint16_t moveOriginatorId,
                                 VDicomDS *data) {
  // A store without an object has nothing to store, so it is refused before a command goes out.
  if (!data)
    return VTDIC_ERR_ARGUMENT;
  CommandArguments arguments =
      Affected(Request(0x0001, messageId, affectedClass), affectedInstance);
  arguments.priority = priority;
  // Title and ID point back to the C-MOVE that caused this store. A null title leaves its element
  // out.
  arguments.moveOriginatorTitle = moveOriginatorTitle;
  arguments.moveOriginatorId = moveOriginatorId;
  return SendCommand(identifier, arguments, data);
}

// A store is answered by the command alone; the instance UID tells the peer which object the
// status is for.
int VDicomNet::SendCStoreResponse(uint8_t identifier, uint16_t respondedTo,
                                  const char *affectedClass, const char *affectedInstance,
                                  uint16_t status) {
  return SendCommand(
      identifier, Affected(Response(0x8001, respondedTo, affectedClass, status), affectedInstance),
      nullptr);
}

// data holds the query keys and is announced with Data Set Type 0x0102.
int VDicomNet::SendCFindRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                                uint16_t priority, VDicomDS *data) {
  CommandArguments arguments = Request(0x0020, messageId, affectedClass);
  arguments.priority = priority;
  return SendCommand(identifier, arguments, data);
}

// Call it once per match with a pending status and the match in data, then once with the final
// status and null, which writes 0x0101.
int VDicomNet::SendCFindResponse(uint8_t identifier, uint16_t respondedTo,
                                 const char *affectedClass, uint16_t status, VDicomDS *data) {
  return SendCommand(identifier, Response(0x8020, respondedTo, affectedClass, status), data);
}

// The peer returns the objects as C-STORE requests on this association, so the caller must be
// ready to answer them before the final response comes.
int VDicomNet::SendCGetRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                               uint16_t priority, VDicomDS *data) {
  CommandArguments arguments = Request(0x0010, messageId, affectedClass);
  arguments.priority = priority;
  return SendCommand(identifier, arguments, data);
}

// The counters describe the C-STORE operations run for this C-GET. data may be null, in which case
// the command goes out alone.
int VDicomNet::SendCGetResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                                uint16_t status, uint16_t remaining, uint16_t completed,
                                uint16_t failed, uint16_t warning, VDicomDS *data) {
  return SendCommand(identifier,
                     Counters(Response(0x8010, respondedTo, affectedClass, status), remaining,
                              completed, failed, warning),
                     data);
}

// moveDestination is an AE title, not an address: the peer must already know how to reach it. Null
// leaves the element out.
int VDicomNet::SendCMoveRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                                uint16_t priority, const char *moveDestination, VDicomDS *data) {
  CommandArguments arguments = Request(0x0021, messageId, affectedClass);
  arguments.priority = priority;
  arguments.moveDestination = moveDestination;
  return SendCommand(identifier, arguments, data);
}

// Differs from the C-GET response only in its command field, 0x8021; the counted stores run
// towards the move destination.
int VDicomNet::SendCMoveResponse(uint8_t identifier, uint16_t respondedTo,
                                 const char *affectedClass, uint16_t status, uint16_t remaining,
                                 uint16_t completed, uint16_t failed, uint16_t warning,
                                 VDicomDS *data) {
  return SendCommand(identifier,
                     Counters(Response(0x8021, respondedTo, affectedClass, status), remaining,
                              completed, failed, warning),
                     data);
}

// Response is used here just to set respondedTo, the message ID of the operation to stop. The null
// class and the status 0 are never written, because the 0x0FFF descriptor lists respondedTo alone.
int VDicomNet::SendCCancelRequest(uint8_t identifier, uint16_t respondedTo) {
  return SendCommand(identifier, Response(0x0FFF, respondedTo, nullptr, 0), nullptr);
}

// Needs no priority, instance or data: an echo only checks that the peer answers.
int VDicomNet::SendCEchoRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass) {
  return SendCommand(identifier, Request(0x0030, messageId, affectedClass), nullptr);
}

// Repeat the messageId and class from OnReceiveCEchoRequest here; status 0 reports success.
int VDicomNet::SendCEchoResponse(uint8_t identifier, uint16_t respondedTo,
                                 const char *affectedClass, uint16_t status) {
  return SendCommand(identifier, Response(0x8030, respondedTo, affectedClass, status), nullptr);
}

// Names the instance as affected, since the event happened to an instance the sender manages.
int VDicomNet::SendNReportRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                                  const char *affectedInstance, uint16_t eventType,
                                  VDicomDS *data) {
  CommandArguments arguments =
      Affected(Request(0x0100, messageId, affectedClass), affectedInstance);
  arguments.eventType = eventType;
  return SendCommand(identifier, arguments, data);
}

// eventType is written even when it is 0, so pass the value from the request.
int VDicomNet::SendNReportResponse(uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, uint16_t eventType, VDicomDS *data) {
  CommandArguments arguments =
      Affected(Response(0x8100, respondedTo, affectedClass, status), affectedInstance);
  arguments.eventType = eventType;
  return SendCommand(identifier, arguments, data);
}

// attributes must point to count values. A null pointer or a count of 0 leaves the list out, which
// in DICOM asks for all attributes. The list travels in the command set, hence the null data set.
int VDicomNet::SendNGetRequest(uint8_t identifier, uint16_t messageId, const char *requestedClass,
                               const char *requestedInstance, const uint32_t *attributes,
                               uint32_t count) {
  CommandArguments arguments = Requested(0x0110, messageId, requestedClass, requestedInstance);
  arguments.attributes = attributes;
  arguments.attributeCount = count;
  return SendCommand(identifier, arguments, nullptr);
}

// data carries the values that were read; null sends only the status, as after a failure.
int VDicomNet::SendNGetResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                                const char *affectedInstance, uint16_t status, VDicomDS *data) {
  return SendCommand(
      identifier, Affected(Response(0x8110, respondedTo, affectedClass, status), affectedInstance),
      data);
}

// data holds the attributes to change. The class and instance go out as requested elements, and
// the answer names them as affected.
int VDicomNet::SendNSetRequest(uint8_t identifier, uint16_t messageId, const char *requestedClass,
                               const char *requestedInstance, VDicomDS *data) {
  return SendCommand(identifier, Requested(0x0120, messageId, requestedClass, requestedInstance),
                     data);
}

// data may return the attributes as they were set, or be null to send the status alone.
int VDicomNet::SendNSetResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                                const char *affectedInstance, uint16_t status, VDicomDS *data) {
  return SendCommand(
      identifier, Affected(Response(0x8120, respondedTo, affectedClass, status), affectedInstance),
      data);
}

// actionType comes from the SOP class definition; data holds the action's parameters, or is null
// when it has none.
int VDicomNet::SendNActionRequest(uint8_t identifier, uint16_t messageId,
                                  const char *requestedClass, const char *requestedInstance,
                                  uint16_t actionType, VDicomDS *data) {
  CommandArguments arguments = Requested(0x0130, messageId, requestedClass, requestedInstance);
  arguments.actionType = actionType;
  return SendCommand(identifier, arguments, data);
}

// actionType is written even when 0, so repeat the request's value; data is for the action's
// reply.
int VDicomNet::SendNActionResponse(uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, uint16_t actionType, VDicomDS *data) {
  CommandArguments arguments =
      Affected(Response(0x8130, respondedTo, affectedClass, status), affectedInstance);
  arguments.actionType = actionType;
  return SendCommand(identifier, arguments, data);
}

// A null affectedInstance leaves the element out, and the peer then chooses the UID of the new
// instance. An empty string would still write the element, with length 0.
int VDicomNet::SendNCreateRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                                  const char *affectedInstance, VDicomDS *data) {
  return SendCommand(identifier,
                     Affected(Request(0x0140, messageId, affectedClass), affectedInstance), data);
}

// If the request named no instance, affectedInstance must carry the UID that was chosen, as the
// requester has no other way to learn it from this command.
int VDicomNet::SendNCreateResponse(uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, VDicomDS *data) {
  return SendCommand(
      identifier, Affected(Response(0x8140, respondedTo, affectedClass, status), affectedInstance),
      data);
}

// The null data set makes the command announce 0x0101, so the peer waits for nothing more.
int VDicomNet::SendNDeleteRequest(uint8_t identifier, uint16_t messageId,
                                  const char *requestedClass, const char *requestedInstance) {
  return SendCommand(identifier, Requested(0x0150, messageId, requestedClass, requestedInstance),
                     nullptr);
}

// Completes the pair with status alone; the affected instance repeats the UID that the request
// named as requested.
int VDicomNet::SendNDeleteResponse(uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status) {
  return SendCommand(
      identifier, Affected(Response(0x8150, respondedTo, affectedClass, status), affectedInstance),
      nullptr);
}
