/*
 * Exposes the VR, tag, UID, IOD and context group dictionaries as plain functions that pass their
 * arguments on in the same order and return the result unchanged. There is no handle to pass,
 * because the functions called are static members that work on shared tables. An entry inserted,
 * renamed or deleted by one caller is therefore changed for the others too. Nothing is locked at
 * this level, so callers on several threads have to arrange their own order.
 */
#include <vtdic/flat/dictionary.h>

// Empties the table before filling it, so entries added by hand are lost and pointers obtained
// earlier must not be used again. A return of 0 means that a row could not be inserted; the rows
// before it stay in the table.
unsigned int V_DicomDefaultVR(void) { return VDicomVR::Default(); }
// Returns null when name is null or memory runs out. The name is copied, so the caller keeps its
// own string. Codes are not checked for duplicates, so inserting the same code twice gives two
// entries.
_DICOMVR *V_DicomInsertVR(uint16_t code, const char *name, uint32_t maxLength, uint16_t flags,
                          uint16_t unitSize) {
  return VDicomVR::Insert(code, name, maxLength, flags, unitSize);
}
// Null in gives null out. Otherwise the name is released with the entry, so a name pointer read
// from it earlier is no longer valid either.
_DICOMVR *V_DicomDeleteVR(_DICOMVR *entry) { return VDicomVR::Delete(entry); }
void V_DicomResetVR(void) { VDicomVR::Reset(); }
_DICOMVR *V_DicomGetFirstVR(void) { return VDicomVR::GetFirst(); }
_DICOMVR *V_DicomGetLastVR(void) { return VDicomVR::GetLast(); }
_DICOMVR *V_DicomGetPrevVR(_DICOMVR *entry) { return VDicomVR::GetPrev(entry); }
_DICOMVR *V_DicomGetNextVR(_DICOMVR *entry) { return VDicomVR::GetNext(entry); }
uint32_t V_DicomGetCountVR(void) { return VDicomVR::GetCount(); }
unsigned int V_DicomExistsVR(_DICOMVR *entry) { return VDicomVR::Exists(entry); }
// Returns null for an unknown code, whereas VDicomVR::GetKind and GetUnitSize substitute a
// default.
_DICOMVR *V_DicomFindVR(uint16_t code) { return VDicomVR::Find(code); }
_DICOMVR *V_DicomFindIndexVR(uint32_t index) { return VDicomVR::FindIndex(index); }
// Returns 0 for a null entry.
unsigned int V_DicomSetNameVR(_DICOMVR *entry, const char *name) {
  return VDicomVR::SetName(entry, name);
}

unsigned int V_DicomDefaultTag(void) { return VDicomTag::Default(); }
// Order of insertion matters: a lookup has to give the entry that a walk from the first one would
// meet, so when two entries cover the same tag, the earlier one is found.
_DICOMTAG *V_DicomInsertTag(uint32_t code, uint32_t mask, const char *name, uint16_t vr,
                            uint32_t vmMin, uint32_t vmMax, uint32_t vmStep) {
  return VDicomTag::Insert(code, mask, name, vr, vmMin, vmMax, vmStep);
}
_DICOMTAG *V_DicomDeleteTag(_DICOMTAG *entry) { return VDicomTag::Delete(entry); }
void V_DicomResetTag(void) { VDicomTag::Reset(); }
_DICOMTAG *V_DicomGetFirstTag(void) { return VDicomTag::GetFirst(); }
_DICOMTAG *V_DicomGetLastTag(void) { return VDicomTag::GetLast(); }
_DICOMTAG *V_DicomGetPrevTag(_DICOMTAG *entry) { return VDicomTag::GetPrev(entry); }
_DICOMTAG *V_DicomGetNextTag(_DICOMTAG *entry) { return VDicomTag::GetNext(entry); }
uint32_t V_DicomGetCountTag(void) { return VDicomTag::GetCount(); }
unsigned int V_DicomExistsTag(_DICOMTAG *entry) { return VDicomTag::Exists(entry); }
_DICOMTAG *V_DicomFindTag(uint32_t tag) { return VDicomTag::Find(tag); }
_DICOMTAG *V_DicomFindIndexTag(uint32_t index) { return VDicomTag::FindIndex(index); }
unsigned int V_DicomSetNameTag(_DICOMTAG *entry, const char *name) {
  return VDicomTag::SetName(entry, name);
}

// Like the VR version, it clears the table first and on failure returns 0 with the rows inserted
// so far still in place.
unsigned int V_DicomDefaultUID(void) { return VDicomUID::Default(); }
// Both strings are required and both are copied. If either copy fails, the new entry is removed
// again and null is returned, so no entry is left with a missing string.
_DICOMUID *V_DicomInsertUID(const char *uid, const char *name, int32_t type) {
  return VDicomUID::Insert(uid, name, type);
}
_DICOMUID *V_DicomDeleteUID(_DICOMUID *entry) { return VDicomUID::Delete(entry); }
void V_DicomResetUID(void) { VDicomUID::Reset(); }
_DICOMUID *V_DicomGetFirstUID(void) { return VDicomUID::GetFirst(); }
_DICOMUID *V_DicomGetLastUID(void) { return VDicomUID::GetLast(); }
_DICOMUID *V_DicomGetPrevUID(_DICOMUID *entry) { return VDicomUID::GetPrev(entry); }
_DICOMUID *V_DicomGetNextUID(_DICOMUID *entry) { return VDicomUID::GetNext(entry); }
uint32_t V_DicomGetCountUID(void) { return VDicomUID::GetCount(); }
unsigned int V_DicomExistsUID(_DICOMUID *entry) { return VDicomUID::Exists(entry); }
// Compares whole strings, character by character, along the list: "1.2.84" does not find an entry
// for "1.2.840". The cost grows with the table, so callers with many lookups may want to keep the
// entry. Null gives null.
_DICOMUID *V_DicomFindUID(const char *uid) { return VDicomUID::Find(uid); }
_DICOMUID *V_DicomFindIndexUID(uint32_t index) { return VDicomUID::FindIndex(index); }
unsigned int V_DicomSetNameUID(_DICOMUID *entry, const char *name) {
  return VDicomUID::SetName(entry, name);
}

unsigned int V_DicomDefaultIOD(void) { return VDicomIOD::Default(); }
// asChild decides how the new node relates to the parent argument, so that argument is not in each
// case the node's parent. The IOD dictionary is a tree, which is why it needs this and the parent,
// child and root functions, while the tables above manage with a flat list.
_DICOMIOD *V_DicomInsertIOD(_DICOMIOD *parent, unsigned int asChild, uint32_t code,
                            const char *name, char kind, uint16_t usage, const char *description) {
  return VDicomIOD::Insert(parent, asChild, code, name, kind, usage, description);
}
_DICOMIOD *V_DicomDeleteIOD(_DICOMIOD *node) { return VDicomIOD::Delete(node); }
void V_DicomResetIOD(void) { VDicomIOD::Reset(); }
_DICOMIOD *V_DicomGetRootIOD(_DICOMIOD *node) { return VDicomIOD::GetRoot(node); }
_DICOMIOD *V_DicomGetParentIOD(_DICOMIOD *node) { return VDicomIOD::GetParent(node); }
_DICOMIOD *V_DicomGetChildIOD(_DICOMIOD *node) { return VDicomIOD::GetChild(node); }
// sameLevel appears in the four navigation functions and in V_DicomFindIOD; the flat tables have
// no counterpart, since they have just one level.
_DICOMIOD *V_DicomGetFirstIOD(_DICOMIOD *node, unsigned int sameLevel) {
  return VDicomIOD::GetFirst(node, sameLevel);
}
_DICOMIOD *V_DicomGetLastIOD(_DICOMIOD *node, unsigned int sameLevel) {
  return VDicomIOD::GetLast(node, sameLevel);
}
_DICOMIOD *V_DicomGetPrevIOD(_DICOMIOD *node, unsigned int sameLevel) {
  return VDicomIOD::GetPrev(node, sameLevel);
}
_DICOMIOD *V_DicomGetNextIOD(_DICOMIOD *node, unsigned int sameLevel) {
  return VDicomIOD::GetNext(node, sameLevel);
}
uint32_t V_DicomGetCountModuleIOD(uint32_t classCode) {
  return VDicomIOD::GetCountModule(classCode);
}
unsigned int V_DicomExistsIOD(_DICOMIOD *node) { return VDicomIOD::Exists(node); }
// Takes a starting node and a kind besides the code, while the class and module searches below
// need only codes.
_DICOMIOD *V_DicomFindIOD(_DICOMIOD *start, uint32_t code, char kind, unsigned int sameLevel) {
  return VDicomIOD::Find(start, code, kind, sameLevel);
}
_DICOMIOD *V_DicomFindClassIOD(uint32_t classCode) { return VDicomIOD::FindClass(classCode); }
_DICOMIOD *V_DicomFindModuleIOD(uint32_t classCode, uint32_t moduleCode) {
  return VDicomIOD::FindModule(classCode, moduleCode);
}
// Has the same parameter types as V_DicomFindModuleIOD, but the second number is an index and not
// a module code. The compiler accepts either, so check which one a caller holds.
_DICOMIOD *V_DicomFindIndexModuleIOD(uint32_t classCode, uint32_t index) {
  return VDicomIOD::FindIndexModule(classCode, index);
}
unsigned int V_DicomSetNameIOD(_DICOMIOD *node, const char *name) {
  return VDicomIOD::SetName(node, name);
}
unsigned int V_DicomSetDescriptionIOD(_DICOMIOD *node, const char *description) {
  return VDicomIOD::SetDescription(node, description);
}

// The result is a 16-bit value, not the 1 or 0 of the VR and UID Default functions, so do not test
// it by their convention.
uint16_t V_DicomLoadContextGroup(const char *identifier) {
  return VDicomContextGroup::Load(identifier);
}
void V_DicomResetContextGroup(void) { VDicomContextGroup::Reset(); }
tagDICOMCONTEXTGROUP *V_DicomGetFirstContextGroup(void) { return VDicomContextGroup::GetFirst(); }
tagDICOMCONTEXTGROUP *V_DicomGetLastContextGroup(void) { return VDicomContextGroup::GetLast(); }
tagDICOMCONTEXTGROUP *V_DicomGetNextContextGroup(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::GetNext(group);
}
tagDICOMCONTEXTGROUP *V_DicomGetPrevContextGroup(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::GetPrev(group);
}
uint32_t V_DicomGetCountContextGroup(void) { return VDicomContextGroup::GetCount(); }
tagDICOMCONTEXTGROUP *V_DicomFindContextGroup(const char *identifier) {
  return VDicomContextGroup::Find(identifier);
}
tagDICOMCONTEXTGROUP *V_DicomFindIndexContextGroup(uint32_t index) {
  return VDicomContextGroup::FindIndex(index);
}
tagDICOMCONTEXTGROUP *V_DicomInsertContextGroup(const char *identifier, const char *name,
                                                unsigned int extensible,
                                                const _VALUEDATETIME *version, uint16_t flags) {
  return VDicomContextGroup::Insert(identifier, name, extensible, version, flags);
}
tagDICOMCONTEXTGROUP *V_DicomDeleteContextGroup(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::Delete(group);
}
// Takes a group, unlike the Default functions of the other dictionaries, which have no argument.
unsigned int V_DicomDefaultContextGroup(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::Default(group);
}
unsigned int V_DicomExistsContextGroup(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::Exists(group);
}
tagDICOMCODEDCONCEPT *V_DicomGetFirstCodedConcept(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::GetFirstCodedConcept(group);
}
tagDICOMCODEDCONCEPT *V_DicomGetLastCodedConcept(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::GetLastCodedConcept(group);
}
tagDICOMCODEDCONCEPT *V_DicomGetNextCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  return VDicomContextGroup::GetNextCodedConcept(codedConcept);
}
tagDICOMCODEDCONCEPT *V_DicomGetPrevCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  return VDicomContextGroup::GetPrevCodedConcept(codedConcept);
}
// Goes from a coded concept up to its group. The method behind it is called GetContextGroup, one
// of the few names here that differ from the flat one.
tagDICOMCONTEXTGROUP *V_DicomGetCodedConceptGroup(tagDICOMCODEDCONCEPT *codedConcept) {
  return VDicomContextGroup::GetContextGroup(codedConcept);
}
uint32_t V_DicomGetCountCodedConcept(tagDICOMCONTEXTGROUP *group) {
  return VDicomContextGroup::GetCountCodedConcept(group);
}
// Needs designator and value together, because the same code value can occur in different coding
// schemes with different meanings.
tagDICOMCODEDCONCEPT *V_DicomFindCodedConcept(tagDICOMCONTEXTGROUP *group, const char *designator,
                                              const char *value) {
  return VDicomContextGroup::FindCodedConcept(group, designator, value);
}
tagDICOMCODEDCONCEPT *V_DicomFindIndexCodedConcept(tagDICOMCONTEXTGROUP *group, uint32_t index) {
  return VDicomContextGroup::FindIndexCodedConcept(group, index);
}
unsigned int V_DicomSetCodedConceptCodeMeaning(tagDICOMCODEDCONCEPT *codedConcept,
                                               const char *meaning) {
  return VDicomContextGroup::SetCodeMeaning(codedConcept, meaning);
}
// Four of the strings stand next to each other, in the order designator, schemeVersion, value,
// meaning. The search above takes designator and value only, so arguments copied from there need
// schemeVersion put between them. A wrong order still compiles.
tagDICOMCODEDCONCEPT *V_DicomInsertCodedConcept(tagDICOMCONTEXTGROUP *group, const char *designator,
                                                const char *schemeVersion, const char *value,
                                                const char *meaning,
                                                const _VALUEDATETIME *localVersion,
                                                const char *creatorUID, uint16_t flags) {
  return VDicomContextGroup::InsertCodedConcept(group, designator, schemeVersion, value, meaning,
                                                localVersion, creatorUID, flags);
}
tagDICOMCODEDCONCEPT *V_DicomDeleteCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  return VDicomContextGroup::DeleteCodedConcept(codedConcept);
}
unsigned int V_DicomExistsCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  return VDicomContextGroup::ExistsCodedConcept(codedConcept);
}
