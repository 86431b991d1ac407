#include <vtdic/iod.h>

#include <atomic>
#include <mutex>

#include <vtdic/tag.h>

#include "dictionary/dictionary_text.h"
#include "dictionary/generated/builtin_tables.h"

namespace {

using vtdic::builtin::IodModuleRow;
using vtdic::builtin::IodNodeRow;

_DICOMIOD *As(_DICOMLINK *link) { return reinterpret_cast<_DICOMIOD *>(link); }
_DICOMLINK *Link(_DICOMIOD *node) { return node ? &node->link : nullptr; }

VDicomTreeEx &Tree() { return VDicomIOD::m_InfoIOD; }

void ReleaseStrings(_DICOMIOD *node) {
  vtdic::ReleaseText(node->name);
  vtdic::ReleaseText(node->description);
}

// A node placed at `position` relative to `reference`. The strings are built-in text or
// private copies, which the node takes over; on failure they are released and null returned.
_DICOMIOD *NewNode(_DICOMIOD *reference, uint16_t position, uint32_t code, char *name, uint8_t kind,
                   uint16_t usage, char *description) {
  _DICOMIOD *node = name && description
                        ? As(Tree().Insert(Link(reference), sizeof(_DICOMIOD), position))
                        : nullptr;
  if (!node) {
    vtdic::ReleaseText(name);
    vtdic::ReleaseText(description);
    return nullptr;
  }
  node->code = code;
  node->name = name;
  node->kind = kind;
  node->usage = usage;
  node->description = description;
  return node;
}

// Element nodes carry the tag dictionary's name of their tag when it has one.
const char *ElementName(uint32_t tag, const char *name) {
  const _DICOMTAG *entry = VDicomTag::Find(tag);
  return entry && entry->name ? entry->name : name;
}

char *BuiltinElementName(const vtdic::builtin::IodNodeRow &row) {
  return vtdic::ShareText(ElementName(row.code, vtdic::BuiltinText(row.name)));
}

// Frees a node and everything below it, children first, without recursion: trees that an
// application builds may be deeper than the stack.
void DeleteSubtree(_DICOMIOD *top) {
  _DICOMIOD *node = top;
  for (;;) {
    while (node->link.firstChild)
      node = As(node->link.firstChild);
    _DICOMIOD *parent = As(node->link.parent);
    const bool done = node == top;
    ReleaseStrings(node);
    Tree().Delete(&node->link);
    if (done)
      return;
    node = parent;
  }
}

// The first node after the subtree of `node` in pre-order.
_DICOMLINK *SubtreeEnd(_DICOMLINK *node) {
  for (; node; node = node->parent)
    if (node->next)
      return node->next;
  return nullptr;
}

// Adds the generated rows [first, first + count) below parent. Module reference rows stand for
// the elements of their module, which many classes share.
bool BuildRows(_DICOMIOD *parent, uint32_t first, uint32_t count) {
  const uint32_t end = first + count;
  for (uint32_t i = first; i < end;) {
    const IodNodeRow &row = vtdic::builtin::kIodNodeRows[i];
    if (row.kind == VTDIC_IOD_MODULE) {
      const IodModuleRow &module = vtdic::builtin::kIodModuleRows[row.module];
      _DICOMIOD *node = NewNode(parent, kTreeLastChild, row.code, vtdic::BuiltinText(row.name),
                                VTDIC_IOD_MODULE, row.usage, vtdic::BuiltinText(0));
      if (!node || !BuildRows(node, module.firstNode, module.nodeCount))
        return false;
      ++i;
    } else {
      _DICOMIOD *node = NewNode(parent, kTreeLastChild, row.code, BuiltinElementName(row),
                                VTDIC_IOD_ELEMENT, row.usage, vtdic::BuiltinText(row.description));
      if (!node || !BuildRows(node, i + 1, row.span - 1))
        return false;
      i += row.span;
    }
  }
  return true;
}

// The built-in classes appended to the root level. 1 on success.
unsigned int BuildBuiltin() {
  for (uint32_t i = 0; i < vtdic::builtin::kIodClassRowsCount; ++i) {
    const vtdic::builtin::IodClassRow &row = vtdic::builtin::kIodClassRows[i];
    _DICOMIOD *node =
        NewNode(nullptr, kTreeLastChild, row.code, vtdic::BuiltinText(row.name), VTDIC_IOD_CLASS,
                VTDIC_USAGE_USER_OPTION, vtdic::BuiltinText(row.uid));
    if (!node || !BuildRows(node, row.firstNode, row.nodeCount))
      return 0;
  }
  return 1;
}

// The built-in tree has some 54,000 nodes, most processes never look at it, and building it
// is most of the library's start-up: loading the library only marks it pending, and the first
// operation on the tree builds it. The mutex makes a first use from two threads at once safe;
// once built the flag is read without it.
std::atomic<bool> g_builtinPending{false};
std::mutex g_builtinMutex;

void BuildPending() {
  if (!g_builtinPending.load(std::memory_order_acquire))
    return;
  const std::lock_guard<std::mutex> lock(g_builtinMutex);
  if (g_builtinPending.load(std::memory_order_relaxed)) {
    BuildBuiltin();
    g_builtinPending.store(false, std::memory_order_release);
  }
}

// Every operation that reads or changes the tree goes through this.
VDicomTreeEx &BuiltTree() {
  BuildPending();
  return Tree();
}

} // namespace

namespace vtdic {

void DeferBuiltinIod() {
  VDicomIOD::Reset();
  g_builtinPending.store(true, std::memory_order_release);
}

} // namespace vtdic

unsigned int VDicomIOD::Default() {
  Reset();
  return BuildBuiltin();
}

_DICOMIOD *VDicomIOD::Insert(_DICOMIOD *parent, unsigned int asChild, uint32_t code,
                             const char *name, char kind, uint16_t usage, const char *description) {
  BuildPending();
  const auto nodeKind = static_cast<uint8_t>(kind);
  if (nodeKind > VTDIC_IOD_ELEMENT)
    return nullptr;
  if (nodeKind == VTDIC_IOD_ELEMENT)
    name = ElementName(code, name);
  if (!name || !description)
    return nullptr;
  if (nodeKind != VTDIC_IOD_CLASS && !parent)
    return nullptr;
  _DICOMIOD *reference = nodeKind == VTDIC_IOD_CLASS ? nullptr : parent;
  const bool child = nodeKind == VTDIC_IOD_CLASS || asChild ||
                     (nodeKind == VTDIC_IOD_MODULE && parent->kind == VTDIC_IOD_CLASS);
  return NewNode(reference, child ? kTreeLastChild : kTreeLastInList, code, vtdic::ShareText(name),
                 nodeKind, usage, vtdic::ShareText(description));
}

_DICOMIOD *VDicomIOD::Delete(_DICOMIOD *node) {
  if (!node)
    return nullptr;
  BuildPending();
  _DICOMLINK *after = node->link.next   ? node->link.next
                      : node->link.prev ? node->link.prev
                                        : node->link.parent;
  DeleteSubtree(node);
  return As(after);
}

void VDicomIOD::Reset() {
  g_builtinPending.store(false, std::memory_order_release);
  while (_DICOMLINK *first = Tree().GetFirst(nullptr, 1))
    DeleteSubtree(As(first));
}

_DICOMIOD *VDicomIOD::GetRoot(_DICOMIOD *node) { return As(BuiltTree().GetRoot(Link(node))); }
_DICOMIOD *VDicomIOD::GetParent(_DICOMIOD *node) { return As(BuiltTree().GetParent(Link(node))); }
_DICOMIOD *VDicomIOD::GetChild(_DICOMIOD *node) { return As(BuiltTree().GetChild(Link(node))); }

_DICOMIOD *VDicomIOD::GetFirst(_DICOMIOD *node, unsigned int sameLevel) {
  return As(BuiltTree().GetFirst(Link(node), sameLevel));
}

_DICOMIOD *VDicomIOD::GetLast(_DICOMIOD *node, unsigned int sameLevel) {
  return As(BuiltTree().GetLast(Link(node), sameLevel));
}

_DICOMIOD *VDicomIOD::GetPrev(_DICOMIOD *node, unsigned int sameLevel) {
  return As(BuiltTree().GetPrev(Link(node), sameLevel));
}

_DICOMIOD *VDicomIOD::GetNext(_DICOMIOD *node, unsigned int sameLevel) {
  return As(BuiltTree().GetNext(Link(node), sameLevel));
}

unsigned int VDicomIOD::Exists(_DICOMIOD *node) { return BuiltTree().Exists(Link(node)); }

_DICOMIOD *VDicomIOD::Find(_DICOMIOD *start, uint32_t code, char kind, unsigned int sameLevel) {
  const auto nodeKind = static_cast<uint8_t>(kind);
  for (_DICOMIOD *node = GetFirst(start, sameLevel); node; node = GetNext(node, sameLevel))
    if (node->kind == nodeKind && node->code == code)
      return node;
  return nullptr;
}

_DICOMIOD *VDicomIOD::FindClass(uint32_t classCode) {
  for (_DICOMIOD *node = GetFirst(nullptr, 1); node; node = GetNext(node, 1))
    if (node->code == classCode)
      return node;
  return nullptr;
}

_DICOMIOD *VDicomIOD::FindModule(uint32_t classCode, uint32_t moduleCode) {
  _DICOMIOD *iodClass = FindClass(classCode);
  if (!iodClass)
    return nullptr;
  _DICOMLINK *end = SubtreeEnd(&iodClass->link);
  for (_DICOMLINK *node = iodClass->link.firstChild; node && node != end;
       node = Tree().GetNext(node, 0)) // FindClass built it
    if (As(node)->kind == VTDIC_IOD_MODULE && As(node)->code == moduleCode)
      return As(node);
  return nullptr;
}

_DICOMIOD *VDicomIOD::FindIndexModule(uint32_t classCode, uint32_t index) {
  _DICOMIOD *iodClass = FindClass(classCode);
  for (_DICOMIOD *node = GetChild(iodClass); node; node = GetNext(node, 1))
    if (node->kind == VTDIC_IOD_MODULE && index-- == 0)
      return node;
  return nullptr;
}

uint32_t VDicomIOD::GetCountModule(uint32_t classCode) {
  uint32_t count = 0;
  for (_DICOMIOD *node = GetChild(FindClass(classCode)); node; node = GetNext(node, 1))
    if (node->kind == VTDIC_IOD_MODULE)
      ++count;
  return count;
}

unsigned int VDicomIOD::SetName(_DICOMIOD *node, const char *name) {
  return node ? vtdic::ReplaceText(&node->name, name) : 0;
}

unsigned int VDicomIOD::SetDescription(_DICOMIOD *node, const char *description) {
  return node ? vtdic::ReplaceText(&node->description, description) : 0;
}
