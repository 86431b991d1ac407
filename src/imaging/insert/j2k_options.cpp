// The JPEG 2000 options a data set keeps for its insertions.
#include <algorithm>
#include <cstring>

#include "imaging/imaging_state.h"

using namespace vtdic::imaging;

namespace {

// The first size bytes of the options; the size field, when it is among them, says size.
void CopyOut(const _tagFILEJ2KOPTIONS &from, _tagFILEJ2KOPTIONS *to, int size) {
  const auto bytes = std::min<size_t>(static_cast<size_t>(size), sizeof from);
  std::memcpy(to, &from, bytes);
  if (bytes >= sizeof to->size)
    to->size = static_cast<uint32_t>(size);
}

} // namespace

uint16_t VDicomDS::GetJ2KOptions(_tagFILEJ2KOPTIONS *options, int size) {
  if (!options || size < 1)
    return VTDIC_ERR_ARGUMENT;
  CopyOut(StateOf(*this).j2kOptions, options, size);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetDefaultJ2KOptions(_tagFILEJ2KOPTIONS *options, int size) {
  if (!options || size < 1)
    return VTDIC_ERR_J2K_DEFAULTS;
  _tagFILEJ2KOPTIONS defaults;
  VtJ2kDefaultOptions(&defaults);
  CopyOut(defaults, options, size);
  return VTDIC_OK;
}

uint16_t VDicomDS::SetJ2KOptions(_tagFILEJ2KOPTIONS *options) {
  _tagFILEJ2KOPTIONS &kept = StateOf(*this).j2kOptions;
  if (!options) {
    VtJ2kDefaultOptions(&kept);
    return VTDIC_OK;
  }
  if (!VtJ2kOptionsValid(options))
    return VTDIC_ERR_ARGUMENT;
  kept = *options;
  kept.size = VTDIC_J2K_OPTIONS_SIZE;
  return VTDIC_OK;
}
