/*
 * Decodes the input as an A-ASSOCIATE PDU, with or without a reference request as the first byte's
 * low bit chooses. A request accepted without the reference is encoded, decoded and encoded again,
 * and the run aborts if the two encodings differ. The same reference, in encoded form, is what
 * referenceRequest returns.
 */
#include "associate_fuzz.h"

#include <cstdlib>

#include <vtdic/associate.h>

#include "net/associate_wire.h"

namespace fuzznet {
namespace {

const VDicomAssociate &Reference() {
  // Built on the first call and then shared by every run, hence const.
  static const VDicomAssociate reference = [] {
    VDicomAssociate request;
    request.AddPresentation(1, 0, "1.2.840.10008.1.1");
    request.AddTransfer(1, "1.2.840.10008.1.2");
    request.AddPresentation(3, 0, "1.2.840.10008.5.1.4.1.1.2");
    request.AddTransfer(3, "1.2.840.10008.1.2.1");
    request.AddPresentation(5, 0, "1.2.840.10008.5.1.4.1.1.4");
    request.SetRoleSelect(3, 1, 1, 1);
    return request;
  }();
  return reference;
}

} // namespace

std::vector<uint8_t> referenceRequest() {
  std::vector<uint8_t> bytes;
  VDicomAssociateWire::Encode(Reference(), bytes);
  return bytes;
}

int decodeAssociate(const uint8_t *data, size_t size) {
  // The upper bound keeps the cast to 32 bits exact. A size of 1 passes and gives an empty PDU,
  // handed over as null with length 0.
  if (size < 1 || size > 0xFFFFFFFFu)
    return 0;
  // The PDU in a heap block of its own size, so that a read past it is caught.
  std::vector<uint8_t> pdu(data + 1, data + size);
  const bool referenced = data[0] & 1;
  VDicomAssociate parsed;
  const int result = VDicomAssociateWire::SetBinary(parsed, pdu.empty() ? nullptr : pdu.data(),
                                                    static_cast<uint32_t>(pdu.size()),
                                                    referenced ? &Reference() : nullptr);
  if (result != 0 || referenced || !parsed.IsRequest())
    return result;
  // The encodings are compared with each other, not with the input, whose layout may differ from
  // the encoder's.
  std::vector<uint8_t> first, second;
  if (VDicomAssociateWire::Encode(parsed, first) != 0)
    return result; // lengths that together pass an item's 16 bits
  VDicomAssociate again;
  if (VDicomAssociateWire::SetBinary(again, first.data(), static_cast<uint32_t>(first.size()),
                                     nullptr) != 0 ||
      VDicomAssociateWire::Encode(again, second) != 0 || first != second)
    std::abort();
  return result;
}

} // namespace fuzznet
