// The local date and time for the dates and times of the files the tool makes.
#ifndef VTDIC_TOOLS_MOMENT_H
#define VTDIC_TOOLS_MOMENT_H

#include <string>

struct Moment {
  std::string date, time; // YYYYMMDD, HHMMSS
};

Moment Now();

#endif
