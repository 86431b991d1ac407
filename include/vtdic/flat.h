/* The flat function interface: every V_Dicom function, for C and C++ callers alike.
   Plain C99: records and handles only. */
#ifndef VTDIC_FLAT_H
#define VTDIC_FLAT_H

#include <vtdic/flat/charset.h>
#include <vtdic/flat/core.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/flat/dictionary.h>
#include <vtdic/flat/dimse.h>
#include <vtdic/flat/imaging.h>
#include <vtdic/flat/io.h>
#include <vtdic/flat/modules.h>
#include <vtdic/flat/net.h>
#include <vtdic/flat/presentation.h>
#include <vtdic/flat/secure.h>
#include <vtdic/flat/waveform.h>
#include <vtdic/filter.h>

#endif
