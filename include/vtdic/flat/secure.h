/* The secure channels of a connection: the TLS context record given to VDicomNet::Initialize,
   the extended callback record, the cipher suite codes, the ISCL callback types, and the flat
   functions of the TLS and ISCL operations. */
#ifndef VTDIC_FLAT_SECURE_H
#define VTDIC_FLAT_SECURE_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/flat/net.h>
#include <vtdic/results.h>

/* Which fields of the TLS context record apply. */
enum {
  VTDIC_TLS_RECORD_METHOD = 0x01,
  VTDIC_TLS_RECORD_VERIFY_DEPTH = 0x02,
  VTDIC_TLS_RECORD_VERIFY_MODE = 0x04,
  VTDIC_TLS_RECORD_CA = 0x08, /* the CA file, the CA folder, or both */
  VTDIC_TLS_RECORD_OPTIONS = 0x10,
  VTDIC_TLS_RECORD_FLAGS = 0x1F
};

/* How the TLS context of a connection is made. Whatever the method, the connection speaks
   TLS 1.2 or later (1.3 when both sides can); the method and the options are kept as given. */
typedef struct tagSSL_CTX_CREATE {
  uint32_t size;        /* sizeof the record */
  uint32_t flags;       /* VTDIC_TLS_RECORD_... */
  int32_t method;       /* 1 SSLv2, 2 SSLv3, 4 SSLv23, other TLSv1: all give the flexible method */
  const char *caFile;   /* trusted certificates in PEM */
  int32_t verifyMode;   /* 0 to 7: 1 verify the peer, 2 fail without its certificate, 4 once */
  int32_t verifyDepth;  /* 0 to 9; other values are ignored */
  uint32_t options;     /* option word in the classic layout (bits 0xF8F00000 refused) */
  int32_t result;       /* written back: 195 when the CA file or folder could not be loaded */
  const char *caFolder; /* a folder of hashed certificate names (c_rehash); may be null */
} tagSSL_CTX_CREATE;

/* The private key password callback: fills buffer (size bytes) and returns the password's
   length; writing is non-zero when a key is being written rather than read. */
typedef int (*VTDIC_PASSWORD_CALLBACK)(VDicomNet *net, char *buffer, int size, int writing,
                                       void *user);
typedef struct _DICOMNETCALLBACKEXT {
  uint32_t size; /* how many of the fields below are given, as sizeof up to that field */
  VTDIC_PASSWORD_CALLBACK PrivateKeyPassword;
  void *userData;
} _DICOMNETCALLBACKEXT;

/* Cipher suite codes of the preference table and the property getters. */
typedef enum _V_CIPHERSUITE {
  V_CIPHERSUITE_NONE = 0, /* none, or a suite without a code */
  V_CIPHERSUITE_UNNAMED = 17,
  V_CIPHERSUITE_EDH_RSA_DES_CBC_SHA = 18,
  V_CIPHERSUITE_EDH_RSA_DES_CBC3_SHA = 19
} _V_CIPHERSUITE;

/* Number of entries of the cipher preference table. */
#define VTDIC_TLS_CIPHER_TABLE_SIZE 15

/* TLS status (GetTLSStatus). */
enum {
  VTDIC_TLS_NONE = 0,
  VTDIC_TLS_CLIENT_HANDSHAKE = 1,
  VTDIC_TLS_SERVER_HANDSHAKE = 2,
  VTDIC_TLS_ESTABLISHED = 3
};

/* The ISCL entries of the callback table (_DICOMNETCALLBACK), as their pointers are called:
   the authentication operations return 0 on success. 64-bit values are challenges, responses,
   random numbers and keys. */
typedef int (*VTDIC_ISCL_CHALLENGE)(VDicomNet *net, uint64_t *challenge, uint64_t key, void *user);
typedef int (*VTDIC_ISCL_INTERNAL_AUTHENTICATE)(VDicomNet *net, uint64_t challenge,
                                                uint64_t *response, uint64_t key, void *user);
typedef int (*VTDIC_ISCL_EXTERNAL_AUTHENTICATE)(VDicomNet *net, uint64_t ownChallenge,
                                                uint64_t peerResponse, uint64_t key, void *user);
typedef void (*VTDIC_SECURE_LINK_READY)(VDicomNet *net, int error, void *user);
typedef void (*VTDIC_ISCL_NON_SECURE_SENT)(VDicomNet *net, int error, uint8_t firstByte,
                                           uint32_t length, void *user);
typedef void (*VTDIC_ISCL_BYTES)(VDicomNet *net, int error, const uint8_t *bytes, uint32_t length,
                                 void *user);

/* ISCL algorithms and the session key number. */
#define VTDIC_ISCL_DES_CBC 4626u
#define VTDIC_ISCL_MD5 5185u
#define VTDIC_ISCL_DES_MAC 16385u
#define VTDIC_ISCL_SESSION_KEY 16

/* A connection made with the three-argument constructor and initialised with the record
   (null for the defaults); null when memory runs out or the initialisation fails. */
VTDIC_FLAT VDicomNet *V_DicomCreateNetExt(const char *temporaryPath, uint32_t secureMode,
                                          tagSSL_CTX_CREATE *record);
VTDIC_FLAT void V_DicomSetCallbackExt(VDicomNet *net, const _DICOMNETCALLBACKEXT *record);
VTDIC_FLAT uint32_t V_DicomGetErrorSecure(VDicomNet *net);
VTDIC_FLAT unsigned int V_DicomGetIsSecureConnected(VDicomNet *net);
/* fileType: 1 PEM, 2 DER; key file null: the key is in the certificate file. */
VTDIC_FLAT int V_DicomSetClientCertificateTLS(VDicomNet *net, const char *certificateFile,
                                              int fileType, const char *keyFile);
VTDIC_FLAT int V_DicomSetServerCertificateTLS(VDicomNet *net, const char *certificateFile,
                                              int fileType, const char *keyFile);
VTDIC_FLAT int V_DicomGetCiphersuiteTLS(VDicomNet *net);
VTDIC_FLAT int V_DicomGetCipherFromIndexTLS(VDicomNet *net, unsigned int index);
VTDIC_FLAT int V_DicomSetCipherToIndexTLS(VDicomNet *net, unsigned int index, int cipher);
VTDIC_FLAT int V_DicomGetEncryptionAlgorithmTLS(VDicomNet *net, int cipher);
VTDIC_FLAT int V_DicomGetAuthenticationAlgorithmTLS(VDicomNet *net, int cipher);
VTDIC_FLAT int V_DicomGetIntegrityAlgorithmTLS(VDicomNet *net, int cipher);
VTDIC_FLAT int V_DicomGetKeyExchangeAlgorithmTLS(VDicomNet *net, int cipher);
VTDIC_FLAT int V_DicomGetEncryptKeyLengthTLS(VDicomNet *net, int cipher);
VTDIC_FLAT int V_DicomGetMutualAuthKeyLengthTLS(VDicomNet *net, int cipher);

/* ISCL settings: 0, 9 for a value out of range, 69 outside ISCL. */
VTDIC_FLAT int V_DicomSetMaxCommBlockLengthISCL(VDicomNet *net, uint32_t length);
VTDIC_FLAT uint32_t V_DicomGetCommBlockLengthISCL(VDicomNet *net);
VTDIC_FLAT int V_DicomSetMaxMessageLengthISCL(VDicomNet *net, uint32_t length);
VTDIC_FLAT uint32_t V_DicomGetPeerRequestedMessageLengthISCL(VDicomNet *net);
VTDIC_FLAT int V_DicomSetMutualAuthAlgISCL(VDicomNet *net, uint32_t algorithm);
VTDIC_FLAT int V_DicomSetDefaultEncryptionISCL(VDicomNet *net, uint32_t algorithm);
VTDIC_FLAT uint32_t V_DicomGetPeerEncryptionISCL(VDicomNet *net);
VTDIC_FLAT int V_DicomSetDefaultSigningISCL(VDicomNet *net, uint32_t algorithm);
VTDIC_FLAT uint32_t V_DicomGetPeerMACISCL(VDicomNet *net);
VTDIC_FLAT int V_DicomSetAuthDataISCL(VDicomNet *net, const uint8_t *bytes, uint32_t length);
VTDIC_FLAT int V_DicomGetPeerAuthDataISCL(VDicomNet *net, uint8_t *buffer, uint32_t *length);
VTDIC_FLAT int V_DicomSetMutualAuthKeyISCL(VDicomNet *net, int number, uint64_t key);
VTDIC_FLAT int V_DicomSetIndexForMutualAuthISCL(VDicomNet *net, int number);
VTDIC_FLAT int V_DicomGetIndexForMutualAuthISCL(VDicomNet *net);
VTDIC_FLAT int V_DicomSetEncryptKeyISCL(VDicomNet *net, int number, uint64_t key);
VTDIC_FLAT int V_DicomSetIndexForEncryptISCL(VDicomNet *net, int number);
VTDIC_FLAT int V_DicomGetIndexForEncryptISCL(VDicomNet *net);
VTDIC_FLAT int V_DicomGetStatusISCL(VDicomNet *net);
VTDIC_FLAT unsigned int V_DicomIsISCLQueueEmpty(VDicomNet *net);
VTDIC_FLAT int V_DicomSendNonSecureISCL(VDicomNet *net, const uint8_t *bytes, uint32_t length);

#endif
