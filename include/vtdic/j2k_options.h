/* The JPEG 2000 coding options a data set keeps for its insertions (GetJ2KOptions,
   SetJ2KOptions) and hands to the JPEG 2000 codec module. Plain C. */
#ifndef VTDIC_J2K_OPTIONS_H
#define VTDIC_J2K_OPTIONS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* JPEG 2000 coding options: 35 fields of 32 bits, handed to the JPEG 2000 module. Unnamed
   fields are kept for the caller and not applied. */
typedef struct _tagFILEJ2KOPTIONS {
  uint32_t size;           /* VTDIC_J2K_OPTIONS_SIZE */
  uint32_t colorTransform; /* non-zero: 3-component images use the reversible (lossless) or
                              irreversible (lossy) component transform */
  uint32_t reserved3;
  uint32_t compressionControl; /* 0: lossless (reversible 5/3 wavelet, no quantisation);
                                  1 to 3: lossy (irreversible 9/7 wavelet, ratio from quality) */
  float reserved5;
  uint32_t reserved6;
  uint32_t imageOffsetX; /* image origin on the reference grid */
  uint32_t imageOffsetY;
  uint32_t tileWidth;
  uint32_t tileHeight;
  uint32_t tileOffsetX; /* tile grid origin */
  uint32_t tileOffsetY;
  uint32_t reserved13;
  uint32_t reserved14;
  uint32_t reserved15;
  uint32_t reserved16;
  uint32_t reserved17;
  uint32_t reserved18;
  uint32_t decompositionLevels; /* wavelet levels */
  uint32_t progressionOrder;    /* 0 LRCP, 1 RLCP, 2 RPCL, 3 PCRL, 4 CPRL */
  uint32_t codeBlockWidth;
  uint32_t codeBlockHeight;
  uint32_t reserved23;
  uint32_t reserved24; /* at most 7 (guard bits; the encoder always uses 2) */
  uint32_t reserved25; /* 0 to 2047 */
  uint32_t reserved26; /* 0 to 16 */
  uint32_t reserved27;
  uint32_t reserved28;
  uint32_t reserved29;
  uint32_t reserved30;
  float reserved31;
  uint32_t reserved32;
  uint32_t reserved33;
  uint32_t reserved34;
  uint32_t reserved35;
} _tagFILEJ2KOPTIONS;

#define VTDIC_J2K_OPTIONS_SIZE 140u

#ifdef __cplusplus
}
#endif
#endif
