/*
 * Checks the process-wide tree that has classes at the top, modules below them and elements below
 * the modules. The walking calls take a flag: 0 goes through the whole tree in depth-first order,
 * 1 stays among siblings. Element names come from the tag dictionary when the tree is built or a
 * node is inserted, so some tests work on both dictionaries. The fixture reloads the dictionaries
 * after each test, which lets the tests edit freely. The last two reload them in the test body as
 * well, because they are about what happens at the first use of the tree.
 */
#include <vtdic/iod.h>
#include <vtdic/tag.h>

#include <cstring>
#include <thread>
#include <vector>

#include "restore_dictionaries.h"

namespace {

using IodDictionary = RestoreDictionaries;

// Counts a node and everything below it by walking on until the node's next sibling comes up. The
// node must not be null and needs a following sibling: without one the end is null, and the walk
// runs on through the rest of the tree.
uint32_t CountNodes(_DICOMIOD *top) {
  uint32_t count = 0;
  _DICOMLINK *end = top->link.next;
  for (_DICOMIOD *node = top; node && &node->link != end; node = VDicomIOD::GetNext(node, 0))
    ++count;
  return count;
}

TEST_F(IodDictionary, GeneratedTreeShape) {
  uint32_t kinds[3] = {0, 0, 0}, nestedModules = 0;
  for (_DICOMIOD *node = VDicomIOD::GetFirst(nullptr, 0); node;
       node = VDicomIOD::GetNext(node, 0)) {
    // Guards the index on the next line: kinds has three slots, and the element kind is the
    // highest value allowed.
    ASSERT_LE(node->kind, VTDIC_IOD_ELEMENT);
    ++kinds[node->kind];
    if (node->kind == VTDIC_IOD_MODULE) {
      _DICOMIOD *parent = VDicomIOD::GetParent(node);
      ASSERT_NE(parent, nullptr);
      // The comparison adds 1 for a module whose parent is not a class. The 23 found here match
      // the 23 directory key modules listed in a later test.
      nestedModules += parent->kind != VTDIC_IOD_CLASS;
    }
  }
  EXPECT_EQ(kinds[VTDIC_IOD_CLASS], 112u);
  EXPECT_EQ(kinds[VTDIC_IOD_MODULE], 1151u);
  EXPECT_EQ(nestedModules, 23u);
  EXPECT_EQ(kinds[VTDIC_IOD_ELEMENT], 52754u);

  // With the flag at 1 the walk stays on the top level, where the class codes run from 0 without a
  // gap in list order.
  uint32_t code = 0;
  for (_DICOMIOD *iodClass = VDicomIOD::GetFirst(nullptr, 1); iodClass;
       iodClass = VDicomIOD::GetNext(iodClass, 1), ++code) {
    EXPECT_EQ(iodClass->code, code);
    EXPECT_EQ(iodClass->usage, VTDIC_USAGE_USER_OPTION);
  }
}

TEST_F(IodDictionary, ClassesAndModules) {
  _DICOMIOD *cr = VDicomIOD::FindClass(0);
  ASSERT_NE(cr, nullptr);
  EXPECT_STREQ(cr->name, "Computed Radiography Image Storage");
  // For a class the description holds its UID. Class 72, further down, has none and gives an empty
  // string, not null.
  EXPECT_STREQ(cr->description, "1.2.840.10008.5.1.4.1.1.1");
  EXPECT_EQ(VDicomIOD::GetCountModule(0), 19u);
  // FindIndexModule takes a position among the modules of the class, while FindModule takes a
  // module code. With 19 modules the positions end at 18, so 19 gives null.
  EXPECT_EQ(VDicomIOD::FindIndexModule(0, 0)->code, 0u); // Patient, mandatory
  EXPECT_EQ(VDicomIOD::FindIndexModule(0, 0)->usage, VTDIC_USAGE_MANDATORY);
  EXPECT_EQ(VDicomIOD::FindModule(0, 219)->usage, VTDIC_USAGE_USER_OPTION);
  EXPECT_EQ(VDicomIOD::FindModule(0, 8)->usage, VTDIC_USAGE_CONDITIONAL);
  EXPECT_EQ(VDicomIOD::FindIndexModule(0, 19), nullptr);

  // Find starts at the node it is given, hence the step down to the module's first child. The kind
  // is part of the key because codes overlap between kinds: 0 is a class as well as the Patient
  // module.
  _DICOMIOD *patientName = VDicomIOD::Find(VDicomIOD::GetChild(VDicomIOD::FindModule(0, 0)),
                                           0x00100010, VTDIC_IOD_ELEMENT, 1);
  ASSERT_NE(patientName, nullptr);
  EXPECT_STREQ(patientName->name, "Patient's Name");
  EXPECT_EQ(patientName->usage, VTDIC_USAGE_TYPE_2);
  EXPECT_NE(std::strlen(patientName->description), 0u);

  // Classes the data cannot fill keep their node; unknown classes have no modules.
  _DICOMIOD *retiredNm = VDicomIOD::FindClass(4);
  ASSERT_NE(retiredNm, nullptr);
  EXPECT_EQ(VDicomIOD::GetChild(retiredNm), nullptr);
  EXPECT_EQ(VDicomIOD::GetCountModule(4), 0u);
  EXPECT_STREQ(VDicomIOD::FindClass(72)->description, "");
  // The built-in class codes end at 111, so 112 is the first unknown one.
  EXPECT_EQ(VDicomIOD::FindClass(112), nullptr);
  EXPECT_EQ(VDicomIOD::GetCountModule(112), 0u);
  EXPECT_EQ(VDicomIOD::FindModule(112, 0), nullptr);
  // Module 150 does exist, but under the directory class; FindModule searches just the class it is
  // asked about.
  EXPECT_EQ(VDicomIOD::FindModule(0, 150), nullptr);
}

TEST_F(IodDictionary, DirectoryRecordKeyModulesNestUnderTheRecordSequence) {
  _DICOMIOD *directory = VDicomIOD::FindClass(VTDIC_CLASS_BASIC_DIRECTORY);
  ASSERT_NE(directory, nullptr);
  EXPECT_STREQ(directory->name, "Basic Directory");
  // The count covers direct children. The 23 key modules sit deeper, inside a sequence element, so
  // they are left out here although FindModule reaches them.
  EXPECT_EQ(VDicomIOD::GetCountModule(VTDIC_CLASS_BASIC_DIRECTORY), 2u);
  for (uint32_t key : {150u, 151u, 152u, 153u, 154u, 155u, 156u, 157u, 158u, 159u, 160u, 161u,
                       162u, 163u, 164u, 165u, 166u, 167u, 168u, 199u, 217u, 218u, 243u}) {
    SCOPED_TRACE(key);
    _DICOMIOD *module = VDicomIOD::FindModule(VTDIC_CLASS_BASIC_DIRECTORY, key);
    ASSERT_NE(module, nullptr);
    _DICOMIOD *sequence = VDicomIOD::GetParent(module);
    // The path is class, module 149, element (0004,1220), key module. Code that expects the parent
    // of a module to be a class would go wrong here.
    EXPECT_EQ(sequence->kind, VTDIC_IOD_ELEMENT);
    EXPECT_EQ(sequence->code, 0x00041220u);
    EXPECT_EQ(VDicomIOD::GetParent(sequence)->code, 149u);
  }
  _DICOMIOD *patientKey = VDicomIOD::FindModule(VTDIC_CLASS_BASIC_DIRECTORY, 150);
  EXPECT_STREQ(patientKey->name, "Patient Key");
  EXPECT_NE(VDicomIOD::Find(VDicomIOD::GetChild(patientKey), 0x00100020, VTDIC_IOD_ELEMENT, 1),
            nullptr);
  // Record Selection Keys follow the record's own elements.
  EXPECT_EQ(VDicomIOD::GetChild(VDicomIOD::GetParent(patientKey))->code, 0x00041400u);
}

TEST_F(IodDictionary, ElementNodesCarryTheTagDictionaryNames) {
  uint32_t renamed = 0;
  for (_DICOMIOD *node = VDicomIOD::GetFirst(nullptr, 0); node;
       node = VDicomIOD::GetNext(node, 0)) {
    if (node->kind != VTDIC_IOD_ELEMENT)
      continue;
    // Tags that the dictionary does not list are passed over, since there is no entry name to
    // compare with.
    if (const _DICOMTAG *entry = VDicomTag::Find(node->code)) {
      ASSERT_STREQ(node->name, entry->name) << std::hex << node->code;
      // Counts nodes whose dictionary spelling differs from that of the module tables. Without
      // such a case the test could pass even if no name were taken over.
      renamed += std::strcmp(node->name, "KVP") == 0;
    }
  }
  EXPECT_GT(renamed, 0u); // the module tables spell it "KVp"
}

TEST_F(IodDictionary, InsertPlacement) {
  _DICOMIOD *cr = VDicomIOD::FindClass(0);
  // A class goes to the end of the top level whatever reference node and child flag are given:
  // here both point below cr, yet the new node has no parent.
  _DICOMIOD *newClass = VDicomIOD::Insert(cr, 1, 500, "Own Class", VTDIC_IOD_CLASS, 0, "1.2.3");
  ASSERT_NE(newClass, nullptr);
  EXPECT_EQ(VDicomIOD::GetLast(nullptr, 1), newClass);
  EXPECT_EQ(VDicomIOD::GetParent(newClass), nullptr);
  EXPECT_EQ(newClass->usage, VTDIC_USAGE_MANDATORY);

  // A module below a class becomes its last child even without the child flag.
  _DICOMIOD *module =
      VDicomIOD::Insert(newClass, 0, 7, "Image Pixel", VTDIC_IOD_MODULE, VTDIC_USAGE_MANDATORY, "");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(VDicomIOD::GetParent(module), newClass);

  // Elements take the dictionary's name; without the child flag they become siblings.
  _DICOMIOD *rows =
      VDicomIOD::Insert(module, 1, 0x00280010, "x", VTDIC_IOD_ELEMENT, VTDIC_USAGE_TYPE_1, "Rows.");
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows->name, "Rows");
  EXPECT_EQ(VDicomIOD::GetParent(rows), module);
  // A null name is accepted for an element whose tag the dictionary knows, because the name is
  // taken from there. A module without a name is refused further down.
  _DICOMIOD *columns = VDicomIOD::Insert(rows, 0, 0x00280011, nullptr, VTDIC_IOD_ELEMENT,
                                         VTDIC_USAGE_TYPE_1, "Columns.");
  ASSERT_NE(columns, nullptr);
  EXPECT_STREQ(columns->name, "Columns");
  EXPECT_EQ(VDicomIOD::GetPrev(columns, 1), rows);
  // The tag dictionary has no entry for this tag, so the name passed in is kept.
  _DICOMIOD *vendor =
      VDicomIOD::Insert(module, 1, 0x00291010, "Vendor", VTDIC_IOD_ELEMENT, VTDIC_USAGE_TYPE_3, "");
  ASSERT_NE(vendor, nullptr);
  EXPECT_STREQ(vendor->name, "Vendor");

  // Non-module children are stepped over when modules are counted and indexed.
  ASSERT_NE(VDicomIOD::Insert(newClass, 1, 0x00080016, "", VTDIC_IOD_ELEMENT, 3, ""), nullptr);
  ASSERT_NE(VDicomIOD::Insert(newClass, 1, 14, "SOP Common", VTDIC_IOD_MODULE, 0, ""), nullptr);
  // The children are now module 7, an element and module 14. Index 1 therefore gives 14, not the
  // element, and index 2 is past the end.
  EXPECT_EQ(VDicomIOD::GetCountModule(500), 2u);
  EXPECT_EQ(VDicomIOD::FindIndexModule(500, 1)->code, 14u);
  EXPECT_EQ(VDicomIOD::FindIndexModule(500, 2), nullptr);

  // A module needs a node to attach to, a name and a description, which may be empty but not null.
  // Kind 3 lies beyond the three known kinds.
  EXPECT_EQ(VDicomIOD::Insert(nullptr, 1, 7, "Orphan", VTDIC_IOD_MODULE, 0, ""), nullptr);
  EXPECT_EQ(VDicomIOD::Insert(newClass, 1, 7, nullptr, VTDIC_IOD_MODULE, 0, ""), nullptr);
  EXPECT_EQ(VDicomIOD::Insert(newClass, 1, 7, "No description", VTDIC_IOD_MODULE, 0, nullptr),
            nullptr);
  EXPECT_EQ(VDicomIOD::Insert(newClass, 1, 7, "Bad kind", 3, 0, ""), nullptr);
}

TEST_F(IodDictionary, DeleteRemovesTheSubtree) {
  _DICOMIOD *ct = VDicomIOD::FindClass(1);
  _DICOMIOD *patient = VDicomIOD::FindModule(1, 0);
  const uint32_t before = CountNodes(ct);
  // Both counts have to be taken before the deletion, as the patient node cannot be walked
  // afterwards.
  const uint32_t patientNodes = CountNodes(patient);
  ASSERT_GT(patientNodes, 10u);
  _DICOMIOD *next = VDicomIOD::GetNext(patient, 1);
  EXPECT_EQ(VDicomIOD::Delete(patient), next);
  EXPECT_EQ(CountNodes(ct), before - patientNodes);
  EXPECT_EQ(VDicomIOD::FindModule(1, 0), nullptr);
  EXPECT_NE(VDicomIOD::FindModule(0, 0), nullptr) << "other classes keep their own copy";

  _DICOMIOD *last = VDicomIOD::GetLast(VDicomIOD::GetChild(ct), 1);
  _DICOMIOD *beforeLast = VDicomIOD::GetPrev(last, 1);
  // Delete returns the next sibling if there is one, otherwise the previous sibling, and for an
  // only child the parent, as the module under "Empty" shows.
  EXPECT_EQ(VDicomIOD::Delete(last), beforeLast);
  _DICOMIOD *empty = VDicomIOD::Insert(nullptr, 0, 600, "Empty", VTDIC_IOD_CLASS, 2, "");
  _DICOMIOD *only = VDicomIOD::Insert(empty, 1, 1, "Only", VTDIC_IOD_MODULE, 0, "");
  EXPECT_EQ(VDicomIOD::Delete(only), empty);
  EXPECT_EQ(VDicomIOD::Delete(nullptr), nullptr);
  EXPECT_EQ(VDicomIOD::Exists(only), 0u);
  EXPECT_EQ(VDicomIOD::Exists(empty), 1u);

  // After Reset the lookups find nothing; they do not build the built-in tree again.
  VDicomIOD::Reset();
  EXPECT_EQ(VDicomIOD::GetFirst(nullptr, 0), nullptr);
  EXPECT_EQ(VDicomIOD::FindClass(0), nullptr);
}

TEST_F(IodDictionary, StringsSurviveChangesOfTheTagDictionary) {
  _DICOMTAG *patientName = VDicomTag::Find(0x00100010);
  // The order matters: the rename comes first so that Default builds the tree with the new text,
  // and the node is fetched after Default because the tree is rebuilt there.
  ASSERT_EQ(VDicomTag::SetName(patientName, "Renamed Patient's Name"), 1u);
  ASSERT_EQ(VDicomIOD::Default(), 1u);
  _DICOMIOD *module = VDicomIOD::FindModule(0, 0);
  _DICOMIOD *node = VDicomIOD::Find(VDicomIOD::GetChild(module), 0x00100010, VTDIC_IOD_ELEMENT, 1);
  ASSERT_NE(node, nullptr);
  VDicomTag::Reset(); // the node owns its copy of the renamed text
  EXPECT_STREQ(node->name, "Renamed Patient's Name");

  // A null text or a null node is refused with 0, and the stored strings stay as they were.
  EXPECT_EQ(VDicomIOD::SetName(node, nullptr), 0u);
  EXPECT_EQ(VDicomIOD::SetDescription(nullptr, "x"), 0u);
  ASSERT_EQ(VDicomIOD::SetName(node, "Name"), 1u);
  ASSERT_EQ(VDicomIOD::SetDescription(node, "Described."), 1u);
  EXPECT_STREQ(node->name, "Name");
  EXPECT_STREQ(node->description, "Described.");
}

// The library load leaves the built-in tree to its first use; first uses on several threads at
// once build it once.
TEST_F(IodDictionary, BuiltOnceByConcurrentFirstUses) {
  // Unloading and loading again brings back the state in which the tree has not been built, so the
  // walks in the threads are its first uses.
  vtdic::UnloadDictionaries();
  ASSERT_EQ(vtdic::LoadDictionaries(), 1u);
  // Each thread counts into its own slot. The vector gets its full size beforehand, so the
  // references captured by the threads stay valid.
  std::vector<uint32_t> classes(8, 0);
  std::vector<std::thread> threads;
  for (uint32_t &count : classes)
    threads.emplace_back([&count] {
      for (_DICOMIOD *node = VDicomIOD::GetFirst(nullptr, 1); node;
           node = VDicomIOD::GetNext(node, 1))
        ++count;
    });
  // The counts may be read once all threads have ended; before that the reads would race with the
  // increments.
  for (std::thread &thread : threads)
    thread.join();
  // A thread that saw a half-built tree, or one built twice, would arrive at a number other than
  // 112.
  for (uint32_t count : classes)
    EXPECT_EQ(count, 112u);
}

// What the application does first decides: an insertion comes after the built-in classes, a
// Reset leaves the tree empty for good.
TEST_F(IodDictionary, FirstOperationSeesTheBuiltinTree) {
  vtdic::UnloadDictionaries();
  ASSERT_EQ(vtdic::LoadDictionaries(), 1u);
  // Insert is the first operation on the tree, so it has to bring in the built-in classes before
  // it adds its own. Class 0 then stays first and the new class comes last.
  _DICOMIOD *added = VDicomIOD::Insert(nullptr, 1, 500, "Added", VTDIC_IOD_CLASS, 0, "");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(VDicomIOD::GetFirst(nullptr, 1)->code, 0u);
  EXPECT_EQ(VDicomIOD::GetLast(nullptr, 1), added);

  vtdic::UnloadDictionaries();
  ASSERT_EQ(vtdic::LoadDictionaries(), 1u);
  // Here Reset is the first operation. It has to count as a use of the tree, or the GetFirst that
  // follows would build the built-in classes after all.
  VDicomIOD::Reset();
  EXPECT_EQ(VDicomIOD::GetFirst(nullptr, 1), nullptr);
  EXPECT_EQ(VDicomIOD::FindClass(1), nullptr);
}

} // namespace
