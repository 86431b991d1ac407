// A text value of a data set's element, without its padding; empty when absent.
#ifndef VTDIC_TOOLS_DATASET_TEXT_H
#define VTDIC_TOOLS_DATASET_TEXT_H

#include <vtdic.h>

#include <string>

std::string ElementText(VDicomDS &set, uint32_t tag);

#endif
