// VDicomDS: the walk that fills the root level, an item or a directory record with the elements
// a node of the IOD dictionary defines.
#include <vtdic/dataset.h>

#include "dataset/tree/codes.h"
#include "dataset/iod/directory_codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"
#include "dataset/iod/module_nodes.h"

using namespace vtdic;

namespace {

bool HasItem(const _DICOMELEMENT *element) {
  for (const _DICOMLINK *child = element->link.firstChild; child; child = child->next)
    if (AsElement(child)->tag == kTagItem)
      return true;
  return false;
}

} // namespace

uint32_t VDicomDS::GetCountElementIOD(_DICOMIOD *node, unsigned int all) {
  uint32_t count = 0;
  for (_DICOMIOD *child = FirstNode(node); child; child = NextNode(child))
    if (TakenByRule(child, all))
      count += child->kind == VTDIC_IOD_ELEMENT ? 1 : GetCountElementIOD(child, all);
  return count;
}

_DICOMIOD *VDicomDS::VerifyModule(_DICOMELEMENT *target, uint32_t moduleCode) {
  _DICOMIOD *module = VDicomIOD::FindModule(GetClassCode(), moduleCode);
  if (!module)
    module = FirstModuleNode(moduleCode);
  if (!module)
    return nullptr;
  const _DICOMIOD *sequence = EnclosingSequence(module);
  if (!target)
    return sequence ? nullptr : module;
  const _DICOMELEMENT *targetSequence =
      target->tag == kTagItem ? AsElement(target->link.parent) : target;
  return sequence && targetSequence && sequence->code == targetSequence->tag ? module : nullptr;
}

_DICOMMODULE *VDicomDS::InsertModule(_DICOMELEMENT *target, uint32_t moduleCode, uint32_t position,
                                     unsigned int all) {
  _DICOMIOD *first = FirstModuleNode(moduleCode);
  if (!first || IsDirectoryNode(first))
    return nullptr;
  _DICOMIOD *module = VerifyModule(target, moduleCode);
  if (!module)
    return nullptr;
  if (GetCountElementIOD(module, all) != 0) {
    _DICOMELEMENT *into = target;
    if (target && target->tag != kTagItem)
      into = target->length == VTDIC_UNDEFINED_LENGTH
                 ? InsertElement(target, 1, kTagItem, 0, 1, position)
                 : nullptr;
    if (into || !target) // a sequence whose new item failed gets nothing
      FillModule(into, module, all, false);
  }
  return FindModule(moduleCode);
}

void VDicomDS::InsertModuleKey(_DICOMELEMENT *target, _DICOMIOD *node, unsigned int all) {
  if (node)
    FillModule(target, node, all, true);
}

// A failed insertion ends only its own branch: the walk goes on with the next node.
void VDicomDS::FillModule(_DICOMELEMENT *target, _DICOMIOD *node, unsigned int all, bool newItems) {
  for (_DICOMIOD *child = FirstNode(node); child; child = NextNode(child)) {
    if (!TakenByRule(child, all))
      continue;
    if (child->kind != VTDIC_IOD_ELEMENT) {
      FillModule(target, child, all, newItems);
      continue;
    }
    _DICOMELEMENT *element = m_pState->ChildWithTag(m_tree, target, child->code);
    if (!element) {
      const uint16_t vr = GetDefaultVR(target, child->code, 1);
      element = InsertElement(target, 1, child->code, vr, vr == kVrSQ, VTDIC_APPEND);
      if (!element)
        continue;
    }
    // Only sequences take items. At the root level the Directory Record Sequence stays
    // without them: directory records are made, typed and linked by InsertKey.
    if (element->length != VTDIC_UNDEFINED_LENGTH || GetCountElementIOD(child, all) == 0 ||
        (!newItems && HasItem(element)) || (!target && child->code == kTagDirectoryRecordSequence))
      continue;
    if (_DICOMELEMENT *item = InsertElement(element, 1, kTagItem, 0, 1, VTDIC_APPEND))
      FillModule(item, child, all, newItems);
  }
}
