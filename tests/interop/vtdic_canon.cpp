// Prints a loaded data set in the canonical form of pydicom_canon.py, so the two readings of a
// file can be compared line by line: "<level> <gggg,eeee> <VR> <payload>" per element in
// pre-order. --bytes shows VRs as "--" and every value as bytes (for comparing implicit VR
// files, whose VRs come from each reader's dictionary). --outcome first prints
// "result=<code> incomplete=<0|1>" and then whatever tree the load left, loaded or not. Exit
// status 0 when the file loads, 1 (with the result code on stderr) when not.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

namespace {

constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);
constexpr uint32_t kPixelData = VTDIC_TAG(0x7FE0, 0x0010);
constexpr size_t kHexLimit = 32;

bool IsTextVr(uint16_t vr) {
  static const char *const kText[] = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT",
                                      "PN", "SH", "ST", "TM", "UC", "UI", "UR", "UT"};
  for (const char *letters : kText)
    if (vr == VTDIC_VR_CODE(letters[0], letters[1]))
      return true;
  return false;
}

std::string VrText(uint16_t vr) {
  char first = static_cast<char>(vr >> 8), second = static_cast<char>(vr & 0xFF);
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z')
    return "??";
  return std::string{first, second};
}

std::string Hex(const std::vector<uint8_t> &bytes) {
  std::string text;
  char digits[3];
  for (uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(byte));
    text += digits;
  }
  return text;
}

uint64_t Fnv1a64(const std::vector<uint8_t> &bytes) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (uint8_t byte : bytes)
    hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

std::string TextPayload(std::vector<uint8_t> bytes) {
  while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0'))
    bytes.pop_back();
  std::string text = "\"";
  for (uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
    text += escape;
  }
  return text + "\"";
}

bool g_asBytes = false;

// "len=<n> <text or bytes>"; the bytes in native (little endian) order.
std::string ValuePayload(VDicomDS &dataSet, _DICOMELEMENT *element, uint16_t vr) {
  std::string payload = "len=" + std::to_string(element->length);
  if (element->length == 0)
    return payload;
  std::vector<uint8_t> bytes(element->length);
  if (!dataSet.GetBinaryValue(element, bytes.data(), element->length))
    return payload + " unreadable";
  if (IsTextVr(vr) && !g_asBytes)
    return payload + " " + TextPayload(bytes);
  if (bytes.size() <= kHexLimit)
    return payload + " hex:" + Hex(bytes);
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016" PRIX64, Fnv1a64(bytes));
  return payload + " fnv:" + hash;
}

uint32_t CountChildren(VDicomDS &dataSet, _DICOMELEMENT *element) {
  uint32_t count = 0;
  for (_DICOMELEMENT *child = dataSet.GetChildElement(element, 1); child != nullptr;
       child = dataSet.GetNextElement(child, 1, 1))
    ++count;
  return count;
}

std::string Line(VDicomDS &dataSet, _DICOMELEMENT *element, _DICOMELEMENT *parent) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "%04X,%04X", static_cast<unsigned>(element->tag >> 16),
                static_cast<unsigned>(element->tag & 0xFFFF));
  if (element->tag == kItem) {
    if (parent != nullptr && parent->tag == kPixelData)
      return std::string(tag) + " fragment " + ValuePayload(dataSet, element, element->vr);
    return std::string(tag) + " item";
  }
  std::string head = std::string(tag) + " " + (g_asBytes ? "--" : VrText(element->vr)) + " ";
  if (element->length != VTDIC_UNDEFINED_LENGTH)
    return head + ValuePayload(dataSet, element, element->vr);
  const char *children = element->tag == kPixelData ? "fragments=" : "items=";
  return head + children + std::to_string(CountChildren(dataSet, element));
}

// Pre-order walk without recursion, so deep nesting costs no stack. Every element goes on the
// ancestor stack; the parent of the next one is always on it.
void Print(VDicomDS &dataSet) {
  std::vector<_DICOMELEMENT *> open;
  for (_DICOMELEMENT *element = dataSet.GetFirstElement(nullptr, 1, 1); element != nullptr;
       element = dataSet.GetNextElement(element, 0, 1)) {
    _DICOMELEMENT *parent = dataSet.GetParentElement(element);
    while (!open.empty() && open.back() != parent)
      open.pop_back();
    std::printf("%zu %s\n", open.size(), Line(dataSet, element, parent).c_str());
    open.push_back(element);
  }
}

} // namespace

int main(int argc, char **argv) {
  const bool outcome = argc == 3 && std::strcmp(argv[1], "--outcome") == 0;
  g_asBytes = argc == 3 && std::strcmp(argv[1], "--bytes") == 0;
  if (argc != 2 + (g_asBytes || outcome)) {
    std::fprintf(stderr, "usage: vtdic_canon [--bytes | --outcome] FILE\n");
    return 2;
  }
  const char *name = argv[argc - 1];
  VDicomDS dataSet;
  uint16_t result = dataSet.LoadDS(name, 0);
  if (outcome) {
    std::printf("result=%u incomplete=%u\n", static_cast<unsigned>(result),
                dataSet.IsIncompleteDS());
    Print(dataSet);
  }
  if (result != VTDIC_OK) {
    std::fprintf(stderr, "vtdic_canon: %s: result %u\n", name, static_cast<unsigned>(result));
    return 1;
  }
  if (!outcome)
    Print(dataSet);
  return 0;
}
