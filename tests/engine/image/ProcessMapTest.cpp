/*
 * Checks the storage side of a map of 32-bit values: making and resizing it, the used range of
 * each row, copies, fills, and dumps to and from streams. Most tests build a small map, put known
 * values in it and read them back one at a time, so a wrong row stride or a shared block shows as
 * a wrong number. The banded tests pin the processor count to four, assert that the test host
 * offers a bank queue, and then compare the result with a plain dump or with zeros. Host handles
 * are stood in for by byte vectors, which lets a test read a finished dump directly.
 */
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMap.h"

#include "foundation/LException.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "params/RPXStreamOutHandle.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"
#include "zktport/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Opens the protected helpers the tests reach.
class OpenMap : public ProcessMap {
public:
    using ProcessMap::ClearOutsideBox;
    using ProcessMap::GetMap;
    using ProcessMap::ProcessMap;
};

// Each value encodes its own place, so a wrong one tells where it came from: 102 is row 1, column
// 2. The values stay distinct only while the map is at most 100 columns wide.
void FillCounting(ProcessMap& m) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, r * 100 + c);
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing. A result of 0
// means that nothing was thrown; an exception of a type other than LException passes through to
// the test.
SInt32 ErrorOf(void (*f)()) {
    try {
        f();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

} // namespace

TEST(ProcessMap, WholeImageMapUsesEveryRowAndBoxIsItsSize) {
    ProcessMap m(3, 5, kProcessMapFixed);
    EXPECT_TRUE(m.IsValid());
    // The rectangle is given as top, left, bottom, right, so 3 rows by 5 columns has its bottom at
    // 3 and its right at 5.
    EXPECT_EQ(ShortRect(0, 0, 3, 5), m.Box());
    for (SInt32 r = 0; r < 3; ++r) {
        EXPECT_TRUE(m.IsLineUsed(r));
        EXPECT_EQ(0, m.GetLineStart(r));
        EXPECT_EQ(5, m.GetLineEnd(r));
        for (SInt32 c = 0; c < 5; ++c)
            EXPECT_EQ(0, m.MapValue(r, c));
    }
    ProcessMap empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(ShortRect(0, 0, 0, 0), empty.Box());
}

TEST(ProcessMap, PartialMapUsesNoRowButAddressesEveryRow) {
    ProcessMap m(4, 6, false, false, kProcessMapLevels);
    bool used[4];
    SInt32 starts[4], ends[4];
    // Fills one entry per row in each array, which is why all three are as long as the map is
    // high.
    m.CopyLineRanges(used, starts, ends);
    for (SInt32 r = 0; r < 4; ++r) {
        EXPECT_FALSE(used[r]);
        EXPECT_EQ(0, starts[r]);
        EXPECT_EQ(m[r], m.MapLineStart(r));
        // Rows lie back to back with a stride equal to the width, here 6 values, whether or not
        // they are marked used.
        EXPECT_EQ(m.MapLineStart(0) + 6 * r, m.MapLineStart(r));
    }
    SInt32* p = m.MapAddress(1, 2);
    // Moves the caller's own pointer down one row in the same column.
    m.MapLineDown(p);
    EXPECT_EQ(m.MapAddress(2, 2), p);
    m.SetMapValue(3, 2, 7);
    m.AddMapValue(3, 2, -9);
    // The pointer fixes the column and the second argument counts rows down from it, so this reads
    // row 3, column 2: 7 - 9 = -2.
    EXPECT_EQ(-2, m.ColumnValue(m.MapAddress(0, 2), 3));
    EXPECT_EQ(m.MapAddress(3, 2), m.ColumnAddress(m.MapAddress(0, 2), 3));
}

TEST(ProcessMap, SizeKeepsLargeEnoughBlocksAndReallocatesTallerOnes) {
    OpenMap m(4, 6, kProcessMapLevels);
    FillCounting(m);
    SInt32* block = m.GetMap();
    // The 15 values fit in the block made for 24 and the height does not grow, so the address must
    // not change, though the stride drops from 6 to 5.
    m.Size(ShortRect(0, 0, 3, 5));
    EXPECT_EQ(block, m.GetMap());
    EXPECT_EQ(3, m.Height());
    EXPECT_EQ(5, m.Width());
    EXPECT_EQ(block + 5, m.MapLineStart(1));
    EXPECT_EQ(5, m.MapValue(1, 0)); // old row 0, column 5: the block is kept as it was
    EXPECT_EQ(ShortRect(0, 0, 3, 5), m.Box());

    // Ten values would fit in the old block, but that block still holds the counting pattern: row
    // 0, column 1 would read 1 there. Zeros throughout show that the map was made afresh.
    m.Size(ShortRect(0, 0, 5, 2)); // fewer values but taller
    EXPECT_EQ(5, m.Height());
    for (SInt32 r = 0; r < 5; ++r)
        for (SInt32 c = 0; c < 2; ++c)
            EXPECT_EQ(0, m.MapValue(r, c));

    // Only the extent counts: 4 - 2 = 2 rows and 6 - 3 = 3 columns, with the box moved back to the
    // origin.
    m.Size(ShortRect(2, 3, 4, 6), true, false); // from a rectangle not at the origin
    EXPECT_EQ(ShortRect(0, 0, 2, 3), m.Box());
    EXPECT_FALSE(m.IsLineUsed(0));
    EXPECT_FALSE(m.IsLineUsed(1));
}

TEST(ProcessMap, BadSizesThrowAndLeaveNoDanglingBlocks) {
    EXPECT_EQ(paramErr, ErrorOf([] { ProcessMap m(-1, 4, kProcessMapLevels); }));
    EXPECT_EQ(paramErr, ErrorOf([] { ProcessMap m(4, -1, false, true, kProcessMapLevels); }));
    // The product is 10,000,000,000 values, beyond 32 bits. A count kept in 32 bits would wrap to
    // 1,410,065,408, so the size has to be refused as too much memory.
    EXPECT_EQ(memFullErr, ErrorOf([] { ProcessMap m(100000, 100000, kProcessMapLevels); }));

    ProcessMap m(2, 2, kProcessMapLevels);
    // The failure hits a map that already owns blocks; it must end up invalid with height 0, not
    // keep its old size over released memory.
    EXPECT_THROW(m.CreateMap(70000, 70000), LException);
    EXPECT_FALSE(m.IsValid());
    EXPECT_EQ(0, m.Height());
    // Nothing is left to reuse: a smaller size allocates afresh.
    m.Size(ShortRect(0, 0, 1, 1));
    m.SetMapValue(0, 0, 3);
    EXPECT_EQ(3, m.MapValue(0, 0));
    // The bottom, 2, lies above the top, 5, which would give a height of -3.
    EXPECT_THROW(m.Size(ShortRect(5, 0, 2, 1)), LException);
}

TEST(ProcessMap, CopiesOwnTheirBlocks) {
    ProcessMap a(2, 3, false, false, kProcessMapFixed);
    a.SetLineUsed(1, true);
    a.SetLineStart(1, 1);
    a.SetLineEnd(1, 2);
    a.SetPad(4);
    a.SetDownSample(2);
    FillCounting(a);

    // Starts with another size and data type, so the assignment has to replace every property
    // checked below and not just the values.
    ProcessMap b(5, 5, kProcessMapLevels);
    b = a;
    EXPECT_NE(a.MapLineStart(0), b.MapLineStart(0));
    EXPECT_EQ(a.Box(), b.Box());
    EXPECT_EQ(kProcessMapFixed, b.GetDataType());
    EXPECT_EQ(4, b.Pad());
    EXPECT_FALSE(b.IsLineUsed(0));
    EXPECT_TRUE(b.IsLineUsed(1));
    EXPECT_EQ(1, b.GetLineStart(1));
    EXPECT_EQ(2, b.GetLineEnd(1));
    EXPECT_EQ(102, b.MapValue(1, 2));
    b.SetMapValue(0, 0, 99);
    EXPECT_EQ(0, a.MapValue(0, 0));

    ProcessMap c(b);
    c.SetMapValue(1, 2, -1);
    EXPECT_EQ(102, b.MapValue(1, 2));
    // Self-assignment must keep the block: releasing it before copying would lose the -1 written
    // above.
    c = c;
    EXPECT_EQ(-1, c.MapValue(1, 2));
    ProcessMap empty;
    c = empty;
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(0, c.Height());
}

TEST(ProcessMap, FillsAndLineClears) {
    ProcessMap m(3, 4, kProcessMapLevels);
    m.Set(5);
    for (SInt32 r = 0; r < 3; ++r)
        for (SInt32 c = 0; c < 4; ++c)
            EXPECT_EQ(5, m.MapValue(r, c));
    // The arguments are value, row, first column and end column, with the end excluded: columns 1
    // and 2 of row 1 become 0.
    m.SetLine(0, 1, 1, 3);
    EXPECT_EQ((std::vector<SInt32>{5, 0, 0, 5}), std::vector<SInt32>(m[1], m[1] + 4));
    m.SetLine(-7, 2, 3, 3); // empty range
    m.SetLine(-7, 0);
    m.ClearLine(2, 0, 2);
    EXPECT_EQ((std::vector<SInt32>{-7, -7, -7, -7}), std::vector<SInt32>(m[0], m[0] + 4));
    EXPECT_EQ((std::vector<SInt32>{0, 0, 5, 5}), std::vector<SInt32>(m[2], m[2] + 4));
    m.ClearLine(0);
    EXPECT_EQ((std::vector<SInt32>{0, 0, 0, 0}), std::vector<SInt32>(m[0], m[0] + 4));
    m.Set(0);
    for (SInt32 r = 0; r < 3; ++r)
        for (SInt32 c = 0; c < 4; ++c)
            EXPECT_EQ(0, m.MapValue(r, c));
}

TEST(ProcessMap, ClearOutsideBoxKeepsOnlyThePlacedBox) {
    OpenMap m(6, 8, kProcessMapLevels);
    m.Set(1);
    LongPoint offset;
    offset.h = 2; // columns 2..5
    offset.v = 1; // rows 1..4
    m.ClearOutsideBox(ShortRect(0, 0, 4, 4), offset);
    for (SInt32 r = 0; r < 6; ++r)
        for (SInt32 c = 0; c < 8; ++c)
            EXPECT_EQ((r >= 1 && r <= 4 && c >= 2 && c <= 5) ? 1 : 0, m.MapValue(r, c))
                << r << "," << c;
    // A box reaching past the map clears only what lies in it.
    m.Set(1);
    // The box now covers columns 6 to 9 and rows -2 to 1, so only rows 0 and 1 of columns 6 and 7
    // overlap the map and keep their 1.
    offset.h = 6;
    offset.v = -2;
    m.ClearOutsideBox(ShortRect(0, 0, 4, 4), offset);
    EXPECT_EQ(1, m.MapValue(1, 7));
    EXPECT_EQ(0, m.MapValue(1, 5));
    EXPECT_EQ(0, m.MapValue(2, 7));
}

TEST(ProcessMap, CopyToCopiesEveryRowIntoALargerMap) {
    ProcessMap src(2, 3, kProcessMapLevels), dst(3, 4, kProcessMapLevels);
    FillCounting(src);
    dst.Set(-1);
    // The strides differ, 3 against 4, so the copy has to go row by row; one flat run would put
    // 100 at row 0, column 3. Column 3 and row 2 of the target keep their -1.
    src.CopyTo(dst);
    EXPECT_EQ((std::vector<SInt32>{100, 101, 102, -1}), std::vector<SInt32>(dst[1], dst[1] + 4));
    EXPECT_EQ(-1, dst.MapValue(2, 0));
}

namespace {

// Host handles as byte vectors.
class VectorHandles : public RPXHandleCallbacks {
public:
    // The handle is the address of the vector itself. Each vector sits behind its own pointer, so
    // that address holds when the list grows.
    RPXHandle NewHandle(int32_t size) override {
        fLive.push_back(std::make_unique<std::vector<uint8_t>>(size_t(size)));
        return fLive.back().get();
    }
    void* LockHandle(RPXHandle h) override { return h ? Bytes(h).data() : nullptr; }
    void UnlockHandle(RPXHandle) override {}
    // Does nothing, so the bytes stay readable until this object is destroyed, and a handle must
    // not be used after that.
    void DisposeHandle(RPXHandle) override {}
    int32_t GetHandleSize(RPXHandle h) override { return h ? int32_t(Bytes(h).size()) : 0; }
    static std::vector<uint8_t>& Bytes(RPXHandle h) {
        return *static_cast<std::vector<uint8_t>*>(h);
    }

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> fLive;
};

} // namespace

// The dump copied in bands on four workers, straight into a host handle,
// holds the bytes of the plain dump, for a map tall enough to split.
TEST(ProcessMap, BandedDumpIntoAHostHandleIsThePlainDump) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    ProcessMap m(301, 7, kProcessMapLevels);
    // Every value is distinct, since 6 * 77 = 462 is less than the step of 1000 between rows; a
    // band written at the wrong place therefore changes the bytes.
    for (SInt32 r = 0; r < 301; ++r)
        for (SInt32 c = 0; c < 7; ++c)
            m.SetMapValue(r, c, r * 1000 - c * 77);
    VectorHandles handles;
    RPXHandle plain = nullptr, banded = nullptr;
    // Both streams write the same leading word first, so the dump begins 4 bytes into the handle
    // and the banded copy has to honour that offset.
    for (RPXHandle* h : {&plain, &banded}) {
        RPXStreamOutHandle<BigEndian> out(handles, *h, 4);
        out << int32_t(5);
        if (h == &plain)
            m.WriteMapData(&out);
        else
            m.WriteMapDataInBands(&out, &host);
        EXPECT_EQ(0, out.GetError());
    }
    ASSERT_EQ(size_t(4 + 301 * 7 * 4), VectorHandles::Bytes(plain).size());
    EXPECT_EQ(VectorHandles::Bytes(plain), VectorHandles::Bytes(banded));
}

// A map zeroed in bands is all zeros even where its block is a freed
// map's, kept dirty for reuse, and takes no context from the host.
TEST(ProcessMap, MapsZeroedInBandsAreZeroOverAReusedBlock) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    // Over a megabyte of values.
    for (int round = 0; round < 2; ++round) {
        ProcessMap m(600, 700, kProcessMapLevels, &host);
        ASSERT_TRUE(m.IsValid());
        EXPECT_EQ(nullptr, m.GetContext());
        for (SInt32 r = 0; r < 600; ++r)
            for (SInt32 c = 0; c < 700; ++c)
                ASSERT_EQ(0, m.MapValue(r, c)) << "round " << round << " at " << r << "," << c;
        // Leaves nonzero values in the block as the map is destroyed, so the second round would
        // meet them if it got the same block and a band were missed.
        m.Set(7);
    }
}

TEST(ProcessMap, RawDumpIsLittleEndianValuesAndRoundTrips) {
    ProcessMap m(2, 3, kProcessMapLevels);
    m.SetMapValue(0, 0, 1);
    m.SetMapValue(0, 2, -2);
    m.SetMapValue(1, 1, 0x12345678);
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 4);
        out << int32_t(0x0A0B0C0D); // typed values around the dump stay big-endian
        m.WriteMapData(&out);
        EXPECT_EQ(0, out.GetError());
    }
    // The header word takes 4 bytes and the 2 * 3 values take 24.
    ASSERT_EQ(4 + 24, GetHandleStructSize(h));
    const std::vector<uint8_t> bytes(h->data, h->data + 28);
    const std::vector<uint8_t> expected = {
        0x0A, 0x0B, 0x0C, 0x0D,                                                 // header word
        0x01, 0x00, 0x00, 0x00, 0,    0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF, // row 0
        0,    0,    0,    0,    0x78, 0x56, 0x34, 0x12, 0,    0,    0,    0};   // row 1
    EXPECT_EQ(expected, bytes);

    ProcessMap back(2, 3, kProcessMapLevels);
    StreamInPointer<BigEndian> in(h->data, 28);
    int32_t word = 0;
    in >> word;
    back.ReadMapData(&in);
    EXPECT_EQ(0, in.GetError());
    for (SInt32 r = 0; r < 2; ++r)
        for (SInt32 c = 0; c < 3; ++c)
            EXPECT_EQ(m.MapValue(r, c), back.MapValue(r, c));

    // A short stream leaves the map alone and says why.
    ProcessMap other(2, 3, kProcessMapLevels);
    other.Set(9);
    // After the 4-byte word 23 bytes remain, one fewer than the map needs. The first value must
    // stay 9 even though its own bytes are present, so nothing may be stored before the length is
    // known to suffice.
    StreamInPointer<BigEndian> shortIn(h->data, 27);
    shortIn >> word;
    other.ReadMapData(&shortIn);
    EXPECT_EQ(eofErr, shortIn.GetError());
    EXPECT_EQ(9, other.MapValue(0, 0));
    DisposeHandleStruct(h);
}

// A frame-sized map zeroed in bands: a block freed just before, which the
// port keeps with its bytes, reads as zeros again over every row, with a
// queue and without one; below the banded size the map is made as ever.
TEST(ProcessMap, MapZeroedInBandsReadsZerosOverAFreedMapsBlock) {
    ScopedProcessorCount pin(4);
    TestHost queued;
    ASSERT_NE(nullptr, queued.GetBankQueue());
    const struct {
        SInt32 height, width;
        Host* host;
    } cases[] = {{540, 960, &queued}, {540, 960, nullptr}, {7, 5, &queued}};
    for (const auto& c : cases) {
        {
            const size_t bytes = size_t(c.height) * size_t(c.width) * sizeof(SInt32);
            void* used = zkt_virtual_alloc_to_overwrite(bytes);
            ASSERT_NE(nullptr, used);
            // Makes every value in the block 0x5A5A5A5A before it is freed, so any row left
            // unzeroed would count as nonzero below.
            std::memset(used, 0x5A, bytes);
            VirtualFree(used, 0, MEM_RELEASE);
        }
        ProcessMap m(c.height, c.width, false, true, kProcessMapChannel, c.host);
        ASSERT_TRUE(m.IsValid());
        EXPECT_EQ(ShortRect(0, 0, SInt16(c.height), SInt16(c.width)), m.Box());
        // Counts the bad values so that a failure reports one total and not up to 518,400 separate
        // messages.
        SInt64 nonZero = 0;
        for (SInt32 r = 0; r < c.height; ++r) {
            EXPECT_TRUE(m.IsLineUsed(r));
            for (SInt32 x = 0; x < c.width; ++x)
                nonZero += m.MapValue(r, x) != 0;
        }
        EXPECT_EQ(0, nonZero) << c.height << " x " << c.width;
        // Copies and assignment carry the map's own blocks.
        ProcessMap copy(m);
        // Writes the very last value in the copy only; it reaches the original through the
        // assignment, which shows that the whole block was carried over.
        copy.SetMapValue(c.height - 1, c.width - 1, 9);
        m = copy;
        EXPECT_EQ(9, m.MapValue(c.height - 1, c.width - 1));
    }
}
