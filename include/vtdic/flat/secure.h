/* The secure channels of a connection: the TLS context record given to VDicomNet::Initialize,
   the extended callback record, the cipher suite codes, and the flat functions of the TLS
   operations. */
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
  uint32_t size;  /* sizeof the record */
  uint32_t flags; /* VTDIC_TLS_RECORD_... */
  int32_t method; /* 1 SSLv2, 2 SSLv3, 4 SSLv23, other TLSv1: all give the flexible method */
  const char *caFile;  /* trusted certificates in PEM */
  int32_t verifyMode;  /* 0 to 7: 1 verify the peer, 2 fail without its certificate, 4 once */
  int32_t verifyDepth; /* 0 to 9; other values are ignored */
  uint32_t options;    /* option word in the classic layout (bits 0xF8F00000 refused) */
  int32_t result;      /* written back: 195 when the CA file or folder could not be loaded */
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

#endif
