// Randomised inserts and deletes on the tree, every walk checked against a plain model: a list
// of children per node.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include <vtdic/tree.h>

namespace {

// Applies random inserts and deletes to a real tree and to a simple Model side by side, then
// requires every query on the tree to agree with the model. Harness picks the operations, predicts
// from the model whether and where an insert lands, and keeps a map from id to link so that both
// sides can name the same node. Ids tie the two together, with 0 for no node. Seeds are fixed, so
// a failing run can be repeated.
struct Node {
  _DICOMLINK link;
  int id;
};

int IdOf(const _DICOMLINK *link) { return link ? reinterpret_cast<const Node *>(link)->id : 0; }

// The model: id 0 stands for "none" and is also the root level.
class Model {
public:
  // Creates an empty list for an unknown id, unlike the const lookups, which throw when the id is
  // missing.
  std::vector<int> &ListOf(int parent) { return children_[parent]; }
  int Parent(int id) const { return parent_.at(id); }
  bool Empty() const { return children_.at(0).empty(); }

  void Link(int id, int parent, size_t index) {
    auto &list = children_[parent];
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), id);
    parent_[id] = parent;
    // Gives the new node its own empty child list at once, even though nothing is stored yet.
    children_[id];
  }
  // The node must have no children: theirs would keep naming a parent that is gone. The parent is
  // looked up first, since its entry is erased here.
  void Unlink(int id) {
    auto &list = children_[parent_[id]];
    list.erase(std::find(list.begin(), list.end(), id));
    parent_.erase(id);
    children_.erase(id);
  }
  size_t IndexInList(int id) {
    auto &list = children_[parent_[id]];
    return static_cast<size_t>(std::find(list.begin(), list.end(), id) - list.begin());
  }
  std::vector<int> Preorder() {
    std::vector<int> out;
    // Starts at the root level, whose own id 0 is not put in the result.
    Walk(0, out);
    return out;
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto &entry : parent_)
      ids.push_back(entry.first);
    return ids;
  }
  // Counts the ancestors, so a root has depth 0 and its child depth 1.
  uint32_t Depth(int id) const {
    uint32_t depth = 0;
    for (int p = parent_.at(id); p; p = parent_.at(p))
      ++depth;
    return depth;
  }
  int Root(int id) const {
    while (parent_.at(id))
      id = parent_.at(id);
    return id;
  }

private:
  void Walk(int id, std::vector<int> &out) {
    for (int child : children_[id]) {
      out.push_back(child);
      Walk(child, out);
    }
  }
  std::map<int, int> parent_;
  // The root level's list exists from the start, so Empty can use at(0) before anything has been
  // linked.
  std::map<int, std::vector<int>> children_{{0, {}}};
};

template <class Tree> class Harness {
public:
  explicit Harness(uint32_t seed) : random_(seed) {}
  ~Harness() {
    // Goes from the back of the pre-order, where a node has no children left and Delete cannot
    // refuse it.
    while (_DICOMLINK *last = tree_.GetLast(nullptr, 0))
      tree_.Delete(last);
  }

  void Run(int operations) {
    for (int step = 0; step < operations; ++step) {
      // Values 0 to 5 of ten insert, so about six steps in ten add a node and the tree tends to
      // grow. An empty model forces an insert.
      if (std::uniform_int_distribution<int>(0, 9)(random_) < 6 || model_.Empty())
        Insert();
      else
        Delete();
      // The full comparison is quadratic in the tree's size: not after every step.
      if (step % 8 == 0)
        CheckWalks();
      if (step % 64 == 0) {
        ASSERT_EQ(tree_.Verify(), nullptr) << "step " << step;
      }
      // A failed ASSERT leaves only the helper it is in, so the loop has to stop itself before it
      // works on with a tree and a model that disagree.
      if (HasFatalFailure())
        return;
    }
    CheckWalks();
    EXPECT_EQ(tree_.Verify(), nullptr);
  }

private:
  static bool HasFatalFailure() { return ::testing::Test::HasFatalFailure(); }

  int RandomId() {
    std::vector<int> ids = model_.Ids();
    // About one pick in eight is 0 even when nodes exist, so null references and null deletes are
    // exercised as well.
    if (ids.empty() || std::uniform_int_distribution<int>(0, 7)(random_) == 0)
      return 0;
    return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random_)];
  }

  void Insert() {
    const int ref = RandomId();
    // The range reaches past kTreeBefore on purpose, so that unknown positions are tried too.
    const uint16_t position = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 7)(random_));
    _DICOMLINK *reference = ref ? nodes_[ref] : nullptr;
    const uint32_t countBefore = tree_.GetCount(nullptr, 0);

    // Where the model expects the node; refused calls must leave everything as it was.
    bool refused = position > kTreeBefore;
    int parent = 0;
    size_t index = 0;
    switch (position) {
    case kTreeFirstChild:
    case kTreeLastChild:
      parent = ref;
      index = position == kTreeFirstChild ? 0 : model_.ListOf(parent).size();
      break;
    case kTreeFirstInList:
    case kTreeLastInList:
      parent = ref ? model_.Parent(ref) : 0;
      index = position == kTreeFirstInList ? 0 : model_.ListOf(parent).size();
      break;
    case kTreeAfter:
    case kTreeBefore:
      // Without a reference these two work only in an empty tree, where the node becomes the first
      // root and the initial parent 0 and index 0 already fit.
      if (!ref) {
        refused = !model_.Empty();
        break;
      }
      parent = model_.Parent(ref);
      // In the list 5, 9 with reference 9, before gives index 1 and after gives index 2, the end
      // of the list.
      index = model_.IndexInList(ref) + (position == kTreeAfter ? 1 : 0);
      break;
    }

    auto *node = reinterpret_cast<Node *>(tree_.Insert(reference, sizeof(Node), position));
    if (refused) {
      ASSERT_EQ(node, nullptr) << "position " << position << " ref " << ref;
      ASSERT_EQ(tree_.GetCount(nullptr, 0), countBefore);
      return;
    }
    ASSERT_NE(node, nullptr) << "position " << position << " ref " << ref;
    ASSERT_EQ(node->id, 0); // zero-filled
    node->id = nextId_++;
    // The link is kept for later calls, which relies on the tree leaving a node at its address
    // until it is deleted.
    nodes_[node->id] = &node->link;
    model_.Link(node->id, parent, index);
  }

  void Delete() {
    const int id = RandomId();
    if (!id) {
      tree_.Delete(nullptr); // ignored
      return;
    }
    // The tree is asked before the model is consulted. Had it removed a node that still has
    // children, the two would differ and the next CheckWalks would fail.
    tree_.Delete(nodes_[id]);
    if (!model_.ListOf(id).empty())
      return; // refused: the node still has children
    nodes_.erase(id);
    model_.Unlink(id);
  }

  void CheckWalks() {
    const std::vector<int> order = model_.Preorder();
    ASSERT_EQ(tree_.GetCount(nullptr, 0), order.size());
    // A null start with the flag 1 counts only the root level; with 0 it counts the whole tree.
    ASSERT_EQ(tree_.GetCount(nullptr, 1), model_.ListOf(0).size());
    ASSERT_EQ(IdOf(tree_.GetFirst(nullptr, 0)), order.empty() ? 0 : order.front());
    ASSERT_EQ(IdOf(tree_.GetLast(nullptr, 0)), order.empty() ? 0 : order.back());
    ASSERT_EQ(tree_.FindIndex(nullptr, 0, static_cast<uint32_t>(order.size())), nullptr);

    for (size_t i = 0; i < order.size(); ++i) {
      const int id = order[i];
      _DICOMLINK *link = nodes_[id];
      const int parent = model_.Parent(id);
      // These references stay valid through the loop because the model is only queried and map
      // entries do not move.
      const std::vector<int> &list = model_.ListOf(parent);
      const std::vector<int> &children = model_.ListOf(id);
      const size_t at = model_.IndexInList(id);

      ASSERT_EQ(IdOf(tree_.GetNext(link, 0)), i + 1 < order.size() ? order[i + 1] : 0) << id;
      ASSERT_EQ(IdOf(tree_.GetPrev(link, 0)), i > 0 ? order[i - 1] : 0) << id;
      ASSERT_EQ(IdOf(tree_.FindIndex(nullptr, 0, static_cast<uint32_t>(i))), id);
      ASSERT_EQ(IdOf(tree_.GetNext(link, 1)), at + 1 < list.size() ? list[at + 1] : 0) << id;
      ASSERT_EQ(IdOf(tree_.GetPrev(link, 1)), at > 0 ? list[at - 1] : 0) << id;
      // First, last and count must be the same from whichever sibling the call starts, so they are
      // compared with the whole list for every member.
      ASSERT_EQ(IdOf(tree_.GetFirst(link, 1)), list.front()) << id;
      ASSERT_EQ(IdOf(tree_.GetLast(link, 1)), list.back()) << id;
      ASSERT_EQ(tree_.GetCount(link, 1), list.size()) << id;
      ASSERT_EQ(IdOf(tree_.FindIndex(link, 1, static_cast<uint32_t>(at))), id);
      ASSERT_EQ(tree_.FindIndex(link, 1, static_cast<uint32_t>(list.size())), nullptr);
      // A root has no parent link, which IdOf turns into 0, the model's id for the root level.
      ASSERT_EQ(IdOf(tree_.GetParent(link)), parent) << id;
      ASSERT_EQ(IdOf(tree_.GetChild(link)), children.empty() ? 0 : children.front()) << id;
      ASSERT_EQ(tree_.GetLevel(link), model_.Depth(id)) << id;
      ASSERT_EQ(IdOf(tree_.GetRoot(link)), model_.Root(id)) << id;
    }
  }

  std::mt19937 random_;
  Tree tree_;
  Model model_;
  std::map<int, _DICOMLINK *> nodes_;
  // Starts at 1 and is never reused, so 0 stays free for no node and a stale id cannot match a
  // newer node.
  int nextId_ = 1;
};

TEST(TreeModel, RandomInsertsAndDeletesMatchTheModel) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // The harness is a temporary, so its tree is emptied at the end of this statement and each
    // seed starts afresh.
    Harness<VDicomTree>(seed).Run(3000);
    if (HasFatalFailure())
      return;
  }
}

TEST(TreeModel, KernelAllocatedTreeMatchesTheModel) { Harness<VDicomTreeEx>(7).Run(3000); }

} // namespace
