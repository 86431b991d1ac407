/* Flat functions of the built-in dictionaries: VR table, tag, UID and IOD dictionaries,
   context groups. Each forwards to the static class operation of the same meaning. */
#ifndef VTDIC_FLAT_DICTIONARY_H
#define VTDIC_FLAT_DICTIONARY_H

#include <stdint.h>

#include <vtdic/context_group.h>
#include <vtdic/export.h>
#include <vtdic/iod.h>
#include <vtdic/tag.h>
#include <vtdic/uid.h>
#include <vtdic/vr.h>

/* VDicomVR */
VTDIC_FLAT unsigned int V_DicomDefaultVR(void);
/* The dictionary functions take no handle because the tables belong to the library, not to a data
   set; an entry inserted here is seen by other callers in the process too. */
VTDIC_FLAT _DICOMVR *V_DicomInsertVR(uint16_t code, const char *name, uint32_t maxLength,
                                     uint16_t flags, uint16_t unitSize);
/* The entry passed in has left the table afterwards, so other saved copies of its pointer must be
   dropped as well. */
VTDIC_FLAT _DICOMVR *V_DicomDeleteVR(_DICOMVR *entry);
/* Unlike V_DicomDefaultVR it returns nothing. Pointers to entries obtained before the reset must
   not be used after it. */
VTDIC_FLAT void V_DicomResetVR(void);
VTDIC_FLAT _DICOMVR *V_DicomGetFirstVR(void);
VTDIC_FLAT _DICOMVR *V_DicomGetLastVR(void);
VTDIC_FLAT _DICOMVR *V_DicomGetPrevVR(_DICOMVR *entry);
/* Continues from the entry itself, with no stored position, so several walks can run over the
   table at once provided none of them deletes the entry another is standing on. */
VTDIC_FLAT _DICOMVR *V_DicomGetNextVR(_DICOMVR *entry);
VTDIC_FLAT uint32_t V_DicomGetCountVR(void);
VTDIC_FLAT unsigned int V_DicomExistsVR(_DICOMVR *entry);
VTDIC_FLAT _DICOMVR *V_DicomFindVR(uint16_t code);
/* The index is a position in the table, not a VR code; look a code up with V_DicomFindVR.
   Positions may shift when entries are inserted or deleted, so do not keep them across changes. */
VTDIC_FLAT _DICOMVR *V_DicomFindIndexVR(uint32_t index);
/* Works on an entry already found, so a rename is V_DicomFindVR followed by this call. The code,
   which is the search key, has no setter here. */
VTDIC_FLAT unsigned int V_DicomSetNameVR(_DICOMVR *entry, const char *name);

/* VDicomTag */
VTDIC_FLAT unsigned int V_DicomDefaultTag(void);
/* The mask lets one entry stand for a repeating group: with code 0x60003000 and mask 0xFF00FFFF,
   tag 0x60023000 masks to 0x60003000 and so belongs to the entry. The three vm arguments describe
   the permitted number of values; a minimum of 3 with a step of 3 allows 3, 6, 9 and so on, up to
   vmMax. */
VTDIC_FLAT _DICOMTAG *V_DicomInsertTag(uint32_t code, uint32_t mask, const char *name, uint16_t vr,
                                       uint32_t vmMin, uint32_t vmMax, uint32_t vmStep);
VTDIC_FLAT _DICOMTAG *V_DicomDeleteTag(_DICOMTAG *entry);
VTDIC_FLAT void V_DicomResetTag(void);
VTDIC_FLAT _DICOMTAG *V_DicomGetFirstTag(void);
VTDIC_FLAT _DICOMTAG *V_DicomGetLastTag(void);
VTDIC_FLAT _DICOMTAG *V_DicomGetPrevTag(_DICOMTAG *entry);
VTDIC_FLAT _DICOMTAG *V_DicomGetNextTag(_DICOMTAG *entry);
VTDIC_FLAT uint32_t V_DicomGetCountTag(void);
VTDIC_FLAT unsigned int V_DicomExistsTag(_DICOMTAG *entry);
/* Takes a full tag, such as 0x60023000 for an overlay group, rather than the code and mask an
   entry was inserted with. */
VTDIC_FLAT _DICOMTAG *V_DicomFindTag(uint32_t tag);
VTDIC_FLAT _DICOMTAG *V_DicomFindIndexTag(uint32_t index);
VTDIC_FLAT unsigned int V_DicomSetNameTag(_DICOMTAG *entry, const char *name);

/* VDicomUID */
VTDIC_FLAT unsigned int V_DicomDefaultUID(void);
/* UIDs are keyed by their dotted text, not by a number, so this table is searched with a string
   where the VR and tag tables use integer codes. */
VTDIC_FLAT _DICOMUID *V_DicomInsertUID(const char *uid, const char *name, int32_t type);
VTDIC_FLAT _DICOMUID *V_DicomDeleteUID(_DICOMUID *entry);
VTDIC_FLAT void V_DicomResetUID(void);
VTDIC_FLAT _DICOMUID *V_DicomGetFirstUID(void);
VTDIC_FLAT _DICOMUID *V_DicomGetLastUID(void);
VTDIC_FLAT _DICOMUID *V_DicomGetPrevUID(_DICOMUID *entry);
/* Follows the table from entry to entry; type is not a filter here, so a caller wanting one type
   of UID must test each entry. */
VTDIC_FLAT _DICOMUID *V_DicomGetNextUID(_DICOMUID *entry);
VTDIC_FLAT uint32_t V_DicomGetCountUID(void);
VTDIC_FLAT unsigned int V_DicomExistsUID(_DICOMUID *entry);
VTDIC_FLAT _DICOMUID *V_DicomFindUID(const char *uid);
VTDIC_FLAT _DICOMUID *V_DicomFindIndexUID(uint32_t index);
VTDIC_FLAT unsigned int V_DicomSetNameUID(_DICOMUID *entry, const char *name);

/* VDicomIOD */
VTDIC_FLAT unsigned int V_DicomDefaultIOD(void);
/* The IOD dictionary is a tree, unlike the flat VR, tag and UID tables, so an insertion needs a
   place: asChild tells whether the new node goes below parent or at its level. */
VTDIC_FLAT _DICOMIOD *V_DicomInsertIOD(_DICOMIOD *parent, unsigned int asChild, uint32_t code,
                                       const char *name, char kind, uint16_t usage,
                                       const char *description);
/* Nodes below the deleted one lose their place in the tree too, so pointers to them should not be
   kept. */
VTDIC_FLAT _DICOMIOD *V_DicomDeleteIOD(_DICOMIOD *node);
VTDIC_FLAT void V_DicomResetIOD(void);
VTDIC_FLAT _DICOMIOD *V_DicomGetRootIOD(_DICOMIOD *node);
VTDIC_FLAT _DICOMIOD *V_DicomGetParentIOD(_DICOMIOD *node);
VTDIC_FLAT _DICOMIOD *V_DicomGetChildIOD(_DICOMIOD *node);
VTDIC_FLAT _DICOMIOD *V_DicomGetFirstIOD(_DICOMIOD *node, unsigned int sameLevel);
VTDIC_FLAT _DICOMIOD *V_DicomGetLastIOD(_DICOMIOD *node, unsigned int sameLevel);
VTDIC_FLAT _DICOMIOD *V_DicomGetPrevIOD(_DICOMIOD *node, unsigned int sameLevel);
VTDIC_FLAT _DICOMIOD *V_DicomGetNextIOD(_DICOMIOD *node, unsigned int sameLevel);
/* Takes a class code rather than a node, and gives the bound for the index of
   V_DicomFindIndexModuleIOD with the same class. */
VTDIC_FLAT uint32_t V_DicomGetCountModuleIOD(uint32_t classCode);
VTDIC_FLAT unsigned int V_DicomExistsIOD(_DICOMIOD *node);
/* A code alone does not identify a node, since classes, modules and elements are numbered
   separately; kind tells which sort is meant. sameLevel non-zero confines the search to the
   siblings of start. */
VTDIC_FLAT _DICOMIOD *V_DicomFindIOD(_DICOMIOD *start, uint32_t code, char kind,
                                     unsigned int sameLevel);
VTDIC_FLAT _DICOMIOD *V_DicomFindClassIOD(uint32_t classCode);
/* The same module can occur under many classes, so both codes are needed to reach the node that
   belongs to one class. */
VTDIC_FLAT _DICOMIOD *V_DicomFindModuleIOD(uint32_t classCode, uint32_t moduleCode);
VTDIC_FLAT _DICOMIOD *V_DicomFindIndexModuleIOD(uint32_t classCode, uint32_t index);
VTDIC_FLAT unsigned int V_DicomSetNameIOD(_DICOMIOD *node, const char *name);
VTDIC_FLAT unsigned int V_DicomSetDescriptionIOD(_DICOMIOD *node, const char *description);

/* VDicomContextGroup */
VTDIC_FLAT uint16_t V_DicomLoadContextGroup(const char *identifier);
/* Clears the groups as a whole; pointers to groups and to their coded concepts must not be used
   afterwards. */
VTDIC_FLAT void V_DicomResetContextGroup(void);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomGetFirstContextGroup(void);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomGetLastContextGroup(void);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomGetNextContextGroup(tagDICOMCONTEXTGROUP *group);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomGetPrevContextGroup(tagDICOMCONTEXTGROUP *group);
VTDIC_FLAT uint32_t V_DicomGetCountContextGroup(void);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomFindContextGroup(const char *identifier);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomFindIndexContextGroup(uint32_t index);
/* An extensible group is one that the DICOM standard allows applications to add their own codes
   to; a non-extensible one is meant to be used as it stands. */
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomInsertContextGroup(const char *identifier, const char *name,
                                                           unsigned int extensible,
                                                           const _VALUEDATETIME *version,
                                                           uint16_t flags);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomDeleteContextGroup(tagDICOMCONTEXTGROUP *group);
/* Acts on one group, unlike the Default functions of the other dictionaries, which take no
   argument and act on a whole table. */
VTDIC_FLAT unsigned int V_DicomDefaultContextGroup(tagDICOMCONTEXTGROUP *group);
VTDIC_FLAT unsigned int V_DicomExistsContextGroup(tagDICOMCONTEXTGROUP *group);
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomGetFirstCodedConcept(tagDICOMCONTEXTGROUP *group);
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomGetLastCodedConcept(tagDICOMCONTEXTGROUP *group);
/* Needs only the concept, not its group; V_DicomGetCodedConceptGroup leads from a concept back to
   the group that holds it. */
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomGetNextCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomGetPrevCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
VTDIC_FLAT tagDICOMCONTEXTGROUP *V_DicomGetCodedConceptGroup(tagDICOMCODEDCONCEPT *codedConcept);
VTDIC_FLAT uint32_t V_DicomGetCountCodedConcept(tagDICOMCONTEXTGROUP *group);
/* A code value is unique only within its coding scheme, so the scheme designator and the value
   form the key together. */
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomFindCodedConcept(tagDICOMCONTEXTGROUP *group,
                                                         const char *designator, const char *value);
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomFindIndexCodedConcept(tagDICOMCONTEXTGROUP *group,
                                                              uint32_t index);
/* Only the meaning can be changed through this interface. Designator and value are the search key,
   so altering them takes a deletion and a new insertion. */
VTDIC_FLAT unsigned int V_DicomSetCodedConceptCodeMeaning(tagDICOMCODEDCONCEPT *codedConcept,
                                                          const char *meaning);
/* creatorUID and localVersion describe a local extension of the group, which is why they are
   separate from schemeVersion, the version of the coding scheme itself. */
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomInsertCodedConcept(tagDICOMCONTEXTGROUP *group,
                                                           const char *designator,
                                                           const char *schemeVersion,
                                                           const char *value, const char *meaning,
                                                           const _VALUEDATETIME *localVersion,
                                                           const char *creatorUID, uint16_t flags);
VTDIC_FLAT tagDICOMCODEDCONCEPT *V_DicomDeleteCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
VTDIC_FLAT unsigned int V_DicomExistsCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);

#endif
