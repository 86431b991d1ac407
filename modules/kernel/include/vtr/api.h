/* Export marker of the kernel's functions. */
#ifndef VTR_API
#define VTR_API __attribute__((visibility("default")))
#endif
