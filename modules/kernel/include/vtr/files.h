/* The kernel's file functions: the default I/O callbacks of every thread, and the kernel's
   per-thread settings. The callback types are the contract for any replacement callbacks. */
#ifndef VTR_FILES_H
#define VTR_FILES_H

#include <stdint.h>

#include <vtr/api.h>
#ifdef __cplusplus
extern "C" {
#endif

/* Open mode flags (C-runtime numbering, whatever the platform's own values are). */
#define VTR_OPEN_READ_ONLY 0x0000
#define VTR_OPEN_WRITE_ONLY 0x0001
#define VTR_OPEN_READ_WRITE 0x0002
#define VTR_OPEN_APPEND 0x0008
#define VTR_OPEN_RANDOM 0x0010    /* access hint */
#define VTR_OPEN_TEMPORARY 0x0040 /* the file is deleted when it is closed */
#define VTR_OPEN_CREATE 0x0100
#define VTR_OPEN_TRUNCATE 0x0200
#define VTR_OPEN_EXCLUSIVE 0x0400 /* with VTR_OPEN_CREATE: fail when the file exists */
#define VTR_OPEN_BINARY 0x8000    /* no text translation (there is none here) */
/* Permission bits of a created file. */
#define VTR_PERMIT_READ 0x0100
#define VTR_PERMIT_WRITE 0x0080

/* A callback handle; -1 when an open fails. */
typedef intptr_t VtrFileHandle;
#define VTR_FILE_FAILED ((VtrFileHandle)-1)
/* Result of a failed read or write. */
#define VTR_IO_FAILED 0xFFFFFFFFu

typedef VtrFileHandle (*VtrFileOpenFn)(const char *name, int mode, int permission, void *user);
/* Bytes transferred (fewer than count only at the end of a file), or VTR_IO_FAILED. */
typedef uint32_t (*VtrFileReadFn)(VtrFileHandle handle, void *buffer, uint32_t count, void *user);
typedef uint32_t (*VtrFileWriteFn)(VtrFileHandle handle, const void *buffer, uint32_t count,
                                   void *user);
/* origin 0 start, 1 current position, 2 end; the new offset, or -1. */
typedef int64_t (*VtrFileSeekFn)(VtrFileHandle handle, int64_t offset, int origin, void *user);
/* 0 on success. */
typedef int (*VtrFileCloseFn)(VtrFileHandle handle, void *user);

/* The default callbacks: files of the operating system. The user data is not used. */
VTR_API VtrFileHandle VtrFileOpen(const char *name, int mode, int permission, void *user);
VTR_API uint32_t VtrFileRead(VtrFileHandle handle, void *buffer, uint32_t count, void *user);
VTR_API uint32_t VtrFileWrite(VtrFileHandle handle, const void *buffer, uint32_t count,
                              void *user);
VTR_API int64_t VtrFileSeek(VtrFileHandle handle, int64_t offset, int origin, void *user);
VTR_API int VtrFileClose(VtrFileHandle handle, void *user);

/* A value the kernel keeps for each thread (0 until set). Hosts that hand file access to
   another thread carry it along with the callbacks. */
typedef intptr_t VtrThreadSettings;
VTR_API VtrThreadSettings VtrGetThreadSettings(void);
VTR_API void VtrSetThreadSettings(VtrThreadSettings settings);

#ifdef __cplusplus
}
#endif
#endif
