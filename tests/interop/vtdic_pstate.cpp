// Presentation states for the interop checks, through the public interface only.
//   vtdic_pstate print PS          our getters' reading of a presentation state, as text
//   vtdic_pstate build BASE IMAGE OUT
//                                  BASE (a presentation state with the modules we do not
//                                  build, from dcmpsmk) with its references, layers and
//                                  annotations replaced by ours: every graphic type, text
//                                  objects with a box, an anchor and both
// Exit status 0 on success, 1 on failure.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

namespace {

// Null prints as "-" and an empty string as "[]", so an absent value and an empty one stay
// distinct in the output. Trailing spaces are dropped and leading ones kept: "OURS " prints as
// [OURS].
std::string Text(const char *text) {
  if (!text)
    return "-";
  std::string value = text;
  while (!value.empty() && value.back() == ' ') // ST keeps its pad space
    value.pop_back();
  return "[" + value + "]";
}

// Joins count floats with commas, three decimals each; null gives "-". The count is of single
// numbers, not of points, so a caller with points passes twice their number.
std::string Floats(const float *values, int count) {
  if (!values)
    return "-";
  std::string out;
  char buffer[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%.3f", i ? "," : "", values[i]);
    out += buffer;
  }
  return out;
}

// Prints one graphic annotation item: its layer, the images it applies to, then its graphic and
// text objects. The count variable is reused, so each count call must come right before the loop
// that depends on it.
void PrintItem(VDicomDS &ds, _DICOMELEMENT *item) {
  std::printf("annotation layer=%s\n", Text(ds.GetLayerName(item)).c_str());
  unsigned int count = 0;
  ds.GetLayerImageRefCount(item, &count);
  for (unsigned int i = 0; i < count; ++i)
    std::printf("  image %s\n", Text(ds.GetLayerImageRefSOPInstance(item, i)).c_str());
  ds.GetGraphicObjectCount(item, &count);
  for (unsigned int i = 0; i < count; ++i) {
    // pointCount has two roles: before the call it gives the room in points, and after it the
    // number to print. That is why the object and its buffer are set up anew for every graphic.
    std::vector<tagDICOMANNPOINT> points(4096);
    tagDICOMGRAPHICOBJECT object = {};
    object.pointCount = 4096;
    object.points = points.data();
    ds.GetGraphicObjectInfo(item, i, &object, VTDIC_GRAPHICOBJECT_SIZE);
    // The points are read as one flat run of x and y values, so 3 points print as 6 numbers.
    std::printf("  graphic type=%u units=%u filled=%u points=%s\n", object.type, object.units,
                object.filled,
                Floats(reinterpret_cast<float *>(points.data()), 2 * object.pointCount).c_str());
  }
  ds.GetTextObjectCount(item, &count);
  for (unsigned int i = 0; i < count; ++i) {
    tagDICOMTEXTOBJECT object = {};
    ds.GetTextObjectInfo(item, i, &object, VTDIC_TEXTOBJECT_SIZE);
    // A text object may have a box, an anchor or both, and a null pointer marks the part that is
    // absent. Units, justification and visibility are printed as 0 for an absent part, so the line
    // does not depend on what those fields hold then.
    std::printf("  text %s box=%s/%s units=%u justify=%u anchor=%s units=%u visible=%u\n",
                Text(object.text).c_str(), Floats(object.topLeft, 2).c_str(),
                Floats(object.bottomRight, 2).c_str(), object.topLeft ? object.boundingBoxUnits : 0,
                object.topLeft ? object.justification : 0, Floats(object.anchorPoint, 2).c_str(),
                object.anchorPoint ? object.anchorPointUnits : 0,
                object.anchorPoint ? object.anchorPointVisible : 0);
  }
}

// Writes the state in a fixed order: general information, references, layers, annotations. Only a
// failed load gives a nonzero status.
int Print(const char *file) {
  VDicomDS ds;
  if (ds.LoadDS(file, 0) != VTDIC_OK)
    return 1;
  tagDICOMPRESSTATEINFO info;
  ds.GetPresStateInfo(&info, VTDIC_PRESSTATEINFO_SIZE);
  std::printf("instance=%d label=%s description=%s creator=%s\n", info.instanceNumber,
              Text(info.presentationLabel).c_str(), Text(info.presentationDescription).c_str(),
              Text(info.creatorsName).c_str());
  // The date is a pointer and may be null, in which case the line is left out. Zero padding gives
  // eight digits, so 5 March 2024 prints as 20240305.
  if (info.creationDate)
    std::printf("created=%04d%02d%02d\n", info.creationDate->year, info.creationDate->month,
                info.creationDate->day);
  // References have two levels: the outer loop walks the series items, the inner one the images
  // within each.
  for (_DICOMELEMENT *series = ds.FindFirstPresStateRefSeriesItem(); series;
       series = ds.FindNextPresStateRefSeriesItem(series)) {
    unsigned int count = 0;
    ds.GetPresStateImageRefCount(series, &count);
    for (unsigned int i = 0; i < count; ++i)
      std::printf("reference %s\n", Text(ds.GetPresStateImageRefSOPInstance(series, i)).c_str());
  }
  unsigned int layers = 0;
  ds.GetLayerCount(&layers);
  for (unsigned int i = 0; i < layers; ++i) {
    tagDICOMGRAPHICLAYER layer;
    ds.GetLayerInfo(i, &layer, VTDIC_GRAPHICLAYER_SIZE);
    // A null gray pointer prints "-", since 0 is a gray value of its own. The string made by
    // to_string lives until the printf call ends; moving its c_str() into a variable beforehand
    // would leave a dangling pointer.
    std::printf("layer %s order=%d gray=%s description=%s\n", Text(layer.layerName).c_str(),
                layer.layerOrder,
                layer.recommendedGrayscale ? std::to_string(*layer.recommendedGrayscale).c_str()
                                           : "-",
                Text(layer.description).c_str());
  }
  for (_DICOMELEMENT *item = ds.FindFirstGraphicAnnSQItem(); item;
       item = ds.FindNextGraphicAnnSQItem(item))
    PrintItem(ds, item);
  return 0;
}

// Adds one shape in pixel units to the item. The points are taken by value, which gives the
// structure a writable array that lives until the call is over. The layer name has to match the
// SHAPES layer that Build creates.
bool AddGraphic(VDicomDS &ds, _DICOMELEMENT *item, uint32_t type, uint32_t filled,
                std::vector<tagDICOMANNPOINT> points) {
  tagDICOMGRAPHICOBJECT object = {};
  object.size = VTDIC_GRAPHICOBJECT_SIZE;
  object.layerName = const_cast<char *>("SHAPES");
  object.type = type;
  object.units = VTDIC_UNITS_PIXEL;
  object.filled = filled;
  // The count field has 16 bits and a sign, so a shape can have at most 32767 points.
  object.pointCount = static_cast<int16_t>(points.size());
  object.points = points.data();
  return ds.CreateGraphicObject(item, &object, 1) == VTDIC_OK;
}

// Adds one text object on the NOTES layer. Pass both corners or neither: null corners mean no box,
// a null anchor means no anchor point. The units are filled in either way.
bool AddText(VDicomDS &ds, _DICOMELEMENT *item, const char *text, float *topLeft,
             float *bottomRight, float *anchor, uint32_t justification) {
  tagDICOMTEXTOBJECT object = {};
  object.size = VTDIC_TEXTOBJECT_SIZE;
  object.layerName = const_cast<char *>("NOTES");
  object.text = const_cast<char *>(text);
  object.topLeft = topLeft;
  object.bottomRight = bottomRight;
  object.boundingBoxUnits = VTDIC_UNITS_PIXEL;
  object.justification = justification;
  object.anchorPoint = anchor;
  object.anchorPointUnits = VTDIC_UNITS_PIXEL;
  object.anchorPointVisible = 1;
  return ds.CreateTextObject(item, &object, 1) == VTDIC_OK;
}

// Adds a layer; gray and description may be null when the layer has none. CreateLayer hands back
// an index, which is not needed here because annotations refer to layers by name.
bool AddLayer(VDicomDS &ds, const char *name, int32_t order, int16_t *gray,
              const char *description) {
  tagDICOMGRAPHICLAYER layer = {};
  layer.size = VTDIC_GRAPHICLAYER_SIZE;
  layer.layerName = const_cast<char *>(name);
  layer.layerOrder = order;
  layer.recommendedGrayscale = gray;
  layer.description = const_cast<char *>(description);
  unsigned int index;
  return ds.CreateLayer(&layer, &index) == VTDIC_OK;
}

// Loads BASE, removes its reference, layer and annotation sequences, builds new ones that refer to
// IMAGE, and saves to OUT. The removal comes first, so the later lookups find only the items made
// here.
int Build(const char *base, const char *image, const char *out) {
  VDicomDS ds;
  if (ds.LoadDS(base, VTDIC_DS_VALUES_COPIED) != VTDIC_OK)
    return 1;
  // Our own references, layers and annotations in place of the base's.
  for (uint32_t tag : {0x00081115u, 0x00700001u, 0x00700060u})
    if (_DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 1))
      ds.DeleteElement(element);
  const char *imageUid = nullptr;
  // Declared at function level because imageUid is obtained from this data set and is still used
  // when the annotation items get their image references.
  VDicomDS picture;
  if (picture.LoadDS(image, 0) != VTDIC_OK)
    return 1;
  // The SOP Instance UID of the image. If it is missing, imageUid stays null, the chain below
  // stops at its first test and no file is written.
  _DICOMELEMENT *uid = picture.FindFirstElement(nullptr, 0x00080018, 1);
  imageUid = uid ? picture.GetStringValue(uid, 0, 1) : nullptr;
  tagDICOMPRESSTATEINFO info = {};
  info.size = VTDIC_PRESSTATEINFO_SIZE;
  info.instanceNumber = 3;
  info.presentationLabel = const_cast<char *>("OURS");
  info.presentationDescription = const_cast<char *>("built by vtdic_pstate");
  info.creatorsName = const_cast<char *>("Maker^Test");
  // 32767, the largest value an int16_t can hold.
  int16_t gray = 32768 - 1;
  float tl[2] = {10, 10}, br[2] = {60, 30}, anchor[2] = {70, 80}, tl2[2] = {5, 90},
        br2[2] = {50, 110};
  // Each step runs only if the ones before it succeeded. Layers are made before the annotation
  // items that name them, and the items before the objects placed in them.
  bool built =
      imageUid && ds.SetPresStateInfo(&info) == VTDIC_OK &&
      ds.AddPresStateImageRefByFileName(image, nullptr, 0) == VTDIC_OK &&
      AddLayer(ds, "SHAPES", 1, &gray, "graphic objects") && AddLayer(ds, "NOTES", 2, nullptr, nullptr) &&
      ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "SHAPES") == VTDIC_OK &&
      ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "NOTES") == VTDIC_OK;
  // Items were appended in the order SHAPES, NOTES, so the first one found is for shapes and the
  // next for notes. Swapping the two create calls would swap these as well.
  _DICOMELEMENT *shapes = ds.FindFirstGraphicAnnSQItem();
  _DICOMELEMENT *notes = ds.FindNextGraphicAnnSQItem(shapes);
  // The meaning of the points depends on the type. The filled polyline ends at its first point
  // (50,50) to close the outline. The circle has its center (64,64) and a point on the rim
  // (74,64), so its radius is 10. The ellipse has the ends of its major axis, x 40 to 88, then of
  // its minor axis, y 52 to 76.
  built = built && ds.AddLayerImageRef(shapes, imageUid) == VTDIC_OK &&
          ds.AddLayerImageRef(notes, imageUid) == VTDIC_OK &&
          AddGraphic(ds, shapes, VTDIC_GRAPHIC_POINT, 0, {{20, 20}}) &&
          AddGraphic(ds, shapes, VTDIC_GRAPHIC_POLYLINE, 0, {{1, 1}, {40, 1}, {40, 40}}) &&
          AddGraphic(ds, shapes, VTDIC_GRAPHIC_POLYLINE, 1, {{50, 50}, {90, 50}, {90, 90}, {50, 50}}) &&
          AddGraphic(ds, shapes, VTDIC_GRAPHIC_INTERPOLATED, 0, {{5, 100}, {30, 80}, {60, 110}}) &&
          AddGraphic(ds, shapes, VTDIC_GRAPHIC_CIRCLE, 1, {{64, 64}, {74, 64}}) &&
          AddGraphic(ds, shapes, VTDIC_GRAPHIC_ELLIPSE, 0, {{40, 64}, {88, 64}, {64, 52}, {64, 76}}) &&
          AddText(ds, notes, "boxed", tl, br, nullptr, VTDIC_JUSTIFY_CENTER) &&
          AddText(ds, notes, "anchored", nullptr, nullptr, anchor, 0) &&
          AddText(ds, notes, "both", tl2, br2, anchor, VTDIC_JUSTIFY_RIGHT);
  // Saving is tried only after every step has worked, so a partly built state is never written.
  return built && ds.SaveDS(out, 0) == VTDIC_OK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  // argc includes the program name, so "print" with one file makes 3 and "build" with three files
  // makes 5. Other arguments lead to the usage text and status 1, the same as a failed operation.
  if (argc == 3 && std::strcmp(argv[1], "print") == 0)
    return Print(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "build") == 0)
    return Build(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: vtdic_pstate print PS | build BASE IMAGE OUT\n");
  return 1;
}
