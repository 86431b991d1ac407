/* The date-time value record (DT values, context group versions). Plain C. */
#ifndef VTDIC_DATETIME_H
#define VTDIC_DATETIME_H

#include <stdint.h>

typedef struct _VALUEDATETIME {
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t hours;
  int16_t minutes;
  int16_t seconds;
  int32_t fraction; /* microseconds */
  int32_t offset;   /* UTC offset as a signed four-digit number: +0100 is 100 */
} _VALUEDATETIME;

#endif
