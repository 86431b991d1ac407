// The tags of the elements the imaging operations read and write, and the VRs they insert.
#ifndef VTDIC_IMAGING_IMAGE_TAGS_H
#define VTDIC_IMAGING_IMAGE_TAGS_H

#include <cstdint>

namespace vtdic::imaging {

// Each tag holds the group in its upper 16 bits and the element number in the lower 16: 0x00280010
// is (0028,0010).
constexpr uint32_t kTagManufacturer = 0x00080070;
constexpr uint32_t kTagImagerPixelSpacing = 0x00181164;
constexpr uint32_t kTagNominalScannedPixelSpacing = 0x00182010;
constexpr uint32_t kTagSamplesPerPixel = 0x00280002;
constexpr uint32_t kTagPhotometric = 0x00280004;
constexpr uint32_t kTagPlanarConfiguration = 0x00280006;
constexpr uint32_t kTagNumberOfFrames = 0x00280008;
constexpr uint32_t kTagRows = 0x00280010;
constexpr uint32_t kTagColumns = 0x00280011;
constexpr uint32_t kTagPixelSpacing = 0x00280030;
constexpr uint32_t kTagBitsAllocated = 0x00280100;
constexpr uint32_t kTagBitsStored = 0x00280101;
constexpr uint32_t kTagHighBit = 0x00280102;
constexpr uint32_t kTagPixelRepresentation = 0x00280103;
constexpr uint32_t kTagSmallestPixelValue = 0x00280104;
constexpr uint32_t kTagLargestPixelValue = 0x00280105;
// ReadValueRange prefers this pair of image values to the pixel value pair above.
constexpr uint32_t kTagSmallestImagePixel = 0x00280106;
constexpr uint32_t kTagLargestImagePixel = 0x00280107;
constexpr uint32_t kTagWindowCenter = 0x00281050;
constexpr uint32_t kTagWindowWidth = 0x00281051;
constexpr uint32_t kTagRescaleIntercept = 0x00281052;
constexpr uint32_t kTagRescaleSlope = 0x00281053;
constexpr uint32_t kTagRescaleType = 0x00281054;
constexpr uint32_t kTagWindowExplanation = 0x00281055;
// Green and blue follow directly, so adding a colour number of 0, 1 or 2 gives 0x00281101,
// 0x00281102 or 0x00281103. The plain and segmented data tags below are used in the same way.
constexpr uint32_t kTagRedDescriptor = 0x00281101;
constexpr uint32_t kTagPaletteUid = 0x00281199;
constexpr uint32_t kTagRedData = 0x00281201;
constexpr uint32_t kTagSegmentedRedData = 0x00281221;
constexpr uint32_t kTagLossyCompression = 0x00282110;
constexpr uint32_t kTagLossyRatio = 0x00282112;
constexpr uint32_t kTagLossyMethod = 0x00282114;
constexpr uint32_t kTagModalityLutSequence = 0x00283000;
// The descriptor, explanation and data tags occur in the items of both the modality and the VOI
// sequence, so the enclosing sequence tells which table is meant.
constexpr uint32_t kTagLutDescriptor = 0x00283002;
constexpr uint32_t kTagLutExplanation = 0x00283003;
constexpr uint32_t kTagModalityLutType = 0x00283004;
constexpr uint32_t kTagLutData = 0x00283006;
constexpr uint32_t kTagVoiLutSequence = 0x00283010;
constexpr uint32_t kTagPixelData = 0x7FE00010;
constexpr uint32_t kTagItem = 0xFFFEE000;

// The first letter is in the high byte: 'O' is 0x4F and 'B' is 0x42. On a little-endian machine
// the bytes in memory are therefore in the reverse order of the text.
constexpr uint16_t kVrOB = 0x4F42; // "OB"
constexpr uint16_t kVrOW = 0x4F57; // "OW"
constexpr uint16_t kVrSS = 0x5353; // "SS"
constexpr uint16_t kVrUS = 0x5553; // "US"

} // namespace vtdic::imaging

#endif
