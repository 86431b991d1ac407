// Internal access to an association's PDU image, for the connection, the tests and the fuzz
// harness: GetBinary and SetBinary are not part of the public interface.
#ifndef VTDIC_NET_ASSOCIATE_WIRE_H
#define VTDIC_NET_ASSOCIATE_WIRE_H

#include <vtdic/associate.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct VDicomAssociateWire {
  static int GetBinary(const VDicomAssociate &association, uint8_t *buffer, uint32_t *length) {
    return association.GetBinary(buffer, length);
  }
  static int SetBinary(VDicomAssociate &association, const uint8_t *buffer, uint32_t length,
                       const VDicomAssociate *reference) {
    return association.SetBinary(buffer, length, reference);
  }
  // Both passes of GetBinary into a vector; the result code of GetBinary.
  static int Encode(const VDicomAssociate &association, std::vector<uint8_t> &bytes);

  // Parsing steps (associate_decode.cpp) with access to the object's fields.
  static int Context(VDicomAssociate &self, const uint8_t *content, size_t size);
  static int UserInformation(VDicomAssociate &self, const uint8_t *content, size_t size,
                             const VDicomAssociate &reference);
  static int UserSubItem(VDicomAssociate &self, uint8_t type, const uint8_t *content, size_t size,
                         const VDicomAssociate &reference);
};

#endif
