// The overlay and table operations for the interop checks.
//
// usage: vtdic_overlay read FILE
//          prints "overlay <index> <frame> <rows> <columns>" and then the frame's pixels as
//          lines of 0 and 1, for every frame of every overlay
//        vtdic_overlay write IN OUT
//          writes into a copy of IN: window 1 (center 500, width 1000, "ADDED"), VOI table 0
//          (4096 entries from 0, 16 bits: entry i is i x 65535 / 4095), an overlay in group 6000
//          of the image's size with a checkerboard of 3-pixel squares, and, for a PALETTE COLOR
//          image, its three tables replaced by 8-bit ramps (red i, green 255 - i, blue
//          255 - i / 2)
// Exit status 0, or 1 when an operation fails.
#include <cstdio>
#include <cstring>
#include <vector>

#include <vtdic.h>
#include <vtr/kernel.h>

namespace {

int Read(const char *path) {
  VDicomDS ds;
  unsigned int count = 0;
  if (ds.LoadDS(path, 0) != VTDIC_OK || ds.GetOverlayCount(&count) != VTDIC_OK)
    return 1;
  for (unsigned int index = 0; index < count; ++index) {
    tagOVERLAYATTRIBUTES attributes{};
    unsigned int full = 0;
    if (ds.GetOverlayAttributes(index, &attributes, VTDIC_OVERLAY_ATTRIBS_SIZE, nullptr, &full,
                                0) != VTDIC_OK)
      return 1;
    VtrBitmapList *list = VtrListCreate();
    const auto frames = static_cast<uint32_t>(attributes.numberOfFrames);
    if (!list || ds.GetOverlayBitmapList(index, list, 0, frames, 0) != VTDIC_OK)
      return 1;
    for (uint32_t frame = 0; frame < frames; ++frame) {
      struct_VANTRO_Bitmap bitmap;
      VtrBitmapInit(&bitmap);
      VtrListGetItem(list, frame, &bitmap);
      std::printf("overlay %u %u %d %d\n", index, frame, bitmap.height, bitmap.width);
      for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x)
          std::putchar('0' + ((bitmap.pixels[uint64_t{bitmap.bytesPerLine} * y + x / 8] >>
                               (7 - x % 8)) & 1));
        std::putchar('\n');
      }
      VtrBitmapFree(&bitmap);
    }
    VtrListDestroy(list);
  }
  return 0;
}

bool WriteOverlay(VDicomDS &ds, int32_t rows, int32_t columns) {
  tagOVERLAYATTRIBUTES attributes{};
  attributes.size = VTDIC_OVERLAY_ATTRIBS_SIZE;
  attributes.rows = static_cast<uint16_t>(rows);
  attributes.columns = static_cast<uint16_t>(columns);
  std::strcpy(attributes.type, "G");
  std::strcpy(attributes.description, "checkerboard");
  attributes.numberOfFrames = 1;
  if (ds.SetOverlayAttributes(0, &attributes, 0) != VTDIC_OK)
    return false;
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  const uint8_t blackWhite[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  if (VtrBitmapAllocate(&bitmap, columns, rows, 1, VTR_ORDER_RGB, blackWhite, 2,
                        VTR_VIEW_TOP_DOWN) != VTR_OK)
    return false;
  std::vector<uint8_t> row(bitmap.bytesPerLine);
  for (int32_t y = 0; y < rows; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int32_t x = 0; x < columns; ++x)
      if ((x / 3 + y / 3) % 2)
        row[x / 8] = static_cast<uint8_t>(row[x / 8] | 0x80 >> (x % 8));
    VtrPutRow(&bitmap, row.data(), y, bitmap.bytesPerLine);
  }
  const bool stored = ds.SetOverlayBitmap(0, &bitmap, 0) == VTDIC_OK;
  VtrBitmapFree(&bitmap);
  return stored;
}

bool WritePalette(VDicomDS &ds) {
  tagDICOMPALCOLORLUTATTRIBS palette{};
  palette.size = VTDIC_PALETTE_ATTRIBS_SIZE;
  for (tagDICOMLUTDESCRIPTOR *descriptor : {&palette.red, &palette.green, &palette.blue})
    *descriptor = {VTDIC_LUT_DESCRIPTOR_SIZE, 256, 0, 8};
  ds.DeletePaletteColorLUT(0);
  if (ds.SetPaletteColorLUTAttributes(&palette, 0) != VTDIC_OK)
    return false;
  std::vector<uint16_t> tables[3];
  for (uint16_t i = 0; i < 256; ++i) {
    tables[0].push_back(i);
    tables[1].push_back(static_cast<uint16_t>(255 - i));
    tables[2].push_back(static_cast<uint16_t>(255 - i / 2));
  }
  for (int colour = 0; colour < 3; ++colour)
    if (ds.SetPaletteColorLUTData(tables[colour].data(), 256,
                                  static_cast<tagDICOMPALETTECOLORLUTTYPE>(colour), 0) != VTDIC_OK)
      return false;
  return true;
}

int Write(const char *in, const char *out) {
  VDicomDS ds;
  _DICOMIMAGE image{};
  if (ds.LoadDS(in, 0) != VTDIC_OK || ds.GetInfoImage(nullptr, &image, 0) != VTDIC_OK)
    return 1;
  tagDICOMWINDOWATTRIBS window{VTDIC_WINDOW_ATTRIBS_SIZE, 500, 1000, "ADDED"};
  std::vector<uint16_t> ramp(4096);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<uint16_t>(i * 65535 / 4095);
  tagDICOMVOILUTATTRIBS voi{VTDIC_VOILUT_ATTRIBS_SIZE, {VTDIC_LUT_DESCRIPTOR_SIZE, 4096, 0, 16},
                            "RAMP"};
  const bool gray = image.photometricCode <= VTDIC_PHOTOMETRIC_MONOCHROME2;
  if (gray && (ds.SetWindow(1, &window, 0) != VTDIC_OK ||
               ds.SetVOILUT(0, &voi, ramp.data(), 4096, 0) != VTDIC_OK))
    return 1;
  if (image.photometricCode == VTDIC_PHOTOMETRIC_PALETTE_COLOR && !WritePalette(ds))
    return 1;
  if (!WriteOverlay(ds, image.rows, image.columns))
    return 1;
  return ds.SaveDS(out, 0) == VTDIC_OK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "read") == 0)
    return Read(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "write") == 0)
    return Write(argv[2], argv[3]);
  std::fprintf(stderr, "usage: vtdic_overlay read FILE | write IN OUT\n");
  return 2;
}
