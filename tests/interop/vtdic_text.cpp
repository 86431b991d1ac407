// Prints every text value (SH, LO, ST, LT, UT, PN, UC) of a DICOM file as our UTF-8 reading, for
// check_charset.py to compare with pydicom's: "<path> <VR> <UTF-8 in hex>" per element in
// pre-order, the path being the tags and item numbers from the root ("0032,1064/0/0010,0010");
// "<path> UN" for elements of unknown VR.
// Exit status 0 when the file loads, 1 (with the result code on stderr) when not.
#include <cstdio>
#include <string>

#include <vtdic.h>

namespace {

constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);

bool IsTextVr(uint16_t vr) {
  static const char *const kText[] = {"LO", "LT", "PN", "SH", "ST", "UC", "UT"};
  for (const char *letters : kText)
    if (vr == VTDIC_VR_CODE(letters[0], letters[1]))
      return true;
  return false;
}

std::string Hex(const std::string &bytes) {
  std::string text;
  char digits[3];
  for (char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(static_cast<uint8_t>(byte)));
    text += digits;
  }
  return text;
}

void Walk(VDicomDS &ds, _DICOMELEMENT *parent, const std::string &path) {
  unsigned item = 0;
  for (_DICOMELEMENT *element = parent ? ds.GetChildElement(parent, 1)
                                       : ds.GetFirstElement(nullptr, 1, 1);
       element; element = ds.GetNextElement(element, 1, 1)) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%04X,%04X", element->tag >> 16, element->tag & 0xFFFF);
    const std::string here =
        path + (element->tag == kItem ? std::to_string(item++) : std::string(tag));
    if (element->vr == VTDIC_VR_CODE('U', 'N')) {
      std::printf("%s UN\n", here.c_str()); // a private tag our dictionary does not know
    } else if (IsTextVr(element->vr)) {
      std::string text(ds.GetUTF8Value(element, nullptr, 0), '\0');
      if (!text.empty() && ds.GetUTF8Value(element, text.data(), text.size()) == text.size()) {
        text.pop_back();
        std::printf("%s %c%c %s\n", here.c_str(), element->vr >> 8, element->vr & 0xFF,
                    Hex(text).c_str());
      }
    }
    Walk(ds, element, here + "/");
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vtdic_text FILE\n");
    return 2;
  }
  VDicomDS ds;
  const uint16_t result = ds.LoadDS(argv[1], 0);
  if (result != VTDIC_OK) {
    std::fprintf(stderr, "%s: cannot load (result %u)\n", argv[1], result);
    return 1;
  }
  Walk(ds, nullptr, "");
  return 0;
}
