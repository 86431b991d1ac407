// Flat functions of the upper layer and DIMSE: each forwards to the VDicomNet operation of
// the same name.
#include <vtdic/flat/dimse.h>
#include <vtdic/net.h>

// Stops the build when the table grows or shrinks, for example from 352 bytes on a platform with
// 8-byte pointers. It checks the size only: two entries that trade places keep the size, and
// callers built against the old order would then have the wrong function called.
static_assert(sizeof(_DICOMNETCALLBACK) == 44 * sizeof(void *),
              "the callback table is 44 pointer-sized entries");

// The table pointer is passed on as it is; no copy is made at this level.
void V_DicomSetCallback(VDicomNet *net, const _DICOMNETCALLBACK *table) { net->SetCallback(table); }
VDicomAssociate *V_DicomGetAssociate(VDicomNet *net) { return net->GetAssociate(); }
// Request and accept take the same association type, so only the function chosen tells the two
// apart.
int V_DicomSendAssociateRequest(VDicomNet *net, VDicomAssociate *association) {
  return net->SendAssociateRequest(association);
}
int V_DicomSendAssociateAccept(VDicomNet *net, VDicomAssociate *association) {
  return net->SendAssociateAccept(association);
}
// Three byte-sized codes in a row, in the order result, source, reason. V_DicomSendAbort has no
// result and begins with source, so the arguments cannot be carried over from one to the other
// unchanged.
int V_DicomSendAssociateReject(VDicomNet *net, uint8_t result, uint8_t source, uint8_t reason) {
  return net->SendAssociateReject(result, source, reason);
}
int V_DicomSendReleaseRequest(VDicomNet *net) { return net->SendReleaseRequest(); }
int V_DicomSendReleaseResponse(VDicomNet *net) { return net->SendReleaseResponse(); }
int V_DicomSendAbort(VDicomNet *net, uint8_t source, uint8_t reason) {
  return net->SendAbort(source, reason);
}
// The general sender, for which the caller supplies a whole command set. The senders below take
// the separate command fields instead. command and data have the same type, so swapping them goes
// unnoticed by the compiler.
int V_DicomSendData(VDicomNet *net, uint8_t identifier, VDicomDS *command, VDicomDS *data) {
  return net->SendData(identifier, command, data);
}
// The two move originator arguments concern a store carried out on behalf of a C-MOVE: they name
// the application that asked for the move and the message ID of its request. identifier is one
// byte wide here and in the other senders, so an integer of 257 would arrive as 1.
int V_DicomSendCStoreRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                             const char *affectedClass, const char *affectedInstance,
                             uint16_t priority, const char *moveOriginatorTitle,
                             uint16_t moveOriginatorId, VDicomDS *data) {
  return net->SendCStoreRequest(identifier, messageId, affectedClass, affectedInstance, priority,
                                moveOriginatorTitle, moveOriginatorId, data);
}
// respondedTo repeats the messageId of the request being answered, which is how the peer matches
// the two; a response has no messageId argument of its own. This holds for the other responses
// below as well.
int V_DicomSendCStoreResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                              const char *affectedClass, const char *affectedInstance,
                              uint16_t status) {
  return net->SendCStoreResponse(identifier, respondedTo, affectedClass, affectedInstance, status);
}
int V_DicomSendCFindRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                            const char *affectedClass, uint16_t priority, VDicomDS *data) {
  return net->SendCFindRequest(identifier, messageId, affectedClass, priority, data);
}
// Called once for each match and once more to finish, each time with the same respondedTo. Three
// matches thus take four calls, three with a pending status and a data set and the last with the
// final status.
int V_DicomSendCFindResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                             const char *affectedClass, uint16_t status, VDicomDS *data) {
  return net->SendCFindResponse(identifier, respondedTo, affectedClass, status, data);
}
int V_DicomSendCGetRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                           const char *affectedClass, uint16_t priority, VDicomDS *data) {
  return net->SendCGetRequest(identifier, messageId, affectedClass, priority, data);
}
// The four counts describe the suboperations, in the order remaining, completed, failed, warning.
// With ten objects to send, of which six succeeded and one failed, they are 3, 6, 1 and 0. All are
// uint16_t, as is the status before them, so the order has to be checked by eye.
int V_DicomSendCGetResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                            const char *affectedClass, uint16_t status, uint16_t remaining,
                            uint16_t completed, uint16_t failed, uint16_t warning, VDicomDS *data) {
  return net->SendCGetResponse(identifier, respondedTo, affectedClass, status, remaining, completed,
                               failed, warning, data);
}
// Unlike C-GET, which returns the objects over the same association, C-MOVE sends them to another
// application, so the request must name the destination.
int V_DicomSendCMoveRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                            const char *affectedClass, uint16_t priority,
                            const char *moveDestination, VDicomDS *data) {
  return net->SendCMoveRequest(identifier, messageId, affectedClass, priority, moveDestination,
                               data);
}
int V_DicomSendCMoveResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                             const char *affectedClass, uint16_t status, uint16_t remaining,
                             uint16_t completed, uint16_t failed, uint16_t warning,
                             VDicomDS *data) {
  return net->SendCMoveResponse(identifier, respondedTo, affectedClass, status, remaining,
                                completed, failed, warning, data);
}
// Passes the ID of the request to be cancelled, not a new one: to stop the query sent as message
// 7, pass 7. DICOM defines no response to a cancel; the cancelled operation ends with its own
// final response.
int V_DicomSendCCancelRequest(VDicomNet *net, uint8_t identifier, uint16_t respondedTo) {
  return net->SendCCancelRequest(identifier, respondedTo);
}
int V_DicomSendCEchoRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                            const char *affectedClass) {
  return net->SendCEchoRequest(identifier, messageId, affectedClass);
}
int V_DicomSendCEchoResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                             const char *affectedClass, uint16_t status) {
  return net->SendCEchoResponse(identifier, respondedTo, affectedClass, status);
}
// The class and instance are the affected ones in both directions here, because the side that
// reports the event is the one that holds the instance.
int V_DicomSendNReportRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                              const char *affectedClass, const char *affectedInstance,
                              uint16_t eventType, VDicomDS *data) {
  return net->SendNReportRequest(identifier, messageId, affectedClass, affectedInstance, eventType,
                                 data);
}
// status comes before eventType and both are uint16_t, so a swap compiles; the action response
// below has the same pattern.
int V_DicomSendNReportResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                               const char *affectedClass, const char *affectedInstance,
                               uint16_t status, uint16_t eventType, VDicomDS *data) {
  return net->SendNReportResponse(identifier, respondedTo, affectedClass, affectedInstance, status,
                                  eventType, data);
}
// attributes is a bare pointer, and only count tells how far it reaches, so the two must be
// changed together.
int V_DicomSendNGetRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                           const char *requestedClass, const char *requestedInstance,
                           const uint32_t *attributes, uint32_t count) {
  return net->SendNGetRequest(identifier, messageId, requestedClass, requestedInstance, attributes,
                              count);
}
// The request names a requested class and instance, the response an affected one. They are
// different command elements in DICOM even when the UIDs are equal; set, action and delete follow
// the same rule.
int V_DicomSendNGetResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                            const char *affectedClass, const char *affectedInstance,
                            uint16_t status, VDicomDS *data) {
  return net->SendNGetResponse(identifier, respondedTo, affectedClass, affectedInstance, status,
                               data);
}
int V_DicomSendNSetRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                           const char *requestedClass, const char *requestedInstance,
                           VDicomDS *data) {
  return net->SendNSetRequest(identifier, messageId, requestedClass, requestedInstance, data);
}
int V_DicomSendNSetResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                            const char *affectedClass, const char *affectedInstance,
                            uint16_t status, VDicomDS *data) {
  return net->SendNSetResponse(identifier, respondedTo, affectedClass, affectedInstance, status,
                               data);
}
// actionType selects the operation within the class, and data carries its arguments.
int V_DicomSendNActionRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                              const char *requestedClass, const char *requestedInstance,
                              uint16_t actionType, VDicomDS *data) {
  return net->SendNActionRequest(identifier, messageId, requestedClass, requestedInstance,
                                 actionType, data);
}
int V_DicomSendNActionResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                               const char *affectedClass, const char *affectedInstance,
                               uint16_t status, uint16_t actionType, VDicomDS *data) {
  return net->SendNActionResponse(identifier, respondedTo, affectedClass, affectedInstance, status,
                                  actionType, data);
}
// Uses affected and not requested names even in the request, since the instance does not exist
// yet.
int V_DicomSendNCreateRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                              const char *affectedClass, const char *affectedInstance,
                              VDicomDS *data) {
  return net->SendNCreateRequest(identifier, messageId, affectedClass, affectedInstance, data);
}
// In DICOM the performing side may choose the instance UID, so affectedInstance can be where the
// requester first learns it.
int V_DicomSendNCreateResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                               const char *affectedClass, const char *affectedInstance,
                               uint16_t status, VDicomDS *data) {
  return net->SendNCreateResponse(identifier, respondedTo, affectedClass, affectedInstance, status,
                                  data);
}
int V_DicomSendNDeleteRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                              const char *requestedClass, const char *requestedInstance) {
  return net->SendNDeleteRequest(identifier, messageId, requestedClass, requestedInstance);
}
// Has no data argument, like the store and echo responses: the status is the whole answer.
int V_DicomSendNDeleteResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                               const char *affectedClass, const char *affectedInstance,
                               uint16_t status) {
  return net->SendNDeleteResponse(identifier, respondedTo, affectedClass, affectedInstance, status);
}
