/*
 * Runs the flow warper on synthetic frames whose shift is known, then compares the estimated field
 * with that shift or with a direct run of the estimator. The field is read as 16.16 fixed point,
 * so a stored 0x10000 means one pixel. FlowNeedsUpdate ties the cases together: it is true on a
 * new warper, turns false once a field has been estimated or read from a stream, and is true after
 * an abort, invalid frames or an unusable record. ComputeFlow returns true when the host cancels.
 */
#include "FlowFrames.h"
#include "render/flow/OpticalFlowEstimator.h"
#include "render/flow/OpticalFlowWarper.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using flowtest::FieldError;
using flowtest::Grey;
using flowtest::GreyFrame;

// The same picture as the 8-bit estimator's frame map.
std::unique_ptr<Float32Map> GreyMap(SInt32 height, SInt32 width, double dx, double dy) {
    auto m = std::make_unique<Float32Map>(height, width, 0, 0, false, false);
    for (SInt32 r = 0; r < height; ++r)
        for (SInt32 c = 0; c < width; ++c)
            m->SetMapValue(r, c, float(Grey(r, c, dx, dy)));
    return m;
}

// Everything one warper needs. The warper gets raw pointers to these members, so a Pair is
// declared before the warper that uses it. The key frame takes the host's address, hence the
// member order: host is built first and destroyed last. The destination is two pixels smaller each
// way than the size asked for; the written record shows that the field has the full size.
struct Pair {
    TestHost host;
    KeyFrame keyFrame{&host};
    std::unique_ptr<PixWorld> first, second, destination;
    Pair(SInt32 height, SInt32 width, double dx, double dy) {
        first = GreyFrame(height, width, 0, 0);
        second = GreyFrame(height, width, dx, dy);
        destination = std::make_unique<PixWorld>(width - 2, height - 2);
        keyFrame.SetParamValue(809, ParameterValue(50.0f)); // step limit 2
    }
};

TEST(OpticalFlowWarper, MasksAreUsedOnlyInPairsAndPreparedToTheFullValue) {
    Pair p(24, 32, 0, 0);
    ProcessMap one(24, 32, kProcessMapLevels), two(24, 32, kProcessMapLevels);
    one.Set(5);
    // With the second mask null the first is ignored: no foreground field is made and its value 5
    // stays as it was.
    OpticalFlowWarper single(&p.host, &p.keyFrame, p.first.get(), p.second.get(),
                             p.destination.get(), &one, nullptr);
    EXPECT_EQ(nullptr, single.GetForegroundFlowX());
    EXPECT_EQ(5, one.MapValue(3, 3));
    EXPECT_TRUE(single.FlowNeedsUpdate());

    // Covers both ends of the value range. Zero stays zero, while 1, 5 and 0x7fffffff all become
    // kFlowMaskFull, so preparation is a zero or non-zero test and not a scaling. The warper
    // rewrites the caller's own maps.
    one.SetMapValue(0, 0, 0);
    one.SetMapValue(0, 1, 0x7fffffff);
    two.SetMapValue(1, 1, 1);
    OpticalFlowWarper both(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                           &one, &two);
    ASSERT_NE(nullptr, both.GetForegroundFlowX());
    ASSERT_NE(nullptr, both.GetForegroundFlowY());
    EXPECT_EQ(0, one.MapValue(0, 0));
    EXPECT_EQ(kFlowMaskFull, one.MapValue(0, 1));
    EXPECT_EQ(kFlowMaskFull, one.MapValue(3, 3));
    EXPECT_EQ(0, two.MapValue(0, 0));
    EXPECT_EQ(kFlowMaskFull, two.MapValue(1, 1));
    EXPECT_EQ(0x1000000, kFlowMaskFull);
}

TEST(OpticalFlowWarper, EstimatesOnceAndKeepsTheField) {
    Pair p(96, 128, 2, 1);
    OpticalFlowWarper w(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                        nullptr, nullptr);
    ASSERT_TRUE(w.FlowNeedsUpdate());
    ASSERT_FALSE(w.ComputeFlow(false));
    EXPECT_FALSE(w.FlowNeedsUpdate());
    EXPECT_LT(FieldError(*w.GetFlowX(), *w.GetFlowY(), 2, 1, 16), 0.25);
    // The number of progress reports stands in for work done: if it does not grow during the
    // second ComputeFlow, the estimator did not run again.
    const size_t reports = p.host.fProgressCalls.size();
    EXPECT_GT(reports, 0u);
    // A valid field is not estimated again.
    EXPECT_FALSE(w.ComputeFlow(false));
    EXPECT_EQ(reports, p.host.fProgressCalls.size());
    // Reversed, the second frame moves back onto the first.
    OpticalFlowWarper back(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                           nullptr, nullptr);
    // A fresh warper is needed here, because w already holds a valid field and would return
    // without estimating in the other direction.
    ASSERT_FALSE(back.ComputeFlow(true));
    EXPECT_LT(FieldError(*back.GetFlowX(), *back.GetFlowY(), -2, -1, 16), 0.25);
}

TEST(OpticalFlowWarper, BothDepthsGiveTheEightBitField) {
    // The frame maps of either build are brought to the 0..255 scale the
    // estimator's constants assume, so the field is that of the 8-bit
    // picture: coarse levels, edge contrast and brightness test included.
    const SInt32 H = 128, W = 160;
    const double dx = 5, dy = -2;
    Pair p(H, W, dx, dy);
    p.keyFrame.SetParamValue(817, ParameterValue(3.0f));
    OpticalFlowWarper w(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                        nullptr, nullptr);
    ASSERT_FALSE(w.ComputeFlow(false));
    auto a = GreyMap(H, W, 0, 0);
    auto b = GreyMap(H, W, dx, dy);
    TestHost host;
    // The reference run. Its settings repeat by hand what the warper derives from the key frame,
    // so a change to that mapping has to be made here too. The noise term depends on
    // BrightnessChanged, which is asked of the built estimator, and all setters come before
    // Estimate.
    OpticalFlowEstimator e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
    ASSERT_EQ(4, e.LevelCount());
    e.SetNoiseTerm(e.BrightnessChanged() ? 900.0f : 9.0f);
    e.SetStartLevel(1);
    e.SetStepLimit(2.0f);
    e.SetContrastScale(0.99f);
    ASSERT_FALSE(e.Estimate());
    SInt32 far = 0, count = 0;
    for (SInt32 r = 16; r < H - 16; ++r)
        for (SInt32 c = 16; c < W - 16; ++c, ++count) {
            // Only the 8-bit build must match exactly. The rounding matters for negative values: a
            // scaled -1.7 becomes trunc(-1.2) = -1, where rounding to nearest would give -2.
            const double ex = e.GetFlowX()->MapValue(r, c), ey = e.GetFlowY()->MapValue(r, c);
#if !ZKT_IS_16BIT
            // Converted to 16.16 as the engine rounds: half up, then toward zero.
            ASSERT_EQ(SInt32(std::trunc(ex * 65536.0 + 0.5)), w.GetFlowX()->MapValue(r, c));
            ASSERT_EQ(SInt32(std::trunc(ey * 65536.0 + 0.5)), w.GetFlowY()->MapValue(r, c));
#endif
            // In the 16-bit build this is the only comparison. The inner area is 96 x 128 = 12288
            // pixels, so at most 12288 / 200 = 61 of them may lie more than a quarter pixel away.
            if (std::hypot(w.GetFlowX()->MapValue(r, c) / 65536.0 - ex,
                           w.GetFlowY()->MapValue(r, c) / 65536.0 - ey) > 0.25)
                ++far;
        }
    EXPECT_LE(far, count / 200);
}

TEST(OpticalFlowWarper, QualitySetsTheStartLevel) {
    for (SInt32 quality : {0, 1, 2}) {
        Pair p(128, 112, 1, 0); // four levels
        p.keyFrame.SetParamValue(851, ParameterValue(quality));
        OpticalFlowWarper w(&p.host, &p.keyFrame, p.first.get(), p.second.get(),
                            p.destination.get(), nullptr, nullptr);
        ASSERT_FALSE(w.ComputeFlow(false));
        ASSERT_FALSE(p.host.fProgressCalls.empty()) << quality;
        // The total passed with the first progress report reveals the start level. From 5 x 128 =
        // 640 it is 320, 160 and 80 for quality 0, 1 and 2: each step starts one level coarser and
        // halves the first total.
        EXPECT_EQ((5 * 128) >> (quality + 1), p.host.fProgressCalls.front().second) << quality;
    }
}

TEST(OpticalFlowWarper, AnAbortOrInvalidFramesLeaveTheFieldToBeEstimated) {
    Pair p(64, 64, 1, 0);
    // The third progress call answers true, which cancels the estimate midway. The same warper can
    // then be asked again and completes.
    p.host.fProgressAnswers = {false, false, true};
    OpticalFlowWarper w(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                        nullptr, nullptr);
    EXPECT_TRUE(w.ComputeFlow(false));
    EXPECT_TRUE(w.FlowNeedsUpdate());
    EXPECT_FALSE(w.ComputeFlow(false)); // the host no longer cancels
    EXPECT_FALSE(w.FlowNeedsUpdate());

    // Invalid frames are not reported as an abort: ComputeFlow returns false although no field was
    // made. A caller has to look at FlowNeedsUpdate to know whether there is one.
    PixWorld none;
    OpticalFlowWarper invalid(&p.host, &p.keyFrame, &none, &none, &none, nullptr, nullptr);
    EXPECT_FALSE(invalid.ComputeFlow(false));
    EXPECT_TRUE(invalid.FlowNeedsUpdate());
}

TEST(OpticalFlowWarper, MaskedPairsEstimateBackgroundAndForeground) {
    Pair p(64, 64, 1, 0);
    ProcessMap one(64, 64, kProcessMapLevels), two(64, 64, kProcessMapLevels);
    for (SInt32 r = 20; r < 40; ++r)
        for (SInt32 c = 20; c < 40; ++c) {
            one.SetMapValue(r, c, 1);
            // The second square is moved one column, like the picture, so it covers columns 21 to
            // 40. That is why column 40 is expected full and column 20 zero below.
            two.SetMapValue(r, c + 1, 1);
        }
    OpticalFlowWarper w(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                        &one, &two);
    EXPECT_FALSE(w.ComputeFlow(false));
    EXPECT_FALSE(w.FlowNeedsUpdate());
    // The masks are left as prepared.
    EXPECT_EQ(kFlowMaskFull, two.MapValue(30, 40));
    EXPECT_EQ(0, two.MapValue(30, 20));
}

std::vector<uint8_t> Written(const OpticalFlowWarper& w) {
    HandleStruct* h = nullptr;
    {
        // The inner block ends the stream before the handle is read. The bytes are copied out
        // before the handle is disposed of.
        StreamOutHandle<BigEndian> out(h, 64);
        w.WriteFlow(&out);
        EXPECT_EQ(0, out.GetError());
    }
    std::vector<uint8_t> bytes(h->data, h->data + GetHandleStructSize(h));
    DisposeHandleStruct(h);
    return bytes;
}

TEST(OpticalFlowWarper, WrittenFieldReadsBackOnlyAtItsSize) {
    Pair p(40, 48, 1, 1);
    OpticalFlowWarper w(&p.host, &p.keyFrame, p.first.get(), p.second.get(), p.destination.get(),
                        nullptr, nullptr);
    ASSERT_FALSE(w.ComputeFlow(false));
    const std::vector<uint8_t> bytes = Written(w);
    // An 8-byte size header and two planes of 40 x 48 four-byte values: 8 + 15360 = 15368 bytes.
    ASSERT_EQ(8u + 2u * 40u * 48u * 4u, bytes.size());
    // Width then height, big-endian.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 48, 0, 0, 0, 40}),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8));

    // These frames have no shift, unlike the recorded pair, so equal values can only have come
    // from the stream.
    Pair same(40, 48, 0, 0);
    OpticalFlowWarper r(&same.host, &same.keyFrame, same.first.get(), same.second.get(),
                        same.destination.get(), nullptr, nullptr);
    StreamInPointer<BigEndian> in(bytes.data(), SInt32(bytes.size()));
    r.ReadFlow(&in);
    EXPECT_FALSE(r.FlowNeedsUpdate());
    for (SInt32 row = 0; row < 40; ++row)
        for (SInt32 c = 0; c < 48; ++c) {
            ASSERT_EQ(w.GetFlowX()->MapValue(row, c), r.GetFlowX()->MapValue(row, c));
            ASSERT_EQ(w.GetFlowY()->MapValue(row, c), r.GetFlowY()->MapValue(row, c));
        }

    Pair other(40, 50, 0, 0);
    OpticalFlowWarper o(&other.host, &other.keyFrame, other.first.get(), other.second.get(),
                        other.destination.get(), nullptr, nullptr);
    // Clearing the flag first proves that ReadFlow itself sets it when the recorded width 48 does
    // not match this warper's 50.
    o.SetFlowNeedsUpdate(false);
    StreamInPointer<BigEndian> again(bytes.data(), SInt32(bytes.size()));
    o.ReadFlow(&again);
    EXPECT_TRUE(o.FlowNeedsUpdate());

    // A record cut short loads no field.
    r.SetFlowNeedsUpdate(false);
    // Only the last of the 3840 values is missing, yet the whole record is refused, even though
    // this warper held a good field before.
    StreamInPointer<BigEndian> cut(bytes.data(), SInt32(bytes.size() - 4));
    r.ReadFlow(&cut);
    EXPECT_TRUE(r.FlowNeedsUpdate());
}

} // namespace
