/*
 * Checks how a HostDependent gets, changes and copies its host pointer, and that its queries give
 * the answers of the host behind it. A null Host pointer is accepted at construction but refused
 * by SetHost, and building from a pointer to another dependent requires that one and its host to
 * exist. The tests set up a TestHost through its public fields and read the values back through
 * the dependent.
 */
#include "jobs/HostDependent.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

const SInt32 kNilP = ZKT_FOURCC('n', 'i', 'l', 'P');

// Inherits the constructors and makes SetHost public, so that tests can exchange the host.
class Dependent : public HostDependent {
public:
    using HostDependent::HostDependent;
    using HostDependent::SetHost;
};

// Takes a plain function pointer, so the lambdas passed in capture nothing and build their own
// objects. A result of 0 means that no LException came.
SInt32 ThrownCode(void (*action)()) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

TEST(HostDependent, MissingHostsThrowNilP) {
    TestHost first, second;
    Dependent dependent(&first);
    EXPECT_EQ(&first, dependent.GetHost());
    try {
        dependent.SetHost(nullptr);
        ADD_FAILURE() << "no throw";
    } catch (const LException& e) {
        EXPECT_EQ(kNilP, e.GetErrorCode());
    }
    // The null test comes before the assignment, so a caller that catches the error still has the
    // old host.
    EXPECT_EQ(&first, dependent.GetHost());
    dependent.SetHost(&second);
    EXPECT_EQ(&second, dependent.GetHost());

    // The casts choose the constructor, since a bare nullptr would fit both pointer types.
    EXPECT_EQ(kNilP, ThrownCode([] {
                  Dependent hostless(static_cast<Host*>(nullptr));
                  Dependent copy(&hostless);
              }));
    EXPECT_EQ(kNilP,
              ThrownCode([] { Dependent copy(static_cast<const HostDependent*>(nullptr)); }));

    Dependent fromOther(static_cast<const HostDependent*>(&dependent));
    EXPECT_EQ(&second, fromOther.GetHost());
    Dependent hostless(static_cast<Host*>(nullptr)); // allowed: only unusable
    Dependent copied(hostless);                      // copies without a test
    EXPECT_EQ(nullptr, copied.GetHost());
    copied = dependent;
    EXPECT_EQ(&second, copied.GetHost());
}

TEST(HostDependent, SetUpOnlyWhereTheHostIsInSetUp) {
    TestHost host;
    Dependent dependent(&host);
    EXPECT_FALSE(dependent.IsSetUp());
    host.fSetUp = true;
    EXPECT_TRUE(dependent.IsSetUp());
    // Without a host the answer is a plain false, not a nilP error.
    EXPECT_FALSE(Dependent(static_cast<Host*>(nullptr)).IsSetUp());
}

TEST(HostDependent, ForwardsToItsHost) {
    // The queue test below needs more than one processor, as a host on one has no queue.
    ScopedProcessorCount pin(2);
    TestHost host;
    host.fAspectX = 720.0f;
    host.fAspectY = 480.0f;
    host.fQuality = 1;
    host.fFieldRendering = true;
    host.fField2 = true;
    // With a total of 40, time 0.25 is part 10 and fraction 0.5 is count 20; these values are
    // exact in single precision, so plain equality works.
    host.InitTotal(40);
    host.SetTime(0.25f);
    Dependent dependent(&host);

    EXPECT_EQ(10, dependent.GetPart());
    EXPECT_EQ(40, dependent.GetTotal());
    EXPECT_EQ(20, dependent.ConvertToCount(0.5f));
    EXPECT_EQ(0.25f, dependent.ConvertToFraction(10));
    EXPECT_EQ(720.0f, dependent.GetAspectX());
    EXPECT_EQ(480.0f, dependent.GetAspectY());
    EXPECT_EQ(host.GetPixelAspect(), dependent.GetPixelAspect());
    EXPECT_EQ(1, dependent.GetQuality());
    EXPECT_EQ(4, dependent.GetDefInterpolation());
    EXPECT_TRUE(dependent.GetFieldRendering());
    EXPECT_EQ(kFieldRenderField2, dependent.GetFieldRenderMode());
    host.SetRenderFieldsAsFrames(true);
    EXPECT_TRUE(dependent.GetRenderFieldsAsFrames());
    EXPECT_EQ(nullptr, dependent.GetPluginFilterList());

    BankQueue* queue = dependent.GetBankQueue();
    EXPECT_NE(nullptr, queue);
    EXPECT_EQ(host.GetBankQueue(), queue);

    dependent.PostAlert(9);
    dependent.PostMemoryAlert();
    // Only the numbered alert enters the list; the memory alert raises a status of its own.
    EXPECT_EQ(std::vector<SInt16>{9}, host.fAlerts);
    EXPECT_TRUE(host.GetMemoryAlertStatus());
}

TEST(HostDependent, DestinationSizeAndAspectScales) {
    // A scale is the destination size over the aspect extent, taken after doubling: 240 rows as
    // frames count as 480 and give 480 / 480 = 1, while 240 plain rows give 240 / 480 = 0.5.
    const struct {
        SInt32 width, height;
        bool fieldsAsFrames;
        float aspectX, aspectY;
        SInt16 destWidth, destHeight;
        float scaleX, scaleY;
    } cases[] = {
        {720, 480, false, 720.0f, 480.0f, 720, 480, 1.0f, 1.0f},
        {720, 240, true, 720.0f, 480.0f, 720, 480, 1.0f, 1.0f},
        {360, 240, false, 720.0f, 480.0f, 360, 240, 0.5f, 0.5f}, // downsampled
        {720, 240, false, 720.0f, 480.0f, 720, 240, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        TestHost host;
        PixWorld world(c.width, c.height);
        host.SetDestination(world);
        host.fAspectX = c.aspectX;
        host.fAspectY = c.aspectY;
        // Fields count as frames only while the host renders fields, so this flag is needed for
        // the second case.
        host.fFieldRendering = true;
        host.SetRenderFieldsAsFrames(c.fieldsAsFrames);
        Dependent dependent(&host);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(world.BaseAddress(), dependent.GetDestFrame().BaseAddress());
        EXPECT_EQ(host.GetDestRect(), dependent.GetDestRect());
        EXPECT_EQ(c.destWidth, dependent.GetDestWidth());
        EXPECT_EQ(c.destHeight, dependent.GetDestHeight());
        EXPECT_EQ(c.scaleX, dependent.GetAspectScaleX());
        // GetAspectScale follows the horizontal scale; the last case, with 1 across and 0.5 down,
        // tells the two apart.
        EXPECT_EQ(c.scaleX, dependent.GetAspectScale());
        EXPECT_EQ(c.scaleY, dependent.GetAspectScaleY());
    }
}

} // namespace
