/* Symbol export for libVTDIC14S.so. The library is built with hidden visibility; only what is
   marked here is part of its interface. Plain C so that flat.h can include it. */
#ifndef VTDIC_EXPORT_H
#define VTDIC_EXPORT_H

#define VTDIC_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define VTDIC_EXTERN_C extern "C"
#define VTDIC_C_BEGIN extern "C" {
#define VTDIC_C_END }
#else
#define VTDIC_EXTERN_C
#define VTDIC_C_BEGIN
#define VTDIC_C_END
#endif

/* A flat function: C linkage, exported. */
#define VTDIC_FLAT VTDIC_EXTERN_C VTDIC_API

#endif
