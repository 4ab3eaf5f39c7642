// The twirl: the four profiles' source points against a double-precision
// model, the limits, aspect and fields, far centres, and whole renders
// (copies, aborts, pins, bands).
#include "render/distortions/TwirlRenderer.h"

#include "DistortionFrames.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

class TwirlRendererTestAccess {
public:
    // Runs the map step by itself, so a test can read source points without rendering a pixel.
    // Call it before Map, which dereferences the map pointer without a check.
    static bool Fill(TwirlRenderer& t) { return t.MakeDistortionMap(); }
    static const FixedDistortionMap& Map(const TwirlRenderer& t) { return *t.fDistortionMap; }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using distortiontest::Same;

// The tests fill this by position, so the field order matters. The radius is a percentage of the
// image width, inset and falloff of the radius, soften of the span from inset to radius; cx and cy
// are fractions of the frame.
struct Twirl {
    int style = 0;
    float radius = 30, angle = 90, inset = 0, falloff = 0, soften = 0, aspect = 0;
    float cx = 0.5f, cy = 0.5f;
    bool fields = false;
};

// The style is stored as an unsigned integer, the rest as floats. The fields flag has no key here;
// a caller has to set it on the host.
StoredKeyFrame Keys(const Twirl& t) {
    StoredKeyFrame k;
    k.fValues[0x64000C] = ParameterValue(t.cx);
    k.fValues[0x64000D] = ParameterValue(t.cy);
    k.fValues[0x64000F] = ParameterValue(t.radius);
    k.fValues[0x640012] = ParameterValue(t.inset);
    k.fValues[0x640014] = ParameterValue(t.soften);
    k.fValues[0x640010] = ParameterValue(t.falloff);
    k.fValues[0x640011] = ParameterValue(t.angle);
    k.fValues[0x64000E] = ParameterValue(uint32_t(t.style));
    k.fValues[0x640013] = ParameterValue(t.aspect);
    return k;
}

// A square that keeps its sign, so an inner limit I - F below 0 stays below every squared
// distance: -2 gives -4, and the centre, at 0, is still inside the twist.
double Ssq(double v) {
    return v * std::fabs(v);
}

// The profile in double precision, straight from its definition.
struct Model {
    int style;
    // A is in degrees, the others in pixels. The inner ramp spans I - F to I, the soft edge R - S
    // to R + S.
    double R, A, I, F, S;

    double Smooth(double q) const {
        const double s = q * q, L = Ssq(I - F), P = I > 0 ? I * I : 0, M = (R + I) / 2;
        if (!(L < s && s < (R + S) * (R + S)))
            return 0;
        switch (style) {
        case 1:
            return s >= P ? A * (R * R - s) / (R * R - I * I) : A * (s - L) / (I * I - L);
        case 2:
            // This curve jumps at the inset: with R = 12, I = 4 and F = 2, the outer branch gives
            // A * 64 / 128, half of A, while the inner one nears A * 4 / 12, a third.
            return s >= P ? A * (R - q) * (R - q) / (R * R - I * I)
                          : A * (q - (I - F)) * (q - (I - F)) / (I * I - L);
        case 3:
            if (q >= M)
                return A * (R - q) / (R - M);
            return q >= I ? A - 2 * A * (M - q) / (R - M) : A * (I - q) / F - A;
        default:
            return q >= I ? A * (R - q) / (R - I) : A * (q - (I - F)) / F;
        }
    }
    double Twist(double s) const {
        const double L = Ssq(I - F), P = I > 0 ? I * I : 0;
        if (!(L < s && s < (R + S) * (R + S)))
            return 0;
        const double q = std::sqrt(s);
        // The soft edge starts from the profile's angle at R - S and falls with the cube of the
        // distance left: all of it at R - S, one eighth at R, nothing at R + S. S = 0 is taken out
        // first, as it would divide by zero.
        const double soften =
            S == 0 ? 0 : Smooth(R - S) * std::pow(R + S - q, 3) / std::pow(2 * S, 3);
        switch (style) {
        case 1:
        case 2:
            if (P <= s && s < Ssq(R - S))
                return Smooth(q);
            return s < P ? Smooth(q) : soften;
        case 3:
            return q > R - S ? soften : Smooth(q);
        default:
            if (I <= q && q <= R - S)
                return Smooth(q);
            return q < I ? Smooth(q) : soften;
        }
    }
};

constexpr double kPi = 3.14159265358979323846;

// Every map point against the model's source position.
void ExpectMapFollowsModel(const Twirl& t, SInt32 w, SInt32 h, double tolerance) {
    TestHost host;
    host.fFieldRendering = t.fields;
    StoredKeyFrame k = Keys(t);
    PixWorld src(w, h), dst(w, h);
    TwirlRenderer twirl(&host, &k, src, dst, nullptr, 0);
    ASSERT_TRUE(TwirlRendererTestAccess::Fill(twirl));
    const FixedDistortionMap& map = TwirlRendererTestAccess::Map(twirl);

    const double R = w / 100.0 * t.radius, I = R * t.inset * 0.01;
    const Model m{t.style > 3 ? 0 : t.style,
                  R,
                  t.angle,
                  I,
                  R * t.falloff * 0.01,
                  (R - std::max(I, 0.0)) * t.soften * 0.01};
    // A positive aspect widens the twirl and a negative one heightens it: 3 gives 1.3 across and 1
    // down, -4 gives 1 across and 1.4 down.
    const double sx = t.aspect > 0 ? 1 + 0.1 * t.aspect : 1;
    const double sy = t.aspect > 0 ? 1 : 1 - 0.1 * t.aspect;
    // Offsets are scaled back by the factors in 24.8.
    const double backX = std::trunc(float(sx) * 256.0f) / 256,
                 backY = std::trunc(float(sy) * 256.0f) / 256;
    // With fields, distances down count double, and the map's v stays in those doubled units: a
    // centre at row 15 is expected at 30 * 256.
    const double f = t.fields ? 2 : 1;
    const double cx = w * double(t.cx), cy = h * double(t.cy);
    int turned = 0;
    for (SInt32 y = 0; y <= h; ++y)
        for (SInt32 x = 0; x <= w; ++x) {
            const double dx = (x - cx) / sx, dy = f * (y - cy) / sy;
            const double a = m.Twist(dx * dx + dy * dy) * kPi / 180;
            turned += a != 0;
            // The map says where a pixel is fetched from, so the twist is taken off the pixel's
            // own angle; adding it would turn the picture the other way.
            const double r = std::hypot(dx, dy), phi = std::atan2(dy, dx) - a;
            const double wantH = (cx + r * std::cos(phi) * backX) * 256;
            const double wantV = (f * cy + r * std::sin(phi) * backY) * 256;
            const Fixed24Point p = *map.MapPoint(long(y), long(x));
            ASSERT_NEAR(wantH, p.h, tolerance) << "x " << x << " y " << y;
            ASSERT_NEAR(wantV, p.v, tolerance) << "x " << x << " y " << y;
        }
    // An identity map would match a model that twists nothing, so each case has to turn at least
    // one point.
    EXPECT_GT(turned, 0);
}

TEST(TwirlRenderer, ProfilesFollowTheModel) {
    const Twirl cases[] = {
        {0, 35, 90},
        {0, 35, -150, 40, 20, 30},
        {1, 30, -120, 30, 20, 40},
        {2, 30, 200, 20, 10, 50},
        {3, 35, 60, 40, 30, 30},
        {3, 35, 60, 0, 0, 0},
        {0, 30, 120, 10, 10, 20, 3.0f},
        {1, 30, 90, 20, 20, 20, -4.0f},
        {2, 30, 90, 0, 0, 30, 0, 0.3f, 0.7f},
        {0, 35, 100, 100, 30, 50}, // an inset of 100 %
        {3, 35, 100, 100, 30, 50},
        {0, 20, 90, 10, 10, 20, 0, 0.5f, 0.5f, true},
        {3, 20, 90, 30, 20, 30, -2.0f, 0.5f, 0.5f, true},
    };
    for (const Twirl& t : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << t.style << " angle " << t.angle << " inset " << t.inset
                     << " aspect " << t.aspect << " fields " << t.fields);
        ExpectMapFollowsModel(t, 40, 30, 40);
    }
}

TEST(TwirlRenderer, StylesAboveThreeTwirlAsLinear) {
    auto points = [](int style) {
        Twirl t{style, 35, 140, 30, 20, 30};
        TestHost host;
        StoredKeyFrame k = Keys(t);
        PixWorld src(24, 16), dst(24, 16);
        TwirlRenderer twirl(&host, &k, src, dst, nullptr, 0);
        TwirlRendererTestAccess::Fill(twirl);
        const FixedDistortionMap& map = TwirlRendererTestAccess::Map(twirl);
        // The points are copied because the renderer is gone once the lambda returns. A 24 by 16
        // image has 25 by 17 map points.
        return std::vector<Fixed24Point>(map.LineStart(0), map.LineStart(0) + 25 * 17);
    };
    const auto linear = points(0), other = points(9);
    EXPECT_EQ(0, std::memcmp(linear.data(), other.data(), linear.size() * sizeof(Fixed24Point)));
}

TEST(TwirlProfile, TwoWayTurnsBothWays) {
    TwirlProfile p;
    p.style = kTwirlTwoWay;
    p.radius = 20;
    p.angle = 60;
    p.inset = 8;
    p.insideFalloff = 4;
    p.outsideSoften = 0;
    p.Initialize();
    // 0 at I - F, -A at I, +A at the middle, back to 0 at R.
    EXPECT_EQ(0.0f, p.TwistAngle(16.0f));
    // TwistAngle takes a squared distance: 36 is a distance of 6, halfway along the ramp from 4 to
    // 8, so -30. The middle of 8 and 20 is 14, and 11 lies halfway to it, where the sign changes.
    EXPECT_NEAR(-30.0f, p.TwistAngle(36.0f), 1e-4);
    EXPECT_NEAR(-60.0f, p.TwistAngle(64.0f), 1e-4);
    EXPECT_NEAR(0.0f, p.TwistAngle(11.0f * 11.0f), 1e-4);
    EXPECT_NEAR(60.0f, p.TwistAngle(14.0f * 14.0f), 1e-4);
    EXPECT_NEAR(30.0f, p.TwistAngle(17.0f * 17.0f), 1e-4);
    EXPECT_EQ(0.0f, p.TwistAngle(400.0f));
}

TEST(TwirlProfile, EmptySpansTwistNothing) {
    // An inset of the whole radius and no soft edge: just below R squared
    // the root rounds to R and the Linear and Two Way spans are 0.
    const float s = std::nextafter(100.0f, 0.0f);
    ASSERT_EQ(10.0f, std::sqrt(s));
    for (UInt8 style : {kTwirlLinear, kTwirlTwoWay, kTwirlWide, kTwirlNarrow}) {
        TwirlProfile p;
        p.style = style;
        p.radius = 10;
        p.angle = 45;
        p.inset = 10;
        p.insideFalloff = 0;
        p.outsideSoften = 0;
        p.Initialize();
        EXPECT_EQ(0.0f, p.edgeAngle);
        // Dividing by an empty span would give 0 / 0, a NaN, and NaN equals nothing, so the
        // comparison would fail on it.
        for (float v : {s, 99.0f, 50.0f, 0.0f})
            EXPECT_EQ(0.0f, p.TwistAngle(v)) << int(style) << " " << v;
    }
}

// The bottom rows of a UHD frame with the centre at its top-left corner:
// the far pixels lie beyond 4096 pixels, where a 32-bit squared distance in
// 24.8 wraps. Outside the radius every point is its own pixel.
TEST(TwirlRenderer, FarPixelsOfAUhdFrameKeepTheirPlace) {
    constexpr SInt32 w = 3840, h = 8, top = 2152;
    Twirl t{0, 10, 90};
    t.cx = 0;
    // Puts the centre 2152 rows above row 0, so these 8 rows end a frame of 2160. The far corner
    // is then about 4406 pixels away; 4096 squared is 2^24, and 8 fraction bits more make 2^32.
    t.cy = -float(top) / h;
    TestHost host;
    host.fAspectX = 3840;
    host.fAspectY = 2880;
    StoredKeyFrame k = Keys(t);
    PixWorld src(w, h), dst(w, h);
    TwirlRenderer twirl(&host, &k, src, dst, nullptr, 0);
    ASSERT_TRUE(TwirlRendererTestAccess::Fill(twirl));
    const FixedDistortionMap& map = TwirlRendererTestAccess::Map(twirl);
    for (SInt32 y = 0; y <= h; y += 4)
        for (SInt32 x = 0; x <= w; x += 7) {
            const Fixed24Point p = *map.MapPoint(long(y), long(x));
            // Within the angle's 1/256 degree at these radii.
            ASSERT_NEAR(x * 256.0, p.h, 256) << x << " " << y;
            ASSERT_NEAR(y * 256.0, p.v, 256) << x << " " << y;
        }
}

// Over all but the last row and column.
int LargestInnerDifference(const PixWorld& a, const PixWorld& b) {
    int worst = 0;
    for (SInt32 y = 0; y + 1 < a.Height(); ++y)
        for (SInt32 x = 0; x + 1 < a.Width(); ++x)
            for (int c = 0; c < 4; ++c)
                worst =
                    std::max(worst, std::abs(pixtest::At(a, y, x)[c] - pixtest::At(b, y, x)[c]));
    return worst;
}

// The destination starts in a fixed colour, so a render that writes nothing can be told apart.
// Values in extra add to or replace the twirl's own keys. The fields flag is not passed on.
PixWorld RenderTwirl(const Twirl& t, const PixWorld& src, int quality, StoredKeyFrame* extra,
                     std::deque<bool> answers = {}) {
    TestHost host;
    host.fQuality = quality;
    host.fProgressAnswers = std::move(answers);
    StoredKeyFrame k = Keys(t);
    if (extra)
        for (const auto& [id, v] : extra->fValues)
            k.fValues[id] = v;
    PixWorld dst(src.Width(), src.Height());
    pixtest::FillWorld(dst, EnginePixel(1, 2, 3, 4));
    TwirlRenderer twirl(&host, &k, src, dst, nullptr, 0);
    twirl.Render();
    return dst;
}

TEST(TwirlRenderer, NoAngleOrNoRadiusCopiesTheSource) {
    PixWorld src(21, 13);
    distortiontest::Pattern(src, true);
    // Quality 2 resampling may be off by a level, so the exact match asks for a plain copy.
    for (const Twirl& t : {Twirl{0, 30, 0}, Twirl{2, 0, 90}}) {
        PixWorld out = RenderTwirl(t, src, 2, nullptr);
        EXPECT_TRUE(Same(src, out)) << t.angle << " " << t.radius;
    }
}

TEST(TwirlRenderer, AbortLeavesTheDestinationUntouched) {
    PixWorld src(21, 13), untouched(21, 13);
    distortiontest::Pattern(src, true);
    pixtest::FillWorld(untouched, EnginePixel(1, 2, 3, 4));
    // While the map is filled, and right after.
    for (std::deque<bool> answers : {std::deque<bool>{true}, std::deque<bool>{false, true}}) {
        PixWorld out = RenderTwirl(Twirl{1, 30, 90, 10, 10, 20}, src, 2, nullptr, answers);
        EXPECT_TRUE(Same(untouched, out)) << answers.size();
    }
}

TEST(TwirlRenderer, TwirlMovesPixelsAndAFullPinHoldsThem) {
    PixWorld src(30, 20);
    distortiontest::Pattern(src, true);
    const Twirl t{0, 40, 120, 0, 0, 20};
    for (int quality : {1, 2}) {
        PixWorld twirled = RenderTwirl(t, src, quality, nullptr);
        // Without this, the pinned check could pass because nothing twirled at all.
        EXPECT_FALSE(Same(src, twirled));
        StoredKeyFrame pin;
        pin.fValues[0x640006] = ParameterValue(0.5f);
        pin.fValues[0x640007] = ParameterValue(0.5f);
        pin.fValues[0x64000A] = ParameterValue(1.0f);
        pin.fValues[0x640004] = ParameterValue(1000.0f);
        pin.fValues[300] = ParameterValue(100.0f);
        // The area resampler of the best quality rounds by a level (and
        // treats the last row and column of translucent pixels on its own).
        PixWorld held = RenderTwirl(t, src, quality, &pin);
        EXPECT_LE(LargestInnerDifference(src, held), quality == 2 ? pixtest::kFull / 255 : 0)
            << quality;
        // The difference above leaves out the last row and column; at quality 1 they must match as
        // well.
        if (quality == 1) {
            EXPECT_TRUE(Same(src, held));
        }
    }
}

TEST(TwirlRenderer, BandsEqualOneProcessor) {
    PixWorld src(37, 29);
    distortiontest::Pattern(src, true);
    const Twirl t{2, 40, -200, 20, 10, 40, 2.0f, 0.4f, 0.6f};
    for (int quality : {1, 2}) {
        PixWorld serial(1, 1), banded(1, 1);
        {
            ScopedProcessorCount one(1);
            serial = RenderTwirl(t, src, quality, nullptr);
        }
        {
            ScopedProcessorCount four(4);
            banded = RenderTwirl(t, src, quality, nullptr);
        }
        EXPECT_TRUE(Same(serial, banded)) << quality;
        // Two plain copies would agree as well, so the twirl must also have changed the image.
        EXPECT_FALSE(Same(src, serial));
    }
}

} // namespace
