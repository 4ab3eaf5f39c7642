/*
 * Exercises an array of fixed-size items whose positions count from 1, with kLastIndex naming the
 * end. Most tests fill an array with one-character items, apply one operation and compare the
 * whole content as a string. Growth that fails is reported through MemError, and the array must
 * then be unchanged and still usable.
 */
#include "platform/DynamicArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zkt;

// Items are single characters so an array reads as a string.
std::string Items(const DynamicArray& a) {
    std::string s;
    for (SInt32 i = 1; i <= a.GetCount(); ++i) {
        char c = 0;
        EXPECT_TRUE(a.FetchItemAt(i, &c));
        s += c;
    }
    return s;
}

// Inserting at kLastIndex puts the item after the last one, so the characters keep their order.
// For setting, fetching and removing, the same index means the last existing item.
void Fill(DynamicArray& a, const std::string& items) {
    for (char c : items)
        a.InsertItemsAt(1, DynamicArray::kLastIndex, &c);
}

TEST(DynamicArray, InsertAppendsPastTheEndAndClampsLowIndices) {
    DynamicArray a(1, 0);
    const char x = 'x';
    a.InsertItemsAt(3, 10, &x);
    EXPECT_EQ("xxx", Items(a));

    DynamicArray b(1, 4);
    Fill(b, "PQ");
    const char first = 'A';
    // Index 0 is taken as 1, so the item goes to the front.
    b.InsertItemsAt(1, 0, &first);
    EXPECT_EQ("APQ", Items(b));
    const char mid = 'm';
    b.InsertItemsAt(2, 3, &mid); // before item 3
    EXPECT_EQ("APmmQ", Items(b));
    b.InsertItemsAt(0, 1, &mid);
    b.InsertItemsAt(-2, 1, &mid);
    EXPECT_EQ("APmmQ", Items(b));
}

TEST(DynamicArray, InsertWithoutItemLeavesThePlacesUnwritten) {
    DynamicArray a(1, 0);
    Fill(a, "PQR");
    // Three items and two new places make 5. Places 4 and 5 hold no defined value until they are
    // set, so they are written before the content is read.
    a.InsertItemsAt(2, 4, nullptr);
    EXPECT_EQ(5, a.GetCount());
    const char s = 'S';
    a.SetItemAt(4, &s);
    a.SetItemAt(DynamicArray::kLastIndex, &s);
    EXPECT_EQ("PQRSS", Items(a));
}

// The source pointer lies inside the block that the insert enlarges and shifts. The item must
// still be copied correctly, although 'Q' itself ends up at position 502.
TEST(DynamicArray, InsertingACopyOfItsOwnItem) {
    DynamicArray a(1, 0);
    Fill(a, "PQ");
    a.InsertItemsAt(500, 1, a.GetItemPtr(2)); // the block moves as it grows
    EXPECT_EQ(std::string(500, 'Q') + "PQ", Items(a));
}

TEST(DynamicArray, FetchNamesTheLastItem) {
    DynamicArray a(1, 0);
    char c = '?';
    EXPECT_FALSE(a.FetchItemAt(DynamicArray::kLastIndex, &c));
    Fill(a, "abcde");
    EXPECT_TRUE(a.FetchItemAt(DynamicArray::kLastIndex, &c));
    EXPECT_EQ('e', c);
    EXPECT_FALSE(a.FetchItemAt(0, &c));
    EXPECT_FALSE(a.FetchItemAt(6, &c));
}

TEST(DynamicArray, RemoveItems) {
    struct Case {
        SInt32 count, index;
        const char* expected;
    } const cases[] = {
        {10, 3, "ab"}, // runs past the end: 3..5 go
        {2, 2, "ade"}, // the rest moves down
        {1, DynamicArray::kLastIndex, "abcd"},
        {DynamicArray::kLastIndex, 2, "a"},
        {1, 0, "abcde"}, // invalid index
        {1, 6, "abcde"},
        {0, 1, "abcde"}, // no count
    };
    for (const Case& c : cases) {
        DynamicArray a(1, 0);
        Fill(a, "abcde");
        a.RemoveItemsAt(c.count, c.index);
        EXPECT_EQ(c.expected, Items(a)) << c.count << " at " << c.index;
    }
}

TEST(DynamicArray, RemoveItemsShrinksTheBlock) {
    DynamicArray a(4, 0);
    const SInt32 v = 7;
    a.InsertItemsAt(100, 1, &v);
    a.RemoveItemsAt(60, 1);
    EXPECT_EQ(40, a.GetCount());
    SInt32 out = 0;
    // Item 40 was item 100 before the first 60 were removed, so its value shows that the tail was
    // moved down by whole 4-byte items.
    EXPECT_TRUE(a.FetchItemAt(40, &out));
    EXPECT_EQ(7, out);
}

// The target is the position the item has afterwards: moving 1 to 4 in PQRS takes P out, closes
// the gap and gives QRSP. A position outside 1 to 4 changes nothing.
TEST(DynamicArray, MoveAndSwap) {
    struct Case {
        SInt32 from, to;
        const char* expected;
    } const cases[] = {
        {1, 4, "QRSP"}, {4, 1, "SPQR"}, {2, 3, "PRQS"}, {DynamicArray::kLastIndex, 2, "PSQR"},
        {2, 2, "PQRS"}, {0, 2, "PQRS"}, {1, 5, "PQRS"},
    };
    for (const Case& c : cases) {
        DynamicArray a(1, 0);
        Fill(a, "PQRS");
        a.MoveItem(c.from, c.to);
        EXPECT_EQ(c.expected, Items(a)) << c.from << " to " << c.to;
    }
    DynamicArray a(1, 0);
    Fill(a, "PQRS");
    a.SwapItems(1, DynamicArray::kLastIndex);
    EXPECT_EQ("SQRP", Items(a));
    a.SwapItems(2, 9);
    EXPECT_EQ("SQRP", Items(a));
}

TEST(DynamicArray, FindAndRemoveTheFirstEqualItem) {
    DynamicArray a(1, 0);
    Fill(a, "xyzy");
    const char y = 'y', w = 'w';
    // Positions start at 1, which leaves 0 free to mean that no item is equal.
    EXPECT_EQ(2, a.FetchIndexOf(&y));
    EXPECT_EQ(0, a.FetchIndexOf(&w));
    a.Remove(&y);
    EXPECT_EQ("xzy", Items(a));
    a.Remove(&w);
    EXPECT_EQ("xzy", Items(a));
}

TEST(DynamicArray, CurrentIndexAndRemoveAll) {
    DynamicArray a(1, 0);
    Fill(a, "abc");
    a.SetCurrent(2);
    EXPECT_EQ(2, a.GetCurrent());
    a.RemoveAllItems();
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(0, a.GetCurrent());
    Fill(a, "d");
    EXPECT_EQ("d", Items(a));
}

// Sizes the block cannot have leave the array as it was, with -108.
TEST(DynamicArray, FailedGrowthChangesNothing) {
    DynamicArray a(1 << 20, 0);
    std::string item(1 << 20, 'q');
    a.InsertItemsAt(2, 1, item.data());
    ASSERT_EQ(noErr, MemError());
    // Items are 1 MB each, so 5000 more would need over 4 GB, and 0x7FFFFFFF more would also take
    // the count of 2 past the signed 32-bit range.
    for (SInt32 count : {SInt32(5000), SInt32(0x7FFFFFFF)}) {
        a.InsertItemsAt(count, 1, item.data());
        EXPECT_EQ(memFullErr, MemError());
        EXPECT_EQ(2, a.GetCount());
    }
    std::string out(1 << 20, 0);
    EXPECT_TRUE(a.FetchItemAt(2, &out[0]));
    EXPECT_EQ(item, out);

    // Items of size 0 need no memory, so this reaches the limit of the count alone.
    DynamicArray tiny(0, 0);
    tiny.InsertItemsAt(0x7FFFFFFF, 1, nullptr);
    tiny.InsertItemsAt(0x7FFFFFFF, 1, nullptr); // the count cannot pass 32 bits
    EXPECT_EQ(memFullErr, MemError());
    EXPECT_EQ(0x7FFFFFFF, tiny.GetCount());

    // 0x10000 items of 0x10000 bytes make exactly 2^32, which would wrap to 0 in a 32-bit product.
    DynamicArray huge(0x10000, 0x10000); // 4 GB: refused
    EXPECT_EQ(memFullErr, MemError());
    EXPECT_EQ(0, huge.GetCount());
    huge.InsertItemsAt(1, 1, item.data()); // a possible size still works
    EXPECT_EQ(1, huge.GetCount());
}

} // namespace
