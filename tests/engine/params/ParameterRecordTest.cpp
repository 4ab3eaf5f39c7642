/*
 * Checks ParameterRecord, which holds one key's value, interpolation code, lock and six curve
 * controls, as it is built, copied, written, read, interpolated and moved by its handles. The
 * serialised forms are byte arrays laid out by hand, so the writer is compared with them and the
 * reader starts from them, never from the writer's own output. How a record is read depends on the
 * version set on the stream beforehand, and how its value is mixed depends on the parameter ID, so
 * the IDs in the tables are not interchangeable. The last test covers MixParameterDefault, which
 * pulls a value toward its parameter's default.
 */
#include "params/ParameterRecord.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

using Bytes = std::vector<uint8_t>;

// Returns exactly the bytes the record writes. The writer makes the handle itself through the
// reference to h, and the bytes are copied out before the handle is disposed.
Bytes WriteRecord(const ParameterRecord& r, uint32_t id) {
    HandleStruct* h = nullptr;
    {
        // The writer must be gone before the size is read: it cuts the handle down to the bytes
        // written when it is destroyed. Until then the handle has its first 64 bytes, and an
        // 8-byte record would compare unequal.
        StreamOutHandle<BigEndian> out(h, 64);
        r.Write(out, id);
        EXPECT_EQ(0, out.GetError());
    }
    Bytes b(h->data, h->data + GetHandleStructSize(h));
    DisposeHandleStruct(h);
    return b;
}

// Builds a curved record whose six controls all differ from the ones the constructor sets up. The
// numbers are exact in binary, so the tests can compare them with EXPECT_EQ.
ParameterRecord Curve(uint32_t id, float value) {
    ParameterRecord r(id, ParameterRecord::kCurve);
    r.SetFloat(value);
    const float c[6] = {1.0f, -1.0f, 0.25f, -0.25f, 2.0f, -2.0f};
    for (uint16_t i = 0; i < 6; ++i)
        r.SetControlRelative(i, c[i]);
    return r;
}

// The serialised records, laid out by hand: value, interpolation, lock, and
// six controls for a curved key.
const Bytes kNumber = {0x42, 0x48, 0x00, 0x00, 0x00, 0x05, 0x00, 0x01}; // 50.0, linear, locked
// The colour is alpha 0x11, red 0x22, green 0x33, blue 0x44. Alpha is the lowest byte of the cell,
// so the cell is 0x44332211 and a big-endian write puts blue first.
const Bytes kColour = {0x44, 0x33, 0x22, 0x11, 0x00, 0x04, 0x00, 0x00}; // blue first, hold
const Bytes kCurve = {0x3F, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,   // 0.5, curve
                      0x3F, 0x80, 0x00, 0x00, 0xBF, 0x80, 0x00, 0x00,   // 1, -1
                      0x3E, 0x80, 0x00, 0x00, 0xBE, 0x80, 0x00, 0x00,   // 0.25, -0.25
                      0x40, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};  // 2, -2

} // namespace

TEST(ParameterRecord, ConstructionAndCopies) {
    ParameterRecord plain;
    EXPECT_EQ(0, plain.GetInterpolation());
    EXPECT_EQ(0, plain.GetLocked());
    EXPECT_EQ(0u, plain.GetParameterID());
    EXPECT_EQ(0.0f, plain.GetFloat());
    // A default record starts with controls of -0.2 and 0.2, unlike the 0 and -0 of a record built
    // with an ID below.
    EXPECT_EQ(-0.2f, plain.GetControlRelative(0));
    EXPECT_EQ(0.2f, plain.GetControlRelative(1));

    ParameterRecord pos(4, ParameterRecord::kLinear);
    // The value was never set: 0.5 comes from the constructor, given only ID 4 and the
    // interpolation code.
    EXPECT_EQ(0.5f, pos.GetFloat());
    EXPECT_EQ(9u, pos.GetMasterParamNo());
    // -0.0f equals 0.0f in a float comparison, so the second entry accepts a zero of either sign.
    const float initial[6] = {0.0f, -0.0f, 0.1f, -0.1f, 0.1f, -0.1f};
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(initial[i], pos.GetControlRelative(i));

    // The record is built with 0x00713FF1, which is this ID with the bits 0x3000 added. Building
    // it adds a description under the ID without those bits, which is what the last check looks
    // up.
    const uint32_t undescribed = 0x00710FF1;
    ParameterRecord none(undescribed | 0x3000, ParameterRecord::kHold);
    EXPECT_EQ(0, none.GetValue().GetLong());
    EXPECT_EQ(0, none.GetLocked());
    EXPECT_TRUE(none.GetParamInfo().exists(undescribed)); // the folded ID is described now

    ParameterRecord curved = Curve(4, 0.75f);
    curved.SetLocked(1);
    // The copy takes value, interpolation, lock and ID but not the controls. The source holds 1,
    // -1, 0.25 and so on, yet the copy is back at the initial 0, -0, 0.1, -0.1, 0.1, -0.1.
    ParameterRecord copy(curved);
    EXPECT_EQ(0.75f, copy.GetFloat());
    EXPECT_EQ(ParameterRecord::kCurve, copy.GetInterpolation());
    EXPECT_EQ(1, copy.GetLocked());
    EXPECT_EQ(4u, copy.GetParameterID());
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(initial[i], copy.GetControlRelative(i));
    // Past the six controls nothing is read or written.
    copy.SetControlRelative(6, 5.0f);
    EXPECT_EQ(0.0f, copy.GetControlRelative(6));
    copy.ResetControl(200, 1.0f);
    // Control 4 still has its initial 0.1 after both calls with an index out of range; the second
    // argument of 0 adds nothing to it.
    EXPECT_EQ(0.1f, copy.GetXYVelocityControl(4, 0.0f));
}

// Only a curved record writes its controls. The linear and hold records end after 8 bytes, while
// the curved one goes on for six floats, 8 + 24 = 32 bytes.
TEST(ParameterRecord, WritesTheHandLaidBytes) {
    ParameterRecord number(3, ParameterRecord::kLinear);
    number.SetFloat(50.0f);
    number.SetLocked(1);
    EXPECT_EQ(kNumber, WriteRecord(number, 3));

    ParameterRecord colour(59, ParameterRecord::kHold);
    colour.SetValue(ParameterValue(Pix32(0x11, 0x22, 0x33, 0x44)));
    EXPECT_EQ(kColour, WriteRecord(colour, 59));

    EXPECT_EQ(kCurve, WriteRecord(Curve(4, 0.5f), 4));
}

TEST(ParameterRecord, ReadsTheNewestLayout) {
    StreamInPointer<BigEndian> in(kNumber.data(), int32_t(kNumber.size()));
    in.SetStreamVersion(15);
    ParameterRecord r;
    r.Read(in, 3);
    EXPECT_EQ(3u, r.GetParameterID());
    EXPECT_EQ(50.0f, r.GetFloat());
    EXPECT_EQ(ParameterRecord::kLinear, r.GetInterpolation());
    EXPECT_EQ(1, r.GetLocked());

    StreamInPointer<BigEndian> col(kColour.data(), int32_t(kColour.size()));
    col.SetStreamVersion(15);
    // The same record is read again, so the lock of 1 left by the number has to be replaced by the
    // colour's 0.
    r.Read(col, 59);
    Pix32 p = r.GetValue().GetPix32();
    EXPECT_EQ(0x11, p.alpha);
    EXPECT_EQ(0x22, p.red);
    EXPECT_EQ(0x33, p.green);
    EXPECT_EQ(0x44, p.blue);
    EXPECT_EQ(ParameterRecord::kHold, r.GetInterpolation());
    EXPECT_EQ(0, r.GetLocked());

    StreamInPointer<BigEndian> cur(kCurve.data(), int32_t(kCurve.size()));
    cur.SetStreamVersion(15);
    r.Read(cur, 4);
    EXPECT_EQ(0.5f, r.GetFloat());
    const float c[6] = {1.0f, -1.0f, 0.25f, -0.25f, 2.0f, -2.0f};
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(c[i], r.GetControlRelative(i));
    // All 32 bytes are used up: from this version on the lock and all six controls are in the
    // stream.
    EXPECT_EQ(int32_t(kCurve.size()), cur.GetPosition());
    EXPECT_EQ(0, cur.GetError());
}

// Below version 13 the two bytes after the interpolation are skipped instead of read as a lock,
// and only four controls follow. The reader therefore stops at byte 24 of the 32 on offer.
TEST(ParameterRecord, ReadsOlderLayoutsByTheStreamVersion) {
    for (int16_t version : {0, 12}) {
        SCOPED_TRACE(version);
        StreamInPointer<BigEndian> in(kCurve.data(), int32_t(kCurve.size()));
        in.SetStreamVersion(version);
        ParameterRecord r(4, ParameterRecord::kLinear);
        // The skipped bytes are zero in kCurve, so a lock that is still 7 afterwards shows that
        // they were not taken for one.
        r.SetLocked(7);
        r.Read(in, 4);
        // Value, interpolation, two ignored bytes, four controls.
        EXPECT_EQ(4 + 2 + 1 + 1 + 16, in.GetPosition());
        EXPECT_EQ(7, r.GetLocked());
        EXPECT_EQ(-0.25f, r.GetControlRelative(3));
        // Controls 4 and 5 are not read at this version, so they keep the 0.1 and -0.1 from the
        // constructor and not the 2 and -2 that come next in the bytes.
        EXPECT_EQ(0.1f, r.GetControlRelative(4));
        EXPECT_EQ(-0.1f, r.GetControlRelative(5));
    }
    StreamInPointer<BigEndian> v13(kCurve.data(), int32_t(kCurve.size()));
    v13.SetStreamVersion(13);
    ParameterRecord r;
    r.Read(v13, 4);
    EXPECT_EQ(8 + 16, v13.GetPosition()); // the lock is read, still four controls
}

// At version 13 a lock that was read is cleared again if the exact ID is described and has no
// master. A parameter linked to itself counts as having one, and an ID without a description keeps
// its lock. From 14 on the lock is kept as read.
TEST(ParameterRecord, VersionThirteenDropsLocksOfUnlinkedParameters) {
    const struct {
        uint32_t id;
        int16_t version;
        uint16_t lock;
    } cases[] = {
        {3, 13, 0},                              // described, no master
        {3, 12, 0},                              // the lock is not read at all below 13
        {3, 14, 1},      {3, 15, 1}, {1, 13, 1}, // in the scale ring
        {93, 13, 1},                             // linked to itself
        {0x1003, 13, 1},                         // the exact ID is not described
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id * 100 + c.version);
        // Each case reads the same bytes, whose lock is 1, so a result of 0 comes from the version
        // or the ID and not from the data.
        StreamInPointer<BigEndian> in(kNumber.data(), int32_t(kNumber.size()));
        in.SetStreamVersion(c.version);
        ParameterRecord r;
        r.Read(in, c.id);
        EXPECT_EQ(c.lock, r.GetLocked());
    }
}

TEST(ParameterRecord, ShortStreamsFailWithoutInventingValues) {
    // Twelve bytes hold the 8-byte head and the first control. Version 15 asks for six controls,
    // so the second one hits the end of the stream.
    StreamInPointer<BigEndian> in(kCurve.data(), 12);
    in.SetStreamVersion(15);
    ParameterRecord r(4, ParameterRecord::kLinear);
    r.Read(in, 4);
    EXPECT_EQ(eofErr, in.GetError());
    EXPECT_EQ(0.5f, r.GetFloat());
    EXPECT_EQ(1.0f, r.GetControlRelative(0)); // the control that was there
    EXPECT_EQ(-0.0f, r.GetControlRelative(1));
    EXPECT_EQ(0.1f, r.GetControlRelative(2)); // the rest kept their values
}

// The code of the earlier key picks the way of mixing, but a curve on either side gives 0 moved
// into the parameter's range: 0 for IDs 3 and 147, 100 for ID 97, whose range starts at 100. With
// a = 10 and b = 30, linear at 0.25 gives 10 + 0.25 * 20 = 15.
TEST(ParameterRecord, InterpolatesNumbers) {
    const struct {
        uint32_t id;
        uint16_t earlierCode, laterCode;
        float t, expected;
    } cases[] = {
        {3, ParameterRecord::kHold, 5, 0.7f, 10},
        {3, ParameterRecord::kLinear, 5, 0.25f, 15},
        {3, ParameterRecord::kEaseIn, 5, 0.5f, 15},  // a + 0.25 (b - a)
        {3, ParameterRecord::kEaseOut, 5, 0.5f, 25}, // a + 0.75 (b - a)
        {3, 2, 5, 0.5f, 99},                         // left as it was
        {3, ParameterRecord::kCurve, 5, 0.5f, 0},    // 0 kept in the range
        {3, ParameterRecord::kLinear, 8, 0.5f, 0},
        {147, ParameterRecord::kCurve, 5, 0.5f, 0},   // -400 to 400
        {97, ParameterRecord::kLinear, 8, 0.5f, 100}, // 100 to 1000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id * 1000 + c.earlierCode * 10 + c.laterCode);
        ParameterRecord a(c.id, c.earlierCode), b(c.id, c.laterCode), out(c.id, 5);
        a.SetFloat(10);
        b.SetFloat(30);
        // 99 is neither end nor any mix of them, so the row with code 2 can show that an unknown
        // code leaves the target alone.
        out.SetFloat(99);
        out.InterpolateParameter(a, b, c.id, c.t);
        EXPECT_FLOAT_EQ(c.expected, out.GetFloat());
    }
}

// The earlier key's code decides here too, but a curve between colours mixes evenly instead of
// giving 0: red 0 to 100 at 0.5 is 50. Alpha comes out as 255 whatever the two keys hold, even for
// a hold.
TEST(ParameterRecord, InterpolatesColoursChannelByChannel) {
    // 59 is a colour parameter.
    const struct {
        uint16_t code;
        float t;
        Pix32 from, to;
        Pix32 expected8, expected16;
    } cases[] = {
        // 10 + trunc(5.5) and 200 + trunc(-55); alpha is always full.
        {5, 0.55f, Pix32(0, 10, 200, 7), Pix32(9, 20, 100, 7), Pix32(255, 15, 145, 7),
         Pix32(255, 15, 145, 7)},
        {4, 0.9f, Pix32(0, 10, 20, 30), Pix32(0, 90, 80, 70), Pix32(255, 10, 20, 30),
         Pix32(255, 10, 20, 30)},
        {8, 0.5f, Pix32(0, 0, 0, 0), Pix32(0, 100, 0, 0), Pix32(255, 50, 0, 0),
         Pix32(255, 50, 0, 0)},
        // Ease in, weight 0.25: 255 * 0.25 truncates to 63; the 16-bit build
        // mixes 0..0x8000 and gets 8192, which is 64 in 8 bits.
        {6, 0.5f, Pix32(0, 0, 0, 0), Pix32(0, 0, 0, 255), Pix32(255, 0, 0, 63),
         Pix32(255, 0, 0, 64)},
        // Ease out, weight 0.75: 100 + trunc(-75) = 25. In 16 bits 12850 and
        // 0 give 3213, which is 25.
        {7, 0.5f, Pix32(0, 100, 0, 0), Pix32(0, 0, 0, 0), Pix32(255, 25, 0, 0),
         Pix32(255, 25, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ParameterRecord a(59, c.code), b(59, 5), out(59, 5);
        a.SetValue(ParameterValue(c.from));
        b.SetValue(ParameterValue(c.to));
        out.InterpolateParameter(a, b, 59, c.t);
        const Pix32& e = ZKT_IS_16BIT ? c.expected16 : c.expected8;
        // Comparing the whole cell checks the four channels at once, alpha included.
        EXPECT_EQ(uint32_t(e), out.GetValue().GetUInt32());
    }
}

TEST(ParameterRecord, Handles) {
    ParameterRecord r(3, ParameterRecord::kCurve);
    r.SetFloat(50);
    // Controls 0 and 1 are offsets from the key's value, so an absolute 60 on a value of 50 is
    // stored as 10. Controls 2 and 3 are offsets from its time, so 0.75 at time 0.5 is stored as
    // 0.25.
    r.SetControlAbsolute(0, 60, 0.5f);
    EXPECT_EQ(10.0f, r.GetControlRelative(0));
    EXPECT_EQ(60.0f, r.GetControlAbsolute(0, 0.5f));
    // Control 2 may not lie before its key nor control 3 after it; an attempt is stored as an
    // offset of 0.
    r.SetControlAbsolute(2, 0.3f, 0.5f); // before the key's time
    EXPECT_EQ(0.0f, r.GetControlRelative(2));
    r.SetControlAbsolute(3, 0.7f, 0.5f); // after it
    EXPECT_EQ(0.0f, r.GetControlRelative(3));
    r.SetControlAbsolute(2, 0.75f, 0.5f);
    EXPECT_EQ(0.25f, r.GetControlRelative(2));
    EXPECT_EQ(0.75f, r.GetControlAbsolute(2, 0.5f));
    r.SetInterpolation(ParameterRecord::kLinear); // only curves carry handles
    // Without a curve the absolute handles fall back to the key's own value and time. The stored
    // offsets survive, as the 10 read from control 0 below shows.
    EXPECT_EQ(50.0f, r.GetControlAbsolute(0, 0.5f));
    EXPECT_EQ(0.5f, r.GetControlAbsolute(2, 0.5f));

    // The second argument is added to control 4, 0.1 + 2 = 2.1, but not to control 0.
    EXPECT_FLOAT_EQ(2.1f, r.GetXYVelocityControl(4, 2.0f));
    EXPECT_EQ(10.0f, r.GetXYVelocityControl(0, 2.0f));

    // Resetting a control also writes the negative into the one before it: 0.4 in control 2 puts
    // -0.4 in control 1, and 3 in control 1 then puts -3 in control 0.
    r.ResetControl(2, 0.4f);
    EXPECT_EQ(0.4f, r.GetControlRelative(2));
    EXPECT_EQ(-0.4f, r.GetControlRelative(1));
    r.ResetControl(1, 3.0f);
    EXPECT_EQ(3.0f, r.GetControlRelative(1));
    EXPECT_EQ(-3.0f, r.GetControlRelative(0));
}

// The result is default + weight * (value - default): weight 1 gives the value, 0 the default, and
// 0.3 gives 100 - 0.3 * 50 = 85. At 0.15 the weight is first reduced to about 0.106, so the result
// stays nearer the default, at about 94.7.
TEST(MixParameterDefault, EasesSmallWeightsTowardTheDefault) {
    // 3 defaults to 100.
    EXPECT_FLOAT_EQ(50.0f, MixParameterDefault(50.0f, 1.0f, 3));
    EXPECT_FLOAT_EQ(100.0f, MixParameterDefault(50.0f, 0.0f, 3));
    EXPECT_FLOAT_EQ(85.0f, MixParameterDefault(50.0f, 0.3f, 3)); // no easing at 0.3
    // 0.15 * sqrt(0.5) = 0.1060660
    EXPECT_NEAR(100.0 - 50.0 * 0.1060660, MixParameterDefault(50.0f, 0.15f, 3), 1e-4);
    // With a fourth argument the default is the 20 passed in.
    EXPECT_FLOAT_EQ(10.0f, MixParameterDefault(10.0f, 1.0f, 0, 20.0f));
    EXPECT_NEAR(20.0 - 10.0 * 0.1060660, MixParameterDefault(10.0f, 0.15f, 0, 20.0f), 1e-4);
}
