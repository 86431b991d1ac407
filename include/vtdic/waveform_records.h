/* The records of waveforms that cross the interface: a coded entry and a channel annotation,
   and the codes of sample interpretations, originality, channel status and temporal ranges.
   Plain C. */
#ifndef VTDIC_WAVEFORM_RECORDS_H
#define VTDIC_WAVEFORM_RECORDS_H

#include <stdint.h>

#include <vtdic/datetime.h>

/* Sample interpretations of a multiplex group. */
enum {
  VTDIC_WAVEFORM_SS = 0, /* signed 16-bit */
  VTDIC_WAVEFORM_US = 1, /* unsigned 16-bit */
  VTDIC_WAVEFORM_SB = 2, /* signed 8-bit */
  VTDIC_WAVEFORM_UB = 3, /* unsigned 8-bit */
  VTDIC_WAVEFORM_MB = 4, /* 8-bit mu-law */
  VTDIC_WAVEFORM_AB = 5  /* 8-bit A-law */
};
enum { VTDIC_WAVEFORM_ORIGINAL = 0, VTDIC_WAVEFORM_DERIVED = 1 };

/* Channel status bits, in the order their names are written. */
enum {
  VTDIC_CHANNEL_OK = 0x01,
  VTDIC_CHANNEL_TEST_DATA = 0x02,
  VTDIC_CHANNEL_DISCONNECTED = 0x04,
  VTDIC_CHANNEL_QUESTIONABLE = 0x08,
  VTDIC_CHANNEL_INVALID = 0x10,
  VTDIC_CHANNEL_UNCALIBRATED = 0x20,
  VTDIC_CHANNEL_UNZEROED = 0x40
};

/* Temporal range types of an annotation; 0 is none. */
enum {
  VTDIC_TEMPORAL_POINT = 1,
  VTDIC_TEMPORAL_MULTIPOINT = 2,
  VTDIC_TEMPORAL_SEGMENT = 3,
  VTDIC_TEMPORAL_MULTISEGMENT = 4,
  VTDIC_TEMPORAL_BEGIN = 5,
  VTDIC_TEMPORAL_END = 6
};

/* A coded entry; null fields are absent. */
typedef struct tagDICOMCODESEQUENCEITEM {
  uint32_t size;                            /* VTDIC_CODESEQUENCEITEM_SIZE */
  char *codeValue;                          /* (0008,0100) SH */
  char *codingSchemeDesignator;             /* (0008,0102) SH */
  char *codingSchemeVersion;                /* (0008,0103) SH */
  char *codeMeaning;                        /* (0008,0104) LO */
  char *contextIdentifier;                  /* (0008,010F) CS */
  char *mappingResource;                    /* (0008,0105) CS */
  _VALUEDATETIME *contextGroupVersion;      /* (0008,0106) DT */
  _VALUEDATETIME *contextGroupLocalVersion; /* (0008,0107) DT */
  char *contextGroupExtensionCreatorUID;    /* (0008,010D) UI */
} tagDICOMCODESEQUENCEITEM;

/* One annotation of a channel. The referenced values (at most one kind is used) all have
   referencedValueCount values. */
typedef struct tagDICOMWAVEFORMANNOTATION {
  uint32_t size;                         /* VTDIC_WAVEFORMANNOTATION_SIZE */
  char *unformattedText;                 /* (0070,0006) */
  tagDICOMCODESEQUENCEITEM *conceptName; /* (0040,A043) */
  tagDICOMCODESEQUENCEITEM *conceptCode; /* (0040,A168) */
  double *numericValues;                 /* (0040,A30A) */
  uint32_t numericValueCount;
  tagDICOMCODESEQUENCEITEM *measurementUnits; /* (0040,08EA) */
  uint16_t temporalRangeType;                 /* VTDIC_TEMPORAL_POINT ... or 0 */
  uint32_t *referencedSamplePositions;        /* (0040,A132) */
  double *referencedTimeOffsets;              /* (0040,A138) */
  _VALUEDATETIME *referencedDateTimes;        /* (0040,A13A) */
  uint32_t referencedValueCount;
  uint16_t *annotationGroupNumber; /* (0040,A180), one value */
} tagDICOMWAVEFORMANNOTATION;

/* The size fields the operations accept: the sizes of these layouts. */
#define VTDIC_CODESEQUENCEITEM_SIZE ((uint32_t)sizeof(tagDICOMCODESEQUENCEITEM))
#define VTDIC_WAVEFORMANNOTATION_SIZE ((uint32_t)sizeof(tagDICOMWAVEFORMANNOTATION))

#endif
