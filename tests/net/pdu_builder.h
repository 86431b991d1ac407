// Builds A-ASSOCIATE PDUs byte by byte for the tests: the fixed part, then items written as
// they stand, so that a case can state any length, right or wrong.
#ifndef VTDIC_TESTS_NET_PDU_BUILDER_H
#define VTDIC_TESTS_NET_PDU_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes U16(uint16_t value) { return {uint8_t(value >> 8), uint8_t(value)}; }
inline Bytes U32(uint32_t value) {
  return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}
inline Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}
// An item whose length field says what its content holds.
inline Bytes Item(uint8_t type, const Bytes &content) {
  return Cat({{type, 0}, U16(uint16_t(content.size())), content});
}
// An item whose length field says length, whatever follows.
inline Bytes ItemClaiming(uint8_t type, uint16_t length, const Bytes &content) {
  return Cat({{type, 0}, U16(length), content});
}
// The 74-byte fixed part of an A-ASSOCIATE-RQ (type 1) or -AC (type 2) followed by the items;
// the PDU length field is filled in from them.
inline Bytes AssociatePdu(uint8_t type, const Bytes &items, const std::string &called = "CALLED",
                          const std::string &calling = "CALLING") {
  Bytes pdu{type, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  for (const std::string *title : {&called, &calling}) {
    std::string field = *title;
    field.resize(16, ' ');
    pdu.insert(pdu.end(), field.begin(), field.end());
  }
  pdu.resize(74, 0);
  pdu.insert(pdu.end(), items.begin(), items.end());
  const Bytes length = U32(uint32_t(pdu.size() - 6));
  std::copy(length.begin(), length.end(), pdu.begin() + 2);
  return pdu;
}

#endif
