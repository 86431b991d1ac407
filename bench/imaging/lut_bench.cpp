// Modality and VOI transformations of a 2048 x 2048 frame of 12-bit samples in 16-bit words
// (rescale 1.5 / -1024, window 40 / 400), through the image-processing module as a frame load
// applies them. run.py times pydicom's apply_modality_lut and apply_voi_lut beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include <vtr/kernel.h>

#include "imaging/apply_luts.h"
#include "imaging/image_description.h"

using namespace vtdic::imaging;

namespace {

constexpr int32_t kSide = 2048;

// The frame: a deterministic pattern over all 12-bit values.
std::vector<uint16_t> Frame() {
  std::vector<uint16_t> samples(size_t{kSide} * kSide);
  uint32_t state = 12345;
  for (uint16_t &sample : samples) {
    state = state * 1103515245u + 12345u;
    sample = static_cast<uint16_t>((state >> 16) & 0x0FFF);
  }
  return samples;
}

struct Fixture {
  VDicomDS ds;
  _IMAGEINFO info;
  std::vector<uint16_t> frame = Frame();

  Fixture() {
    const std::pair<uint32_t, const char *> values[] = {
        {0x00280002, "1"},    {0x00280004, "MONOCHROME2"}, {0x00280010, "2048"},
        {0x00280011, "2048"}, {0x00280100, "16"},          {0x00280101, "12"},
        {0x00280102, "11"},   {0x00280103, "0"},           {0x00281050, "40"},
        {0x00281051, "400"},  {0x00281052, "-1024"},       {0x00281053, "1.5"}};
    for (const auto &[tag, text] : values)
      ds.SetConvertValue(ds.InsertElement(nullptr, 0, tag, 0, 0, 0), text, 1);
    _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, kTagPixelData, 0x4F57, 0, 0);
    ds.SetBinaryValue(pixels, frame.data(), static_cast<uint32_t>(frame.size() * 2));
    Describe(ds, pixels, info, false);
  }

  // A loaded frame: the stored samples in a 16-bit bitmap.
  void Load(struct_VANTRO_Bitmap &bitmap) {
    VtrBitmapAllocate(&bitmap, kSide, kSide, 16, VTR_ORDER_GRAY16, nullptr, 0, VTR_VIEW_TOP_DOWN);
    for (int32_t row = 0; row < kSide; ++row)
      VtrPutRow(&bitmap, reinterpret_cast<const uint8_t *>(frame.data() + size_t{kSide} * row), row,
                kSide * 2);
    bitmap.lowBit = 0;
    bitmap.highBit = 11;
  }

  // One frame load's steps: the frame loaded (not timed), modality and VOI applied.
  void LoadAndApply(benchmark::State &state, struct_VANTRO_Bitmap &bitmap) {
    state.PauseTiming();
    Load(bitmap);
    state.ResumeTiming();
    ApplyModalityLUT(ds, &bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, 4095, kLoadSignedModality);
    ApplyVOILUT(ds, &bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0);
  }
};

// Modality and VOI, the display table attached (what a frame load does).
void BM_ModalityAndVoi(benchmark::State &state) {
  Fixture fixture;
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  for (auto _ : state) {
    fixture.LoadAndApply(state, bitmap);
    benchmark::DoNotOptimize(bitmap.lut);
  }
  VtrBitmapFree(&bitmap);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ModalityAndVoi)->Unit(benchmark::kMillisecond);

// The same, and every sample's display level written out (what pydicom's output holds).
void BM_ModalityAndVoiLevels(benchmark::State &state) {
  Fixture fixture;
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  std::vector<uint8_t> levels(size_t{kSide} * kSide);
  for (auto _ : state) {
    fixture.LoadAndApply(state, bitmap);
    const uint32_t mask = (1u << (bitmap.highBit + 1)) - 1;
    for (int32_t row = 0; row < kSide; ++row) {
      const auto *words = reinterpret_cast<const uint16_t *>(bitmap.pixels + size_t{bitmap.bytesPerLine} * row);
      uint8_t *out = levels.data() + size_t{kSide} * row;
      for (int32_t x = 0; x < kSide; ++x)
        out[x] = bitmap.lut[4 * (words[x] & mask) + 2];
    }
    benchmark::DoNotOptimize(levels.data());
  }
  VtrBitmapFree(&bitmap);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ModalityAndVoiLevels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
