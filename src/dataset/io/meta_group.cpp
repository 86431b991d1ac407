/*
 * Works out the file meta elements whose values a save supplies itself. MetaValuesFor fills the
 * caller's vector, taking UIDs from the data set through RootUid and evening out text through
 * Filled. The transfer syntax (0002,0010) goes in ahead of (0002,0001), so the list is not in tag
 * order.
 */
#include "dataset/io/meta_group.h"

#include <new>

#include <vtdic/uid.h>
#include <vtdic/vr.h>

#include "dataset/io/stream_codes.h"
#include "dataset/io/transfer_syntax.h"

namespace vtdic {
namespace {

constexpr uint32_t kTagMetaVersion = VTDIC_TAG(0x0002, 0x0001);
constexpr uint32_t kTagMediaStorageInstance = VTDIC_TAG(0x0002, 0x0003);
constexpr uint32_t kTagImplementationClass = VTDIC_TAG(0x0002, 0x0012);
constexpr uint32_t kTagImplementationVersion = VTDIC_TAG(0x0002, 0x0013);
constexpr uint32_t kTagSopInstance = VTDIC_TAG(0x0008, 0x0018);
constexpr uint32_t kMaxUidLength = 64;

// Text completed to an even length with the VR's fill byte.
std::string Filled(std::string_view text, uint16_t vr) {
  std::string value(text);
  // A 17-character UID becomes 18 bytes ending in a zero byte; text of another VR ends in a space.
  if (value.size() % 2)
    value.push_back(vr == kVrUI ? '\0' : ' ');
  return value;
}

// The UID of a root-level element without its fill, or empty when there is none that fits.
std::string RootUid(VDicomDS &ds, uint32_t tag) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 1);
  // One byte over the limit is let in for a 64-character UID followed by a fill byte; 65
  // characters without fill are refused after trimming.
  if (!element || element->length == 0 || element->length > kMaxUidLength + 1)
    return {};
  std::string text(element->length, '\0');
  if (!ds.GetBinaryValue(element, text.data(), element->length))
    return {};
  while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
    text.pop_back();
  return text.size() <= kMaxUidLength ? text : std::string();
}

} // namespace

bool MetaValuesFor(VDicomDS &ds, uint16_t encoding, bool dicomFile,
                   std::vector<MetaValue> *values) {
  try {
    values->clear();
    if (!TransferSyntaxOf(ds).Encapsulated())
      values->push_back({kTagTransferSyntax, kVrUI,
                         Filled(TransferSyntaxUid(encoding, 0), kVrUI)});
    if (!dicomFile)
      return true;
    // The count is given because the first byte is zero, which would end a plain C string.
    values->push_back({kTagMetaVersion, kVrOB, std::string("\0\x01", 2)});
    const std::pair<uint32_t, uint32_t> media[] = {{kTagMediaStorageSopClass, kTagSopClass},
                                                   {kTagMediaStorageInstance, kTagSopInstance}};
    for (const auto &[metaTag, sourceTag] : media)
      if (const std::string uid = RootUid(ds, sourceTag); !uid.empty())
        values->push_back({metaTag, kVrUI, Filled(uid, kVrUI)});
    values->push_back({kTagImplementationClass, kVrUI, Filled(VTDIC_IMPLEMENTATION_CLASS_UID, kVrUI)});
    values->push_back(
        {kTagImplementationVersion, kVrSH, Filled(VTDIC_IMPLEMENTATION_VERSION_NAME, kVrSH)});
    return true;
  } catch (const std::bad_alloc &) {
    // The vector may already hold part of the list.
    return false;
  }
}

} // namespace vtdic
