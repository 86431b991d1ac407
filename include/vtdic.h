// The whole public interface of libVTDIC14S.so.
#ifndef VTDIC_H
#define VTDIC_H

#include <vtdic/export.h>
#include <vtdic/results.h>
#include <vtdic/tree.h>
#include <vtdic/file.h>
#include <vtdic/vr.h>
#include <vtdic/tag.h>
#include <vtdic/uid.h>
#include <vtdic/iod.h>
#include <vtdic/context_group.h>
#include <vtdic/element.h>
#include <vtdic/module.h>
#include <vtdic/presentation.h>
#include <vtdic/annotation.h>
#include <vtdic/dataset.h>
#include <vtdic/waveform.h>
#include <vtdic/associate.h>
#include <vtdic/net.h>
#include <vtdic/flat.h>

#endif
