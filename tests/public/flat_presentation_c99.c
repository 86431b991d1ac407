/* Compiled as C99: a presentation state built and read through the flat functions, as a C
   caller uses them. */
#include <string.h>

#include <vtdic/flat.h>

/* Returns 0 or the number of the failed step, from 2 up, as 1 stands for a failed setup in the
   caller. It can return early anywhere because the caller owns both data sets and the object in
   made. */
static int BuildAndRead(VDicomDS *ds, VDicomDS *image, VtAnnObject **made) {
  tagDICOMGRAPHICLAYER layer = {0};
  tagDICOMGRAPHICOBJECT graphic = {0};
  tagDICOMTEXTOBJECT text = {0};
  tagDICOMANNPOINT points[2] = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  tagDICOMANNPOINT room[4];
  float anchor[2] = {5.0f, 6.0f};
  /* Index starts at 9 so that the 0 expected for the first layer must have been written by the
     call. */
  unsigned int index = 9, count = 0;
  int present[256];
  _DICOMELEMENT *item;

  layer.size = VTDIC_GRAPHICLAYER_SIZE;
  layer.layerName = "LAYER";
  if (V_DicomCreateLayer(ds, &layer, &index) != VTDIC_OK || index != 0)
    return 2;
  if (V_DicomAddPresStateImageRefByDS(ds, image, NULL, 0) != VTDIC_OK)
    return 3;
  if (V_DicomCreateGraphicAnnSQItem(ds, VTDIC_APPEND, "LAYER") != VTDIC_OK)
    return 4;
  /* This item holds the graphic and text objects made below and is the one they are read back
     from. */
  item = V_DicomFindFirstGraphicAnnSQItem(ds);
  if (!item || V_DicomAddLayerImageRef(ds, item, "1.2.3.4") != VTDIC_OK)
    return 5;
  graphic.size = VTDIC_GRAPHICOBJECT_SIZE;
  graphic.layerName = "LAYER";
  graphic.type = VTDIC_GRAPHIC_POLYLINE;
  graphic.units = VTDIC_UNITS_PIXEL;
  graphic.pointCount = 2;
  graphic.points = points;
  if (V_DicomCreateGraphicObject(ds, item, &graphic, 1) != VTDIC_OK)
    return 6;
  text.size = VTDIC_TEXTOBJECT_SIZE;
  text.layerName = "LAYER";
  text.text = "note";
  text.anchorPoint = anchor;
  text.anchorPointUnits = VTDIC_UNITS_PIXEL;
  if (V_DicomCreateTextObject(ds, item, &text, 1) != VTDIC_OK)
    return 7;

  /* The record is reused for reading. On entry pointCount is the capacity of room, 4; on return it
     is the number of points stored, 2. room[1].y is then 4.0, from the second point {3, 4}. The
     clearing also wiped the size field, so the record size goes in as an argument. */
  memset(&graphic, 0, sizeof graphic);
  graphic.pointCount = 4;
  graphic.points = room;
  if (V_DicomGetGraphicObjectInfo(ds, item, 0, &graphic, VTDIC_GRAPHICOBJECT_SIZE) != VTDIC_OK ||
      graphic.pointCount != 2 || room[1].y != 4.0f || strcmp(graphic.layerName, "LAYER") != 0)
    return 8;
  if (V_DicomGetTextObjectCount(ds, item, &count) != VTDIC_OK || count != 1)
    return 9;
  /* The graphic just read back is the source of the module object. */
  if (V_DicomConvertDicomAnnObjToVANTROAnnObj(ds, made, &graphic, NULL) != VTDIC_OK || !*made)
    return 10;
  /* Writing the module object back adds a second graphic beside the one from step 6, hence a count
     of 2. */
  if (V_DicomConvertVANTROAnnObjToDicomAnnObjs(ds, *made, item, 0) != VTDIC_OK ||
      V_DicomGetGraphicObjectCount(ds, item, &count) != VTDIC_OK || count != 2)
    return 11;
  if (V_DicomAnnCount(ds, present, NULL) != VTDIC_ERR_ANN_NOT_FOUND)
    return 12;
  /* Removing the layers with 1 takes the graphic annotation items along, so none is found
     afterwards and item must not be used again. */
  if (V_DicomRemoveAllLayers(ds, 1) != VTDIC_OK || V_DicomFindFirstGraphicAnnSQItem(ds))
    return 13;
  return 0;
}

/* 0 when every step gave what it should, else the number of the first step that did not. The
   module object made on the way is handed out for the caller to release. */
int vtdic_c99_presentation(VtAnnObject **made) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  VDicomDS *image = V_DicomCreateDS(NULL);
  /* Stays 1 when a data set or the image's UID cannot be made. */
  int result = 1;
  if (ds && image) {
    _DICOMELEMENT *uid = V_DicomInsertElement(image, NULL, 0, VTDIC_TAG(0x0008, 0x0018), 0, 0, 0);
    if (uid && V_DicomSetStringValue(image, uid, "1.2.3.4", 1))
      result = BuildAndRead(ds, image, made);
  }
  /* Both data sets are released on every path, while the object in made outlives them. */
  V_DicomFreeDS(image);
  V_DicomFreeDS(ds);
  return result;
}
