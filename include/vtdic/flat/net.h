/* Flat functions of the network: association objects (VDicomAssociate handle) and connections
   (VDicomNet handle), each forwarding to the class operation of the same name, and the event
   loop of the calling thread. */
#ifndef VTDIC_FLAT_NET_H
#define VTDIC_FLAT_NET_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/results.h>

#ifdef __cplusplus
class VDicomAssociate;
class VDicomNet;
#else
typedef struct VDicomAssociate VDicomAssociate; /* opaque to C callers */
typedef struct VDicomNet VDicomNet;
#endif

/* Room for a dotted IPv4 address and its terminator (GetHostInfo, GetPeerInfo). */
#define VTDIC_NET_ADDRESS_SIZE 16

/* The report OnSendExt receives for every completed or failed send. */
typedef struct _DICOMNETDEBUGINFOONSEND {
  uint32_t size; /* sizeof the record */
  uint32_t error;
  uint8_t pduType;
  uint32_t length;
  const uint8_t *bytes; /* the PDU; valid during the notification only */
} _DICOMNETDEBUGINFOONSEND;

/* VDicomAssociate. Results: 0, 2 memory, 9 argument. */
VTDIC_FLAT VDicomAssociate *V_DicomCreateAssociate(unsigned int request);
VTDIC_FLAT void V_DicomFreeAssociate(VDicomAssociate *association);
VTDIC_FLAT void V_DicomResetAssociate(VDicomAssociate *association, unsigned int request);
VTDIC_FLAT int V_DicomDefaultAssociate(VDicomAssociate *association);
VTDIC_FLAT unsigned int V_DicomIsRequest(VDicomAssociate *association);
VTDIC_FLAT void V_DicomSetRequest(VDicomAssociate *association, unsigned int request);
VTDIC_FLAT uint16_t V_DicomGetVersion(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetVersion(VDicomAssociate *association, uint16_t version);
VTDIC_FLAT const char *V_DicomGetCalled(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetCalled(VDicomAssociate *association, const char *title);
VTDIC_FLAT const char *V_DicomGetCalling(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetCalling(VDicomAssociate *association, const char *title);
VTDIC_FLAT const char *V_DicomGetApplication(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetApplication(VDicomAssociate *association, const char *name);
VTDIC_FLAT unsigned int V_DicomGetPresentationCount(VDicomAssociate *association);
VTDIC_FLAT uint8_t V_DicomGetPresentation(VDicomAssociate *association, unsigned int index);
VTDIC_FLAT int V_DicomSetPresentation(VDicomAssociate *association, unsigned int index,
                                      uint8_t identifier);
VTDIC_FLAT int V_DicomAddPresentation(VDicomAssociate *association, uint8_t identifier,
                                      uint8_t result, const char *abstractSyntax);
VTDIC_FLAT void V_DicomDelPresentation(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT uint8_t V_DicomGetResult(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT int V_DicomSetResult(VDicomAssociate *association, uint8_t identifier, uint8_t result);
VTDIC_FLAT const char *V_DicomGetAbstract(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT int V_DicomSetAbstract(VDicomAssociate *association, uint8_t identifier,
                                  const char *uid);
VTDIC_FLAT uint8_t V_DicomFindAbstract(VDicomAssociate *association, const char *uid);
VTDIC_FLAT unsigned int V_DicomGetTransferCount(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT const char *V_DicomGetTransfer(VDicomAssociate *association, uint8_t identifier,
                                          unsigned int index);
VTDIC_FLAT int V_DicomSetTransfer(VDicomAssociate *association, uint8_t identifier,
                                  unsigned int index, const char *uid);
VTDIC_FLAT int V_DicomAddTransfer(VDicomAssociate *association, uint8_t identifier,
                                  const char *uid);
VTDIC_FLAT void V_DicomDelTransfer(VDicomAssociate *association, uint8_t identifier,
                                   unsigned int index);
VTDIC_FLAT unsigned int V_DicomIsRoleSelect(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT uint8_t V_DicomGetUserRole(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT uint8_t V_DicomGetProviderRole(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT int V_DicomSetRoleSelect(VDicomAssociate *association, uint8_t identifier,
                                    unsigned int select, uint8_t userRole, uint8_t providerRole);
VTDIC_FLAT uint32_t V_DicomGetLengthExtended(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT const uint8_t *V_DicomGetExtended(VDicomAssociate *association, uint8_t identifier);
VTDIC_FLAT int V_DicomSetExtended(VDicomAssociate *association, uint8_t identifier,
                                  const uint8_t *bytes, uint32_t length);
VTDIC_FLAT unsigned int V_DicomIsMaxLength(VDicomAssociate *association);
VTDIC_FLAT uint32_t V_DicomGetMaxLength(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetMaxLength(VDicomAssociate *association, unsigned int present,
                                   uint32_t length);
VTDIC_FLAT unsigned int V_DicomIsImplementClass(VDicomAssociate *association);
VTDIC_FLAT const char *V_DicomGetImplementClass(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetImplementClass(VDicomAssociate *association, unsigned int present,
                                        const char *uid);
VTDIC_FLAT unsigned int V_DicomIsAsyncOperations(VDicomAssociate *association);
VTDIC_FLAT uint16_t V_DicomGetInvokedOperations(VDicomAssociate *association);
VTDIC_FLAT uint16_t V_DicomGetPerformedOperations(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetAsyncOperations(VDicomAssociate *association, unsigned int present,
                                         uint16_t invoked, uint16_t performed);
VTDIC_FLAT unsigned int V_DicomIsImplementVersion(VDicomAssociate *association);
VTDIC_FLAT const char *V_DicomGetImplementVersion(VDicomAssociate *association);
VTDIC_FLAT int V_DicomSetImplementVersion(VDicomAssociate *association, unsigned int present,
                                          const char *name);
VTDIC_FLAT unsigned int V_DicomGetUserInfoCount(VDicomAssociate *association);
VTDIC_FLAT uint8_t V_DicomGetTypeUserInfo(VDicomAssociate *association, unsigned int index);
VTDIC_FLAT uint16_t V_DicomGetLengthUserInfo(VDicomAssociate *association, unsigned int index);
VTDIC_FLAT const uint8_t *V_DicomGetDataUserInfo(VDicomAssociate *association, unsigned int index);
VTDIC_FLAT int V_DicomSetUserInfo(VDicomAssociate *association, unsigned int index, uint8_t type,
                                  const uint8_t *data, uint16_t length);
VTDIC_FLAT int V_DicomAddUserInfo(VDicomAssociate *association, uint8_t type, const uint8_t *data,
                                  uint16_t length);
VTDIC_FLAT void V_DicomDelUserInfo(VDicomAssociate *association, unsigned int index);

/* VDicomNet. */
VTDIC_FLAT int V_DicomStartUp(void);
VTDIC_FLAT void V_DicomShutDown(void);
/* A new connection object, or null when memory runs out; V_DicomFreeNet ignores null and
   releases objects of derived classes whole. */
VTDIC_FLAT VDicomNet *V_DicomCreateNet(const char *temporaryPath, uint32_t secureMode);
VTDIC_FLAT void V_DicomFreeNet(VDicomNet *net);
VTDIC_FLAT int V_DicomConnect(VDicomNet *net, const char *localAddress, uint16_t localPort,
                              const char *peerAddress, uint16_t peerPort);
VTDIC_FLAT int V_DicomListen(VDicomNet *net, const char *localAddress, uint16_t localPort,
                             int backlog);
VTDIC_FLAT int V_DicomAccept(VDicomNet *net, VDicomNet *client);
VTDIC_FLAT void V_DicomClose(VDicomNet *net);
VTDIC_FLAT int V_DicomCloseForced(VDicomNet *net, unsigned int immediate);
VTDIC_FLAT unsigned int V_DicomIsActivated(VDicomNet *net);
VTDIC_FLAT unsigned int V_DicomIsConnected(VDicomNet *net);
VTDIC_FLAT unsigned int V_DicomIsAssociated(VDicomNet *net);
VTDIC_FLAT uint32_t V_DicomGetQueueSend(VDicomNet *net);
VTDIC_FLAT VDicomNet *V_DicomGetServer(VDicomNet *net);
VTDIC_FLAT unsigned int V_DicomGetClientCount(VDicomNet *net);
VTDIC_FLAT VDicomNet *V_DicomGetClient(VDicomNet *net, unsigned int index);
VTDIC_FLAT int V_DicomGetHostInfo(VDicomNet *net, char *address, uint16_t *port);
VTDIC_FLAT int V_DicomGetPeerInfo(VDicomNet *net, char *address, uint16_t *port);
VTDIC_FLAT uint32_t V_DicomGetSecureMode(VDicomNet *net);

/* The calling thread's event loop. PumpEvents delivers every pending event; when none is
   pending it waits at most the given time (0: not at all, 0xFFFFFFFF: without limit) and
   delivers what came. 0, 2 when a quit was asked (the request is used up), 61 when the network
   is not started. QuitEvents asks a loop to quit, from any thread (null: the calling thread's
   loop, else a handle from GetEventLoop, valid while its thread runs): 0, or 61.
   GetEventDescriptor gives a descriptor that is readable while the loop has events to deliver
   (-1 when there is no loop): an application with its own loop polls it and calls
   PumpEvents(0). */
VTDIC_FLAT int V_DicomPumpEvents(unsigned int milliseconds);
VTDIC_FLAT int V_DicomQuitEvents(void *loop);
VTDIC_FLAT void *V_DicomGetEventLoop(void);
VTDIC_FLAT int V_DicomGetEventDescriptor(void);

#endif
