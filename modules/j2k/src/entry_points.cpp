// The module's exported entry points, declared with the shared entry point types so that a
// signature change fails to compile here and in the library's loader alike.
#include <vtmodules/j2k.h>

#include "requests.h"

#define VTJ2K_EXPORT __attribute__((visibility("default")))

extern "C" {
VTJ2K_EXPORT VtJ2kInfoEntry fltInfo;
VTJ2K_EXPORT VtJ2kLoadEntry fltLoad;
VTJ2K_EXPORT VtJ2kSaveEntry fltSave;
}

int fltInfo(VTJ2K_INFO_REQUEST *request) { return vtj2k::runInfo(request); }
int fltLoad(VTJ2K_LOAD_REQUEST *request) { return vtj2k::runLoad(request, 0); }
int fltSave(VTJ2K_SAVE_REQUEST *request) { return vtj2k::runSave(request, 0); }
