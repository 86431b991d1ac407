/* The load-progress record that image loaders hand to their row callbacks. */
#ifndef VTR_FILE_INFO_H
#define VTR_FILE_INFO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct struct_file_information {
  int32_t format; /* format code of the file */
  char name[256];
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  uint32_t storedSize; /* bytes of the stored (possibly compressed) image */
  uint32_t imageSize;  /* bytes of the bitmap's pixels: height x bytesPerLine */
  char compression[32];
  int32_t viewPerspective; /* of the rows as they are delivered */
  int32_t colorOrder;
  uint32_t page;       /* number of the page (frame) being loaded */
  uint32_t pageCount;  /* pages in the file */
  int32_t xResolution; /* dots per inch */
  int32_t yResolution;
} struct_file_information;

#ifdef __cplusplus
}
#endif
#endif
