// Windows: value n of Window Center (0028,1050), Window Width (0028,1051) and their
// explanation (0028,1055) at the root level.
#include <cstring>
#include <string>
#include <vector>

#include "imaging/image_tags.h"
#include "imaging/lut_elements.h"

using namespace vtdic::imaging;

namespace {

// Reads and changes the display windows of a data set, where window n is spread over value n of
// three separate multi-valued elements. Centre and width are handled as doubles, while the
// explanation is split from and joined back into one backslash-separated text. The number of
// centre values alone decides how many windows exist, and both the reader and the writer take
// their index range from it. A write goes through centre, width and explanation in that order with
// one index, and stops at the first failure.
constexpr uint32_t kMostWindowValues = 29;
constexpr uint32_t kExplanationKept = VTDIC_LUT_TEXT_SIZE - 1;

// The values of a multi-valued text element, split at the backslashes.
std::vector<std::string> TextValues(VDicomDS &ds, _DICOMELEMENT *element) {
  std::vector<std::string> values;
  if (element)
    ds.FreeValue(element); // the text of the value as it is now
  const uint32_t size = element ? ds.GetConvertValue(element, nullptr) : 0;
  // Zero covers both a missing element and one without text, so the caller gets an empty list.
  if (size == 0)
    return values;
  std::string text(size, '\0');
  ds.GetConvertValue(element, text.data());
  // Drops the terminator that the reported size includes, so it does not end up in the last value.
  text.resize(size - 1);
  for (size_t start = 0;;) {
    const size_t end = text.find('\\', start);
    // For "A\B" the first pass takes 1 character from 0 and the second starts at 2. There end is
    // npos, and substr cuts the oversized count to what is left, giving "B".
    values.push_back(text.substr(start, end - start));
    if (end == std::string::npos)
      return values;
    start = end + 1;
  }
}

// Replaces value index (lowered to the count: appended) and writes every value back.
uint16_t UpdateWindowElement(VDicomDS &ds, uint32_t index, double value, uint32_t tag) {
  std::vector<double> values = ReadDoubles(ds, tag);
  if (values.size() > kMostWindowValues)
    return VTDIC_ERR_LUT_STRUCTURE;
  if (index >= values.size())
    values.push_back(value);
  else
    values[index] = value;
  return WriteDoubles(ds, tag, values.data(), static_cast<uint32_t>(values.size()))
             ? VTDIC_OK
             : VTDIC_ERR_WRITE;
}

// The explanation is one value per window: only the window's own value changes.
uint16_t UpdateExplanation(VDicomDS &ds, uint32_t index, const char *explanation) {
  _DICOMELEMENT *element = RootElement(ds, kTagWindowExplanation);
  std::vector<std::string> values = TextValues(ds, element);
  // Missing explanations before index are filled with empty ones to keep positions aligned: with
  // only "A" stored, setting index 2 to "C" joins to "A\\C".
  if (index >= values.size())
    values.resize(index + 1);
  // The bounded length means a field filled without a terminator is not read past its end.
  values[index].assign(explanation, strnlen(explanation, kExplanationKept));
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i)
    joined += (i ? "\\" : "") + values[i];
  if (!element)
    element = ds.InsertElement(nullptr, 0, kTagWindowExplanation, 0, 0, 0);
  return element && ds.SetConvertValue(element, joined.c_str(),
                                       static_cast<uint32_t>(values.size()))
             ? VTDIC_OK
             : VTDIC_ERR_WRITE;
}

uint32_t WindowCount(VDicomDS &ds) {
  return ds.FindGetValue(nullptr, kTagWindowCenter, nullptr, 0, VTDIC_ALL_VALUES,
                         VTDIC_VALUE_DOUBLE);
}

} // namespace

uint16_t VDicomDS::GetWindowCount(unsigned int *count) {
  if (!count)
    return VTDIC_ERR_ARGUMENT;
  *count = WindowCount(*this);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetWindow(unsigned int index, tagDICOMWINDOWATTRIBS *window, unsigned int size,
                             unsigned int) {
  if (!window)
    return VTDIC_ERR_ARGUMENT;
  if (size != VTDIC_WINDOW_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  if (index >= WindowCount(*this))
    return VTDIC_ERR_ARGUMENT;
  // Clearing the record first also terminates the explanation, because the copy below stops one
  // character short of the text size.
  std::memset(window, 0, sizeof *window);
  window->size = VTDIC_WINDOW_ATTRIBS_SIZE;
  if (FindGetValue(nullptr, kTagWindowCenter, &window->center, index, 1, VTDIC_VALUE_DOUBLE) != 1 ||
      FindGetValue(nullptr, kTagWindowWidth, &window->width, index, 1, VTDIC_VALUE_DOUBLE) != 1)
    return VTDIC_ERR_READ;
  const std::vector<std::string> explanations =
      TextValues(*this, RootElement(*this, kTagWindowExplanation));
  // A window without an explanation of its own is still returned, with that text empty.
  if (index < explanations.size())
    std::memcpy(window->explanation, explanations[index].data(),
                std::min<size_t>(explanations[index].size(), kExplanationKept));
  return VTDIC_OK;
}

uint16_t VDicomDS::SetWindow(unsigned int index, tagDICOMWINDOWATTRIBS *window, unsigned int) {
  if (!window)
    return VTDIC_ERR_NULL_RECORD;
  if (window->size != VTDIC_WINDOW_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  if (!(window->width >= 1)) // the standard's least width; also refuses NaN
    return VTDIC_ERR_ARGUMENT;
  // Fixed once, before the centre is written, because that write can raise the count. With 2
  // windows, index 7 becomes 2 for all three elements.
  index = std::min(index, WindowCount(*this));
  if (uint16_t result = UpdateWindowElement(*this, index, window->center, kTagWindowCenter))
    return result;
  if (uint16_t result = UpdateWindowElement(*this, index, window->width, kTagWindowWidth))
    return result;
  return UpdateExplanation(*this, index, window->explanation);
}

uint16_t VDicomDS::DeleteWindow(unsigned int) {
  for (uint32_t tag : {kTagWindowCenter, kTagWindowWidth, kTagWindowExplanation})
    DeleteElement(RootElement(*this, tag));
  return VTDIC_OK;
}
