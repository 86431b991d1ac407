// Our side of the character set benchmark.
//
//   charset_decode make OUT COUNT      writes a data set of COUNT Japanese person names, each in
//                                      an item of its own, in ISO 2022 IR 13 and IR 87 (escape
//                                      sequences in every name), encoded by SetUTF8Value
//   charset_decode time REPEAT FILE... loads the files once, then decodes every text value of
//                                      all of them to UTF-8 (GetUTF8Value) REPEAT times; prints
//                                      "values=<n> seconds=<best pass>"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vtdic.h>

namespace {

bool IsTextVr(uint16_t vr) {
  for (const char *letters : {"LO", "LT", "PN", "SH", "ST", "UC", "UT"})
    if (vr == VTDIC_VR_CODE(letters[0], letters[1]))
      return true;
  return false;
}

int Make(const char *out, uint32_t count) {
  VDicomDS ds;
  _DICOMELEMENT *charset = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0005), 0, 0, 0);
  const char term[] = "ISO 2022 IR 13\\ISO 2022 IR 87";
  ds.SetBinaryValue(charset, term, sizeof term - 1);
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0040, 0xA730), 0, 1, 0);
  const char *const given[] = {"たろう", "はなこ", "じろう", "さくら"};
  for (uint32_t i = 0; i < count; ++i) {
    _DICOMELEMENT *item =
        ds.InsertElement(sequence, 1, VTDIC_TAG(0xFFFE, 0xE000), 0, 1, VTDIC_APPEND);
    _DICOMELEMENT *name = ds.InsertElement(item, 1, VTDIC_TAG(0x0010, 0x0010), 0, 0, 0);
    const std::string text = "ﾔﾏﾀﾞ^ﾀﾛｳ" + std::to_string(i) + "=山田^太郎=やまだ^" + given[i % 4];
    if (!item || !name || ds.SetUTF8Value(name, text.c_str()) != VTDIC_OK) {
      std::fprintf(stderr, "cannot build name %u\n", i);
      return 1;
    }
  }
  const uint16_t result = ds.SaveDS(out, VTDIC_DS_PART10 | VTDIC_DS_LITTLE_ENDIAN |
                                             VTDIC_DS_EXPLICIT_VR);
  if (result != VTDIC_OK) {
    std::fprintf(stderr, "%s: cannot save (result %u)\n", out, result);
    return 1;
  }
  return 0;
}

int Time(int repeat, int fileCount, char **files) {
  std::vector<std::unique_ptr<VDicomDS>> sets;
  std::vector<std::pair<VDicomDS *, _DICOMELEMENT *>> values;
  for (int i = 0; i < fileCount; ++i) {
    sets.push_back(std::make_unique<VDicomDS>());
    VDicomDS &ds = *sets.back();
    if (const uint16_t result = ds.LoadDS(files[i], 0); result != VTDIC_OK) {
      std::fprintf(stderr, "%s: cannot load (result %u)\n", files[i], result);
      return 1;
    }
    for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 1, 1); e; e = ds.GetNextElement(e, 0, 1))
      if (IsTextVr(e->vr) && e->length != VTDIC_UNDEFINED_LENGTH)
        values.emplace_back(&ds, e);
  }
  // One call per value into a buffer that holds most; a second only for a longer one.
  std::string text(4096, '\0');
  double best = 1e300;
  size_t bytes = 0;
  for (int pass = 0; pass < repeat; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    bytes = 0;
    for (auto [ds, element] : values) {
      uint32_t size = ds->GetUTF8Value(element, text.data(), static_cast<uint32_t>(text.size()));
      if (size > text.size()) {
        text.resize(size);
        size = ds->GetUTF8Value(element, text.data(), size);
      }
      bytes += size;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = seconds < best ? seconds : best;
  }
  std::printf("values=%zu bytes=%zu seconds=%.6f\n", values.size(), bytes, best);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::string(argv[1]) == "make")
    return Make(argv[2], static_cast<uint32_t>(std::atoi(argv[3])));
  if (argc >= 4 && std::string(argv[1]) == "time")
    return Time(std::atoi(argv[2]), argc - 3, argv + 3);
  std::fprintf(stderr, "usage: charset_decode make OUT COUNT | time REPEAT FILE...\n");
  return 2;
}
