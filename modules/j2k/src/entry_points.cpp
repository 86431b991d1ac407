/*
 * Forwards the exported C entry points to the request runners, with 0 as the second argument of
 * load and save.
 */
#include "entry_points.h"

#include "requests.h"

int fltInfo(VTJ2K_INFO_REQUEST *request) { return vtj2k::runInfo(request); }
int fltLoad(VTJ2K_LOAD_REQUEST *request) { return vtj2k::runLoad(request, 0); }
int fltSave(VTJ2K_SAVE_REQUEST *request) { return vtj2k::runSave(request, 0); }
