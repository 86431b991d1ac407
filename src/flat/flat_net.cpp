// Flat functions of the network: each forwards to the VDicomAssociate or VDicomNet operation
// of the same meaning.
#include <vtdic/associate.h>
#include <vtdic/flat/net.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <new>

// The nothrow form of new returns null when memory runs out instead of throwing, so callers must
// test the pointer before using it. An exception raised by the constructor itself would still pass
// through.
VDicomAssociate *V_DicomCreateAssociate(unsigned int request) {
  return new (std::nothrow) VDicomAssociate(request);
}
// Pairs with V_DicomCreateAssociate: the object came from new, so it must be released with delete
// and not with free. Null is accepted, since deleting a null pointer does nothing.
void V_DicomFreeAssociate(VDicomAssociate *association) { delete association; }
// Reuses an existing association in place, so the caller's pointer stays the same, which freeing
// and creating anew would not ensure.
void V_DicomResetAssociate(VDicomAssociate *association, unsigned int request) {
  association->Reset(request);
}
int V_DicomDefaultAssociate(VDicomAssociate *association) { return association->Default(); }
unsigned int V_DicomIsRequest(VDicomAssociate *association) { return association->IsRequest(); }
void V_DicomSetRequest(VDicomAssociate *association, unsigned int request) {
  association->SetRequest(request);
}
uint16_t V_DicomGetVersion(VDicomAssociate *association) { return association->GetVersion(); }
int V_DicomSetVersion(VDicomAssociate *association, uint16_t version) {
  return association->SetVersion(version);
}
const char *V_DicomGetCalled(VDicomAssociate *association) { return association->GetCalled(); }
int V_DicomSetCalled(VDicomAssociate *association, const char *title) {
  return association->SetCalled(title);
}
const char *V_DicomGetCalling(VDicomAssociate *association) { return association->GetCalling(); }
int V_DicomSetCalling(VDicomAssociate *association, const char *title) {
  return association->SetCalling(title);
}
const char *V_DicomGetApplication(VDicomAssociate *association) {
  return association->GetApplication();
}
int V_DicomSetApplication(VDicomAssociate *association, const char *name) {
  return association->SetApplication(name);
}
unsigned int V_DicomGetPresentationCount(VDicomAssociate *association) {
  return association->GetPresentationCount();
}
// Turns a position into a presentation context identifier. Most context calls below want the
// identifier, not the position: with contexts 1, 3 and 5, the second position holds identifier 3.
// A walk therefore runs from the count to this call and then to the abstract and transfer syntax
// calls.
uint8_t V_DicomGetPresentation(VDicomAssociate *association, unsigned int index) {
  return association->GetPresentation(index);
}
// Here the index selects the context and the identifier is the new value, while V_DicomSetResult
// and V_DicomSetAbstract select by identifier.
int V_DicomSetPresentation(VDicomAssociate *association, unsigned int index, uint8_t identifier) {
  return association->SetPresentation(index, identifier);
}
// Identifier and result are both uint8_t and stand side by side, so swapping them compiles. A
// larger integer is cut to 8 bits on the way in: 257 would arrive as 1.
int V_DicomAddPresentation(VDicomAssociate *association, uint8_t identifier, uint8_t result,
                           const char *abstractSyntax) {
  return association->AddPresentation(identifier, result, abstractSyntax);
}
void V_DicomDelPresentation(VDicomAssociate *association, uint8_t identifier) {
  association->DelPresentation(identifier);
}
// In DICOM a result of 0 means the context was accepted, so zero must not be read as a failure.
uint8_t V_DicomGetResult(VDicomAssociate *association, uint8_t identifier) {
  return association->GetResult(identifier);
}
int V_DicomSetResult(VDicomAssociate *association, uint8_t identifier, uint8_t result) {
  return association->SetResult(identifier, result);
}
const char *V_DicomGetAbstract(VDicomAssociate *association, uint8_t identifier) {
  return association->GetAbstract(identifier);
}
int V_DicomSetAbstract(VDicomAssociate *association, uint8_t identifier, const char *uid) {
  return association->SetAbstract(identifier, uid);
}
// Goes from an abstract syntax UID to a context identifier, the reverse of V_DicomGetAbstract, and
// so spares the caller a walk over the positions.
uint8_t V_DicomFindAbstract(VDicomAssociate *association, const char *uid) {
  return association->FindAbstract(uid);
}
unsigned int V_DicomGetTransferCount(VDicomAssociate *association, uint8_t identifier) {
  return association->GetTransferCount(identifier);
}
// Needs two keys: the identifier picks the context and the index picks one transfer syntax within
// it. A proposed context may list several, so the bound for the index is V_DicomGetTransferCount
// for that same identifier.
const char *V_DicomGetTransfer(VDicomAssociate *association, uint8_t identifier,
                               unsigned int index) {
  return association->GetTransfer(identifier, index);
}
int V_DicomSetTransfer(VDicomAssociate *association, uint8_t identifier, unsigned int index,
                       const char *uid) {
  return association->SetTransfer(identifier, index, uid);
}
int V_DicomAddTransfer(VDicomAssociate *association, uint8_t identifier, const char *uid) {
  return association->AddTransfer(identifier, uid);
}
void V_DicomDelTransfer(VDicomAssociate *association, uint8_t identifier, unsigned int index) {
  association->DelTransfer(identifier, index);
}
unsigned int V_DicomIsRoleSelect(VDicomAssociate *association, uint8_t identifier) {
  return association->IsRoleSelect(identifier);
}
uint8_t V_DicomGetUserRole(VDicomAssociate *association, uint8_t identifier) {
  return association->GetUserRole(identifier);
}
uint8_t V_DicomGetProviderRole(VDicomAssociate *association, uint8_t identifier) {
  return association->GetProviderRole(identifier);
}
// The select flag is separate from the two roles, so the presence of a role selection can be told
// apart from role values of zero. User role comes before provider role, and both have the same
// type.
int V_DicomSetRoleSelect(VDicomAssociate *association, uint8_t identifier, unsigned int select,
                         uint8_t userRole, uint8_t providerRole) {
  return association->SetRoleSelect(identifier, select, userRole, providerRole);
}
uint32_t V_DicomGetLengthExtended(VDicomAssociate *association, uint8_t identifier) {
  return association->GetLengthExtended(identifier);
}
// Returns only a pointer. The number of bytes comes from V_DicomGetLengthExtended with the same
// identifier, and the data is binary, so it must not be measured as a string.
const uint8_t *V_DicomGetExtended(VDicomAssociate *association, uint8_t identifier) {
  return association->GetExtended(identifier);
}
int V_DicomSetExtended(VDicomAssociate *association, uint8_t identifier, const uint8_t *bytes,
                       uint32_t length) {
  return association->SetExtended(identifier, bytes, length);
}
unsigned int V_DicomIsMaxLength(VDicomAssociate *association) { return association->IsMaxLength(); }
uint32_t V_DicomGetMaxLength(VDicomAssociate *association) { return association->GetMaxLength(); }
// Presence and value are set together because zero is a meaningful length: in DICOM it means no
// limit. Callers should ask V_DicomIsMaxLength before reading a zero from V_DicomGetMaxLength as a
// setting.
int V_DicomSetMaxLength(VDicomAssociate *association, unsigned int present, uint32_t length) {
  return association->SetMaxLength(present, length);
}
unsigned int V_DicomIsImplementClass(VDicomAssociate *association) {
  return association->IsImplementClass();
}
const char *V_DicomGetImplementClass(VDicomAssociate *association) {
  return association->GetImplementClass();
}
int V_DicomSetImplementClass(VDicomAssociate *association, unsigned int present, const char *uid) {
  return association->SetImplementClass(present, uid);
}
unsigned int V_DicomIsAsyncOperations(VDicomAssociate *association) {
  return association->IsAsyncOperations();
}
uint16_t V_DicomGetInvokedOperations(VDicomAssociate *association) {
  return association->GetInvokedOperations();
}
uint16_t V_DicomGetPerformedOperations(VDicomAssociate *association) {
  return association->GetPerformedOperations();
}
// Invoked comes before performed, and both are uint16_t. As with the maximum length, zero stands
// for unlimited in DICOM, which is why presence has its own flag.
int V_DicomSetAsyncOperations(VDicomAssociate *association, unsigned int present, uint16_t invoked,
                              uint16_t performed) {
  return association->SetAsyncOperations(present, invoked, performed);
}
unsigned int V_DicomIsImplementVersion(VDicomAssociate *association) {
  return association->IsImplementVersion();
}
const char *V_DicomGetImplementVersion(VDicomAssociate *association) {
  return association->GetImplementVersion();
}
int V_DicomSetImplementVersion(VDicomAssociate *association, unsigned int present,
                               const char *name) {
  return association->SetImplementVersion(present, name);
}
unsigned int V_DicomGetUserInfoCount(VDicomAssociate *association) {
  return association->GetUserInfoCount();
}
uint8_t V_DicomGetTypeUserInfo(VDicomAssociate *association, unsigned int index) {
  return association->GetTypeUserInfo(index);
}
uint16_t V_DicomGetLengthUserInfo(VDicomAssociate *association, unsigned int index) {
  return association->GetLengthUserInfo(index);
}
// The matching size comes from V_DicomGetLengthUserInfo with the same index; the pointer itself
// carries no end mark.
const uint8_t *V_DicomGetDataUserInfo(VDicomAssociate *association, unsigned int index) {
  return association->GetDataUserInfo(index);
}
int V_DicomSetUserInfo(VDicomAssociate *association, unsigned int index, uint8_t type,
                       const uint8_t *data, uint16_t length) {
  return association->SetUserInfo(index, type, data, length);
}
// The length is 16 bits wide, so the largest item is 65535 bytes; a caller's 65536 would be
// converted to 0. V_DicomSetExtended takes a 32-bit length instead.
int V_DicomAddUserInfo(VDicomAssociate *association, uint8_t type, const uint8_t *data,
                       uint16_t length) {
  return association->AddUserInfo(type, data, length);
}
void V_DicomDelUserInfo(VDicomAssociate *association, unsigned int index) {
  association->DelUserInfo(index);
}
// Start-up and shutdown are static members, so neither needs a network object.
int V_DicomStartUp(void) { return VDicomNet::StartUp(); }
void V_DicomShutDown(void) { VDicomNet::ShutDown(); }
// Returns null when memory runs out, as V_DicomCreateAssociate does. The secure mode is handed to
// the constructor, and V_DicomGetSecureMode reads it back.
VDicomNet *V_DicomCreateNet(const char *temporaryPath, uint32_t secureMode) {
  return new (std::nothrow) VDicomNet(temporaryPath, secureMode);
}
// Ends the life of the object itself, whereas V_DicomClose leaves it allocated and still to be
// freed. Null is accepted.
void V_DicomFreeNet(VDicomNet *net) { delete net; }
// The local end comes first, then the peer. Ports are 16 bits, so a value outside 0 to 65535 is
// reduced before the call: 70000 would become 4464.
int V_DicomConnect(VDicomNet *net, const char *localAddress, uint16_t localPort,
                   const char *peerAddress, uint16_t peerPort) {
  return net->Connect(localAddress, localPort, peerAddress, peerPort);
}
int V_DicomListen(VDicomNet *net, const char *localAddress, uint16_t localPort, int backlog) {
  return net->Listen(localAddress, localPort, backlog);
}
// The caller supplies the client object, so it has to be created before the call. Both arguments
// have the same type: the listening object goes first and the one that takes the connection
// second.
int V_DicomAccept(VDicomNet *net, VDicomNet *client) { return net->Accept(client); }
void V_DicomClose(VDicomNet *net) { net->Close(); }
int V_DicomCloseForced(VDicomNet *net, unsigned int immediate) {
  return net->CloseForced(immediate);
}
unsigned int V_DicomIsActivated(VDicomNet *net) { return net->IsActivated(); }
unsigned int V_DicomIsConnected(VDicomNet *net) { return net->IsConnected(); }
unsigned int V_DicomIsAssociated(VDicomNet *net) { return net->IsAssociated(); }
uint32_t V_DicomGetQueueSend(VDicomNet *net) { return net->GetQueueSend(); }
VDicomNet *V_DicomGetServer(VDicomNet *net) { return net->GetServer(); }
unsigned int V_DicomGetClientCount(VDicomNet *net) { return net->GetClientCount(); }
// Valid indexes depend on V_DicomGetClientCount, and that count should be read again after clients
// come or go.
VDicomNet *V_DicomGetClient(VDicomNet *net, unsigned int index) { return net->GetClient(index); }
int V_DicomGetHostInfo(VDicomNet *net, char *address, uint16_t *port) {
  return net->GetHostInfo(address, port);
}
int V_DicomGetPeerInfo(VDicomNet *net, char *address, uint16_t *port) {
  return net->GetPeerInfo(address, port);
}
uint32_t V_DicomGetSecureMode(VDicomNet *net) { return net->GetSecureMode(); }
// The event functions are static and take no network object, so one call is not tied to a single
// connection.
int V_DicomPumpEvents(unsigned int milliseconds) { return VDicomNet::PumpEvents(milliseconds); }
// The loop is an untyped pointer, the same type that V_DicomGetEventLoop returns, so the compiler
// cannot catch a pointer to something else.
int V_DicomQuitEvents(void *loop) { return VDicomNet::QuitEvents(loop); }
void *V_DicomGetEventLoop(void) { return VDicomNet::GetEventLoop(); }
int V_DicomGetEventDescriptor(void) { return VDicomNet::GetEventDescriptor(); }
