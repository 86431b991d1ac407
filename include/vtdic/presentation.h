/* The records of presentation states: the identification, graphic layers, graphic objects and
   text objects, exchanged with the caller as plain records. Records filled by a Get operation
   point into the values of the data set's elements (valid until the element's value changes or
   the element goes away); the caller never frees them. Plain C. */
#ifndef VTDIC_PRESENTATION_H
#define VTDIC_PRESENTATION_H

#include <stdint.h>

#include <vtdic/element.h>

typedef struct tagDICOMPRESSTATEINFO {
  uint32_t size;                 /* VTDIC_PRESSTATEINFO_SIZE */
  int32_t instanceNumber;        /* (0020,0013) */
  char *presentationLabel;       /* (0070,0080) */
  char *presentationDescription; /* (0070,0081) */
  _VALUEDATE *creationDate;      /* (0070,0082) */
  _VALUETIME *creationTime;      /* (0070,0083) */
  char *creatorsName;            /* (0070,0084) */
} tagDICOMPRESSTATEINFO;

typedef struct tagDICOMGRAPHICLAYER {
  uint32_t size;                 /* VTDIC_GRAPHICLAYER_SIZE */
  char *layerName;               /* (0070,0002), unique among the layers */
  int32_t layerOrder;            /* (0070,0062) */
  int16_t *recommendedGrayscale; /* one value or null (0070,0066) */
  int16_t *recommendedRGB;       /* three values or null (0070,0067) */
  char *description;             /* or null (0070,0068) */
} tagDICOMGRAPHICLAYER;

/* A point of a graphic object: column, then row. */
typedef struct tagDICOMANNPOINT {
  float x;
  float y;
} tagDICOMANNPOINT;

/* Graphic types and annotation units. */
enum {
  VTDIC_GRAPHIC_POINT = 1,
  VTDIC_GRAPHIC_POLYLINE = 2,
  VTDIC_GRAPHIC_INTERPOLATED = 3,
  VTDIC_GRAPHIC_CIRCLE = 4,
  VTDIC_GRAPHIC_ELLIPSE = 5
};
enum { VTDIC_UNITS_PIXEL = 1, VTDIC_UNITS_DISPLAY = 2 };
/* Text justification: anything else is written as LEFT; LEFT reads back as 0. */
enum { VTDIC_JUSTIFY_LEFT = 0, VTDIC_JUSTIFY_RIGHT = 1, VTDIC_JUSTIFY_CENTER = 2 };

typedef struct tagDICOMGRAPHICOBJECT {
  uint32_t size;             /* VTDIC_GRAPHICOBJECT_SIZE */
  char *layerName;           /* written: the layer tested by the layer check; read: the item's */
  uint32_t type;             /* VTDIC_GRAPHIC_... */
  uint32_t units;            /* VTDIC_UNITS_... */
  uint32_t filled;           /* non-zero: "Y" */
  int16_t pointCount;        /* written: points given; read: capacity in, points copied out */
  tagDICOMANNPOINT *points;  /* the caller's array */
} tagDICOMGRAPHICOBJECT;

typedef struct tagDICOMTEXTOBJECT {
  uint32_t size;               /* VTDIC_TEXTOBJECT_SIZE */
  char *layerName;
  char *text;                  /* (0070,0006) */
  float *topLeft;              /* 2 floats or null (0070,0010) */
  float *bottomRight;          /* 2 floats or null (0070,0011) */
  uint32_t boundingBoxUnits;   /* VTDIC_UNITS_... */
  uint32_t justification;      /* VTDIC_JUSTIFY_... */
  float *anchorPoint;          /* 2 floats or null (0070,0014) */
  uint32_t anchorPointUnits;   /* VTDIC_UNITS_... */
  uint32_t anchorPointVisible; /* non-zero: "Y" */
} tagDICOMTEXTOBJECT;

/* The size fields the operations accept: the sizes of these layouts. */
#define VTDIC_PRESSTATEINFO_SIZE ((uint32_t)sizeof(tagDICOMPRESSTATEINFO))
#define VTDIC_GRAPHICLAYER_SIZE ((uint32_t)sizeof(tagDICOMGRAPHICLAYER))
#define VTDIC_GRAPHICOBJECT_SIZE ((uint32_t)sizeof(tagDICOMGRAPHICOBJECT))
#define VTDIC_TEXTOBJECT_SIZE ((uint32_t)sizeof(tagDICOMTEXTOBJECT))

/* The conversion hook of a data set: called with the graphic or the text object (the other is
   null) that a module object was converted to; a non-zero answer is returned by the conversion
   and nothing is stored. */
typedef uint16_t (*DICOMANNCONVERSIONCALLBACK)(tagDICOMGRAPHICOBJECT *graphic,
                                               tagDICOMTEXTOBJECT *text, void *userData);

/* Measures a text as it would be drawn: its width and height in pixels. Non-zero on success.
   The default, without a hook, counts cells of 8 by 16 pixels, one per character. */
typedef unsigned int (*DICOMTEXTEXTENTCALLBACK)(const char *text, double *width, double *height,
                                                void *userData);

#endif
