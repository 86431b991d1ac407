// Loading the shapes that matter for speed: a large multi-frame image (headers only, values
// stay in the file), many items in nested sequences (one element record per header), and many
// items whose elements take their VR in implicit VR from the Pixel Representation at the root.
// The inputs are written by the library itself into a temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

namespace {

_DICOMELEMENT *Text(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, const std::string &text) {
  _DICOMELEMENT *element = ds.InsertElement(parent, parent != nullptr, tag, 0, 0, VTDIC_APPEND);
  ds.SetBinaryValue(element, text.data(), static_cast<uint32_t>(text.size()));
  return element;
}

class Inputs {
public:
  Inputs() {
    std::string pattern = (std::filesystem::temp_directory_path() / "DICbenchXXXXXX").string();
    if (::mkdtemp(pattern.data()))
      folder_ = pattern;
    WriteMultiFrame();
    WriteItems(0x00A5);
    WriteItems(0x0025);
    WriteSignedItems();
  }
  ~Inputs() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string &name) const { return folder_ + "/" + name; }

private:
  // 800 frames of 512 x 256 16-bit samples: 200 MiB of pixel data.
  void WriteMultiFrame() {
    VDicomDS ds;
    Text(ds, nullptr, 0x00100010u, "BIG^FILE");
    Text(ds, nullptr, 0x00280008u, "800 ");
    _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, 0x7FE00010u, VTDIC_VR_CODE('O', 'W'), 0, 0);
    const std::vector<uint8_t> frame(512 * 256 * 2, 0);
    for (uint32_t i = 0; i < 800; ++i)
      ds.InsertBinaryValue(pixels, frame.data(), i * static_cast<uint32_t>(frame.size()),
                           static_cast<uint32_t>(frame.size()));
    ds.SaveDS(Path("multiframe.dcm").c_str(), 0x0025);
  }
  // 5,000 items, each with a sequence of 9 items: 50,000 items, 195,000 elements.
  void WriteItems(uint16_t flags) {
    VDicomDS ds;
    _DICOMELEMENT *outer = ds.InsertElement(nullptr, 0, 0x0040A730u, 0, 1, 0);
    for (int i = 0; i < 5000; ++i) {
      _DICOMELEMENT *item = ds.InsertElement(outer, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
      _DICOMELEMENT *codes = ds.InsertElement(item, 1, 0x0040A043u, 0, 1, 0);
      std::string uid = "1.2.3.";
      uid += std::to_string(i);
      Text(ds, item, 0x00081155u, uid);
      for (int j = 0; j < 9; ++j) {
        _DICOMELEMENT *code = ds.InsertElement(codes, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
        Text(ds, code, 0x00080100u, std::string(1, 'C') += std::to_string(j));
        Text(ds, code, 0x00080102u, "DCM ");
        Text(ds, code, 0x00080104u, "Meaning ");
      }
    }
    ds.SaveDS(Path(flags & VTDIC_DS_DEFINED_LENGTHS ? "items_defined.dcm" : "items_undefined.dcm")
                  .c_str(),
              flags);
  }

  // 100,000 items of a sequence, each with a Smallest Image Pixel Value, in implicit VR, and
  // the Pixel Representation after the sequence.
  void WriteSignedItems() {
    VDicomDS ds;
    _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, 0x00081115u, 0, 1, 0);
    const int16_t smallest = -2;
    for (int i = 0; i < 100000; ++i) {
      _DICOMELEMENT *item = ds.InsertElement(sequence, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
      _DICOMELEMENT *value = ds.InsertElement(item, 1, 0x00280106u, VTDIC_VR_CODE('S', 'S'), 0, 0);
      ds.SetShortValue(value, &smallest, 1);
    }
    const int16_t representation = 1;
    ds.SetShortValue(ds.InsertElement(nullptr, 0, 0x00280103u, 0, 0, 0), &representation, 1);
    ds.SaveDS(Path("items_signed_implicit.dcm").c_str(), 0x0015);
  }

  std::string folder_;
};

const Inputs &TheInputs() {
  static const Inputs inputs;
  return inputs;
}

void Load(benchmark::State &state, const char *name) {
  const std::string path = TheInputs().Path(name);
  for (auto _ : state) {
    VDicomDS ds;
    if (ds.LoadDS(path.c_str(), 0) != VTDIC_OK) {
      state.SkipWithError("the input does not load");
      return;
    }
  }
}

void LoadMultiFrame(benchmark::State &state) { Load(state, "multiframe.dcm"); }
void LoadItemsDefinedLengths(benchmark::State &state) { Load(state, "items_defined.dcm"); }
void LoadItemsUndefinedLengths(benchmark::State &state) { Load(state, "items_undefined.dcm"); }
BENCHMARK(LoadMultiFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadItemsDefinedLengths)->Unit(benchmark::kMillisecond);
void LoadSignedItemsImplicit(benchmark::State &state) { Load(state, "items_signed_implicit.dcm"); }
BENCHMARK(LoadItemsUndefinedLengths)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSignedItemsImplicit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
