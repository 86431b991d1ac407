// One TCP connection endpoint: a client that connects, a server that listens and accepts, or a
// connection a server accepted. Everything is asynchronous: operations that send only queue
// bytes, and what the peer causes arrives through the virtual notifications, raised by the
// event loop of the thread that opened the connection (PumpEvents).
#ifndef VTDIC_NET_H
#define VTDIC_NET_H

#include <cstdint>
#include <memory>

#include <vtdic/associate.h>
#include <vtdic/export.h>
#include <vtdic/flat/dimse.h>
#include <vtdic/flat/net.h>

class VDicomDS;

namespace vtdic::net {
class Sink;
class MessageAssembly;
struct CommandArguments;
} // namespace vtdic::net

// Security modes given at construction. The secure channels are not available in this build,
// so every mode selects the plain connection.
constexpr uint32_t kSecurePlain = 0xABCD0000u;
constexpr uint32_t kSecureISCL = 0xABCD0001u;
constexpr uint32_t kSecureTLS = 0xABCD0002u;

// Longest temporary-file folder kept; a longer one is treated as empty (the system's).
constexpr unsigned int kNetTemporaryPathLength = 259;

// Connections are not copyable: a copy would share the socket and its event sink.
class VTDIC_API VDicomNet {
public:
  // Makes the network usable in the process; 0, also when already started.
  static int StartUp();
  static void ShutDown();
  // Delivers every pending event of the calling thread's connections; when none is pending,
  // waits at most the given time (0xFFFFFFFF: no limit) and delivers what came. 0, 2 when a
  // quit was asked (the request is used up), 61 when the network is not started.
  static int PumpEvents(unsigned int milliseconds);
  // Asks a loop to quit, from any thread: null for the calling thread's, else a handle from
  // GetEventLoop, which stays valid while its thread runs. 0, or 61.
  static int QuitEvents(void *loop);
  static void *GetEventLoop();
  // Readable while the calling thread's loop has events to deliver; -1 without a loop.
  static int GetEventDescriptor();

  VDicomNet(const char *temporaryPath, uint32_t secureMode);
  virtual ~VDicomNet();
  VDicomNet(const VDicomNet &) = delete;
  VDicomNet &operator=(const VDicomNet &) = delete;

  // Results: 0, 2 memory, 9 argument, 42 already open, 49 not open, 61 network not started,
  // 151 keep-alive could not be set, 29 to 65 socket errors. An empty or null local address
  // means any local address; an empty or null peer address the local host.
  int Connect(const char *localAddress, uint16_t localPort, const char *peerAddress,
              uint16_t peerPort);
  int Listen(const char *localAddress, uint16_t localPort, int backlog);
  // Accepts one waiting connection into client (an idle object of the same security mode),
  // normally from OnAccept.
  int Accept(VDicomNet *client);
  // Sends what is queued as far as the socket takes it without waiting, then closes without
  // a notification. A server's accepted connections close with it.
  void Close();
  int CloseForced(unsigned int immediate);

  unsigned int IsActivated() const;
  unsigned int IsConnected() const;
  unsigned int IsAssociated() const;
  uint32_t GetQueueSend() const;
  VDicomNet *GetServer() const;
  unsigned int GetClientCount() const;
  VDicomNet *GetClient(unsigned int index) const;
  // address: room for VTDIC_NET_ADDRESS_SIZE characters; either output may be null.
  int GetHostInfo(char *address, uint16_t *port) const;
  int GetPeerInfo(char *address, uint16_t *port) const;
  uint32_t GetSecureMode() const { return m_secureMode; }
  // From the first call on, every completed send is reported through OnSendExt.
  uint32_t SetDebugMode(uint32_t mode);
  // Copies the table whose entries the default notifications call; null is ignored.
  void SetCallback(const _DICOMNETCALLBACK *table);

  // Upper layer. The accept association while associated, else null.
  VDicomAssociate *GetAssociate();
  // 0, 9 for a null object or one that cannot be encoded, 2 memory, or what queuing gave.
  int SendAssociateRequest(VDicomAssociate *association);
  int SendAssociateAccept(VDicomAssociate *association);
  int SendAssociateReject(uint8_t result, uint8_t source, uint8_t reason);
  int SendReleaseRequest();
  int SendReleaseResponse();
  int SendAbort(uint8_t source, uint8_t reason);
  // A command set the application built, with its data set or null: Data Set Type is set to
  // match, then both go out as P-DATA-TF PDUs in the context's accepted transfer syntax.
  // 0, 9 for a null command set or a context not accepted, or what encoding or queuing gave.
  int SendData(uint8_t identifier, VDicomDS *command, VDicomDS *data);

  // DIMSE messages. Each builds its command set (numbers always, texts only when not null),
  // sends it on the presentation context and then its data set when one is given. 0, 9 for
  // a context not accepted or a missing data set, or what encoding or queuing gave.
  int SendCStoreRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                        const char *affectedInstance, uint16_t priority,
                        const char *moveOriginatorTitle, uint16_t moveOriginatorId, VDicomDS *data);
  int SendCStoreResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                         const char *affectedInstance, uint16_t status);
  int SendCFindRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                       uint16_t priority, VDicomDS *data);
  int SendCFindResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                        uint16_t status, VDicomDS *data);
  int SendCGetRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                      uint16_t priority, VDicomDS *data);
  int SendCGetResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                       uint16_t status, uint16_t remaining, uint16_t completed, uint16_t failed,
                       uint16_t warning, VDicomDS *data);
  int SendCMoveRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                       uint16_t priority, const char *moveDestination, VDicomDS *data);
  int SendCMoveResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                        uint16_t status, uint16_t remaining, uint16_t completed, uint16_t failed,
                        uint16_t warning, VDicomDS *data);
  int SendCCancelRequest(uint8_t identifier, uint16_t respondedTo);
  int SendCEchoRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass);
  int SendCEchoResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                        uint16_t status);
  int SendNReportRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                         const char *affectedInstance, uint16_t eventType, VDicomDS *data);
  int SendNReportResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                          const char *affectedInstance, uint16_t status, uint16_t eventType,
                          VDicomDS *data);
  // attributes: count tags (group in the upper 16 bits); written only when both are given.
  int SendNGetRequest(uint8_t identifier, uint16_t messageId, const char *requestedClass,
                      const char *requestedInstance, const uint32_t *attributes, uint32_t count);
  int SendNGetResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                       const char *affectedInstance, uint16_t status, VDicomDS *data);
  int SendNSetRequest(uint8_t identifier, uint16_t messageId, const char *requestedClass,
                      const char *requestedInstance, VDicomDS *data);
  int SendNSetResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                       const char *affectedInstance, uint16_t status, VDicomDS *data);
  int SendNActionRequest(uint8_t identifier, uint16_t messageId, const char *requestedClass,
                         const char *requestedInstance, uint16_t actionType, VDicomDS *data);
  int SendNActionResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                          const char *affectedInstance, uint16_t status, uint16_t actionType,
                          VDicomDS *data);
  int SendNCreateRequest(uint8_t identifier, uint16_t messageId, const char *affectedClass,
                         const char *affectedInstance, VDicomDS *data);
  int SendNCreateResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                          const char *affectedInstance, uint16_t status, VDicomDS *data);
  int SendNDeleteRequest(uint8_t identifier, uint16_t messageId, const char *requestedClass,
                         const char *requestedInstance);
  int SendNDeleteResponse(uint8_t identifier, uint16_t respondedTo, const char *affectedClass,
                          const char *affectedInstance, uint16_t status);

  // Notifications, raised on the connection's thread one at a time; each may close or delete
  // the object. The defaults do nothing.
  virtual void OnConnect(int error);
  virtual void OnAccept(int error);
  virtual void OnClose(int error, VDicomNet *connection);
  virtual void OnSend(int error, uint8_t pduType, uint32_t length);
  virtual void OnSendExt(_DICOMNETDEBUGINFOONSEND *report);
  virtual void OnReceive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length);
  virtual void OnReceiveAssociateRequest(VDicomAssociate *request);
  virtual void OnReceiveAssociateAccept(VDicomAssociate *accept);
  virtual void OnReceiveAssociateReject(uint8_t result, uint8_t source, uint8_t reason);
  // A complete message; both sets belong to the connection and are emptied afterwards. The
  // data set is null when none came; else it carries the accepted transfer syntax in
  // (0002,0010) and the context's abstract syntax in (0002,0002).
  virtual void OnReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data);
  virtual void OnReceiveReleaseRequest();
  virtual void OnReceiveReleaseResponse();
  virtual void OnReceiveAbort(uint8_t source, uint8_t reason);
  // One notification per DIMSE message, after OnReceiveData. Texts are never null (empty
  // when the command set lacks them), at most 64 characters without their padding.
  virtual void OnReceiveCStoreRequest(uint8_t identifier, uint16_t messageId,
                                      const char *affectedClass, const char *affectedInstance,
                                      uint16_t priority, const char *moveOriginatorTitle,
                                      uint16_t moveOriginatorId, VDicomDS *data);
  virtual void OnReceiveCStoreResponse(uint8_t identifier, uint16_t respondedTo,
                                       const char *affectedClass, const char *affectedInstance,
                                       uint16_t status);
  virtual void OnReceiveCFindRequest(uint8_t identifier, uint16_t messageId,
                                     const char *affectedClass, uint16_t priority, VDicomDS *data);
  virtual void OnReceiveCFindResponse(uint8_t identifier, uint16_t respondedTo,
                                      const char *affectedClass, uint16_t status, VDicomDS *data);
  virtual void OnReceiveCGetRequest(uint8_t identifier, uint16_t messageId,
                                    const char *affectedClass, uint16_t priority, VDicomDS *data);
  virtual void OnReceiveCGetResponse(uint8_t identifier, uint16_t respondedTo,
                                     const char *affectedClass, uint16_t status, uint16_t remaining,
                                     uint16_t completed, uint16_t failed, uint16_t warning,
                                     VDicomDS *data);
  virtual void OnReceiveCMoveRequest(uint8_t identifier, uint16_t messageId,
                                     const char *affectedClass, uint16_t priority,
                                     const char *moveDestination, VDicomDS *data);
  virtual void OnReceiveCMoveResponse(uint8_t identifier, uint16_t respondedTo,
                                      const char *affectedClass, uint16_t status,
                                      uint16_t remaining, uint16_t completed, uint16_t failed,
                                      uint16_t warning, VDicomDS *data);
  virtual void OnReceiveCCancelRequest(uint8_t identifier, uint16_t respondedTo);
  virtual void OnReceiveCEchoRequest(uint8_t identifier, uint16_t messageId,
                                     const char *affectedClass);
  virtual void OnReceiveCEchoResponse(uint8_t identifier, uint16_t respondedTo,
                                      const char *affectedClass, uint16_t status);
  virtual void OnReceiveNReportRequest(uint8_t identifier, uint16_t messageId,
                                       const char *affectedClass, const char *affectedInstance,
                                       uint16_t eventType, VDicomDS *data);
  virtual void OnReceiveNReportResponse(uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t status, uint16_t eventType, VDicomDS *data);
  // attributes: null when the command set has no list; valid during the notification.
  virtual void OnReceiveNGetRequest(uint8_t identifier, uint16_t messageId,
                                    const char *requestedClass, const char *requestedInstance,
                                    const uint32_t *attributes, uint32_t count);
  virtual void OnReceiveNGetResponse(uint8_t identifier, uint16_t respondedTo,
                                     const char *affectedClass, const char *affectedInstance,
                                     uint16_t status, VDicomDS *data);
  virtual void OnReceiveNSetRequest(uint8_t identifier, uint16_t messageId,
                                    const char *requestedClass, const char *requestedInstance,
                                    VDicomDS *data);
  virtual void OnReceiveNSetResponse(uint8_t identifier, uint16_t respondedTo,
                                     const char *affectedClass, const char *affectedInstance,
                                     uint16_t status, VDicomDS *data);
  virtual void OnReceiveNActionRequest(uint8_t identifier, uint16_t messageId,
                                       const char *requestedClass, const char *requestedInstance,
                                       uint16_t actionType, VDicomDS *data);
  virtual void OnReceiveNActionResponse(uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t status, uint16_t actionType, VDicomDS *data);
  virtual void OnReceiveNCreateRequest(uint8_t identifier, uint16_t messageId,
                                       const char *affectedClass, const char *affectedInstance,
                                       VDicomDS *data);
  virtual void OnReceiveNCreateResponse(uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t status, VDicomDS *data);
  virtual void OnReceiveNDeleteRequest(uint8_t identifier, uint16_t messageId,
                                       const char *requestedClass, const char *requestedInstance);
  virtual void OnReceiveNDeleteResponse(uint8_t identifier, uint16_t respondedTo,
                                        const char *affectedClass, const char *affectedInstance,
                                        uint16_t status);
  // A command field none of the above has.
  virtual void OnReceiveUnknown(uint8_t identifier, VDicomDS *command, VDicomDS *data);

private:
  friend class vtdic::net::Sink;
  friend struct VDicomNetInternals;

  // Queues a copy of the bytes and asks the loop to send them.
  int SendRaw(const uint8_t *bytes, uint32_t length);
  // 0 when the connection can queue bytes, else 61 or 49.
  int CheckSendable() const;
  // Interprets one complete received PDU, or passes on a receive error.
  void Receive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length);
  void ReportSend(int error, const uint8_t *bytes, uint32_t length);
  void ForgetSink();
  // Sends an encoded association as one PDU after parsing it into target.
  int SendAssociate(VDicomAssociate *association, unsigned int request);
  // A 10-byte PDU of the given type with two argument bytes at 8 and 9 (RJ also at 7).
  int SendShortPdu(uint8_t type, uint8_t byte7, uint8_t byte8, uint8_t byte9);
  void EndAssociation();
  // The PDV items of a P-DATA-TF PDU.
  void ReceiveDataPdu(const uint8_t *bytes, size_t length);
  // One command set (command non-zero) or data set as P-DATA-TF PDUs.
  int SendData(unsigned int command, uint8_t identifier, VDicomDS *set);
  void ReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data);
  // Builds the command set of a DIMSE message from its descriptor and sends it with data.
  int SendCommand(uint8_t identifier, const vtdic::net::CommandArguments &arguments,
                  VDicomDS *data);
  // Largest PDU (header included) taken whole: P-DATA-TF up to what we announced.
  size_t ReceiveLimit(uint8_t pduType) const;
  // The maximum lengths we and the peer announced in the association (0 when none).
  uint32_t OwnMaxLength() const;
  uint32_t PeerMaxLength() const;
  bool Accepting() const;

  char m_temporaryPath[kNetTemporaryPathLength + 1] = {};
  uint32_t m_secureMode = kSecurePlain;
  vtdic::net::Sink *m_pSink = nullptr;
  bool m_connected = false;
  bool m_associated = false;
  bool m_extendedReports = false;
  uint32_t m_debugMode = 0;
  _DICOMNETDEBUGINFOONSEND m_sendReport = {};
  VDicomAssociate m_requestAssociation{1};
  VDicomAssociate m_acceptAssociation{0};
  std::unique_ptr<vtdic::net::MessageAssembly> m_pAssembly;
  _DICOMNETCALLBACK m_callbacks = {};

  // A default notification: the table's entry, when installed.
  template <class Callback, class... Arguments>
  void Raise(Callback callback, Arguments... arguments) {
    if (callback)
      callback(this, arguments..., m_callbacks.userData);
  }
};

#endif
