/*
 * Draws one face of a cylinder by cleaning up the inputs, building a CylinderSupport and running
 * its stages in order. Projection comes first, then lights, then the row bounds of a tumbled
 * cylinder, and the geometry pass fills the map that the resampling reads. The picture then takes
 * one of three ways to the destination: through a temporary picture and a rotation, through a
 * sub-pixel shift, or directly. Invalid support ends the work before anything is drawn.
 */
#include "DrawCylinder.h"

#include "CylinderMath.h"
#include "CylinderPasses.h"
#include "CylinderSupport.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/FilterUtil.h"
#include "image/PixWorld.h"
#include "render/filters/NudgePixWorld.h"
#include "render/resampling/RotateResample.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

float NormalizeCylinderAngle(float a) {
    // Shifting by half a turn first centres the result on zero: 270 gives 450, then 90, then -90.
    // fmod keeps the sign of its argument, so negative values take the mirrored form: -190 gives
    // 360 - 10 - 180 = 170.
    const float v = a + 180;
    const float m = v >= 0 ? std::fmod(v, 360.0f) : 360 - std::fmod(-v, 360.0f);
    return m - 180;
}

UInt16 CylinderOpacityLevel(float percent) {
    // 100 per cent gives 255.5 and truncates to 255, and 50 gives 127. Values outside the range
    // are clamped.
    return UInt16(std::clamp<SInt32>(TruncToSInt32(double(percent * 2.555f)), 0, 255));
}

namespace {

// Half a degree away from a tumble seen edge-on.
float AwayFromEdgeOn(float t) {
    // At 90 degrees the cosine vanishes, and with it the eye's distance across the axis. The angle
    // keeps its side: 89.8 goes to 89.5 and 90.2 to 90.5.
    if (t >= 89.5f && t <= 90.5f)
        return t <= 90 ? 89.5f : 90.5f;
    if (t >= -90.5f && t <= -89.5f)
        return t >= -90 ? -89.5f : -90.5f;
    return t;
}

float RoundHalfAway(float x) {
    return x > 0 ? float(TruncToSInt32(double(x) + 0.5)) : float(TruncToSInt32(double(x) - 0.5));
}

} // namespace

void DrawCylinder(Host* host, const PixWorld& source, PixWorld& destination, unsigned char flat,
                  long wrapMode, float tumble, float spin, float rotate, float cropLeft,
                  float cropTop, float cropRight, float cropBottom, float scaleX, float scaleY,
                  float perspective, float wrap, float axial, float /*spare*/, float ambient,
                  float diffuse, float specular, Pix32 lightColour, float lightX, float lightY,
                  float lightZ, float falloff, SpecularApplyMode specularApply, RenderFace face,
                  unsigned char fieldRendering, RenderQuality quality, float centreX, float centreY,
                  unsigned char composite, float opacity, long field) {
    tumble = -tumble;
    gFixedArcSinRadians.Initialize();
    const UInt16 opacityLevel = CylinderOpacityLevel(opacity);

    const float sourceWidth = float(source.Width()), sourceHeight = float(source.Height());
    float left = std::max(0.0f, cropLeft), top = std::max(0.0f, cropTop);
    float right = std::min(cropRight, sourceWidth), bottom = std::min(cropBottom, sourceHeight);
    // A crop from 10.4 to 20.2 becomes 10 to 21, so a partly covered last column is kept. One from
    // 10.6 to 10.9 becomes 11 to 11, which is why the test for an empty crop follows the rounding.
    // Past that test the crop is at least one pixel wide, as WrapToSource requires.
    left = RoundHalfAway(left);
    top = RoundHalfAway(top);
    right = std::ceil(right);
    bottom = std::ceil(bottom);
    // NaN edges count as an empty crop.
    if (!(left < right) || !(top < bottom)) {
        destination.Fill(EnginePixel::Transparent);
        return;
    }

    if (flat)
        tumble = 0;
    // The angle has to be normalised first, because only the neighbourhoods of 90 and -90 are
    // tested: 270 is caught as -90.
    tumble = AwayFromEdgeOn(NormalizeCylinderAngle(tumble));
    spin = NormalizeCylinderAngle(spin);
    rotate = NormalizeCylinderAngle(rotate);

    // Maps 0 to about 0.0099 and leaves 1 at 1, so a wrap of 0 never reaches the support as zero.
    // The height factor then runs from about 0.971 to 1.
    wrap = (wrap + 0.01f) / 1.01f;
    scaleY *= wrap + (1 - wrap) * 0.971f;
    const ShortPoint centre =
        MakeShortPoint(long(destination.Height() / 2), long(destination.Width() / 2));
    if (scaleX == 0 || scaleY == 0) {
        // When compositing, a cylinder of no size leaves the destination as it was.
        if (!composite)
            destination.Fill(EnginePixel::Transparent);
        return;
    }
    // Only an exact zero draws nothing; any other scale below 0.01, negative ones included, is
    // raised to it.
    scaleX = std::max(0.01f, scaleX);
    scaleY = std::max(0.01f, scaleY);
    axial *= float(destination.Height());

    const bool high = quality == 2;
    const FilterQuality filterQuality = high ? kFilterQualityNone : kFilterQualityNearest;
    const float verticalScale = fieldRendering ? 2.0f : 1.0f;
    FilterUtil util(source, SInt32(source.Height()), SInt32(source.Width()), fieldRendering,
                    filterQuality);
    // Faces other than the front keep only the ambient light.
    if (face != kRenderFront)
        diffuse = specular = 0;

    CylinderSupport support(host, &util, &centre, high, &source, &destination, wrapMode, tumble,
                            spin, scaleX, scaleY, perspective, wrap, flat != 0, face, axial,
                            ambient, diffuse, specular, lightColour, lightX, lightY, lightZ,
                            falloff, specularApply, !flat, centreX, centreY, filterQuality, left,
                            top, right, bottom, composite != 0, opacityLevel, rotate);
    if (!support.Valid())
        return;
    support.SetupProjection(false);
    // A radius beyond 24.8 fails here.
    if (!support.Valid())
        return;
    support.SetupLights();
    // MakeTumbleLine reads these bounds, so they precede the geometry pass. An untumbled cylinder
    // stores its spans in MakeUntumbleLine.
    if (tumble != 0)
        support.MakeTumbleBounds();

    CylinderGeometryProcess geometry(host, &support);
    geometry.Process();
    const bool nudge = support.NeedsNudge();
    const float fx = support.GetNudgeX(), fy = support.GetNudgeY();

    // Rotation comes before the test for a nudge because it takes the sub-pixel shift into its own
    // offset, which saves a second resampling.
    if (rotate != 0) {
        PixWorld* temp = support.GetTempPixWorld();
        support.Resample(*temp);
        const LongPoint origin = support.GetTempOrigin();
        const LongPoint middle = support.GetCenter();
        std::unique_ptr<PixWorld> own;
        PixWorld* target = &destination;
        // A composited rotation is drawn into a picture of its own and laid over the destination
        // afterwards; otherwise it goes straight to the destination. If that picture cannot be
        // allocated, the destination stays untouched.
        if (composite) {
            own = std::make_unique<PixWorld>(destination.Box());
            if (!own->Valid()) {
                if (host)
                    host->PostMemoryAlert();
                return;
            }
            target = own.get();
        }
        RotateResample rotation(host, *temp, *target, rotate, -(float(origin.h) + fx),
                                -(float(origin.v) + fy), verticalScale, float(middle.h),
                                float(middle.v), false, high, FieldRenderMode(field));
        rotation.Resample();
        if (composite)
            // The level's 255 is full, as the nudge pass takes it; the
            // compositor's full is 256.
            own->Composite(destination, nullptr, own->Box(), destination.Box(),
                           opacityLevel >= 255 ? 256.0f : float(opacityLevel), nullptr);
    } else if (nudge) {
        // The shift receives the composite flag and the opacity itself, so no separate compositing
        // follows here.
        NudgePixWorld shift(host, destination, fx, fy, composite, opacityLevel);
        if (!shift.Valid()) {
            destination.Fill(EnginePixel::White);
            return;
        }
        support.Resample(*shift.GetTempPixWorld());
        shift.Process();
    } else {
        support.Resample(destination);
    }
}

ZKT_END_NAMESPACE
