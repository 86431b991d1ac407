// Reading and writing annotation files; see page_format.h for the layout.
#include "page_format.h"

#include <cstring>
#include <limits>
#include <new>

namespace vtann {
namespace {

// Converts between containers and a little-endian file image made of a header followed by
// length-prefixed pages. ReadPageSpans walks the length prefixes and checks the framing without
// looking at objects; ReadPage then parses one of the spans it found. In the other direction
// WritePage produces a page complete with its prefix, and WriteFile puts the header in front of
// finished pages. Reading goes through Cursor, whose failure flag lets several fields be read
// before a single check.
constexpr char kMagic[4] = {'V', 'T', 'A', 'N'};
// Type, fill mode, rectangle, point count and text length: the least an object takes.
constexpr uint32_t kObjectFixedSize = 4 + 4 + 32 + 4 + 4;
constexpr uint32_t kPointSize = 16;

// A bounded little-endian reader: every read checks what remains and a failed read stays failed.
class Cursor {
public:
  Cursor(const uint8_t *data, uint32_t size) : data_(data), size_(size) {}
  uint32_t Remaining() const { return size_ - position_; }
  bool Failed() const { return failed_; }
  bool Skip(uint32_t length) {
    // Comparing with what remains avoids a sum that could wrap: at position 16 of 20, a length of
    // 0xFFFFFFF8 added to the position would give 8 and seem to fit.
    if (failed_ || length > Remaining())
      return failed_ = true, false;
    position_ += length;
    return true;
  }
  uint32_t U32() {
    const uint8_t *p = Take(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
             : 0;
  }
  uint16_t U16() {
    const uint8_t *p = Take(2);
    return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
  }
  double F64() {
    const uint8_t *p = Take(8);
    uint64_t bits = 0;
    // Starts from the highest byte, so the value is assembled the same way on any host byte order.
    // After a failed read the loop does not run and the result is 0.0.
    for (int i = 7; p && i >= 0; --i)
      bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  const uint8_t *Take(uint32_t length) {
    // The address is taken before Skip moves the position past the bytes.
    const uint8_t *p = data_ + position_;
    return Skip(length) ? p : nullptr;
  }

private:
  const uint8_t *data_;
  uint32_t size_;
  uint32_t position_ = 0;
  bool failed_ = false;
};

void PutU32(std::vector<uint8_t> &out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF64(std::vector<uint8_t> &out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// One object; null when its fields break the type's rules or its counts pass the page's end.
std::unique_ptr<VtAnnObject> ReadObject(Cursor &in) {
  auto object = std::make_unique<VtAnnObject>();
  object->type = in.U32();
  object->fillMode = in.U32();
  // Braced initialisation evaluates left to right, which keeps the reads in file order; ordinary
  // function arguments would not guarantee that.
  object->rect = {in.F64(), in.F64(), in.F64(), in.F64()};
  uint32_t pointCount = in.U32();
  // Dividing the remaining bytes by the point size bounds the count before resize, so a forged
  // count cannot cause a huge allocation and no product can overflow.
  if (in.Failed() || object->type == VTANN_TYPE_CONTAINER || !IsKnownType(object->type) ||
      !IsFillMode(object->fillMode) || pointCount > in.Remaining() / kPointSize)
    return nullptr;
  // Rectangle types store no points, except the callout's one tip.
  bool pointsFit = object->type == VTANN_TYPE_CALLOUT ? pointCount <= 1
                   : HasRectangle(object->type)       ? pointCount == 0
                                                      : AcceptsPointCount(object->type, pointCount);
  if (!pointsFit)
    return nullptr;
  object->points.resize(pointCount);
  for (auto &point : object->points)
    point = {in.F64(), in.F64()};
  uint32_t textLength = in.U32();
  const uint8_t *text = in.Take(textLength);
  // Text of odd length is followed by one zero byte, so "abc" takes four bytes after its length
  // field.
  const uint8_t *pad = textLength % 2 ? in.Take(1) : nullptr;
  // Failed must be tested first, since text is null after a failed read. A zero byte inside the
  // text is refused because V_AnnGetText hands it out as a C string.
  if (in.Failed() || (textLength && !HasText(object->type)) ||
      std::memchr(text, 0, textLength) || (pad && *pad != 0))
    return nullptr;
  object->text.assign(reinterpret_cast<const char *>(text), textLength);
  return object;
}

} // namespace

bool ReadPageSpans(const uint8_t *data, uint32_t size, std::vector<PageSpan> *pages) {
  pages->clear();
  // Empty input is a file without pages. Returning here also lets MergePage pass a null pointer
  // with size 0.
  if (size == 0)
    return true;
  Cursor in(data, size);
  const uint8_t *magic = in.Take(sizeof kMagic);
  uint16_t version = in.U16();
  uint16_t reserved = in.U16();
  uint32_t count = in.U32();
  // Each page needs at least its four-byte length, which limits the count before memory is
  // reserved for it.
  if (in.Failed() || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      version != kFormatVersion || reserved != 0 || count > in.Remaining() / 4)
    return false;
  pages->reserve(count);
  uint32_t offset = kFileHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = in.U32();
    // Also catches a failed read of the length, because the cursor stays failed even for a skip of
    // 0.
    if (!in.Skip(length))
      return false;
    // A span includes its length prefix: a page of length 100 at offset 12 gives {12, 104}, and
    // the next one starts at 116.
    pages->push_back({offset, 4 + length});
    offset += 4 + length;
  }
  // Bytes left after the last page make the file invalid.
  return in.Remaining() == 0;
}

// The span must come from ReadPageSpans on the same data, as its bounds are not checked again
// here. On failure the partly built page is freed and *container stays as it was.
int32_t ReadPage(const uint8_t *data, PageSpan span, std::unique_ptr<VtAnnObject> *container) {
  try {
    Cursor in(data + span.offset + 4, span.length - 4);
    uint32_t count = in.U32();
    if (in.Failed() || count > in.Remaining() / kObjectFixedSize)
      return VTANN_FAILED_CORRUPT;
    auto page = std::make_unique<VtAnnObject>();
    page->children.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      auto object = ReadObject(in);
      if (!object)
        return VTANN_FAILED_CORRUPT;
      // Marks the object as V_AnnDefine would, so that V_AnnDestroy refuses it while the page
      // holds it.
      object->owned = true;
      page->children.push_back(std::move(object));
    }
    if (in.Remaining() != 0)
      return VTANN_FAILED_CORRUPT;
    *container = std::move(page);
    return VTANN_SUCCESS;
  } catch (const std::bad_alloc &) {
    return VTANN_FAILED_MEMORY;
  }
}

bool WritePage(const VtAnnObject &container, std::vector<uint8_t> *page) {
  page->assign(4, 0); // the length, filled in at the end
  PutU32(*page, static_cast<uint32_t>(container.children.size()));
  for (const auto &object : container.children) {
    PutU32(*page, object->type);
    PutU32(*page, object->fillMode);
    for (double value : {object->rect.left, object->rect.top, object->rect.right,
                         object->rect.bottom})
      PutF64(*page, value);
    PutU32(*page, static_cast<uint32_t>(object->points.size()));
    for (const auto &point : object->points) {
      PutF64(*page, point.x);
      PutF64(*page, point.y);
    }
    PutU32(*page, static_cast<uint32_t>(object->text.size()));
    page->insert(page->end(), object->text.begin(), object->text.end());
    if (object->text.size() % 2)
      page->push_back(0);
    // Leaves room for the file header, so a page that passes fits a 32-bit file on its own and its
    // length below cannot be truncated.
    if (page->size() > std::numeric_limits<uint32_t>::max() - kFileHeaderSize)
      return false;
  }
  // The stored length leaves out its own four bytes. One text object holding "abc" makes a 60-byte
  // page with a length of 56.
  uint32_t length = static_cast<uint32_t>(page->size() - 4);
  for (int i = 0; i < 4; ++i)
    (*page)[i] = static_cast<uint8_t>(length >> (8 * i));
  return true;
}

bool WriteFile(const std::vector<std::vector<uint8_t>> &pages, std::vector<uint8_t> *file) {
  // Summed in 64 bits so that many large pages cannot wrap past the 32-bit limit tested below.
  uint64_t total = kFileHeaderSize;
  for (const auto &page : pages)
    total += page.size();
  if (total > std::numeric_limits<uint32_t>::max())
    return false;
  file->clear();
  file->reserve(static_cast<size_t>(total));
  for (char letter : kMagic)
    file->push_back(static_cast<uint8_t>(letter));
  file->push_back(kFormatVersion & 0xFF);
  file->push_back(kFormatVersion >> 8);
  file->push_back(0);
  file->push_back(0);
  PutU32(*file, static_cast<uint32_t>(pages.size()));
  for (const auto &page : pages)
    file->insert(file->end(), page.begin(), page.end());
  return true;
}

} // namespace vtann
