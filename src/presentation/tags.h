// Tags of the presentation state elements.
#ifndef VTDIC_PRESENTATION_TAGS_H
#define VTDIC_PRESENTATION_TAGS_H

#include <cstdint>

namespace vtdic::presentation {

// Each constant packs a DICOM tag as group in the high 16 bits and element in the low 16:
// 0x00080016 is (0008,0016).
constexpr uint32_t kSopClassUid = 0x00080016;
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kReferencedSeriesSequence = 0x00081115;
constexpr uint32_t kReferencedImageSequence = 0x00081140;
// These name the object referred to, inside a reference item; the two UIDs at the top of the list
// name the object itself.
constexpr uint32_t kReferencedSopClassUid = 0x00081150;
constexpr uint32_t kReferencedSopInstanceUid = 0x00081155;
constexpr uint32_t kReferencedFrameNumber = 0x00081160;
constexpr uint32_t kStudyInstanceUid = 0x0020000D;
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;
// Belongs to group 0020, unlike the label, description and creation elements, although
// SetPresStateInfo writes them together.
constexpr uint32_t kInstanceNumber = 0x00200013;

constexpr uint32_t kGraphicAnnotationSequence = 0x00700001;
constexpr uint32_t kGraphicLayer = 0x00700002;
// Box and anchor have separate units, so one text object can give its box in "DISPLAY" and its
// anchor in "PIXEL".
constexpr uint32_t kBoundingBoxUnits = 0x00700003;
constexpr uint32_t kAnchorPointUnits = 0x00700004;
constexpr uint32_t kGraphicAnnotationUnits = 0x00700005;
constexpr uint32_t kUnformattedTextValue = 0x00700006;
// Child of an annotation item; each of its items is one text object, addressed by index.
constexpr uint32_t kTextObjectSequence = 0x00700008;
constexpr uint32_t kGraphicObjectSequence = 0x00700009;
constexpr uint32_t kBoundingBoxTopLeft = 0x00700010;
constexpr uint32_t kBoundingBoxBottomRight = 0x00700011;
constexpr uint32_t kBoundingBoxJustification = 0x00700012;
constexpr uint32_t kAnchorPoint = 0x00700014;
constexpr uint32_t kAnchorPointVisibility = 0x00700015;
constexpr uint32_t kGraphicDimensions = 0x00700020;
constexpr uint32_t kNumberOfGraphicPoints = 0x00700021;
constexpr uint32_t kGraphicData = 0x00700022;
constexpr uint32_t kGraphicType = 0x00700023;
constexpr uint32_t kGraphicFilled = 0x00700024;
constexpr uint32_t kGraphicLayerSequence = 0x00700060;
constexpr uint32_t kGraphicLayerOrder = 0x00700062;
constexpr uint32_t kLayerRecommendedGray = 0x00700066;
constexpr uint32_t kLayerRecommendedRgb = 0x00700067;
constexpr uint32_t kGraphicLayerDescription = 0x00700068;
// These five sit at the root of the data set, not inside a sequence item.
constexpr uint32_t kPresentationLabel = 0x00700080;
constexpr uint32_t kPresentationDescription = 0x00700081;
constexpr uint32_t kPresentationCreationDate = 0x00700082;
constexpr uint32_t kPresentationCreationTime = 0x00700083;
constexpr uint32_t kPresentationCreatorsName = 0x00700084;

} // namespace vtdic::presentation

#endif
