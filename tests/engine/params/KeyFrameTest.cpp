#include "params/KeyFrame.h"

#include "TestHost.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace zkt;

namespace {

// Scale x, y and z form the ring 1 -> 2 -> 19 -> 1 in the shared table.
constexpr uint32_t kScaleX = 1, kScaleY = 2, kScaleZ = 19;
// Slider range 0 to 100, default 100.
constexpr uint32_t kOpacity = 3;
// Position x and y: a point (slider range -1.5 to 2, default 0.5).
constexpr uint32_t kPosX = 4, kPosY = 5;
// Described nowhere: range, slider range and default are 0.
constexpr uint32_t kUndescribed = 0x7F3E0ABC;

const float kInitialControls[6] = {0.0f, -0.0f, 0.1f, -0.1f, 0.1f, -0.1f};

class InterpolationHost : public TestHost {
public:
    SInt16 fDefault = 4;
    SInt16 GetDefInterpolation() override { return fDefault; }
};

// Reaches the record map and the raw handle offsets.
class ProbeKeyFrame : public KeyFrame {
public:
    using KeyFrame::GetControlRelative;
    using KeyFrame::KeyFrame;
    using KeyFrame::SetControlRelative;

    bool Has(uint32_t id) const { return fRecords.count(id) != 0; }
    const ParameterRecord& At(uint32_t id) const { return fRecords.at(id); }
    void SetControls(uint32_t id, const float (&c)[6]) {
        for (uint16_t i = 0; i < 6; ++i)
            fRecords.at(id).SetControlRelative(i, c[i]);
    }
};

void ExpectControls(const ParameterRecord& r, const float (&expected)[6]) {
    for (uint16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], r.GetControlRelative(i)) << "control " << i;
        EXPECT_EQ(std::signbit(expected[i]), std::signbit(r.GetControlRelative(i)))
            << "control " << i;
    }
}

class KeyFrameTest : public ::testing::Test {
protected:
    InterpolationHost fHost;
    ProbeKeyFrame fKey{&fHost};

    // Records of the whole scale ring, locked together, value v.
    void LockScaleRing(float v) {
        fKey.SetParam(kScaleX, v);
        fKey.SetParam(kScaleY, 1.0f);
        fKey.SetParam(kScaleZ, 2.0f);
        fKey.FlipParamLock(kScaleX, 1);
    }
};

} // namespace

TEST_F(KeyFrameTest, NewKeyFrameAnswersDictionaryDefaultsWithoutStoring) {
    EXPECT_EQ(0.5f, fKey.GetTime());
    EXPECT_FALSE(fKey.GetSelected());
    EXPECT_TRUE(fKey.GetRecords().empty());
    EXPECT_EQ(100.0f, fKey.GetParam(kScaleX));
    EXPECT_EQ(0.5f, fKey.GetParam(kPosX));
    EXPECT_EQ(0u, fKey.GetOption(kUndescribed));
    // A copy number (bits 12 to 15) answers the described default.
    EXPECT_EQ(0.5f, fKey.GetParam(0x3000 | kPosX));
    EXPECT_TRUE(fKey.GetRecords().empty());
    EXPECT_EQ(0, fKey.GetParameterInterpolation(kScaleX));
    EXPECT_FALSE(fKey.GetParamLock(kScaleX));
}

TEST_F(KeyFrameTest, SettingAnAbsentValueUsesTheHostsInterpolation) {
    fKey.SetParam(kOpacity, 40.0f);
    ASSERT_TRUE(fKey.Has(kOpacity));
    EXPECT_EQ(4, fKey.GetParameterInterpolation(kOpacity));
    EXPECT_EQ(40.0f, fKey.GetParam(kOpacity));

    // A host whose default is "no key" stores nothing.
    fHost.fDefault = 0;
    fKey.SetParam(kPosX, 0.25f);
    EXPECT_FALSE(fKey.Has(kPosX));
    EXPECT_EQ(0.5f, fKey.GetParam(kPosX));
    // A present record still takes the value.
    fKey.SetParam(kOpacity, 60.0f);
    EXPECT_EQ(60.0f, fKey.GetParam(kOpacity));
}

TEST_F(KeyFrameTest, ValuesFollowALockedRingOnlyWhereRecordsExist) {
    fKey.SetParam(kScaleX, 10.0f);
    fKey.SetParam(kScaleZ, 30.0f);
    fKey.SetParam(kScaleX, 50.0f);
    EXPECT_EQ(30.0f, fKey.GetParam(kScaleZ)); // unlocked: only 1 changes

    fKey.FlipParamLock(kScaleX, 1);
    EXPECT_EQ(1, fKey.At(kScaleZ).GetLocked());
    EXPECT_EQ(50.0f, fKey.GetParam(kScaleZ)); // the lock hands the value on
    fKey.SetParam(kScaleX, 75.0f);
    EXPECT_EQ(75.0f, fKey.GetParam(kScaleZ));
    EXPECT_FALSE(fKey.Has(kScaleY));
    EXPECT_EQ(100.0f, fKey.GetParam(kScaleY));
}

TEST_F(KeyFrameTest, LockIsFoundAlongTheRing) {
    fKey.SetParam(kScaleZ, 20.0f);
    fKey.FlipParamLock(kScaleZ, 1);
    EXPECT_TRUE(fKey.GetParamLock(kScaleY)); // 2 has no record; 19 does
    EXPECT_TRUE(fKey.GetParamLock(kScaleX));
    EXPECT_FALSE(fKey.GetParamLock(kOpacity));

    // The first present record decides, even when it is unlocked.
    fKey.SetParam(kScaleY, 20.0f);
    EXPECT_FALSE(fKey.GetParamLock(kScaleY));
    EXPECT_FALSE(fKey.GetParamLock(kScaleX));
}

TEST_F(KeyFrameTest, RemovingALockedRecordRemovesItsRing) {
    LockScaleRing(50.0f);
    fKey.SetParam(kOpacity, 1.0f);
    fKey.SetParameterInterpolation(kScaleX, 0);
    EXPECT_FALSE(fKey.Has(kScaleX));
    EXPECT_FALSE(fKey.Has(kScaleY));
    EXPECT_FALSE(fKey.Has(kScaleZ));
    EXPECT_TRUE(fKey.Has(kOpacity));

    // Unlocked, only the record itself goes.
    fKey.SetParam(kScaleX, 1.0f);
    fKey.SetParam(kScaleY, 1.0f);
    fKey.SetParameterInterpolation(kScaleX, 0);
    EXPECT_FALSE(fKey.Has(kScaleX));
    EXPECT_TRUE(fKey.Has(kScaleY));
}

TEST_F(KeyFrameTest, InterpolationOfALockedRecordSpreadsOverItsRing) {
    fKey.SetParam(kScaleX, 50.0f);
    fKey.SetParam(kScaleY, 60.0f);
    fKey.FlipParamLock(kScaleX, 1);
    fKey.SetParameterInterpolation(kScaleX, 8);
    EXPECT_EQ(8, fKey.GetParameterInterpolation(kScaleX));
    EXPECT_EQ(8, fKey.GetParameterInterpolation(kScaleY));
    // The absent partner is created with the code and its dictionary value.
    ASSERT_TRUE(fKey.Has(kScaleZ));
    EXPECT_EQ(8, fKey.GetParameterInterpolation(kScaleZ));
    EXPECT_EQ(100.0f, fKey.GetParam(kScaleZ));
}

TEST_F(KeyFrameTest, ActivateAssistAndFlipUsed) {
    fKey.ActivateParam(kOpacity, 7);
    EXPECT_EQ(7, fKey.GetParameterInterpolation(kOpacity));
    EXPECT_EQ(100.0f, fKey.GetParam(kOpacity));
    fKey.ActivateParam(kOpacity, 5); // a present record is left alone
    EXPECT_EQ(7, fKey.GetParameterInterpolation(kOpacity));

    fKey.SetAssistParam(kOpacity, 12.0f); // the code becomes the host's
    EXPECT_EQ(4, fKey.GetParameterInterpolation(kOpacity));
    EXPECT_EQ(12.0f, fKey.GetParam(kOpacity));

    fKey.FlipParameterUsed(kOpacity);
    EXPECT_FALSE(fKey.Has(kOpacity));
    fKey.FlipParameterUsed(kOpacity);
    EXPECT_EQ(4, fKey.GetParameterInterpolation(kOpacity));
}

TEST_F(KeyFrameTest, LockWalksThatNeverReturnStillEnd) {
    // 768 leads into the ring 4 <-> 9 without belonging to it.
    fKey.SetParam(768, 0.1f);
    fKey.SetParam(kPosX, 0.2f);
    fKey.SetParam(9, 0.3f);
    fKey.FlipParamLock(768, 1);
    EXPECT_EQ(0.1f, fKey.GetParam(kPosX));
    EXPECT_EQ(0.1f, fKey.GetParam(9));
    fKey.SetParam(768, 0.7f);
    EXPECT_EQ(0.7f, fKey.GetParam(kPosX));
    EXPECT_EQ(0.7f, fKey.GetParam(9));
}

TEST_F(KeyFrameTest, TimeSnapsToWholeFramesOfTheDuration) {
    fHost.InitTotal(30);
    const struct {
        float in, out;
    } cases[] = {
        {0.51f, 0.5f},         {1.7f, 1.0f},
        {-3.0f, 0.0f},         {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.25f, 8.0f / 30.0f}, // 7.5 frames: halves go up
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        fKey.SetTime(c.in);
        EXPECT_EQ(c.out, fKey.GetTime()) << c.in;
    }

    fKey.SetParam(kOpacity, 1.0f);
    fKey.ResetParameters(0.51f);
    EXPECT_TRUE(fKey.GetRecords().empty());
    EXPECT_EQ(0.5f, fKey.GetTime());
}

TEST_F(KeyFrameTest, ScalingTimeScalesCurveHandles) {
    fHost.InitTotal(30);
    fKey.SetParam(kOpacity, 1.0f);
    fKey.SetParameterInterpolation(kOpacity, 8);
    fKey.SetParam(kPosX, 1.0f);
    fKey.SetControls(kOpacity, {0, 0, 0.25f, -0.5f, 0, 0});
    fKey.SetControls(kPosX, {0, 0, 0.25f, -0.5f, 0, 0});

    fKey.ScaleKeyFrameTime(3.0f); // not clamped
    EXPECT_EQ(1.5f, fKey.GetTime());
    EXPECT_EQ(0.75f, fKey.GetControlRelative(kOpacity, 2));
    EXPECT_EQ(-1.5f, fKey.GetControlRelative(kOpacity, 3));
    EXPECT_EQ(0.25f, fKey.GetControlRelative(kPosX, 2)); // not a curve

    fKey.ScaleKeyFrameTime(-1.0f); // handles keep their directions
    EXPECT_EQ(-1.5f, fKey.GetTime());
    EXPECT_EQ(0.0f, fKey.GetControlRelative(kOpacity, 2));
    EXPECT_EQ(0.0f, fKey.GetControlRelative(kOpacity, 3));

    fHost.InitTotal(4);
    fKey.ConvertTime(); // -6 of 4 frames: stays
    EXPECT_EQ(-1.5f, fKey.GetTime());
    fKey.ScaleKeyFrameTime(0.1f); // -0.6 frames -> -1
    EXPECT_EQ(-0.25f, fKey.GetTime());
}

TEST_F(KeyFrameTest, MirroredHandle) {
    fKey.ActivateParam(kOpacity, 8);
    fKey.SetParam(kOpacity, 50.0f);
    // Handle 0 at time offset 0.2 and value offset 10; slider range 100.
    fKey.SetParamControl(kOpacity, 0, 0.5f + 0.2f, 60.0f, 2);
    EXPECT_NEAR(0.2f, fKey.GetControlRelative(kOpacity, 2), 1e-6);
    EXPECT_EQ(10.0f, fKey.GetControlRelative(kOpacity, 0));
    EXPECT_NEAR(-0.2f, fKey.GetControlRelative(kOpacity, 3), 1e-6);
    EXPECT_NEAR(-10.0f, fKey.GetControlRelative(kOpacity, 1), 1e-5);
    EXPECT_NEAR(60.0f, fKey.GetControlAbsolute(kOpacity, 0), 1e-5);
    EXPECT_NEAR(0.7f, fKey.GetControlAbsolute(kOpacity, 2), 1e-6);
}

TEST_F(KeyFrameTest, SmoothHandleKeepsTheOppositeLength) {
    fKey.ActivateParam(kOpacity, 8);
    fKey.SetParam(kOpacity, 50.0f);
    // Handle 1 starts at time offset -0.1, value 0: length 0.1 in the plane
    // of time and value / 100. Handle 0 goes to (0.3, 40 / 100): length 0.5.
    fKey.SetParamControl(kOpacity, 0, 0.8f, 90.0f, 0);
    EXPECT_NEAR(-0.3f * 0.2f, fKey.GetControlRelative(kOpacity, 3), 1e-6);
    EXPECT_NEAR(-0.4f * 0.2f * 100.0f, fKey.GetControlRelative(kOpacity, 1), 1e-4);

    // Independent handles leave the opposite one alone.
    fKey.SetParamControl(kOpacity, 1, 0.4f, 45.0f, 1);
    EXPECT_NEAR(0.3f, fKey.GetControlRelative(kOpacity, 2), 1e-6);
    EXPECT_NEAR(40.0f, fKey.GetControlRelative(kOpacity, 0), 1e-4);
    EXPECT_NEAR(-5.0f, fKey.GetControlRelative(kOpacity, 1), 1e-4);

    // Absent parameters are not created.
    fKey.SetParamControl(kPosY, 0, 0.8f, 1.0f, 0);
    EXPECT_FALSE(fKey.Has(kPosY));
}

TEST_F(KeyFrameTest, SmoothHandleWithoutLengthOrRangeStaysFinite) {
    // A handle placed on the key itself has no direction: the opposite
    // handle keeps what it had.
    fKey.ActivateParam(kOpacity, 8);
    fKey.SetParam(kOpacity, 50.0f);
    fKey.SetParamControl(kOpacity, 0, 0.5f, 50.0f, 0);
    EXPECT_EQ(-0.1f, fKey.GetControlRelative(kOpacity, 3));
    EXPECT_EQ(0.0f, fKey.GetControlRelative(kOpacity, 1));

    // A parameter without a slider range is compared unscaled.
    fKey.ActivateParam(kUndescribed, 8);
    fKey.SetParamControl(kUndescribed, 0, 0.5f + 0.25f, 10.0f, 0);
    const float t = fKey.GetControlRelative(kUndescribed, 3);
    const float v = fKey.GetControlRelative(kUndescribed, 1);
    ASSERT_TRUE(std::isfinite(t) && std::isfinite(v));
    EXPECT_NEAR(0.1f, std::hypot(t, v), 1e-6); // its old length
    EXPECT_NEAR(0.25f / 10.0f, t / v, 1e-6);   // along handle 0
    EXPECT_LT(v, 0.0f);                        // pointing the other way
    fKey.SetParamControl(kUndescribed, 0, 0.5f + 0.25f, 10.0f, 2);
    EXPECT_EQ(-10.0f, fKey.GetControlRelative(kUndescribed, 1));
    EXPECT_NEAR(-0.25f, fKey.GetControlRelative(kUndescribed, 3), 1e-6);
}

TEST_F(KeyFrameTest, HandlesFollowALockedRing) {
    LockScaleRing(50.0f);
    fKey.SetParamControl(kScaleX, 0, 0.75f, 60.0f, 2);
    for (uint32_t id : {kScaleY, kScaleZ}) {
        EXPECT_EQ(0.25f, fKey.GetControlRelative(id, 2)) << id;
        EXPECT_EQ(10.0f, fKey.GetControlRelative(id, 0)) << id;
        EXPECT_EQ(-0.25f, fKey.GetControlRelative(id, 3)) << id;
    }
    fKey.ResetControl(kScaleX, 0, 3.0f); // the record alone
    EXPECT_EQ(-3.0f, fKey.GetControlRelative(kScaleX, 1));
    EXPECT_NEAR(-10.0f, fKey.GetControlRelative(kScaleY, 1), 1e-5);
}

TEST_F(KeyFrameTest, PointHandles) {
    fKey.ActivateParam(kPosX, 8);
    fKey.ActivateParam(kPosY, 8);
    // Handle 1 independently at (0.06, 0.08) from the key, handle 0 smooth at
    // (0.3, 0.4): handle 1 turns opposite with its length 0.1.
    fKey.SetXYControl(1, kPosX, kPosY, 0.56f, 0.58f, 1);
    fKey.SetXYControl(0, kPosX, kPosY, 0.8f, 0.9f, 0);
    EXPECT_NEAR(-0.06f, fKey.GetControlRelative(kPosX, 1), 1e-6);
    EXPECT_NEAR(-0.08f, fKey.GetControlRelative(kPosY, 1), 1e-6);

    fKey.SetXYControl(0, kPosX, kPosY, 0.8f, 0.9f, 2);
    EXPECT_NEAR(-0.3f, fKey.GetControlRelative(kPosX, 1), 1e-6);
    EXPECT_NEAR(-0.4f, fKey.GetControlRelative(kPosY, 1), 1e-6);

    // A handle on the key leaves the opposite one as it was.
    fKey.SetXYControl(0, kPosX, kPosY, 0.5f, 0.5f, 0);
    EXPECT_NEAR(-0.3f, fKey.GetControlRelative(kPosX, 1), 1e-6);
    EXPECT_NEAR(-0.4f, fKey.GetControlRelative(kPosY, 1), 1e-6);

    fKey.SetXYVelocityControl(kPosX, 4, 0.7f, 0.9f);
    EXPECT_EQ(0.7f, fKey.GetControlRelative(kPosX, 4));
    EXPECT_EQ(0.9f, fKey.GetControlRelative(kPosY, 4));
    EXPECT_EQ(0.7f + 0.5f, fKey.GetXYVelocityControl(kPosX, 4)); // plus the time
    EXPECT_EQ(0.0f, fKey.GetXYVelocityControl(kOpacity, 4));     // no record
}

TEST_F(KeyFrameTest, CopiesResetHandlesMergesKeepThem) {
    LockScaleRing(50.0f);
    fKey.SetParameterInterpolation(kScaleX, 8);
    const float handles[6] = {1, -1, 0.3f, -0.3f, 2, -2};
    fKey.SetControls(kScaleX, handles);
    fKey.SetSelected(true);
    fKey.SetTime(0.2f);

    ProbeKeyFrame copy(fKey);
    EXPECT_EQ(50.0f, copy.GetParam(kScaleX));
    EXPECT_EQ(8, copy.GetParameterInterpolation(kScaleX));
    EXPECT_EQ(1, copy.At(kScaleX).GetLocked());
    EXPECT_TRUE(copy.GetSelected());
    EXPECT_EQ(fKey.GetTime(), copy.GetTime());
    ExpectControls(copy.At(kScaleX), kInitialControls);

    ProbeKeyFrame assigned(&fHost);
    assigned.SetParam(kOpacity, 3.0f);
    assigned = fKey;
    EXPECT_FALSE(assigned.Has(kOpacity));
    EXPECT_EQ(8, assigned.GetParameterInterpolation(kScaleX));
    ExpectControls(assigned.At(kScaleX), kInitialControls);

    ProbeKeyFrame merged(&fHost);
    merged.SetParam(kOpacity, 3.0f);
    merged.SetParam(kScaleX, 1.0f);
    merged.MergeKeyFrame(fKey);
    EXPECT_EQ(3.0f, merged.GetParam(kOpacity));
    EXPECT_EQ(50.0f, merged.GetParam(kScaleX));
    EXPECT_EQ(1, merged.At(kScaleX).GetLocked());
    EXPECT_EQ(kScaleX, merged.At(kScaleX).GetParameterID());
    ExpectControls(merged.At(kScaleX), handles);
}

TEST_F(KeyFrameTest, CopiesKeepTheirDictionaryAssignmentKeepsItsOwn) {
    constexpr int32_t kEffect = 0x5A4B0001;
    constexpr uint32_t kOwnParam = 0x00420007;
    GetParamDescriptionForFilter(gParamDescriptions(), kEffect)->operator[](kOwnParam) =
        ParamDescriptor(0.0f, 10.0f, 7.0f, 0, 0);

    PushFilterIDforParameters(kEffect);
    ProbeKeyFrame effectKey(&fHost);
    PopFilterIDforParameters();
    EXPECT_EQ(7.0f, effectKey.GetParam(kOwnParam));

    ProbeKeyFrame copy(effectKey); // made under filter 0, bound like its source
    EXPECT_EQ(7.0f, copy.GetParam(kOwnParam));
    fKey = effectKey;
    EXPECT_EQ(0.0f, fKey.GetParam(kOwnParam));
}

TEST_F(KeyFrameTest, CloneTakesTheRecordAndItsLockedRing) {
    ProbeKeyFrame source(&fHost);
    source.SetParam(kScaleX, 50.0f);
    source.SetParam(kScaleZ, 70.0f);
    source.FlipParamLock(kScaleX, 1);
    source.SetParameterInterpolation(kScaleX, 8);
    const float handles[6] = {1, -1, 0.3f, -0.3f, 2, -2};
    source.SetControls(kScaleZ, handles);

    fKey.CloneParameter(kScaleX, source);
    EXPECT_EQ(50.0f, fKey.GetParam(kScaleX));
    ASSERT_TRUE(fKey.Has(kScaleY)); // created in the source by the lock
    ExpectControls(fKey.At(kScaleZ), handles);
    EXPECT_EQ(1, fKey.At(kScaleZ).GetLocked());

    // A source without the record gives it a default one, and so do we.
    fKey.SetParam(kOpacity, 30.0f);
    fKey.CloneParameter(kOpacity, source);
    EXPECT_TRUE(source.Has(kOpacity));
    EXPECT_EQ(0.0f, fKey.GetParam(kOpacity));
    EXPECT_EQ(0, fKey.GetParameterInterpolation(kOpacity));
}

TEST_F(KeyFrameTest, RenumberingMovesRecords) {
    fKey.SetParam(kOpacity, 30.0f);
    fKey.SetParam(kPosX, 0.25f);
    fKey.SetParam(kPosY, 0.75f);
    fKey.SetParam(9, 0.125f);
    const float handles[6] = {1, -1, 0.3f, -0.3f, 2, -2};
    fKey.SetControls(kOpacity, handles);
    fKey.SetControls(kPosY, handles);

    fKey.ReNumberFilterIDs({{kOpacity, 0x1003}, {kPosX, 0}, {kPosY, kPosY}, {12, 13}, {9, 0x2009}});
    EXPECT_FALSE(fKey.Has(kOpacity));
    ASSERT_TRUE(fKey.Has(0x1003));
    EXPECT_EQ(30.0f, fKey.GetParam(0x1003));
    EXPECT_EQ(0x1003u, fKey.At(0x1003).GetParameterID());
    ExpectControls(fKey.At(0x1003), kInitialControls);
    EXPECT_FALSE(fKey.Has(kPosX));
    EXPECT_FALSE(fKey.Has(13));
    EXPECT_EQ(0.125f, fKey.GetParam(0x2009));
    // An ID mapped onto itself keeps its record (with fresh handles).
    ASSERT_TRUE(fKey.Has(kPosY));
    EXPECT_EQ(0.75f, fKey.GetParam(kPosY));
    ExpectControls(fKey.At(kPosY), kInitialControls);
}

TEST(KeyFrameStorage, StoresWhatItIsAskedFor) {
    TestHost host;
    KeyFrameStorage storage(&host);
    // A read makes a default record: value 0, not the dictionary's 100.
    EXPECT_EQ(0.0f, storage.GetParam(kScaleX));
    ASSERT_EQ(1u, storage.GetRecords().count(kScaleX));
    EXPECT_EQ(0, storage.GetRecords().at(kScaleX).GetInterpolation());
    storage.SetParam(kOpacity, 12.0f);
    EXPECT_EQ(5, storage.GetRecords().at(kOpacity).GetInterpolation());
    EXPECT_EQ(12.0f, storage.GetParam(kOpacity));
    EXPECT_FALSE(storage.GetParamLock(kOpacity));
}
