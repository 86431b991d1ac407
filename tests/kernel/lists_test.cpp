// Bitmap lists keep their own copies.
#include "kernel_fixture.h"

using namespace kernel_test;

namespace {

// Copies are checked in both directions: changing the appended bitmap must not reach the list, and
// changing a fetched one must not either.
TEST(BitmapList, AppendsCountsGetsAndReplacesCopies) {
  VtrBitmapList *list = VtrListCreate();
  ASSERT_NE(list, nullptr);
  OwnedBitmap frame;
  for (uint8_t value : {10, 20, 30}) {
    // The same record is refilled for each append. If the list kept its pixels instead of copying
    // them, the earlier items would be lost.
    Fill(frame, 2, 1, 8, {{value, value}});
    ASSERT_EQ(VtrListAppend(list, frame.get()), VTR_OK);
  }
  Row(frame.get(), 0)[0] = 99; // the list holds copies
  uint32_t count = 0;
  ASSERT_EQ(VtrListCount(list, &count), VTR_OK);
  EXPECT_EQ(count, 3u);

  OwnedBitmap item;
  ASSERT_EQ(VtrListGetItem(list, 2, item.get()), VTR_OK);
  EXPECT_EQ(Row(item.get(), 0)[0], 30);
  Row(item.get(), 0)[0] = 77; // and hands out copies
  // Fetching into a record that already holds an image replaces its contents, so the 77 written
  // above must be gone.
  ASSERT_EQ(VtrListGetItem(list, 2, item.get()), VTR_OK);
  EXPECT_EQ(Row(item.get(), 0)[0], 30);

  // The frame still holds the 99 written after its last append, which tells the replacement apart
  // from the original 20.
  ASSERT_EQ(VtrListReplaceItem(list, 1, frame.get()), VTR_OK);
  ASSERT_EQ(VtrListGetItem(list, 1, item.get()), VTR_OK);
  EXPECT_EQ(Row(item.get(), 0)[0], 99);
  // Replacing item 1 must leave its neighbour untouched.
  ASSERT_EQ(VtrListGetItem(list, 0, item.get()), VTR_OK);
  EXPECT_EQ(Row(item.get(), 0)[0], 10);
  VtrListDestroy(list);
}

// Each frame stores its own position, so an item lost or misplaced while the list grows shows up
// as a wrong value.
TEST(BitmapList, GrowsPastItsFirstBlock) {
  VtrBitmapList *list = VtrListCreate();
  OwnedBitmap frame;
  for (int i = 0; i < 40; ++i) {
    Fill(frame, 1, 1, 8, {{static_cast<uint8_t>(i)}});
    ASSERT_EQ(VtrListAppend(list, frame.get()), VTR_OK);
  }
  OwnedBitmap item;
  for (uint32_t i : {0u, 8u, 39u}) {
    ASSERT_EQ(VtrListGetItem(list, i, item.get()), VTR_OK);
    EXPECT_EQ(Row(item.get(), 0)[0], i);
  }
  VtrListDestroy(list);
}

TEST(BitmapList, RefusesBadIndexesAndArguments) {
  VtrBitmapList *list = VtrListCreate();
  OwnedBitmap frame, item;
  Fill(frame, 1, 1, 8, {{1}});
  ASSERT_EQ(VtrListAppend(list, frame.get()), VTR_OK);
  // The list has one item, so index 1 is the first one past the end.
  EXPECT_EQ(VtrListGetItem(list, 1, item.get()), VTR_ERROR_RANGE);
  EXPECT_EQ(VtrListReplaceItem(list, 1, frame.get()), VTR_ERROR_RANGE);
  EXPECT_EQ(VtrListGetItem(nullptr, 0, item.get()), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrListAppend(list, nullptr), VTR_ERROR_ARGUMENT);
  // A plain copy of the record that shares the frame's pixels. It is deliberately not an
  // OwnedBitmap, which would release those pixels a second time.
  struct_VANTRO_Bitmap wrong = frame.b;
  wrong.size = 164;
  EXPECT_EQ(VtrListAppend(list, &wrong), VTR_ERROR_RECORD_SIZE);
  // The record size is checked for a receiving record as well as for a source.
  EXPECT_EQ(VtrListGetItem(list, 0, &wrong), VTR_ERROR_RECORD_SIZE);
  uint32_t count = 0;
  ASSERT_EQ(VtrListCount(list, &count), VTR_OK);
  EXPECT_EQ(count, 1u) << "failed appends add nothing";
  EXPECT_EQ(VtrListCount(nullptr, &count), VTR_ERROR_ARGUMENT);
  VtrListDestroy(list);
  // Destroying a null list must simply return.
  VtrListDestroy(nullptr);
}

} // namespace
