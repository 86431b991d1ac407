/* The connection's callback table, for applications that do not derive from VDicomNet: every
   notification's default calls its entry, with the connection first, then the notification's
   arguments, then the table's user data. And the flat functions of the upper layer and DIMSE,
   each forwarding to the VDicomNet operation of the same name. */
#ifndef VTDIC_FLAT_DIMSE_H
#define VTDIC_FLAT_DIMSE_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/flat/net.h>

/* 44 pointer-sized entries, in this order. The secure-channel entries are kept for the layout;
   this build has no secure channel and never calls them. */
typedef struct _DICOMNETCALLBACK {
  /* Entries up to OnReceiveAbort report the connection and the upper layer; the later ones report
     decoded DIMSE messages. The position of an entry is part of the binary layout, so new entries
     must not be inserted, removed or reordered. */
  void (*OnConnect)(VDicomNet *net, int error, void *user);
  void (*OnAccept)(VDicomNet *net, int error, void *user);
  /* There are two connection handles here: net is the one whose table is being called, and
     connection is the one passed as the notification's own argument. Do not take one for the
     other. */
  void (*OnClose)(VDicomNet *net, int error, VDicomNet *connection, void *user);
  /* Works at the level of a protocol data unit, below associations and DIMSE messages; bytes is
     read-only and length is its size, as the content is binary. */
  void (*OnReceive)(VDicomNet *net, int error, uint8_t pduType, const uint8_t *bytes,
                    uint32_t length, void *user);
  /* Reports the type and length of the unit but not its bytes, unlike OnReceive. */
  void (*OnSend)(VDicomNet *net, int error, uint8_t pduType, uint32_t length, void *user);
  /* The requestor waits for an answer, which the application gives with V_DicomSendAssociateAccept
     or V_DicomSendAssociateReject. */
  void (*OnReceiveAssociateRequest)(VDicomNet *net, VDicomAssociate *request, void *user);
  void (*OnReceiveAssociateAccept)(VDicomNet *net, VDicomAssociate *accept, void *user);
  /* The three codes are those the peer put in its rejection, in the same order as the arguments of
     V_DicomSendAssociateReject. */
  void (*OnReceiveAssociateReject)(VDicomNet *net, uint8_t result, uint8_t source,
                                   uint8_t reason, void *user);
  /* Delivers a whole message with its command set still unparsed, before it is split into the
     arguments of the typed entries below. identifier is the presentation context, which fixes the
     abstract and transfer syntax for data. */
  void (*OnReceiveData)(VDicomNet *net, uint8_t identifier, VDicomDS *command, VDicomDS *data,
                        void *user);
  /* The peer asks for an orderly end and expects V_DicomSendReleaseResponse in return. */
  void (*OnReceiveReleaseRequest)(VDicomNet *net, void *user);
  void (*OnReceiveReleaseResponse)(VDicomNet *net, void *user);
  /* An abort ends the association at once and has no reply, so requests still waiting for a
     response will not get one. */
  void (*OnReceiveAbort)(VDicomNet *net, uint8_t source, uint8_t reason, void *user);

  /* The move originator arguments matter when the store is a sub-operation of a C-MOVE: they name
     the application that asked for the move and the message ID of its request, so that the stored
     instance can be matched to it. */
  void (*OnReceiveCStoreRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                 const char *affectedClass, const char *affectedInstance,
                                 uint16_t priority, const char *moveOriginatorTitle,
                                 uint16_t moveOriginatorId, VDicomDS *data, void *user);
  /* respondedTo repeats the messageId of the request, which is how a response is matched when
     several requests are outstanding. */
  void (*OnReceiveCStoreResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                  const char *affectedClass, const char *affectedInstance,
                                  uint16_t status, void *user);
  /* The data set is the query identifier: it holds the attributes to match and those to return. */
  void (*OnReceiveCFindRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                const char *affectedClass, uint16_t priority, VDicomDS *data,
                                void *user);
  /* One request can bring many calls: a pending status (FF00H or FF01H) comes with one match in
     data, and a final status such as 0000H ends the series. Do not treat the first call as the end
     of the query. */
  void (*OnReceiveCFindResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                 const char *affectedClass, uint16_t status, VDicomDS *data,
                                 void *user);
  void (*OnReceiveCGetRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                               const char *affectedClass, uint16_t priority, VDicomDS *data,
                               void *user);
  /* The four counters follow the storage sub-operations. For 10 instances a pending response could
     carry remaining 6, completed 3, failed 1 and warning 0, which add up to 10. */
  void (*OnReceiveCGetResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                const char *affectedClass, uint16_t status, uint16_t remaining,
                                uint16_t completed, uint16_t failed, uint16_t warning,
                                VDicomDS *data, void *user);
  /* moveDestination is an application entity title, not a network address, so the receiver must
     map it to a host and port before it can open the association for the stores. */
  void (*OnReceiveCMoveRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                const char *affectedClass, uint16_t priority,
                                const char *moveDestination, VDicomDS *data, void *user);
  void (*OnReceiveCMoveResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                 const char *affectedClass, uint16_t status, uint16_t remaining,
                                 uint16_t completed, uint16_t failed, uint16_t warning,
                                 VDicomDS *data, void *user);
  /* respondedTo is the message ID of the C-FIND, C-GET or C-MOVE to stop. A cancel has no response
     of its own; the cancelled operation ends with its own final response. */
  void (*OnReceiveCCancelRequest)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                  void *user);
  void (*OnReceiveCEchoRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                const char *affectedClass, void *user);
  void (*OnReceiveCEchoResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                 const char *affectedClass, uint16_t status, void *user);
  /* An event report runs from the service provider to the user, the reverse of the other requests,
     so the receiver here is normally the side that acts as client. */
  void (*OnReceiveNReportRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                  const char *affectedClass, const char *affectedInstance,
                                  uint16_t eventType, VDicomDS *data, void *user);
  void (*OnReceiveNReportResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, uint16_t eventType, VDicomDS *data,
                                   void *user);
  /* attributes points at count tags of 32 bits each. In DICOM an empty attribute list asks for all
     the attributes of the instance, so a count of zero is not an error. */
  void (*OnReceiveNGetRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                               const char *requestedClass, const char *requestedInstance,
                               const uint32_t *attributes, uint32_t count, void *user);
  void (*OnReceiveNGetResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                const char *affectedClass, const char *affectedInstance,
                                uint16_t status, VDicomDS *data, void *user);
  /* The requested class and instance name an existing object, and data holds the attributes to
     modify. The response entry names the same object as affected. */
  void (*OnReceiveNSetRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                               const char *requestedClass, const char *requestedInstance,
                               VDicomDS *data, void *user);
  void (*OnReceiveNSetResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                const char *affectedClass, const char *affectedInstance,
                                uint16_t status, VDicomDS *data, void *user);
  /* actionType has a meaning only within the requested class, so a handler must look at the class
     before it acts on the number. */
  void (*OnReceiveNActionRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                  const char *requestedClass, const char *requestedInstance,
                                  uint16_t actionType, VDicomDS *data, void *user);
  void (*OnReceiveNActionResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, uint16_t actionType, VDicomDS *data,
                                   void *user);
  /* The requester may leave the instance UID out, in which case the provider chooses one and
     returns it as affectedInstance in the response. */
  void (*OnReceiveNCreateRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                  const char *affectedClass, const char *affectedInstance,
                                  VDicomDS *data, void *user);
  void (*OnReceiveNCreateResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, VDicomDS *data, void *user);
  /* The request names only an instance and carries no data set, so the entry has no data argument,
     and neither has its response. */
  void (*OnReceiveNDeleteRequest)(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                  const char *requestedClass, const char *requestedInstance,
                                  void *user);
  void (*OnReceiveNDeleteResponse)(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                   const char *affectedClass, const char *affectedInstance,
                                   uint16_t status, void *user);
  /* Gets the command set as it came, since a message without a typed entry cannot be broken into
     arguments. */
  void (*OnReceiveUnknown)(VDicomNet *net, uint8_t identifier, VDicomDS *command, VDicomDS *data,
                           void *user);

  /* Comes after 36 function entries, so with 8-byte pointers it lies at offset 288.
     V_DicomSetCallback copies the pointer, not what it points at, so the target must outlive its
     use by the connection. */
  void *userData;

  /* Seven plain pointers fill the table from entry 38 to entry 44, which gives 352 bytes with
     8-byte pointers. Removing them would change the size that callers were compiled with. */
  void *GetChallengeISCL;
  void *InternalAuthenticateISCL;
  void *ExternalAuthenticateISCL;
  void *OnSecureLinkReady;
  void *OnNonSecureSendISCL;
  void *OnNonSecureReceivedISCL;
  void *OnReceivedISCLPacket;
} _DICOMNETCALLBACK;

/* Copies the table into the connection; null is ignored. */
VTDIC_FLAT void V_DicomSetCallback(VDicomNet *net, const _DICOMNETCALLBACK *table);

VTDIC_FLAT VDicomAssociate *V_DicomGetAssociate(VDicomNet *net);
/* The result covers sending only. The peer's decision arrives later through
   OnReceiveAssociateAccept or OnReceiveAssociateReject, and DIMSE messages must wait until the
   association is accepted. */
VTDIC_FLAT int V_DicomSendAssociateRequest(VDicomNet *net, VDicomAssociate *association);
/* The accept answers each presentation context that was proposed; later messages may use only the
   identifiers accepted there. */
VTDIC_FLAT int V_DicomSendAssociateAccept(VDicomNet *net, VDicomAssociate *association);
VTDIC_FLAT int V_DicomSendAssociateReject(VDicomNet *net, uint8_t result, uint8_t source,
                                          uint8_t reason);
/* Starts the orderly end: send it once no response is outstanding, then wait for
   OnReceiveReleaseResponse before closing the connection. */
VTDIC_FLAT int V_DicomSendReleaseRequest(VDicomNet *net);
VTDIC_FLAT int V_DicomSendReleaseResponse(VDicomNet *net);
/* Ends the association without waiting for an answer, so a transfer in progress is lost; for a
   normal end use V_DicomSendReleaseRequest. */
VTDIC_FLAT int V_DicomSendAbort(VDicomNet *net, uint8_t source, uint8_t reason);
/* The caller supplies the command set itself, for example one prepared with V_DicomInitCS. The
   typed functions below take the command's fields as arguments instead. */
VTDIC_FLAT int V_DicomSendData(VDicomNet *net, uint8_t identifier, VDicomDS *command,
                               VDicomDS *data);

/* messageId must differ from that of any other request still waiting for a response on this
   association. It is 16 bits wide, so a counter wraps from 65535 to 0. */
VTDIC_FLAT int V_DicomSendCStoreRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t priority, const char *moveOriginatorTitle,
                                        uint16_t moveOriginatorId, VDicomDS *data);
VTDIC_FLAT int V_DicomSendCStoreResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                         const char *affectedClass, const char *affectedInstance,
                                         uint16_t status);
VTDIC_FLAT int V_DicomSendCFindRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                       const char *affectedClass, uint16_t priority,
                                       VDicomDS *data);
/* Send it once for each match with a pending status, then once more with the final status; without
   the last one the peer goes on waiting. */
VTDIC_FLAT int V_DicomSendCFindResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, uint16_t status,
                                        VDicomDS *data);
VTDIC_FLAT int V_DicomSendCGetRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                      const char *affectedClass, uint16_t priority,
                                      VDicomDS *data);
/* The counters are 16 bits wide, so none can report more than 65535 sub-operations. */
VTDIC_FLAT int V_DicomSendCGetResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, uint16_t status,
                                       uint16_t remaining, uint16_t completed, uint16_t failed,
                                       uint16_t warning, VDicomDS *data);
/* The instances do not come back on this association: the peer sends them by C-STORE to
   moveDestination, while this connection gets only the progress responses. */
VTDIC_FLAT int V_DicomSendCMoveRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                       const char *affectedClass, uint16_t priority,
                                       const char *moveDestination, VDicomDS *data);
VTDIC_FLAT int V_DicomSendCMoveResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, uint16_t status,
                                        uint16_t remaining, uint16_t completed, uint16_t failed,
                                        uint16_t warning, VDicomDS *data);
/* Give the message ID of the operation to stop, not a new one. Responses may still arrive until
   the peer has acted on the cancel, so keep handling them. */
VTDIC_FLAT int V_DicomSendCCancelRequest(VDicomNet *net, uint8_t identifier, uint16_t respondedTo);
/* An echo carries neither a data set nor an instance, so it tests only that the peer answers on an
   accepted presentation context. */
VTDIC_FLAT int V_DicomSendCEchoRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                       const char *affectedClass);
VTDIC_FLAT int V_DicomSendCEchoResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, uint16_t status);
VTDIC_FLAT int V_DicomSendNReportRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                         const char *affectedClass, const char *affectedInstance,
                                         uint16_t eventType, VDicomDS *data);
/* Repeats eventType along with the message ID, so that the sender of the report can see which
   event is being answered. */
VTDIC_FLAT int V_DicomSendNReportResponse(VDicomNet *net, uint8_t identifier,
                                          uint16_t respondedTo, const char *affectedClass,
                                          const char *affectedInstance, uint16_t status,
                                          uint16_t eventType, VDicomDS *data);
/* attributes must point at count tags; the values come back as the data set of
   OnReceiveNGetResponse. */
VTDIC_FLAT int V_DicomSendNGetRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                      const char *requestedClass, const char *requestedInstance,
                                      const uint32_t *attributes, uint32_t count);
VTDIC_FLAT int V_DicomSendNGetResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, const char *affectedInstance,
                                       uint16_t status, VDicomDS *data);
VTDIC_FLAT int V_DicomSendNSetRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                      const char *requestedClass, const char *requestedInstance,
                                      VDicomDS *data);
VTDIC_FLAT int V_DicomSendNSetResponse(VDicomNet *net, uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, const char *affectedInstance,
                                       uint16_t status, VDicomDS *data);
VTDIC_FLAT int V_DicomSendNActionRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                         const char *requestedClass,
                                         const char *requestedInstance, uint16_t actionType,
                                         VDicomDS *data);
VTDIC_FLAT int V_DicomSendNActionResponse(VDicomNet *net, uint8_t identifier,
                                          uint16_t respondedTo, const char *affectedClass,
                                          const char *affectedInstance, uint16_t status,
                                          uint16_t actionType, VDicomDS *data);
VTDIC_FLAT int V_DicomSendNCreateRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                         const char *affectedClass, const char *affectedInstance,
                                         VDicomDS *data);
/* affectedInstance is where the provider tells the requester the UID it chose when the request
   named none. */
VTDIC_FLAT int V_DicomSendNCreateResponse(VDicomNet *net, uint8_t identifier,
                                          uint16_t respondedTo, const char *affectedClass,
                                          const char *affectedInstance, uint16_t status,
                                          VDicomDS *data);
/* Takes the requested class and instance, while the response takes the affected ones; for a
   deletion the two pairs name the same object. */
VTDIC_FLAT int V_DicomSendNDeleteRequest(VDicomNet *net, uint8_t identifier, uint16_t messageId,
                                         const char *requestedClass,
                                         const char *requestedInstance);
VTDIC_FLAT int V_DicomSendNDeleteResponse(VDicomNet *net, uint8_t identifier,
                                          uint16_t respondedTo, const char *affectedClass,
                                          const char *affectedInstance, uint16_t status);

#endif
