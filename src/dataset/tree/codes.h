// Tags and VR codes the data set code refers to by meaning.
#ifndef VTDIC_DATASET_TREE_CODES_H
#define VTDIC_DATASET_TREE_CODES_H

#include <cstdint>

#include <vtdic/tag.h>
#include <vtdic/vr.h>

namespace vtdic {

// These three tags structure sequences: an item starts with the first, and the delimitation tags
// close items and sequences of undefined length. CopyLevel relies on kTagItem to append items
// instead of matching them by tag.
constexpr uint32_t kTagItem = VTDIC_TAG(0xFFFE, 0xE000);
constexpr uint32_t kTagItemDelimitation = VTDIC_TAG(0xFFFE, 0xE00D);
constexpr uint32_t kTagSequenceDelimitation = VTDIC_TAG(0xFFFE, 0xE0DD);
constexpr uint32_t kTagTrailingPadding = VTDIC_TAG(0xFFFC, 0xFFFC);
constexpr uint32_t kTagPixelData = VTDIC_TAG(0x7FE0, 0x0010);
// InitCS stores the command here, response bit included, and GetInfoCS reads it back.
constexpr uint32_t kTagCommandField = VTDIC_TAG(0x0000, 0x0100);
// Both this tag and kTagSopClass name a SOP class, here in the file meta group 0002 and there in
// the data set itself.
constexpr uint32_t kTagMediaStorageSopClass = VTDIC_TAG(0x0002, 0x0002);
constexpr uint32_t kTagSopClass = VTDIC_TAG(0x0008, 0x0016);

// A tag holds its group in the high 16 bits and its element in the low 16: 0x7FE00010 splits into
// 0x7FE0 and 0x0010.
constexpr uint16_t TagGroup(uint32_t tag) { return static_cast<uint16_t>(tag >> 16); }
constexpr uint16_t TagElement(uint32_t tag) { return static_cast<uint16_t>(tag & 0xFFFF); }

// The codes serve as case labels, so they must stay compile-time constants with distinct values.
constexpr uint16_t kVrAE = VTDIC_VR_CODE('A', 'E');
constexpr uint16_t kVrAS = VTDIC_VR_CODE('A', 'S');
constexpr uint16_t kVrAT = VTDIC_VR_CODE('A', 'T');
constexpr uint16_t kVrCS = VTDIC_VR_CODE('C', 'S');
constexpr uint16_t kVrDA = VTDIC_VR_CODE('D', 'A');
constexpr uint16_t kVrDS = VTDIC_VR_CODE('D', 'S');
constexpr uint16_t kVrDT = VTDIC_VR_CODE('D', 'T');
constexpr uint16_t kVrFD = VTDIC_VR_CODE('F', 'D');
constexpr uint16_t kVrFL = VTDIC_VR_CODE('F', 'L');
constexpr uint16_t kVrIS = VTDIC_VR_CODE('I', 'S');
constexpr uint16_t kVrLO = VTDIC_VR_CODE('L', 'O');
constexpr uint16_t kVrLT = VTDIC_VR_CODE('L', 'T');
// RenderValue has no case of its own for OB, SQ or UN, so such values take its default path and
// show as hexadecimal bytes.
constexpr uint16_t kVrOB = VTDIC_VR_CODE('O', 'B');
constexpr uint16_t kVrOD = VTDIC_VR_CODE('O', 'D');
constexpr uint16_t kVrOF = VTDIC_VR_CODE('O', 'F');
constexpr uint16_t kVrOL = VTDIC_VR_CODE('O', 'L');
constexpr uint16_t kVrOV = VTDIC_VR_CODE('O', 'V');
constexpr uint16_t kVrOW = VTDIC_VR_CODE('O', 'W');
constexpr uint16_t kVrPN = VTDIC_VR_CODE('P', 'N');
constexpr uint16_t kVrSH = VTDIC_VR_CODE('S', 'H');
constexpr uint16_t kVrSL = VTDIC_VR_CODE('S', 'L');
constexpr uint16_t kVrSQ = VTDIC_VR_CODE('S', 'Q');
constexpr uint16_t kVrSS = VTDIC_VR_CODE('S', 'S');
constexpr uint16_t kVrST = VTDIC_VR_CODE('S', 'T');
constexpr uint16_t kVrSV = VTDIC_VR_CODE('S', 'V');
constexpr uint16_t kVrTM = VTDIC_VR_CODE('T', 'M');
constexpr uint16_t kVrUI = VTDIC_VR_CODE('U', 'I');
constexpr uint16_t kVrUL = VTDIC_VR_CODE('U', 'L');
constexpr uint16_t kVrUN = VTDIC_VR_CODE('U', 'N');
constexpr uint16_t kVrUS = VTDIC_VR_CODE('U', 'S');
constexpr uint16_t kVrUT = VTDIC_VR_CODE('U', 'T');
constexpr uint16_t kVrUV = VTDIC_VR_CODE('U', 'V');

} // namespace vtdic

#endif
