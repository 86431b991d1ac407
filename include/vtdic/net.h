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
#include <vtdic/flat/secure.h>

class VDicomDS;

namespace vtdic::net {
class Sink;
class MessageAssembly;
class TlsSession;
class IsclConnection;
class IsclSession;
struct CommandArguments;
} // namespace vtdic::net

// Security modes given at construction. TLS while TLS is not available, and any other value,
// select the plain connection.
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

  // Constructs and initialises with the defaults (Initialize with a null record).
  VDicomNet(const char *temporaryPath, uint32_t secureMode);
  // Constructs without initialising: the caller calls Initialize, whose OnCreateCTX then
  // reaches the derived class.
  VDicomNet(const char *temporaryPath, uint32_t secureMode, unsigned int flag);
  // Notifications of the secure channels; the defaults call the callback table's entries.
  // A TLS handshake ended: 0 when the session is secure, else 66.
  virtual void OnSecureLinkReady(int error);
  // Switches on verification of the peer's certificate in the session with the stored mode
  // (1, the peer is verified when it sends a certificate) and OpenSSL's own verdict; the
  // arguments are for overriding classes. 0, or 69 outside TLS.
  virtual int SetVerifyTLS(int mode, void *callback);
  // The mutual authentication of ISCL, for a smart card or other key holder to compute: a
  // challenge (also the random number of session key mode), the response to a challenge (also
  // a session key from a random number), and the check of the peer's response to our own
  // challenge. 0 on success; the defaults call the callback table's entries, or give 1.
  virtual int GetChallengeISCL(uint64_t *challenge, uint64_t key);
  virtual int InternalAuthenticateISCL(uint64_t challenge, uint64_t *response, uint64_t key);
  virtual int ExternalAuthenticateISCL(uint64_t ownChallenge, uint64_t peerResponse, uint64_t key);
  // Through-mode bytes left the socket (first byte and length), or arrived.
  virtual void OnNonSecureSendISCL(int error, uint8_t firstByte, uint32_t length);
  virtual void OnNonSecureReceivedISCL(int error, const uint8_t *bytes, uint32_t length);
  // Every received ISCL packet (header included), or a read error with null. The default calls
  // the table's entry and then processes the packet: an override that does not call it stops
  // the channel.
  virtual void OnReceivedISCLPacket(int error, const uint8_t *packet, uint32_t length);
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
  // a notification. A server's accepted connections close with it. A secure ISCL link instead
  // queues its disconnection (CloseForced(0)).
  void Close();
  // Non-zero: closes at once, as Close does for a plain connection. Zero: an ISCL link queues
  // its disconnection behind what it sends; anything else closes at once.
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
  // Copies as many fields of the record as its size covers; null is ignored.
  void SetCallbackExt(const _DICOMNETCALLBACKEXT *record);

  // Stores the temporary folder, selects the security mode (for TLS: makes the context from
  // the record, null for the defaults, and the session), empties the callback table. 0, 9 for
  // a record with a wrong size or flags (nothing changed), 42 while the connection is open,
  // 194 verify mode out of range, 195 CA file or folder not loaded (also written into the
  // record; the session is made all the same), 2 memory, 66 OpenSSL refused the context.
  int Initialize(const char *temporaryPath, uint32_t secureMode, tagSSL_CTX_CREATE *record);

  // TLS. The certificate, verify, status and cipher queries give 69 outside TLS.
  // The context (SSL_CTX *), null outside TLS.
  void *GetCTX() const;
  // Stored for the next Initialize and returned; every method gives TLS 1.2 or later.
  int32_t SetSLLMethodType(int32_t method);
  uint32_t CTXSetOptions(uint32_t options);
  // 0, 9 for a null name or a certificate file that cannot be read, 66 without a session, 135
  // when certificate or key cannot be loaded or do not match. fileType 1 PEM, 2 DER; a null
  // key file means the key is in the certificate file.
  int SetClientCertificateTLS(const char *certificateFile, int fileType, const char *keyFile);
  int SetServerCertificateTLS(const char *certificateFile, int fileType, const char *keyFile);
  int GetTLSStatus() const;
  void SetTLSStatus(int status) { m_tlsStatus = status; }
  unsigned int GetIsSecureConnected() const { return m_secureConnected; }
  void SetIsSecureConnected(unsigned int flag) { m_secureConnected = flag != 0; }
  // The session's suite as a _V_CIPHERSUITE code (0 for every suite without one).
  int GetCiphersuiteTLS() const;
  // The session's suite and protocol by OpenSSL's names; null outside TLS or before the
  // handshake.
  const char *GetCipherNameTLS() const;
  const char *GetProtocolTLS() const;
  // The preference table: index 0 to 14, codes 17 to 19; 9 otherwise.
  int GetCipherFromIndexTLS(unsigned int index) const;
  int SetCipherToIndexTLS(unsigned int index, int cipher);
  // Properties of the two coded suites (18, 19); 0 for any other code.
  int GetEncryptionAlgorithmTLS(int cipher) const;
  int GetEncryptKeyLengthTLS(int cipher) const;
  int GetAuthenticationAlgorithmTLS(int cipher) const;
  int GetIntegrityAlgorithmTLS(int cipher) const;
  int GetKeyExchangeAlgorithmTLS(int cipher) const;
  int GetMutualAuthKeyLengthTLS(int cipher) const;
  // For ISCL the last ISCL error; else 68 when TLS is not available; for TLS the next code of
  // OpenSSL's error queue; 0 for plain.
  uint32_t GetErrorSecure() const;

  // ISCL settings: 0, 9 for a value out of range, 69 outside ISCL. Key numbers count from 1
  // when set and from 0 when read back (16 is session key mode).
  int SetMaxCommBlockLengthISCL(uint32_t length); // above 167; else 9 and 8160 again
  uint32_t GetCommBlockLengthISCL() const;        // negotiated; 0 before the line check
  int SetMaxMessageLengthISCL(uint32_t length);   // stored, at least 128
  uint32_t GetPeerRequestedMessageLengthISCL() const;
  int SetMutualAuthAlgISCL(uint32_t algorithm);     // 0 only
  int SetDefaultEncryptionISCL(uint32_t algorithm); // 0 or 4626 (DES-CBC); else 9 and 0
  uint32_t GetPeerEncryptionISCL() const;
  int SetDefaultSigningISCL(uint32_t algorithm); // 0, 5185 (MD5), 16385 (DES CBC-MAC); else 9, 5185
  uint32_t GetPeerMACISCL() const;
  int SetAuthDataISCL(const uint8_t *bytes, uint32_t length); // 1 to 128 bytes
  // A null buffer gives the length; a smaller one gives 9 and the length needed.
  int GetPeerAuthDataISCL(uint8_t *buffer, uint32_t *length) const;
  int SetMutualAuthKeyISCL(int number, uint64_t key);
  int SetIndexForMutualAuthISCL(int number);
  int GetIndexForMutualAuthISCL() const;
  int SetEncryptKeyISCL(int number, uint64_t key);
  int SetIndexForEncryptISCL(int number); // 1 to 8, or 16 for session key mode
  int GetIndexForEncryptISCL() const;
  int GetStatusISCL() const;
  unsigned int IsISCLQueueEmpty() const;
  // Queues bytes that travel unprotected: 0, 2, 9, 49 not open, 69.
  int SendNonSecureISCL(const uint8_t *bytes, uint32_t length);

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
  // The TLS context (SSL_CTX *) was made; its settings from the record come after this.
  virtual void OnCreateCTX(void *context);
  // The password of a private key being loaded: its length, at most size (0 for none). The
  // default calls the extended record's callback.
  virtual int OnPrivateKeyPassword(char *buffer, int size, int writing);

private:
  friend class vtdic::net::Sink;
  friend class vtdic::net::IsclConnection;
  friend class vtdic::net::IsclSession;
  friend struct VDicomNetInternals;

  // Queues a copy of the bytes and asks the loop to send them.
  int SendRaw(const uint8_t *bytes, uint32_t length);
  // 0 when the connection can queue bytes, else 61 or 49.
  int CheckSendable() const;
  // Interprets one complete received PDU, or passes on a receive error.
  void Receive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length);
  // A queued packet or PDU has left the socket (error 0), or sending failed.
  void ReportSend(int error, const uint8_t *bytes, uint32_t length);
  // OnSend, or OnSendExt after SetDebugMode.
  void RaiseSend(int error, uint8_t pduType, uint32_t length, const uint8_t *bytes);
  // Sends what the socket takes now and closes without a notification.
  void CloseNow();
  // The ISCL session, null outside ISCL.
  vtdic::net::IsclSession *Iscl() const;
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

  int SetCertificate(const char *certificateFile, int fileType, const char *keyFile);
  bool IsTls() const { return m_secureMode == kSecureTLS; }

  char m_temporaryPath[kNetTemporaryPathLength + 1] = {};
  uint32_t m_secureMode = kSecurePlain;
  int32_t m_tlsMethod = 3;
  uint32_t m_tlsOptions = 0x030FFFFFu;
  int m_tlsVerifyMode = 1;
  int m_tlsStatus = 0;
  bool m_secureConnected = false;
  int m_cipherTable[VTDIC_TLS_CIPHER_TABLE_SIZE] = {};
  std::unique_ptr<vtdic::net::TlsSession> m_pTls;
  std::unique_ptr<vtdic::net::IsclConnection> m_pIscl;
  _DICOMNETCALLBACKEXT m_callbacksExt = {};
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
