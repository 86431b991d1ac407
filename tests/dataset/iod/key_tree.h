// A directory of named records for the key tests:
//   P1 [S1 [R1, R2], S2], P2 [S3], P3
// inserted level by level, so that the order of the items differs from the order of the tree.
#ifndef VTDIC_TESTS_KEY_TREE_H
#define VTDIC_TESTS_KEY_TREE_H

#include <map>
#include <string>

#include "modules_test_util.h"

namespace testutil {

class KeyTree {
public:
  explicit KeyTree(VDicomDS &ds) : m_ds(ds) {
    Add("P1", nullptr, "PATIENT");
    Add("P2", nullptr, "PATIENT");
    Add("P3", nullptr, "PATIENT");
    Add("S1", "P1", "STUDY");
    Add("S2", "P1", "STUDY");
    Add("S3", "P2", "STUDY");
    Add("R1", "S1", "SERIES");
    Add("R2", "S1", "SERIES");
  }

  _DICOMELEMENT *operator[](const std::string &name) const {
    return name.empty() ? nullptr : m_records.at(name);
  }

  // The record's name, "" for null, "?" for anything that is not one of the records.
  std::string NameOf(const _DICOMELEMENT *record) const {
    if (!record)
      return "";
    for (const auto &[name, element] : m_records)
      if (element == record)
        return name;
    return "?";
  }

  // Names along a walk of the whole tree from the first record.
  std::string Walk() const {
    std::string names;
    for (_DICOMELEMENT *k = m_ds.GetFirstKey(nullptr, 0); k; k = m_ds.GetNextKey(k, 0))
      names += (names.empty() ? "" : " ") + NameOf(k);
    return names;
  }

private:
  void Add(const std::string &name, const char *parent, const char *type) {
    m_records[name] = m_ds.InsertKey(parent ? m_records.at(parent) : nullptr, type, 0);
  }

  VDicomDS &m_ds;
  std::map<std::string, _DICOMELEMENT *> m_records;
};

} // namespace testutil

#endif
