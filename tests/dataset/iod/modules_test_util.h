// Helpers shared by the module, key and conformance tests.
#ifndef VTDIC_TESTS_MODULES_TEST_UTIL_H
#define VTDIC_TESTS_MODULES_TEST_UTIL_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/iod.h>
#include <vtdic/tag.h>
#include <vtdic/vr.h>

#include "dataset_test_util.h"

// The module walk's element-level entry, which the public operations only use at the root.
struct VDicomDSModuleInternals {
  static _DICOMMODULE *InsertModule(VDicomDS &ds, _DICOMELEMENT *target, uint32_t moduleCode,
                                    uint32_t position, unsigned int all) {
    return ds.InsertModule(target, moduleCode, position, all);
  }
};

namespace testutil {

constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);
constexpr uint32_t kSopClass = VTDIC_TAG(0x0008, 0x0016);
constexpr uint32_t kRecordSequence = VTDIC_TAG(0x0004, 0x1220);
constexpr uint32_t kFirstRecord = VTDIC_TAG(0x0004, 0x1200);
constexpr uint32_t kLastRecord = VTDIC_TAG(0x0004, 0x1202);
constexpr uint32_t kNextRecord = VTDIC_TAG(0x0004, 0x1400);
constexpr uint32_t kLowerRecord = VTDIC_TAG(0x0004, 0x1420);
constexpr uint32_t kRecordType = VTDIC_TAG(0x0004, 0x1430);
constexpr uint32_t kComputedRadiography = 0;

// The UID the dictionary gives a class (its first one).
inline std::string ClassUid(uint32_t classCode) {
  const std::string uids = VDicomIOD::FindClass(classCode)->description;
  return uids.substr(0, uids.find('\\'));
}

inline std::string Value(VDicomDS &ds, _DICOMELEMENT *element) {
  if (!element || element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
    return {};
  std::string bytes(element->length, '\0');
  return ds.GetBinaryValue(element, bytes.data(), element->length) ? bytes : std::string();
}

// Direct child of parent (null: the root level) with the tag.
inline _DICOMELEMENT *ChildWith(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag) {
  _DICOMELEMENT *first = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
  return first ? ds.FindFirstElement(first, tag, 1) : nullptr;
}

// The element with the tag in parent's list (the root level for null), inserted when absent,
// with the raw bytes as its value.
inline _DICOMELEMENT *Put(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, uint16_t vr,
                          const std::string &bytes) {
  _DICOMELEMENT *element = ChildWith(ds, parent, tag);
  if (!element)
    element = ds.InsertElement(parent, 1, tag, vr, 0, 0);
  if (element && !bytes.empty())
    ds.SetBinaryValue(element, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return element;
}

// Makes the data set one of the class by its SOP Class UID alone.
inline void UseClass(VDicomDS &ds, uint32_t classCode) {
  Put(ds, nullptr, kSopClass, 0, ClassUid(classCode));
}

// Every element of the tree in pre-order, as (level, tag).
inline std::vector<std::pair<uint32_t, uint32_t>> TreeShape(VDicomDS &ds) {
  std::vector<std::pair<uint32_t, uint32_t>> shape;
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 0, 1); e; e = ds.GetNextElement(e, 0, 1))
    shape.emplace_back(ds.GetLevelElement(e), e->tag);
  return shape;
}

inline std::vector<_DICOMIOD *> ChildNodes(_DICOMIOD *node, uint8_t kind) {
  std::vector<_DICOMIOD *> nodes;
  for (_DICOMIOD *child = VDicomIOD::GetChild(node); child; child = VDicomIOD::GetNext(child, 1))
    if (child->kind == kind)
      nodes.push_back(child);
  return nodes;
}

// A class added to the IOD dictionary for one test and removed again.
class ScratchClass {
public:
  ScratchClass(uint32_t code, const char *uid)
      : m_node(VDicomIOD::Insert(nullptr, 0, code, "Scratch class", VTDIC_IOD_CLASS,
                                 VTDIC_USAGE_USER_OPTION, uid)) {}
  ~ScratchClass() { VDicomIOD::Delete(m_node); }
  ScratchClass(const ScratchClass &) = delete;
  ScratchClass &operator=(const ScratchClass &) = delete;
  _DICOMIOD *Node() const { return m_node; }

private:
  _DICOMIOD *m_node;
};

} // namespace testutil

#endif
