// Loading elements that come in any order: the tree is the one the sorted input gives, and the
// second occurrence of a tag on a level is dropped, at the root level and inside an item.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

#include "load_bytes.h"
#include "stream_builder.h"
#include "tree_dump.h"

namespace {

using rw::Stream;

constexpr uint32_t kElements = 3000;
constexpr uint32_t kContentSequence = 0x0040A730u;

// Private data elements of odd groups, ascending.
uint32_t TagAt(uint32_t index) {
  return (0x0009u + 2 * (index / 0x100)) << 16 | (0x1000 + index % 0x100);
}

std::string Us(uint16_t value) {
  return std::string{static_cast<char>(value), static_cast<char>(value >> 8)};
}

using Order = std::vector<uint32_t>; // indexes of the elements in the order of the input

Order Ascending() {
  Order order(kElements);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

Order HighTagFirst() {
  Order order = Ascending();
  std::rotate(order.begin(), order.end() - 1, order.end());
  return order;
}

Order Descending() {
  Order order = Ascending();
  std::reverse(order.begin(), order.end());
  return order;
}

Order Shuffled() {
  Order order = Ascending();
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  return order;
}

// Every second element ascending, then the others from both ends towards the middle.
Order Interleaved() {
  Order order;
  for (uint32_t i = 0; i < kElements; i += 2)
    order.push_back(i);
  for (uint32_t low = 1, high = kElements - 1; low <= high; low += 2, high -= 2) {
    order.push_back(low);
    if (high != low)
      order.push_back(high);
  }
  return order;
}

// The elements in the order given, each fifth one sent a second time (with another value)
// some way after its first.
void AddElements(Stream &stream, const Order &order, bool repeat) {
  std::vector<uint32_t> seen;
  for (uint32_t index : order) {
    stream.Element(TagAt(index), "US", Us(static_cast<uint16_t>(index)));
    seen.push_back(index);
    if (repeat && seen.size() % 5 == 0)
      stream.Element(TagAt(seen[seen.size() / 2]), "US", Us(0xFFFF));
  }
}

// A root level in the order given, with a sequence among its elements whose item holds the
// same elements in the same order.
std::string DataSet(const Order &order, bool repeat) {
  Stream stream(rw::kExplicitLittle);
  Order before(order.begin(), order.begin() + order.size() / 2);
  Order after(order.begin() + order.size() / 2, order.end());
  AddElements(stream, before, repeat);
  stream.Sequence(kContentSequence).Item();
  AddElements(stream, order, repeat);
  stream.ItemEnd().SequenceEnd();
  AddElements(stream, after, repeat);
  return rw::DicomFile("1.2.840.10008.1.2.1", stream);
}

struct OrderCase {
  const char *name;
  Order (*order)();
};

class LoadOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(LoadOrder, GivesTheTreeOfTheSortedInput) {
  // Values stay in the input: it lives as long as the data set.
  const std::string sortedInput = DataSet(Ascending(), false);
  const std::string input = DataSet(GetParam().order(), true);
  VDicomDS sorted;
  ASSERT_EQ(rw::Load(sorted, sortedInput, 0), VTDIC_OK);
  VDicomDS loaded;
  ASSERT_EQ(rw::Load(loaded, input, 0), VTDIC_OK);
  const std::vector<std::string> expected = rw::Dump(sorted);
  // Both levels, the sequence, its item and the transfer syntax.
  ASSERT_EQ(expected.size(), 2 * kElements + 3);
  EXPECT_EQ(rw::Dump(loaded), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LoadOrder,
    testing::Values(OrderCase{"Ascending", Ascending}, OrderCase{"HighTagFirst", HighTagFirst},
                    OrderCase{"Descending", Descending}, OrderCase{"Shuffled", Shuffled},
                    OrderCase{"Interleaved", Interleaved}),
    [](const testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

} // namespace
