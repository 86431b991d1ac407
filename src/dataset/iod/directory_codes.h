// Tags of a media directory (DICOMDIR): its root-level elements and those of its records.
#ifndef VTDIC_DATASET_IOD_DIRECTORY_CODES_H
#define VTDIC_DATASET_IOD_DIRECTORY_CODES_H

#include <cstdint>

#include <vtdic/tag.h>

namespace vtdic {

// Root level.
constexpr uint32_t kTagFileSetId = VTDIC_TAG(0x0004, 0x1130);
constexpr uint32_t kTagFileSetDescriptorFile = VTDIC_TAG(0x0004, 0x1141);
constexpr uint32_t kTagFileSetDescriptorCharacterSet = VTDIC_TAG(0x0004, 0x1142);
// KeyChains starts its first tree at the record this link names.
constexpr uint32_t kTagFirstRootRecord = VTDIC_TAG(0x0004, 0x1200);
constexpr uint32_t kTagLastRootRecord = VTDIC_TAG(0x0004, 0x1202);
constexpr uint32_t kTagFileSetConsistency = VTDIC_TAG(0x0004, 0x1212);
// Its items are the records in one flat list; levels exist only through the offset links between
// them.
constexpr uint32_t kTagDirectoryRecordSequence = VTDIC_TAG(0x0004, 0x1220);

// Inside a record.
constexpr uint32_t kTagNextRecord = VTDIC_TAG(0x0004, 0x1400);
constexpr uint32_t kTagRecordInUse = VTDIC_TAG(0x0004, 0x1410);
// Names the first record of the level below; the others there follow through their next-record
// links.
constexpr uint32_t kTagLowerLevelRecord = VTDIC_TAG(0x0004, 0x1420);
constexpr uint32_t kTagRecordType = VTDIC_TAG(0x0004, 0x1430);
constexpr uint32_t kTagPrivateRecordUid = VTDIC_TAG(0x0004, 0x1432);
// RefreshKeys overwrites it with the value from the multi-referenced record, unless that value is
// empty or of undefined length.
constexpr uint32_t kTagReferencedFileId = VTDIC_TAG(0x0004, 0x1500);
// RefreshKeys deletes this link from a record even when its target is not found.
constexpr uint32_t kTagMrdrOffset = VTDIC_TAG(0x0004, 0x1504); // multi-referenced file record
constexpr uint32_t kTagReferencedSopClassInFile = VTDIC_TAG(0x0004, 0x1510);
constexpr uint32_t kTagReferencedSopInstanceInFile = VTDIC_TAG(0x0004, 0x1511);
constexpr uint32_t kTagReferencedTransferSyntaxInFile = VTDIC_TAG(0x0004, 0x1512);
constexpr uint32_t kTagRecordLowerLevelCount = VTDIC_TAG(0x0004, 0x1600);

} // namespace vtdic

#endif
