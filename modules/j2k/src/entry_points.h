// The module's exported entry points, declared with the shared entry point types so that a
// signature change fails to compile here and in the library's loader alike.
#pragma once

#include <vtmodules/j2k.h>

#define VTJ2K_EXPORT __attribute__((visibility("default")))

extern "C" {
VTJ2K_EXPORT VtJ2kInfoEntry fltInfo;
VTJ2K_EXPORT VtJ2kLoadEntry fltLoad;
VTJ2K_EXPORT VtJ2kSaveEntry fltSave;
}
