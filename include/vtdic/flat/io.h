/* Flat functions of data set reading and writing. Each forwards to the VDicomDS operation of
   the same name (the overloads that take a file name) and returns its result; a null data set
   handle (V_DicomCreateDS) gives 9. */
#ifndef VTDIC_FLAT_IO_H
#define VTDIC_FLAT_IO_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/results.h>

VTDIC_FLAT uint16_t V_DicomLoadDS(VDicomDS *dataSet, const char *fileName, uint16_t flags);
VTDIC_FLAT uint16_t V_DicomLoadDSMemory(VDicomDS *dataSet, const unsigned char *buffer,
                                        uint32_t length, uint16_t flags);
VTDIC_FLAT uint16_t V_DicomSaveDS(VDicomDS *dataSet, const char *fileName, uint16_t flags);
/* 1 when the last load stopped before the end of its input; 0 also for a null handle. */
VTDIC_FLAT unsigned int V_DicomIsIncompleteDS(VDicomDS *dataSet);
/* The most bytes a load inflates from a deflated data set, for the whole process (loads past
   it fail with 16); 1 GiB unless set. */
VTDIC_FLAT void V_DicomSetInflateLimit(uint32_t bytes);
VTDIC_FLAT uint32_t V_DicomGetInflateLimit(void);

#endif
