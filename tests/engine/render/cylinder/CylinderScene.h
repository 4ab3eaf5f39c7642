// A cylinder support over small images, built from named settings, with its
// state open to the tests.
#pragma once

#include "render/cylinder/CylinderSupport.h"

#include "TestHost.h"
#include "image/PixWorld.h"

#include <memory>

namespace cylindertest {

using namespace zkt;

// A test changes just the fields it is about. The defaults describe an unrotated, untumbled
// cylinder with a full wrap over equal source and destination sizes, at full ambient without
// diffuse or specular, which needs no lighting.
struct Settings {
    SInt32 sourceWidth = 64, sourceHeight = 48;
    SInt32 destWidth = 64, destHeight = 48;
    long wrapStyle = 0;
    float tumble = 0, spin = 0, scaleX = 1, scaleY = 1, perspective = 0.5f;
    float wrapFraction = 1;
    long faces = 0;
    float axialOffset = 0;
    float ambient = 100, diffuse = 0, specular = 0;
    Pix32 lightColor = Pix32(255, 255, 255);
    // Over the middle of the default 64 by 48 frame; it doesn't follow when a test changes the
    // size.
    float lightX = 32, lightY = 24, lightZ = -100, lightFalloff = 1;
    SpecularApplyMode specularApply = 0;
    // When false, the support keeps sine 0 and cosine 1 whatever the tumble, but Scene still picks
    // its steps by the tumble value itself.
    bool tumbleEnabled = true;
    float offsetX = 0, offsetY = 0;
    FilterQuality quality = kFilterQualityNone;
    // Negative: the whole source.
    float cropLeft = 0, cropTop = 0, cropRight = -1, cropBottom = -1;
    bool composite = false;
    // A level where 255 is full, not a percentage.
    UInt16 opacity = 255;
    float rotate = 0;
    // Keeps a fractional centre and corrects it by a nudge; when false the centre is rounded to a
    // whole pixel.
    bool bestQuality = true;
    bool fields = false;
    // A nearest-pixel sampler over the source even without fields.
    bool withUtil = false;
};

// Adds no behaviour: the using lines only make inherited members public, and the inherited
// constructor lets Scene pass its arguments straight through. A test that reads another protected
// member needs a line for it here.
class Probe : public CylinderSupport {
public:
    using CylinderSupport::CylinderSupport;
    using CylinderSupport::fAngleScaleFix4;
    using CylinderSupport::fAxialOffsetFix24;
    using CylinderSupport::fCenterF;
    using CylinderSupport::fColumnCount;
    using CylinderSupport::fColumnEyeCosSqTerm;
    using CylinderSupport::fColumnLinearTerm;
    using CylinderSupport::fColumnSinSqTerm;
    using CylinderSupport::fColumnTable;
    using CylinderSupport::fComposite;
    using CylinderSupport::fCosTumbleFixed;
    using CylinderSupport::fCropCenterAcross;
    using CylinderSupport::fCropCenterAcrossFix24;
    using CylinderSupport::fCropCenterAlong;
    using CylinderSupport::fCropCenterFix24;
    using CylinderSupport::fCropFraction;
    using CylinderSupport::fCropHalfFix24;
    using CylinderSupport::fCropLengthFix24;
    using CylinderSupport::fCropped;
    using CylinderSupport::fCropStartFix24;
    using CylinderSupport::fDestCenter;
    using CylinderSupport::fEdgeColumn;
    using CylinderSupport::fEdgeCoverage;
    using CylinderSupport::fEyeDistance;
    using CylinderSupport::fFirstColumn;
    using CylinderSupport::fHasEdge;
    using CylinderSupport::fInvScaleYFix12;
    using CylinderSupport::fLastColumn;
    using CylinderSupport::fLight;
    using CylinderSupport::fLightLevels;
    using CylinderSupport::fLightX;
    using CylinderSupport::fLightY;
    using CylinderSupport::fLineLighter;
    using CylinderSupport::fLit;
    using CylinderSupport::fMapHeight;
    using CylinderSupport::fMapWidth;
    using CylinderSupport::fQuadraticC;
    using CylinderSupport::fRadius;
    using CylinderSupport::fRadiusFix24;
    using CylinderSupport::fShaded;
    using CylinderSupport::fSinTumbleFixed;
    using CylinderSupport::fSourceRadius;
    using CylinderSupport::fSpin;
    using CylinderSupport::fSpinFixed;
    using CylinderSupport::fValidityTest;
    using CylinderSupport::fWrapCorrection;
    using CylinderSupport::fWrapCropBottom;
    using CylinderSupport::fWrapCropLeft;
    using CylinderSupport::fWrapCropRight;
    using CylinderSupport::fWrapCropTop;
    using CylinderSupport::fWrapMode;
    using CylinderSupport::LimitFirstRow;
    using CylinderSupport::SetTumbleLineEdges;
};

// Owns everything the support is pointed at. The addresses of host and middle lie inside the Scene
// itself, so it has to stay where it was built for as long as the support is used.
struct Scene {
    explicit Scene(const Settings& settings) : s(settings) {
        source = std::make_unique<PixWorld>(s.sourceWidth, s.sourceHeight);
        dest = std::make_unique<PixWorld>(s.destWidth, s.destHeight);
        // Otherwise util stays empty and the support is given a null pointer.
        if (s.fields || s.withUtil)
            util = std::make_unique<FilterUtil>(*source, s.sourceHeight, s.sourceWidth,
                                                UInt8(s.fields), s.quality);
        // ShortPoint takes v before h. The halves are whole numbers: a width of 101 gives 50, not
        // 50.5.
        middle = ShortPoint(SInt16(s.destHeight / 2), SInt16(s.destWidth / 2));
        // Only a negative value means the source's edge; 0 is taken as a real crop edge.
        const float right = s.cropRight < 0 ? float(s.sourceWidth) : s.cropRight;
        const float bottom = s.cropBottom < 0 ? float(s.sourceHeight) : s.cropBottom;
        // The arguments are matched by position and many are plain floats, so two swapped ones
        // would still compile and only show as wrong figures.
        support = std::make_unique<Probe>(
            &host, util.get(), &middle, s.bestQuality, source.get(), dest.get(), s.wrapStyle,
            s.tumble, s.spin, s.scaleX, s.scaleY, s.perspective, s.wrapFraction, false, s.faces,
            s.axialOffset, s.ambient, s.diffuse, s.specular, s.lightColor, s.lightX, s.lightY,
            s.lightZ, s.lightFalloff, s.specularApply, s.tumbleEnabled, s.offsetX, s.offsetY,
            s.quality, s.cropLeft, s.cropTop, right, bottom, s.composite, s.opacity, s.rotate);
    }

    // The driver's set-up: projection, lights and, tumbled, the row bounds.
    Probe& SetUp() {
        // This step can itself turn a support invalid that was built valid, for instance when the
        // radius is too large for fixed point, so validity is asked after it and the lights and
        // bounds are skipped then.
        support->SetupProjection(false);
        if (support->Valid()) {
            support->SetupLights();
            if (s.tumble != 0)
                support->MakeTumbleBounds();
        }
        return *support;
    }

    // Every map line, as the geometry pass computes it.
    Probe& Geometry() {
        // Runs the whole set-up itself. The loop below doesn't ask for validity again, so the
        // settings must be ones whose projection succeeds.
        SetUp();
        FixedDistortionMap& map = *support->GetMap();
        for (long y = 0; y < map.MapHeight(); ++y) {
            // Without tumble each line is made; with it just those the map reports as computed,
            // which is why the bounds have to be made first.
            if (s.tumble == 0)
                support->MakeUntumbleLine(y, false);
            else if (map.LineComputed(y))
                support->MakeTumbleLine(y, false);
        }
        return *support;
    }

    // A copy, so a test may go on changing its own Settings and build further scenes from them.
    Settings s;
    TestHost host;
    std::unique_ptr<PixWorld> source, dest;
    std::unique_ptr<FilterUtil> util;
    ShortPoint middle;
    // Declared last and so destroyed first, while the images, the sampler and the host it was
    // given still exist.
    std::unique_ptr<Probe> support;
};

} // namespace cylindertest
