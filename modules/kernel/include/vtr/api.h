/* Export marker of the kernel's functions (the same definition as in vtr/kernel.h). */
#ifndef VTR_API
#define VTR_API __attribute__((visibility("default")))
#endif
