// VDicomDS: the modules of the data set's class: insertion, queries, deletion, and the modules
// a new data set of a class starts with.
#include <vtdic/dataset.h>

#include <algorithm>

#include "dataset/iod/module_nodes.h"
#include "dataset/iod/no_class.h"

using namespace vtdic;

namespace {

// WalkPresentModules walks them all.
constexpr uint32_t kEveryModule = 0xFFFFFFFFu;

} // namespace

_DICOMMODULE *VDicomDS::InsertModule(uint32_t moduleCode, unsigned int all) {
  return InsertModule(nullptr, moduleCode, VTDIC_APPEND, all);
}

_DICOMMODULE *VDicomDS::FindModule(uint32_t moduleCode) {
  const uint32_t classCode = GetClassCode();
  if (classCode == VTDIC_CLASS_BASIC_DIRECTORY)
    return nullptr;
  _DICOMIOD *module = VDicomIOD::FindModule(classCode, moduleCode);
  if (!module)
    return nullptr;
  m_module.code = moduleCode;
  m_module.count = 0;
  _DICOMELEMENT **listed = m_module.elements;
  for (_DICOMIOD *node = FirstNode(module); node && m_module.count < VTDIC_MODULE_CAPACITY;
       node = NextNode(node)) {
    if (node->kind != VTDIC_IOD_ELEMENT)
      continue;
    _DICOMELEMENT *element = FindFirstElement(nullptr, node->code, 1);
    // A dictionary that names a tag twice in one module must not list the element twice:
    // DeleteModule would delete it twice.
    if (element && !IsVolatileElement(element) &&
        std::find(listed, listed + m_module.count, element) == listed + m_module.count)
      listed[m_module.count++] = element;
  }
  return m_module.count ? &m_module : nullptr;
}

uint32_t VDicomDS::WalkPresentModules(uint32_t index) {
  const uint32_t classCode = GetClassCode();
  _DICOMIOD *classNode = VDicomIOD::FindClass(classCode);
  if (!classNode || classCode == VTDIC_CLASS_BASIC_DIRECTORY)
    return 0;
  uint32_t present = 0;
  for (_DICOMIOD *node = FirstNode(classNode); node; node = NextNode(node))
    if (node->kind == VTDIC_IOD_MODULE && FindModule(node->code) && present++ == index)
      break;
  return present;
}

_DICOMMODULE *VDicomDS::FindIndexModule(uint32_t index) {
  return WalkPresentModules(index) > index ? &m_module : nullptr;
}

uint32_t VDicomDS::GetCountModule() { return WalkPresentModules(kEveryModule); }

void VDicomDS::DeleteModule(uint32_t moduleCode) {
  _DICOMIOD *first = FirstModuleNode(moduleCode);
  if (!first || IsDirectoryNode(first) || !FindModule(moduleCode))
    return;
  for (uint32_t i = 0; i < m_module.count; ++i)
    DeleteElement(m_module.elements[i]);
  m_module.count = 0; // the record no longer lists deleted elements
}

// The InitDS step for a class of the dictionary. Directory modules go through the key walk
// (mandatory elements only); other classes get each of their modules by the rule the flags
// choose, or, when the class holds elements rather than modules, the class node's own.
void VDicomDS::ApplyClass(uint32_t classCode, uint16_t flags) {
  if (classCode == kNoClass) // nothing to find: the dictionary is not even built for it
    return;
  _DICOMIOD *classNode = VDicomIOD::FindClass(classCode);
  if (!classNode)
    return;
  SetClass(classCode);
  const unsigned int all = (flags & VTDIC_DS_MANDATORY_ONLY) ? 0 : 1;
  _DICOMIOD *first = FirstNode(classNode);
  if (classCode == VTDIC_CLASS_BASIC_DIRECTORY) {
    for (_DICOMIOD *node = first; node; node = NextNode(node))
      InsertModuleKey(nullptr, node, 0);
  } else if (first && first->kind == VTDIC_IOD_MODULE) {
    for (_DICOMIOD *node = first; node; node = NextNode(node))
      if (node->kind == VTDIC_IOD_MODULE)
        InsertModule(nullptr, node->code, 0, all);
  } else {
    FillModule(nullptr, classNode, all, false);
  }
}
