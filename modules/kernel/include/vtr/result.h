/* Results of the kernel's operations. Success is VTR_OK (1); every failure is negative, so a row
   transfer, which returns the bytes it moved, never mistakes a failure for a count. */
#ifndef VTR_RESULT_H
#define VTR_RESULT_H

#define VTR_OK 1
#define VTR_ERROR_ARGUMENT (-1)    /* null pointer or a value outside what the operation accepts */
#define VTR_ERROR_RECORD_SIZE (-2) /* the record's size field is not the kernel's record size */
#define VTR_ERROR_MEMORY (-3)      /* an allocation failed or its size would overflow */
#define VTR_ERROR_DEPTH (-4)       /* bits per pixel or colour order not supported here */
#define VTR_ERROR_NO_PIXELS (-5)   /* the bitmap holds no pixels */
#define VTR_ERROR_RANGE (-6)       /* row, item, entry or plane index out of range */
#define VTR_ERROR_BUFFER (-7)      /* a caller's buffer is too small */
#define VTR_ERROR_STATE (-8)       /* the call does not fit the object's state */

#endif
