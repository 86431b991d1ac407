// The annotation module's file format and entry points, on the module's own objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <vtmodules/annotation.h>

namespace {

// Little-endian byte builder for hand-made files.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes &Text(const char *text) {
    data.insert(data.end(), text, text + std::strlen(text));
    return *this;
  }
  // Low byte first: 0x0102 is appended as 02 01.
  Bytes &U16(uint16_t v) {
    data.push_back(v & 0xFF);
    data.push_back(v >> 8);
    return *this;
  }
  Bytes &U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes &F64(double v) {
    uint64_t bits;
    // Copying the bits into an integer lets the shifts below fix the byte order, whatever the
    // order of the host.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
      data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  Bytes &Raw(const std::vector<uint8_t> &more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
};

// One object: type, fill, rectangle, points, text (padded to even).
std::vector<uint8_t> Object(uint32_t type, std::vector<_ANNPOINT> points, const char *text = "",
                            uint32_t fill = 0) {
  Bytes b;
  // Offsets within an object: type 0, fill 4, rectangle 8 to 39, point count 40, points from 44 at
  // 16 bytes each, then the text length and the text. The damage tests below compute their
  // positions from this layout.
  b.U32(type).U32(fill).F64(0).F64(0).F64(4).F64(4).U32(static_cast<uint32_t>(points.size()));
  for (const _ANNPOINT &p : points)
    b.F64(p.x).F64(p.y);
  b.U32(static_cast<uint32_t>(std::strlen(text))).Text(text);
  // The padding byte is not counted in the length: "odd" is stored with length 3 and takes 4
  // bytes.
  if (std::strlen(text) % 2)
    b.data.push_back(0);
  return b.data;
}

// Builds a one-page file. The default claimedObjects stands for the true count; another value
// writes a count that disagrees with the objects present.
std::vector<uint8_t> File(const std::vector<std::vector<uint8_t>> &objects,
                          uint32_t claimedObjects = 0xFFFFFFFF) {
  Bytes page;
  page.U32(claimedObjects == 0xFFFFFFFF ? static_cast<uint32_t>(objects.size()) : claimedObjects);
  for (const auto &object : objects)
    page.Raw(object);
  Bytes file;
  // The header takes 12 bytes: magic 0, version 4, a zero word 6, page count 8. The page length
  // follows at 12 and the page at 16, which opens with its object count, so the first object
  // starts at 20.
  file.Text("VTAN").U16(1).U16(0).U32(1).U32(static_cast<uint32_t>(page.data.size())).Raw(page.data);
  return file.data;
}

// Releases the container when the test leaves its scope, also after a failed ASSERT. A refused
// load leaves the pointer null and there is nothing to destroy.
struct Loaded {
  VtAnnObject *container = nullptr;
  ~Loaded() {
    if (container)
      V_AnnDestroy(container);
  }
};

int32_t Load(const std::vector<uint8_t> &file, Loaded *out, uint32_t page = 0) {
  // The page index counts from 0, so a one-page file has page 0 and asking for page 1 is an error.
  _LOADFILEOPTION options = {VTANN_LOADFILEOPTION_SIZE, page};
  // A block of exactly the file's size, so that a read past it is one past the allocation.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size() + (file.empty() ? 1 : 0)]);
  // An empty file gets a block of one byte, but the size passed on is still 0.
  std::copy(file.begin(), file.end(), exact.get());
  return V_AnnLoadMemory(exact.get(), static_cast<uint32_t>(file.size()), &out->container,
                         &options);
}

TEST(AnnotationFile, WellFormedFilesLoad) {
  // Covers an odd-length text that needs padding, an object without points, and fill mode 2, which
  // is accepted where mode 1 is refused.
  std::vector<uint8_t> file = File({Object(VTANN_TYPE_POINT, {{1, 2}}),
                                    Object(VTANN_TYPE_TEXT, {}, "odd"),
                                    Object(VTANN_TYPE_CALLOUT, {{9, 9}}, "tip"),
                                    Object(VTANN_TYPE_POLYGON, {{0, 0}, {1, 0}, {1, 1}}, "", 2)});
  Loaded loaded;
  ASSERT_EQ(Load(file, &loaded), VTANN_SUCCESS);
  uint32_t count = 0;
  ASSERT_EQ(V_AnnGetObjectCount(loaded.container, &count), VTANN_SUCCESS);
  EXPECT_EQ(count, 4u);
  VtAnnObject *callout = nullptr;
  ASSERT_EQ(V_AnnGetObject(loaded.container, 2, &callout), VTANN_SUCCESS);
  ASSERT_EQ(V_AnnGetPointCount(callout, &count), VTANN_SUCCESS);
  // The file stores a single point for a callout, while the loaded object reports five.
  EXPECT_EQ(count, 5u);
  char text[8];
  ASSERT_EQ(V_AnnGetText(callout, text, sizeof text), VTANN_SUCCESS);
  EXPECT_STREQ(text, "tip");
  // "tip" needs 4 bytes with its terminator.
  EXPECT_EQ(V_AnnGetText(callout, text, 3), VTANN_FAILED_ARGUMENT); // no room for the NUL
  EXPECT_EQ(V_AnnDestroy(callout), VTANN_FAILED_ARGUMENT);          // the container owns it
}

TEST(AnnotationFile, DamagedFilesAreRefused) {
  // The point object takes 64 bytes (44, one point of 16, a text length of 4), so its page is 68
  // bytes and the whole file 84. Each case damages one thing in a file of this kind, so that a
  // refusal can be traced to it.
  std::vector<uint8_t> good = File({Object(VTANN_TYPE_POINT, {{1, 2}})});
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // A polyline of one point and a text object, with a 32-bit field replaced.
  auto polylineWith = [](size_t at, uint32_t value) {
    // The same 84-byte layout as the point file, with the text length as the last field at 80. The
    // largest values probe 32-bit arithmetic: 2^32-1 points of 16 bytes would wrap to 0xFFFFFFF0,
    // and a length of 2^32-1 rounded up to even would wrap to 0.
    std::vector<uint8_t> bytes = File({Object(VTANN_TYPE_POLYLINE, {{1, 2}})});
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  std::vector<uint8_t> textWithNul = File({Object(VTANN_TYPE_TEXT, {}, "ab")});
  // Without points the text length lies at 20 + 44 = 64 and the text at 68, so this replaces the
  // "a" while the length still says 2.
  textWithNul[12 + 4 + 4 + 44 + 4] = 0;
  // A cut at 10 ends inside the page count, and one 3 bytes short of the end leaves a single byte
  // of the text length.
  auto cut = [&](size_t length) { return std::vector<uint8_t>(good.begin(), good.begin() + length); };
  std::vector<uint8_t> extra = good;
  extra.push_back(0);
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    int32_t expected;
  } cases[] = {
      {"empty", {}, VTANN_FAILED_PAGE},
      {"magic", with(0, 'X'), VTANN_FAILED_CORRUPT},
      {"version 2", with(4, 2), VTANN_FAILED_CORRUPT},
      {"page count past the end", with(8, 200), VTANN_FAILED_CORRUPT},
      {"page length past the end", with(12, 0xF0), VTANN_FAILED_CORRUPT},
      {"cut in the header", cut(10), VTANN_FAILED_CORRUPT},
      {"cut in the object", cut(good.size() - 3), VTANN_FAILED_CORRUPT},
      {"bytes after the last page", extra, VTANN_FAILED_CORRUPT},
      {"object count past the page", File({Object(VTANN_TYPE_POINT, {{1, 2}})}, 0x10000000),
       VTANN_FAILED_CORRUPT},
      {"object count short", File({Object(VTANN_TYPE_POINT, {{1, 2}})}, 0), VTANN_FAILED_CORRUPT},
      {"unknown type", File({Object(99, {{1, 2}})}), VTANN_FAILED_CORRUPT},
      {"nested container", File({Object(VTANN_TYPE_CONTAINER, {})}), VTANN_FAILED_CORRUPT},
      {"fill mode 1", File({Object(VTANN_TYPE_POINT, {{1, 2}}, "", 1)}), VTANN_FAILED_CORRUPT},
      {"point with two points", File({Object(VTANN_TYPE_POINT, {{1, 2}, {3, 4}})}),
       VTANN_FAILED_CORRUPT},
      {"line with one point", File({Object(VTANN_TYPE_LINE, {{1, 2}})}), VTANN_FAILED_CORRUPT},
      {"rectangle with points", File({Object(VTANN_TYPE_RECTANGLE, {{1, 2}})}),
       VTANN_FAILED_CORRUPT},
      {"text on a polyline", File({Object(VTANN_TYPE_POLYLINE, {{1, 2}}, "no")}),
       VTANN_FAILED_CORRUPT},
      {"point count past the page", with(12 + 4 + 4 + 8 + 32, 0xFF), VTANN_FAILED_CORRUPT},
      {"point count 2^32-1", polylineWith(12 + 4 + 4 + 40, 0xFFFFFFFF), VTANN_FAILED_CORRUPT},
      {"text length past the page", polylineWith(12 + 4 + 4 + 44 + 16, 0x7FFFFFFF),
       VTANN_FAILED_CORRUPT},
      {"text length 2^32-1", polylineWith(12 + 4 + 4 + 44 + 16, 0xFFFFFFFF),
       VTANN_FAILED_CORRUPT},
      {"NUL inside a text", textWithNul, VTANN_FAILED_CORRUPT},
  };
  for (const Case &c : cases) {
    Loaded loaded;
    EXPECT_EQ(Load(c.bytes, &loaded), c.expected) << c.name;
    // A failed load must hand out no object.
    EXPECT_EQ(loaded.container, nullptr) << c.name;
  }
  Loaded beyond;
  EXPECT_EQ(Load(good, &beyond, 1), VTANN_FAILED_PAGE);
}

TEST(AnnotationFile, SavedFilesAreEvenAndReadBackTheSame) {
  VtAnnObject *container = nullptr;
  ASSERT_EQ(V_AnnCreate(VTANN_TYPE_CONTAINER, &container), VTANN_SUCCESS);
  VtAnnObject *text = nullptr;
  ASSERT_EQ(V_AnnCreate(VTANN_TYPE_TEXT, &text), VTANN_SUCCESS);
  // A text takes its geometry from a rectangle and has no points.
  _ANNRECT rect = {1.5, 2.5, 30.25, 40.125};
  ASSERT_EQ(V_AnnSetRect(text, &rect), VTANN_SUCCESS);
  ASSERT_EQ(V_AnnSetText(text, "odd"), VTANN_SUCCESS);
  // From here the container owns the text, so only the container is destroyed at the end.
  ASSERT_EQ(V_AnnDefine(container, text), VTANN_SUCCESS);
  EXPECT_EQ(V_AnnDefine(container, text), VTANN_FAILED_ARGUMENT); // already held
  uint8_t *block = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(V_AnnSaveMemory(container, VTANN_FORMAT_NATIVE, 0, &block, &size, nullptr),
            VTANN_SUCCESS);
  // The three-letter text makes this a real check, since it is even only through padding.
  EXPECT_EQ(size % 2, 0u);
  Loaded loaded;
  ASSERT_EQ(Load(std::vector<uint8_t>(block, block + size), &loaded), VTANN_SUCCESS);
  uint8_t *again = nullptr;
  uint32_t againSize = 0;
  ASSERT_EQ(V_AnnSaveMemory(loaded.container, VTANN_FORMAT_NATIVE, 0, &again, &againSize, nullptr),
            VTANN_SUCCESS);
  // Comparing whole files covers every saved field at once, without reading the objects back one
  // by one.
  EXPECT_EQ(std::vector<uint8_t>(block, block + size),
            std::vector<uint8_t>(again, again + againSize));
  // The two refused saves receive the pointer and size of a live block. Both must come back
  // unchanged, because the page deletion and the free below still use them.
  EXPECT_EQ(V_AnnSaveMemory(container, 7, 0, &again, &againSize, nullptr), VTANN_FAILED_FORMAT);
  _SAVEFILEOPTION past = {VTANN_SAVEFILEOPTION_SIZE, 5};
  EXPECT_EQ(V_AnnSaveMemory(container, VTANN_FORMAT_NATIVE, 0, &again, &againSize, &past),
            VTANN_FAILED_PAGE);
  EXPECT_EQ(V_AnnDeletePageMemory(again, &againSize, 1), VTANN_FAILED_PAGE);
  // The block is edited in place: its address is passed by value and only the size is updated, so
  // the caller frees the same pointer afterwards.
  ASSERT_EQ(V_AnnDeletePageMemory(again, &againSize, 0), VTANN_SUCCESS);
  EXPECT_EQ(againSize, 12u); // the header alone
  // Saved blocks belong to the caller and are released with free.
  std::free(block);
  std::free(again);
  EXPECT_EQ(V_AnnDestroy(container), VTANN_SUCCESS);
}

TEST(AnnotationObjects, TypesTakeTheirGeometry) {
  struct Case {
    uint32_t type;
    uint32_t points;
    bool accepted;
  } cases[] = {
      {VTANN_TYPE_POINT, 1, true},     {VTANN_TYPE_POINT, 2, false},
      {VTANN_TYPE_LINE, 2, true},      {VTANN_TYPE_ARROW, 3, false},
      {VTANN_TYPE_POLYLINE, 1, true},  {VTANN_TYPE_POLYLINE, 0, false},
      {VTANN_TYPE_CALLOUT, 3, true},   {VTANN_TYPE_CALLOUT, 5, true},
      {VTANN_TYPE_CALLOUT, 4, false},  {VTANN_TYPE_RECTANGLE, 1, false},
      {VTANN_TYPE_CONTAINER, 1, false},
  };
  // Five points are enough for the largest count in the table.
  std::vector<_ANNPOINT> points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (const Case &c : cases) {
    VtAnnObject *object = nullptr;
    ASSERT_EQ(V_AnnCreate(c.type, &object), VTANN_SUCCESS);
    // Only acceptance is compared, so a refusal may carry any error code.
    EXPECT_EQ(V_AnnSetPoints(object, points.data(), c.points) == VTANN_SUCCESS, c.accepted)
        << c.type << " with " << c.points;
    V_AnnDestroy(object);
  }
  VtAnnObject *object = nullptr;
  // No object is created for an unknown type, so the variable can be reused without a destroy.
  EXPECT_EQ(V_AnnCreate(3, &object), VTANN_FAILED_ARGUMENT);
  ASSERT_EQ(V_AnnCreate(VTANN_TYPE_POLYLINE, &object), VTANN_SUCCESS);
  EXPECT_EQ(V_AnnSetFillMode(object, 1), VTANN_FAILED_ARGUMENT);
  EXPECT_EQ(V_AnnSetText(object, "x"), VTANN_FAILED_ARGUMENT);
  _ANNRECT rect = {};
  // A polyline's rectangle follows from its points and cannot be set.
  EXPECT_EQ(V_AnnSetRect(object, &rect), VTANN_FAILED_ARGUMENT);
  ASSERT_EQ(V_AnnSetPoints(object, points.data(), 3), VTANN_SUCCESS);
  ASSERT_EQ(V_AnnGetRect(object, &rect), VTANN_SUCCESS); // the bounds of the points
  // The points run from (0, 0) to (2, 2).
  EXPECT_EQ(rect.right, 2);
  _ANNPOINT two[2];
  EXPECT_EQ(V_AnnGetPoints(object, two, 2), VTANN_FAILED_ARGUMENT); // capacity too small
  V_AnnDestroy(object);
}

} // namespace
