/* Result codes, flag words and sentinels shared by every part of the library.
   Plain C: the flat interface uses the same names. */
#ifndef VTDIC_RESULTS_H
#define VTDIC_RESULTS_H

#include <stdint.h>

/* Result codes (0 is success). The same number means the same thing everywhere. */
enum {
  VTDIC_OK = 0,
  VTDIC_ERR_MPEG2_FRAME = 1,
  VTDIC_ERR_MEMORY = 2,
  VTDIC_ERR_OPEN = 3,
  VTDIC_ERR_READ = 4,
  VTDIC_ERR_WRITE = 5,
  VTDIC_ERR_NOT_DICOM = 8,
  VTDIC_ERR_ARGUMENT = 9,
  VTDIC_ERR_FRAME = 10,
  VTDIC_ERR_COMPRESSION = 11,
  VTDIC_ERR_PHOTOMETRIC = 12,
  VTDIC_ERR_BITMAP = 13,
  VTDIC_ERR_ROWS_COLUMNS = 14,
  VTDIC_ERR_JPEG_DEPTH = 15,
  VTDIC_ERR_LIMIT = 16, /* a bound the application can set was passed (the inflation limit) */
  VTDIC_ERR_ASSOCIATE_ITEM = 17,      /* a received A-ASSOCIATE PDU has an unknown item type */
  VTDIC_ERR_ASSOCIATE_MALFORMED = 18, /* a received A-ASSOCIATE PDU is malformed */
  VTDIC_ERR_NO_TRANSFER_SYNTAX = 19,  /* a data set came on a context with no transfer syntax */
  VTDIC_ERR_INVALID_TEXT = 20,      /* a text value holds bytes its character set does not define */
  VTDIC_ERR_NOT_REPRESENTABLE = 21, /* a character the data set's character set has no code for */
  VTDIC_ERR_SOCKET = 29,            /* a socket error outside 30 to 65 */
  VTDIC_ERR_ALREADY_OPEN = 42,      /* the connection object is already open */
  VTDIC_ERR_PDU_TOO_LONG = 44,      /* a received PDU announced more than the library takes */
  VTDIC_ERR_NOT_CONNECTED = 49,     /* no open connection */
  VTDIC_ERR_WOULD_BLOCK = 57,       /* nothing to accept, or no room to send, right now */
  VTDIC_ERR_NOT_STARTED = 61,       /* the network is not started */
  VTDIC_ERR_TLS_SESSION = 66,       /* no TLS session, or its handshake failed */
  VTDIC_ERR_TLS_NOT_LOADED = 68,    /* TLS is not available in this process */
  VTDIC_ERR_SECURE_MODE = 69,       /* the operation belongs to another security mode */
  VTDIC_ERR_PRESENTATION = 70,      /* image not valid for the presentation state, a value not set,
                                       an annotation module call failed */
  VTDIC_ERR_ANN_MODULE = 72,        /* annotation module or entry point missing */
  VTDIC_ERR_ANN_CREATOR = 73,       /* the private creator asked for is not the one present */
  VTDIC_ERR_ANN_NOT_FOUND = 74,     /* no annotation creator or page */
  /* ISCL secure channel */
  VTDIC_ERR_ISCL_REFUSED = 100,         /* the peer refused */
  VTDIC_ERR_ISCL_LENGTH = 101,          /* wrong length or authentication data, key not set */
  VTDIC_ERR_ISCL_AUTHENTICATION = 102,  /* this side's authentication computation or check */
  VTDIC_ERR_ISCL_PEER_AUTHENTICATION = 103, /* the peer reported an authentication failure */
  VTDIC_ERR_ISCL_UNEXPECTED = 104,      /* a packet the state does not expect, or malformed */
  VTDIC_ERR_ISCL_VERSION = 105,         /* the peer's version text differs */
  VTDIC_ERR_ISCL_REQUEST_REFUSED = 106, /* authentication request refused */
  VTDIC_ERR_ISCL_BLOCK_LENGTH = 107,    /* negotiated block length out of range */
  VTDIC_ERR_ISCL_RESPONSE_REFUSED = 108, /* authentication response refused */
  VTDIC_ERR_ISCL_ALGORITHMS = 109,      /* the peer's algorithms or key number differ */
  VTDIC_ERR_ISCL_MESSAGE_LENGTH = 110,  /* the peer accepted another length */
  VTDIC_ERR_ISCL_PADDING = 112,         /* decrypted message padding wrong */
  VTDIC_ERR_ISCL_CODE = 113,            /* message authentication code mismatch */
  VTDIC_ERR_ISCL_DISCONNECT = 115,      /* disconnection refused */
  /* TLS alerts, received or sent (description in parentheses) */
  VTDIC_ERR_TLS_CLOSE_NOTIFY = 128,          /* (0) */
  VTDIC_ERR_TLS_UNEXPECTED_MESSAGE = 129,    /* (10) */
  VTDIC_ERR_TLS_BAD_RECORD_MAC = 130,        /* (20) */
  VTDIC_ERR_TLS_DECRYPTION_FAILED = 131,     /* (21) */
  VTDIC_ERR_TLS_RECORD_OVERFLOW = 132,       /* (22) */
  VTDIC_ERR_TLS_DECOMPRESSION_FAILURE = 133, /* (30) */
  VTDIC_ERR_TLS_HANDSHAKE_FAILURE = 134,     /* (40), and missing or unsupported extensions */
  VTDIC_ERR_TLS_BAD_CERTIFICATE = 135, /* (42), certificate required (116) and its kin; also a
                                          certificate or key file that cannot be used */
  VTDIC_ERR_TLS_UNSUPPORTED_CERTIFICATE = 136, /* (43) */
  VTDIC_ERR_TLS_CERTIFICATE_REVOKED = 137,     /* (44) */
  VTDIC_ERR_TLS_CERTIFICATE_EXPIRED = 138,     /* (45) */
  VTDIC_ERR_TLS_CERTIFICATE_UNKNOWN = 139,     /* (46) */
  VTDIC_ERR_TLS_ILLEGAL_PARAMETER = 140,       /* (47) */
  VTDIC_ERR_TLS_UNKNOWN_CA = 141,              /* (48) */
  VTDIC_ERR_TLS_ACCESS_DENIED = 142,           /* (49) */
  VTDIC_ERR_TLS_DECODE_ERROR = 143,            /* (50) */
  VTDIC_ERR_TLS_DECRYPT_ERROR = 144,           /* (51) */
  VTDIC_ERR_TLS_EXPORT_RESTRICTION = 145,      /* (60) */
  VTDIC_ERR_TLS_PROTOCOL_VERSION = 146,        /* (70) */
  VTDIC_ERR_TLS_INSUFFICIENT_SECURITY = 147,   /* (71) */
  VTDIC_ERR_TLS_INTERNAL_ERROR = 148,          /* (80) */
  VTDIC_ERR_TLS_USER_CANCELLED = 149,          /* (90) */
  VTDIC_ERR_TLS_NO_RENEGOTIATION = 150,        /* (100) */
  VTDIC_ERR_KEEP_ALIVE = 151,       /* the keep-alive option could not be set */
  VTDIC_ERR_TLS_HANDSHAKE = 152,    /* the TLS handshake failed in Connect or Accept */
  VTDIC_ERR_TLS_VERIFY_MODE = 194,  /* TLS context record: verify mode out of range */
  VTDIC_ERR_TLS_CA_FILE = 195,      /* TLS context record: CA file or folder not loaded */
  VTDIC_ERR_TLS_OPTIONS = 196,      /* TLS context record: options not taken as given */
  VTDIC_ERR_LUT_STRUCTURE = 201,    /* malformed sequence or segmented table, too many windows */
  VTDIC_ERR_LUT_DESCRIPTOR = 204,   /* descriptor or item element missing */
  VTDIC_ERR_NO_MODALITY_LUT = 205,  /* no Modality LUT Sequence */
  VTDIC_ERR_PIXEL_REPRESENTATION = 206, /* pixel representation other than 0 or 1 */
  VTDIC_ERR_NO_PALETTE_DATA = 207,      /* no table data for that colour */
  VTDIC_ERR_ANN_TYPE = 208,       /* annotation object type not converted, save format refused */
  VTDIC_ERR_NO_VOI_LUT = 209,     /* VOI table item missing */
  VTDIC_ERR_OVERLAY_GROUP = 210,  /* overlay group or required attribute missing */
  VTDIC_ERR_OVERLAY_LAYER = 211,  /* overlay group or activation layer missing */
  VTDIC_ERR_OVERLAY_BITMAP = 212, /* overlay not available as a bitmap */
  VTDIC_ERR_RECORD_SIZE = 213,
  VTDIC_ERR_NULL_RECORD = 214,
  VTDIC_ERR_IMGPROC_MODULE = 215,
  VTDIC_ERR_JPEG_MODULE = 231,
  VTDIC_ERR_J2K_MODULE = 232,
  VTDIC_ERR_RECORD_SIZE_WRITE = 0xFCEB,
  VTDIC_ERR_J2K_DEFAULTS = 0xFFF3 /* null record or size below 1 for GetDefaultJ2KOptions */
};

/* 32-bit sentinels: undefined length, "append", VM "n", placeholder offsets. */
#define VTDIC_UNDEFINED_LENGTH 0xFFFFFFFFu
#define VTDIC_APPEND 0xFFFFFFFFu
#define VTDIC_VM_N 0xFFFFFFFFu
/* Largest file position or size the 32-bit formats can express. */
#define VTDIC_MAX_FILE_SIZE 0xFFFFFFFEu

/* Data set flags; load and save flags use the same low bits. */
enum {
  VTDIC_DS_PART10 = 0x0001,
  VTDIC_DS_RAW = 0x0002,
  VTDIC_DS_LITTLE_ENDIAN = 0x0004,
  VTDIC_DS_BIG_ENDIAN = 0x0008,
  VTDIC_DS_IMPLICIT_VR = 0x0010,
  VTDIC_DS_EXPLICIT_VR = 0x0020,
  VTDIC_DS_GROUP_LENGTHS = 0x0040,   /* save: a group length element before every group */
  VTDIC_DS_DEFINED_LENGTHS = 0x0080, /* save: sequences and items with defined lengths */
  VTDIC_DS_NO_META = 0x0100,
  VTDIC_DS_VALUES_COPIED = 0x0200,
  VTDIC_DS_KEEP_PIXEL_DATA = 0x0400,
  VTDIC_DS_ELEMENT_OFFSETS = 0x0800,
  VTDIC_DS_MANDATORY_ONLY = 0x1000,
  VTDIC_DS_DEFLATED = 0x2000, /* the data set after the meta group is deflated (explicit VR
                                 little endian): a load flag for raw input, kept by a load
                                 that inflated, a save flag */
  VTDIC_DS_DEFAULT = 0x0025
};

#endif
