/*
 * Finds the entry of a transfer syntax UID in a fixed table, which ties each UID to the encoding
 * of the elements, the compression code and the coding of the frames.
 */
#include "imaging/transcode/target_syntaxes.h"

#include <vtdic/results.h>

#include "dataset/io/transfer_syntax.h"

namespace vtdic::imaging {
namespace {

// Every row with a frame coding uses explicit little endian. The two JPEG lossless rows differ
// only in value and UID.
constexpr TargetSyntax kTargets[] = {
    {kTsImplicitLittle, kUidImplicitLittleEndian, kImplicitLittle, 0, std::nullopt},
    {kTsExplicitLittle, kUidExplicitLittleEndian, kExplicitLittle, 0, std::nullopt},
    {kTsExplicitBig, kUidExplicitBigEndian, kExplicitBig, 0, std::nullopt},
    {kTsRle, "1.2.840.10008.1.2.5", kExplicitLittle, 1, FrameCoding::kRle},
    {kTsJpegBaseline, "1.2.840.10008.1.2.4.50", kExplicitLittle, 3, FrameCoding::kJpegBaseline},
    {kTsJpegExtended, "1.2.840.10008.1.2.4.51", kExplicitLittle, 3, FrameCoding::kJpegExtended},
    {kTsJpegLossless, "1.2.840.10008.1.2.4.57", kExplicitLittle, 2, FrameCoding::kJpegLossless},
    {kTsJpegLosslessFirst, "1.2.840.10008.1.2.4.70", kExplicitLittle, 2,
     FrameCoding::kJpegLossless},
    {kTsJ2kLossless, "1.2.840.10008.1.2.4.90", kExplicitLittle, 6, FrameCoding::kJ2kLossless},
    {kTsJ2k, "1.2.840.10008.1.2.4.91", kExplicitLittle, 7, FrameCoding::kJ2k},
};

} // namespace

const TargetSyntax *FindTargetSyntax(std::string_view uid) {
  uid = TrimUidText(uid);
  // Compared whole, since some UIDs begin with another one. The pointer returned is into the
  // static table and stays valid.
  for (const TargetSyntax &target : kTargets)
    if (target.uid == uid)
      return &target;
  return nullptr;
}

} // namespace vtdic::imaging
