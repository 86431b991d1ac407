// Byte-level DICOM streams for the reading and writing tests: element by element in a chosen
// encoding, so that a test shows exactly the bytes it feeds the reader.
#ifndef VTDIC_TESTS_READWRITE_STREAM_BUILDER_H
#define VTDIC_TESTS_READWRITE_STREAM_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace rw {

constexpr uint32_t kUndefined = 0xFFFFFFFFu;

struct Encoding {
  bool littleEndian = true;
  bool explicitVr = true;
};
constexpr Encoding kImplicitLittle{true, false};
constexpr Encoding kExplicitLittle{true, true};
constexpr Encoding kExplicitBig{false, true};

class Stream {
public:
  explicit Stream(Encoding encoding = kExplicitLittle) : encoding_(encoding) {}

  const std::string &Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  const uint8_t *Data() const { return reinterpret_cast<const uint8_t *>(bytes_.data()); }

  Stream &Raw(const std::string &bytes) {
    bytes_ += bytes;
    return *this;
  }
  Stream &U16(uint16_t value, bool little) {
    Put(value, 2, little);
    return *this;
  }
  Stream &U32(uint32_t value, bool little) {
    Put(value, 4, little);
    return *this;
  }
  // 128 zero bytes (or fill) and "DICM".
  Stream &Preamble(char fill = 0) {
    bytes_.append(128, fill);
    bytes_ += "DICM";
    return *this;
  }

  // A header: group 0002 always little endian; explicit VR when the encoding (or, for group
  // 0002, metaExplicit) says so; the long form for the VRs that use it.
  Stream &Header(uint32_t tag, const char *vr, uint32_t length, bool metaExplicit = true) {
    const bool meta = (tag >> 16) == 0x0002;
    const bool little = meta || encoding_.littleEndian;
    const bool explicitVr = meta ? metaExplicit : encoding_.explicitVr;
    U16(static_cast<uint16_t>(tag >> 16), little);
    U16(static_cast<uint16_t>(tag), little);
    const bool itemOrDelimiter = (tag >> 16) == 0xFFFE;
    if (itemOrDelimiter || !explicitVr)
      return U32(length, little);
    bytes_.append(vr, 2);
    if (LongForm(vr)) {
      bytes_.append(2, '\0');
      return U32(length, little);
    }
    return U16(static_cast<uint16_t>(length), little);
  }
  // An element with its value bytes as given (already in the stream's byte order).
  Stream &Element(uint32_t tag, const char *vr, const std::string &value) {
    Header(tag, vr, static_cast<uint32_t>(value.size()));
    bytes_ += value;
    return *this;
  }
  Stream &MetaElement(uint32_t tag, const char *vr, const std::string &value,
                      bool explicitVr = true) {
    Header(tag, vr, static_cast<uint32_t>(value.size()), explicitVr);
    bytes_ += value;
    return *this;
  }
  Stream &U16Element(uint32_t tag, uint16_t value) {
    Header(tag, "US", 2);
    return U16(value, encoding_.littleEndian);
  }
  Stream &Item(uint32_t length = kUndefined) { return Header(0xFFFEE000u, nullptr, length); }
  Stream &ItemEnd() { return Header(0xFFFEE00Du, nullptr, 0); }
  Stream &SequenceEnd() { return Header(0xFFFEE0DDu, nullptr, 0); }
  Stream &Sequence(uint32_t tag, uint32_t length = kUndefined) { return Header(tag, "SQ", length); }

  // The whole of another stream.
  Stream &Append(const Stream &other) {
    bytes_ += other.bytes_;
    return *this;
  }

  static bool LongForm(const char *vr) {
    static const char *const kShort[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT",
                                         "FL", "FD", "IS", "LO", "LT", "PN", "SH",
                                         "SL", "SS", "ST", "TM", "UI", "UL", "US"};
    for (const char *candidate : kShort)
      if (vr[0] == candidate[0] && vr[1] == candidate[1])
        return false;
    return true;
  }

private:
  void Put(uint32_t value, int bytes, bool little) {
    for (int i = 0; i < bytes; ++i)
      bytes_ += static_cast<char>(value >> (8 * (little ? i : bytes - 1 - i)));
  }

  Encoding encoding_;
  std::string bytes_;
};

// A DICOM file: preamble, prefix, a meta group with its group length and the transfer
// syntax, then the data set.
inline std::string DicomFile(const std::string &transferSyntax, const Stream &dataSet) {
  std::string uid = transferSyntax;
  if (uid.size() % 2)
    uid.push_back('\0');
  Stream meta;
  meta.MetaElement(0x00020010u, "UI", uid);
  Stream file;
  file.Preamble();
  file.MetaElement(0x00020000u, "UL", std::string("\0\0\0\0", 4));
  std::string bytes = file.Bytes();
  const uint32_t length = static_cast<uint32_t>(meta.Size());
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + i] = static_cast<char>(length >> (8 * i));
  return bytes + meta.Bytes() + dataSet.Bytes();
}

} // namespace rw

#endif
