// Edge cases of the tree container that callers rely on.
#include <gtest/gtest.h>

#include <vtdic/tree.h>

namespace {

// Builds small trees by hand and checks links, walks and counts at the points where they are
// easiest to get wrong: the empty tree, a new first child, the climb out of a branch, refused
// inserts and the removal of an only child. The link must stay the first member, because the
// helpers cast between a node and its link. Add creates nodes, Id reads them back, and DeleteAll
// empties a tree at the end of a test.
struct Node {
  _DICOMLINK link;
  int id;
};

// The tree allocates the whole node and hands back its link. A refused insert gives null, which is
// passed on without touching the id.
Node *Add(VDicomTree &tree, _DICOMLINK *ref, uint16_t position, int id) {
  auto *node = reinterpret_cast<Node *>(tree.Insert(ref, sizeof(Node), position));
  if (node)
    node->id = id;
  return node;
}

// No node here has the id -1, so a missing link cannot be mistaken for a real one.
int Id(_DICOMLINK *link) { return link ? reinterpret_cast<Node *>(link)->id : -1; }

void DeleteAll(VDicomTree &tree) {
  // The last node in pre-order never has children, so Delete, which refuses a node that has some,
  // accepts it every time and the loop ends.
  while (_DICOMLINK *last = tree.GetLast(nullptr, 0))
    tree.Delete(last);
}

TEST(TreeEdges, AppendToEmptyTreeMakesFirstAndLast) {
  VDicomTree tree;
  Node *a = Add(tree, nullptr, kTreeLastChild, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(tree.GetFirst(nullptr, 1), &a->link);
  EXPECT_EQ(tree.GetLast(nullptr, 1), &a->link);
  Node *b = Add(tree, nullptr, kTreeLastChild, 2);
  EXPECT_EQ(Id(tree.GetNext(&a->link, 1)), 2);
  EXPECT_EQ(tree.GetLast(nullptr, 1), &b->link);
  EXPECT_EQ(tree.Verify(), nullptr);
  DeleteAll(tree);
}

TEST(TreeEdges, BeforeFirstBecomesParentsFirstChild) {
  VDicomTree tree;
  Node *p = Add(tree, nullptr, kTreeLastChild, 1);
  Node *c = Add(tree, &p->link, kTreeLastChild, 2);
  // The children of p go from c to d, c, so the parent's firstChild has to move as well as the
  // sibling links.
  Node *d = Add(tree, &c->link, kTreeBefore, 3);
  EXPECT_EQ(p->link.firstChild, &d->link);
  EXPECT_EQ(tree.GetPrev(&d->link, 0), &p->link); // pre-order predecessor of a first child
  EXPECT_EQ(tree.Verify(), nullptr);
  DeleteAll(tree);
}

TEST(TreeEdges, PreorderWalkClimbsOutOfDeepBranches) {
  VDicomTree tree;
  Node *a = Add(tree, nullptr, kTreeLastChild, 1);
  Node *b = Add(tree, &a->link, kTreeLastChild, 2);
  Node *c = Add(tree, &b->link, kTreeLastChild, 3);
  Node *d = Add(tree, nullptr, kTreeLastChild, 4);
  // Neither c nor its parent b has a next sibling, so the walk climbs two levels to a before it
  // finds d.
  EXPECT_EQ(tree.GetNext(&c->link, 0), &d->link);
  EXPECT_EQ(tree.GetNext(&d->link, 0), nullptr);
  EXPECT_EQ(tree.GetCount(nullptr, 1), 2u);
  EXPECT_EQ(tree.GetCount(nullptr, 0), 4u);
  // Indexes start at 0, so with four nodes 4 is one past the end.
  EXPECT_EQ(tree.FindIndex(nullptr, 0, 4), nullptr);
  EXPECT_EQ(tree.GetLevel(&c->link), 2u);
  EXPECT_EQ(tree.GetRoot(&c->link), &a->link);
  DeleteAll(tree);
}

TEST(TreeEdges, UnusablePositionsChangeNothing) {
  VDicomTree tree;
  Node *a = Add(tree, nullptr, kTreeLastChild, 1);
  EXPECT_EQ(tree.Insert(&a->link, sizeof(Node), 6), nullptr);
  // With a root already present, a null reference gives no sibling to stand beside, so both
  // positions are refused.
  EXPECT_EQ(tree.Insert(nullptr, sizeof(Node), kTreeAfter), nullptr);
  EXPECT_EQ(tree.Insert(nullptr, sizeof(Node), kTreeBefore), nullptr);
  // One byte less than the link that each node must begin with.
  EXPECT_EQ(tree.Insert(nullptr, sizeof(_DICOMLINK) - 1, kTreeLastChild), nullptr);
  EXPECT_EQ(tree.GetCount(nullptr, 0), 1u);
  EXPECT_EQ(tree.GetFirst(nullptr, 1), &a->link);
  EXPECT_EQ(tree.Verify(), nullptr);
  DeleteAll(tree);
}

TEST(TreeEdges, DeletingOnlyChildEmptiesParentList) {
  VDicomTreeEx tree;
  auto *p = tree.Insert(nullptr, sizeof(Node), kTreeLastChild);
  auto *c = tree.Insert(p, sizeof(Node), kTreeFirstChild);
  tree.Delete(p); // refused: it still has a child
  EXPECT_EQ(tree.GetCount(nullptr, 0), 2u);
  tree.Delete(c);
  EXPECT_EQ(p->firstChild, nullptr);
  EXPECT_EQ(p->lastChild, nullptr);
  tree.Delete(p);
  EXPECT_EQ(tree.GetFirst(nullptr, 1), nullptr);
}

} // namespace
