/* Compiled as C99: the flat header must stay usable from C. */
#include <vtdic/flat.h>

int vtdic_c99_select_mode(int mode) { return V_DicomSetMemoryAllocation(mode); }
