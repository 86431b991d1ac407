// fltComment: one of the texts a host shows beside an image.
#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/filter/filter_call.h"
#include "imaging/filter/filter_comments.h"

using namespace vtdic::imaging;

namespace {

// The series number is read as an integer and printed in decimal, with 0 as its starting value.
// The other comments are copied as stored bytes.
std::string CommentText(VDicomDS &ds, int32_t number) {
  if (number == kCommentSeriesNumber) {
    int32_t series = 0;
    ds.FindGetValue(nullptr, kCommentTags[number - VTDIC_COMMENT_FIRST], &series, 0, 1,
                    VTDIC_VALUE_LONG);
    return std::to_string(series);
  }
  _DICOMELEMENT *element =
      ds.FindFirstElement(nullptr, kCommentTags[number - VTDIC_COMMENT_FIRST], 1);
  if (!element || element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
    return {};
  std::string text(element->length, '\0');
  if (!ds.GetBinaryValue(element, text.data(), element->length))
    return {};
  // DICOM pads values to an even length with a space or a NUL, so "ABC " comes back as "ABC".
  // Leading spaces stay.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

} // namespace

int fltComment(VTDIC_FILTER_COMMENT_REQUEST *request) {
  if (!request || request->size != VTDIC_FILTER_COMMENT_REQUEST_SIZE || !request->fileName)
    return VTDIC_FILTER_REFUSED;
  // An unknown number gives 0 before the file is opened. A known comment without text gives 1, for
  // the terminator alone.
  if (request->number < VTDIC_COMMENT_FIRST || request->number > VTDIC_COMMENT_LAST)
    return 0;
  InstalledIo io(request->io);
  VDicomDS ds;
  if (uint16_t loaded = ds.LoadDS(request->fileName, 0))
    return LoadFailure(loaded);
  const std::string text = CommentText(ds, request->number);
  // Without a buffer the answer is the size needed: 6 for a text of 5 characters. The cap keeps
  // the added 1 within an int.
  if (!request->buffer || request->bufferSize == 0)
    return static_cast<int>(std::min<size_t>(text.size(), INT32_MAX - 1) + 1);
  // Room for the terminator: never a byte past the caller's buffer.
  const size_t copied = std::min<size_t>(text.size(), request->bufferSize - 1);
  std::memcpy(request->buffer, text.data(), copied);
  request->buffer[copied] = '\0';
  return static_cast<int>(copied + 1);
}
