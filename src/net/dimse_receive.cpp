// VDicomNet: a complete received message decoded and raised as OnReceiveData, then as the
// notification of its command field; the defaults of all of them.
#include <vtdic/dataset.h>
#include <vtdic/net.h>

#include "net/dimse_command.h"
#include "net/upper_layer.h"

// Raises two notifications for one message: the general OnReceiveData, then the one chosen by the
// command field. The arguments are copied out of the command first, so a change OnReceiveData
// makes to the command set does not alter what the second notification gets. Changes to data do
// show, as both are given the same object.
void VDicomNet::ReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data) {
  // The record lives on this stack frame. Texts and attribute lists given to the handlers point
  // into it, so a handler that needs them after it returns must copy them.
  vtdic::net::ReceivedCommand received;
  vtdic::net::ReadCommand(*command, received);
  const vtdic::net::CommandArguments &a = received.arguments;
  // OnReceiveData runs application code that may end the connection. The watch is a local taken
  // beforehand, so the check afterwards needs no member of this object; once the sink is gone, the
  // second notification is dropped.
  const vtdic::net::SinkWatch watch(m_pSink);
  OnReceiveData(identifier, command, data);
  if (!watch.Alive())
    return;
  // Requests pass on messageId, which the answer must repeat; responses pass on respondedTo, the
  // message ID of the request they answer.
  switch (a.commandField) {
  case 0x0001:
    OnReceiveCStoreRequest(identifier, a.messageId, a.affectedClass, a.affectedInstance, a.priority,
                           a.moveOriginatorTitle, a.moveOriginatorId, data);
    break;
  case 0x8001:
    OnReceiveCStoreResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                            a.status);
    break;
  case 0x0020:
    OnReceiveCFindRequest(identifier, a.messageId, a.affectedClass, a.priority, data);
    break;
  case 0x8020:
    OnReceiveCFindResponse(identifier, a.respondedTo, a.affectedClass, a.status, data);
    break;
  case 0x0010:
    OnReceiveCGetRequest(identifier, a.messageId, a.affectedClass, a.priority, data);
    break;
  case 0x8010:
    OnReceiveCGetResponse(identifier, a.respondedTo, a.affectedClass, a.status, a.remaining,
                          a.completed, a.failed, a.warning, data);
    break;
  case 0x0021:
    OnReceiveCMoveRequest(identifier, a.messageId, a.affectedClass, a.priority, a.moveDestination,
                          data);
    break;
  case 0x8021:
    OnReceiveCMoveResponse(identifier, a.respondedTo, a.affectedClass, a.status, a.remaining,
                           a.completed, a.failed, a.warning, data);
    break;
  case 0x0FFF:
    // A cancel is a request but has no message ID of its own: respondedTo names the operation to
    // stop.
    OnReceiveCCancelRequest(identifier, a.respondedTo);
    break;
  case 0x0030:
    OnReceiveCEchoRequest(identifier, a.messageId, a.affectedClass);
    break;
  case 0x8030:
    OnReceiveCEchoResponse(identifier, a.respondedTo, a.affectedClass, a.status);
    break;
  case 0x0100:
    // Unlike the N-GET, N-SET, N-ACTION and N-DELETE requests, this one names its instance in the
    // affected elements, not the requested ones.
    OnReceiveNReportRequest(identifier, a.messageId, a.affectedClass, a.affectedInstance,
                            a.eventType, data);
    break;
  case 0x8100:
    OnReceiveNReportResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status, a.eventType, data);
    break;
  case 0x0110:
    // The request's content is the attribute list in the command set, so data is not passed on.
    OnReceiveNGetRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance,
                         a.attributes, a.attributeCount);
    break;
  case 0x8110:
    OnReceiveNGetResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance, a.status,
                          data);
    break;
  case 0x0120:
    OnReceiveNSetRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance, data);
    break;
  case 0x8120:
    OnReceiveNSetResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance, a.status,
                          data);
    break;
  case 0x0130:
    OnReceiveNActionRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance,
                            a.actionType, data);
    break;
  case 0x8130:
    OnReceiveNActionResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status, a.actionType, data);
    break;
  case 0x0140:
    // Creation also uses the affected elements, as there is no existing instance to request.
    OnReceiveNCreateRequest(identifier, a.messageId, a.affectedClass, a.affectedInstance, data);
    break;
  case 0x8140:
    OnReceiveNCreateResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status, data);
    break;
  case 0x0150:
    OnReceiveNDeleteRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance);
    break;
  case 0x8150:
    OnReceiveNDeleteResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status);
    break;
  default:
    // A field without a case, such as 0x0002, hands over the raw command set, because the decoded
    // record may not hold the elements that matter to it.
    OnReceiveUnknown(identifier, command, data);
  }
}

// The texts are not null when ReceiveData calls this: an element the sender left out arrives as an
// empty string, and a missing moveOriginatorId as 0. That is how a store that does not stem from a
// C-MOVE looks. A requester of a C-GET gets these too, since the objects come back as stores on
// the same association.
void VDicomNet::OnReceiveCStoreRequest(uint8_t identifier, uint16_t messageId,
                                       const char *affectedClass, const char *affectedInstance,
                                       uint16_t priority, const char *moveOriginatorTitle,
                                       uint16_t moveOriginatorId, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCStoreRequest, identifier, messageId, affectedClass, affectedInstance,
        priority, moveOriginatorTitle, moveOriginatorId, data);
}

// respondedTo matches the messageId given to SendCStoreRequest, which is what pairs answers with
// several outstanding stores.
void VDicomNet::OnReceiveCStoreResponse(uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t status) {
  Raise(m_callbacks.OnReceiveCStoreResponse, identifier, respondedTo, affectedClass,
        affectedInstance, status);
}

// data holds the query keys. Answers go out through SendCFindResponse with this messageId as their
// respondedTo.
void VDicomNet::OnReceiveCFindRequest(uint8_t identifier, uint16_t messageId,
                                      const char *affectedClass, uint16_t priority,
                                      VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCFindRequest, identifier, messageId, affectedClass, priority, data);
}

// Raised once for each response, so several times for one query: DICOM sends each match with a
// pending status (0xFF00 or 0xFF01) and ends with a final status without a match.
void VDicomNet::OnReceiveCFindResponse(uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, uint16_t status, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCFindResponse, identifier, respondedTo, affectedClass, status, data);
}

// The objects asked for go back as C-STORE requests on this association, between this request and
// its final response.
void VDicomNet::OnReceiveCGetRequest(uint8_t identifier, uint16_t messageId,
                                     const char *affectedClass, uint16_t priority, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCGetRequest, identifier, messageId, affectedClass, priority, data);
}

// The four counters tell how the stores of the C-GET are getting on. A counter the peer left out
// reads as 0, so it cannot be told from a real 0.
void VDicomNet::OnReceiveCGetResponse(uint8_t identifier, uint16_t respondedTo,
                                      const char *affectedClass, uint16_t status,
                                      uint16_t remaining, uint16_t completed, uint16_t failed,
                                      uint16_t warning, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCGetResponse, identifier, respondedTo, affectedClass, status,
        remaining, completed, failed, warning, data);
}

// moveDestination is the AE title the objects should go to, over a separate association. Trailing
// padding is gone, so "STORE1  " arrives as "STORE1", but leading spaces remain.
void VDicomNet::OnReceiveCMoveRequest(uint8_t identifier, uint16_t messageId,
                                      const char *affectedClass, uint16_t priority,
                                      const char *moveDestination, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCMoveRequest, identifier, messageId, affectedClass, priority,
        moveDestination, data);
}

// Has the same shape and counter rules as the C-GET response, but the stores it counts run between
// the peer and the move destination.
void VDicomNet::OnReceiveCMoveResponse(uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, uint16_t status,
                                       uint16_t remaining, uint16_t completed, uint16_t failed,
                                       uint16_t warning, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveCMoveResponse, identifier, respondedTo, affectedClass, status,
        remaining, completed, failed, warning, data);
}

// DICOM has no response to a cancel; the operation named by respondedTo ends with its own final
// response instead. The cancel may arrive after that operation has finished.
void VDicomNet::OnReceiveCCancelRequest(uint8_t identifier, uint16_t respondedTo) {
  Raise(m_callbacks.OnReceiveCCancelRequest, identifier, respondedTo);
}

// An echo carries no data set; the answer is SendCEchoResponse with this messageId and class.
void VDicomNet::OnReceiveCEchoRequest(uint8_t identifier, uint16_t messageId,
                                      const char *affectedClass) {
  Raise(m_callbacks.OnReceiveCEchoRequest, identifier, messageId, affectedClass);
}

// A status of 0 means success, and a response without a Status element reads as 0 as well.
void VDicomNet::OnReceiveCEchoResponse(uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, uint16_t status) {
  Raise(m_callbacks.OnReceiveCEchoResponse, identifier, respondedTo, affectedClass, status);
}

// This is DICOM's N-EVENT-REPORT; eventType is defined by the SOP class, so it has meaning only
// together with affectedClass.
void VDicomNet::OnReceiveNReportRequest(uint8_t identifier, uint16_t messageId,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t eventType, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNReportRequest, identifier, messageId, affectedClass, affectedInstance,
        eventType, data);
}

// eventType is 0 when the peer did not repeat it in the response, so respondedTo is the surer way
// to find the report.
void VDicomNet::OnReceiveNReportResponse(uint8_t identifier, uint16_t respondedTo,
                                         const char *affectedClass, const char *affectedInstance,
                                         uint16_t status, uint16_t eventType, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNReportResponse, identifier, respondedTo, affectedClass,
        affectedInstance, status, eventType, data);
}

// attributes is null when count is 0, which is how a request without a list arrives. The array
// belongs to ReceiveData's record and ends with this call.
void VDicomNet::OnReceiveNGetRequest(uint8_t identifier, uint16_t messageId,
                                     const char *requestedClass, const char *requestedInstance,
                                     const uint32_t *attributes, uint32_t count) {
  Raise(m_callbacks.OnReceiveNGetRequest, identifier, messageId, requestedClass, requestedInstance,
        attributes, count);
}

// data holds the attribute values read from the instance. The instance comes from the affected
// elements, though the request named it in the requested ones.
void VDicomNet::OnReceiveNGetResponse(uint8_t identifier, uint16_t respondedTo,
                                      const char *affectedClass, const char *affectedInstance,
                                      uint16_t status, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNGetResponse, identifier, respondedTo, affectedClass, affectedInstance,
        status, data);
}

// data holds the attributes to change, with their new values.
void VDicomNet::OnReceiveNSetRequest(uint8_t identifier, uint16_t messageId,
                                     const char *requestedClass, const char *requestedInstance,
                                     VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNSetRequest, identifier, messageId, requestedClass, requestedInstance,
        data);
}

// The affected texts are empty when the peer leaves those elements out, so match the answer by
// respondedTo rather than by UID.
void VDicomNet::OnReceiveNSetResponse(uint8_t identifier, uint16_t respondedTo,
                                      const char *affectedClass, const char *affectedInstance,
                                      uint16_t status, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNSetResponse, identifier, respondedTo, affectedClass, affectedInstance,
        status, data);
}

// Like an event type, actionType is numbered by the SOP class: the same number can mean different
// actions for two classes.
void VDicomNet::OnReceiveNActionRequest(uint8_t identifier, uint16_t messageId,
                                        const char *requestedClass, const char *requestedInstance,
                                        uint16_t actionType, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNActionRequest, identifier, messageId, requestedClass,
        requestedInstance, actionType, data);
}

// actionType reads as 0 when the response does not repeat it.
void VDicomNet::OnReceiveNActionResponse(uint8_t identifier, uint16_t respondedTo,
                                         const char *affectedClass, const char *affectedInstance,
                                         uint16_t status, uint16_t actionType, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNActionResponse, identifier, respondedTo, affectedClass,
        affectedInstance, status, actionType, data);
}

// affectedInstance is an empty string when the requester leaves the choice of UID to the receiver,
// which then reports it in its response.
void VDicomNet::OnReceiveNCreateRequest(uint8_t identifier, uint16_t messageId,
                                        const char *affectedClass, const char *affectedInstance,
                                        VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNCreateRequest, identifier, messageId, affectedClass, affectedInstance,
        data);
}

// When the request named no instance, affectedInstance is where the requester learns the UID of
// the new one.
void VDicomNet::OnReceiveNCreateResponse(uint8_t identifier, uint16_t respondedTo,
                                         const char *affectedClass, const char *affectedInstance,
                                         uint16_t status, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveNCreateResponse, identifier, respondedTo, affectedClass,
        affectedInstance, status, data);
}

// The command set alone says what to delete, so there is no data argument.
void VDicomNet::OnReceiveNDeleteRequest(uint8_t identifier, uint16_t messageId,
                                        const char *requestedClass, const char *requestedInstance) {
  Raise(m_callbacks.OnReceiveNDeleteRequest, identifier, messageId, requestedClass,
        requestedInstance);
}

void VDicomNet::OnReceiveNDeleteResponse(uint8_t identifier, uint16_t respondedTo,
                                         const char *affectedClass, const char *affectedInstance,
                                         uint16_t status) {
  Raise(m_callbacks.OnReceiveNDeleteResponse, identifier, respondedTo, affectedClass,
        affectedInstance, status);
}

// Receives the data sets themselves instead of decoded arguments; the handler must read the
// elements it needs from command.
void VDicomNet::OnReceiveUnknown(uint8_t identifier, VDicomDS *command, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveUnknown, identifier, command, data);
}
