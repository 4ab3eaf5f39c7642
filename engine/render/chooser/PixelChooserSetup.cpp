/*
 * Turns the chooser settings of a key frame into two selections and uses them to mix, mask or
 * display an image. PixelChooserSetup comes first: it reads the settings, writes the view code
 * back and may build a spline renderer from a mask path. FilterPixelChoosers then builds a region
 * and a matte chooser from it, and its combined map is the product of both, with 1024 as fully
 * chosen. The set-up owns the spline renderer that the region chooser is given, and the list keeps
 * only a pointer to the source world, so that world must outlive it. When a chooser cannot be
 * built, the drawing methods return without touching the image.
 */
#include "PixelChooserSetup.h"

#include "AESplineRenderer.h"
#include "PixelChooser.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "params/BaseKeyFrame.h"
#include "render/paths/CPathGroup.h"

#include <algorithm>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt16 kMemoryFailure = -108;

// View codes written for the effect: Off and On are both 0.
constexpr UInt8 kViewOff = 0, kViewChosen = 2, kViewMaskUnchosen = 3, kViewMatteSource = 4;

float FloatParam(BaseKeyFrame& kf, UInt32 id) {
    return kf.GetParamValue(id).GetFloat();
}

// Null when the chooser or one of its buffers cannot be had.
PixelChooser* NewChooser(unsigned char fields, const PcParms& parms, const PixWorld& source,
                         Host* host, float amount, AESplineRenderer* spline) {
    // The nothrow form covers the object's own memory, while the handlers cover what its
    // constructor throws while allocating. Other exceptions pass through to the caller.
    try {
        return new (std::nothrow) PixelChooser(fields, parms, source, host, amount, spline);
    } catch (const std::bad_alloc&) {
    } catch (const LException&) {
    }
    return nullptr;
}

} // namespace

PixelChooserSetup::PixelChooserSetup(Host* host, BaseKeyFrame& kf, const PixWorld& world,
                                     CPathGroup* maskPaths) {
    fViewMode = UInt8(kf.GetParamValue(kPcViewModeID).GetUInt32());
    // Modes 0 to 4 are written as 0, 0, 1, 2 and 3. A larger mode writes nothing, so the key frame
    // keeps its earlier code.
    if (fViewMode <= kViewMatteSource)
        kf.SetParamValue(kPcViewCodeID, ParameterValue(int(fViewMode == 0 ? 0 : fViewMode - 1)));

    fMaskParms = GetMatteParmsFromKeyFrame(host, kf);
    fRegionParms = GetRegionParmsFromKeyFrame(host, kf, world);
    fIntensity = FloatParam(kf, kPcIntensityID);

    // Off overrides whatever modes were just read, and also keeps the mask path from being used.
    if (fViewMode == kViewOff) {
        fMaskParms.mode = PcParms::kChooseAll;
        fRegionParms.mode = PcParms::kChooseAll;
    } else if (maskPaths && maskPaths->GetPathCount() > 0 && maskPaths->GetPath(1)) {
        const bool fields = host && host->GetFieldRendering();
        const float aspect = host ? host->GetPixelAspect() : 1.0f;
        // With field rendering the world holds one field, so the spline is laid out at twice its
        // height.
        const SInt32 height = world.Height() * (fields ? 2 : 1);
        fSplineRenderer =
            new AESplineRenderer(kf, maskPaths->GetPath(1), world.Width(), height, aspect);
        fRegionParms.softness = FloatParam(kf, kPcSplineFeatherID) * aspect;
        // The feather is applied either as blur, at twice its value, or as softness, not as both.
        if (gLensFlareTestParms[2] == 0) {
            fRegionParms.blur = 2.0f * fRegionParms.softness;
            fRegionParms.softness = 0.0f;
        }
        SInt32 xNum = 1, yNum = 1;
        UInt32 xDen = 1, yDen = 1;
        // Only the horizontal ratio is applied: a softness of 8 at 1/2 becomes 4. The test of xDen
        // guards the division.
        if (host && host->GetDownsampleRatios(&xNum, &xDen, &yNum, &yDen) && xDen != 0)
            fRegionParms.softness *= float(xNum) / float(xDen);
    }

    fUseNew = true;
    fUseTrack = kf.GetParamValue(kPcUseTrackID).GetUInt32() != 0;
    fSingleParms.mode = PcParms::kChooseAll;
    // A mask path counts as a chooser in its own right, even if both modes are 0.
    fUseAny = fMaskParms.mode != 0 || fRegionParms.mode != 0 || fSplineRenderer != nullptr;
}

PixelChooserSetup::~PixelChooserSetup() {
    delete fSplineRenderer;
}

FilterPixelChoosers::FilterPixelChoosers(Host* host, const PixWorld& source,
                                         PixelChooserSetup& setup)
    : fSource(&source), fHost(host), fViewMode(setup.GetViewMode()),
      fIntensity(setup.GetIntensity()) {
    const unsigned char fields = host && host->GetFieldRendering() ? 1 : 0;
    // Only the region chooser receives the spline renderer; the matte chooser has none.
    fChoosers[0] = NewChooser(fields, setup.GetRegionParms(), source, host, fIntensity,
                              setup.GetSplineRenderer());
    fChoosers[1] = NewChooser(fields, setup.GetMaskParms(), source, host, fIntensity, nullptr);
    // The null tests must come before IsValid. If just one chooser fails, the other is kept and
    // still released by the destructor.
    fValid = fChoosers[0] && fChoosers[1] && fChoosers[0]->IsValid() && fChoosers[1]->IsValid();
    if (!fValid)
        ReportMemoryFailure();
}

FilterPixelChoosers::~FilterPixelChoosers() {
    delete fChoosers[0];
    delete fChoosers[1];
}

void FilterPixelChoosers::ReportMemoryFailure() {
    if (fHost)
        fHost->SetErrorStatus(kMemoryFailure);
}

// Only the region chooser narrows the rectangle. Without valid choosers the whole source box is
// the answer.
void FilterPixelChoosers::GetBoundingRectangle(ShortRect& rect) {
    if (fValid)
        fChoosers[0]->GetBoundingRectangle(rect);
    else
        rect = fSource->Box();
}

bool FilterPixelChoosers::GetChooseNone() const {
    if (!fValid)
        return false;
    // The selections are multiplied, so one that chooses nothing empties the whole product, while
    // choosing all takes both.
    return fChoosers[0]->GetChooseNone() || fChoosers[1]->GetChooseNone();
}

bool FilterPixelChoosers::GetChooseAll() const {
    // Off is answered before validity, so it holds even if the choosers could not be built.
    if (fViewMode == kViewOff)
        return true;
    if (!fValid)
        return false;
    return fChoosers[0]->GetChooseAll() && fChoosers[1]->GetChooseAll();
}

std::unique_ptr<ChannelProcessMap>
FilterPixelChoosers::MakeCombinedMap(const PixWorld& world, int first, bool scaleLater) {
    std::unique_ptr<ChannelProcessMap> map;
    try {
        map.reset(new ChannelProcessMap(world.Height(), world.Width(), false, true));
    } catch (const std::bad_alloc&) {
        map.reset();
    } catch (const LException&) {
        map.reset();
    }
    if (!map) {
        ReportMemoryFailure();
        return nullptr;
    }
    // The first chooser fills the map and later ones scale it. One that chooses all is skipped, as
    // multiplying by a full selection changes nothing. first must be a valid index, since it is
    // not checked here.
    fChoosers[first]->MakeProcessMap(false, map.get());
    if (scaleLater)
        for (int i = first + 1; i < fCount; ++i)
            if (!fChoosers[i]->GetChooseAll())
                fChoosers[i]->ScaleProcessMap(false, map.get());
    return map;
}

void FilterPixelChoosers::MaskPixMap(const PixWorld& src, const PixWorld& dst) {
    if (!fValid || src.Box() != dst.Box())
        return;
    const std::unique_ptr<ChannelProcessMap> map = MakeCombinedMap(dst, 0, true);
    if (!map)
        return;
    const SInt32 rows = std::min(dst.Height(), map->Height());
    const SInt32 columns = std::min(dst.Width(), map->Width());
    for (SInt32 y = 0; y < rows; ++y) {
        const EnginePixel* s = src.LineStart(y);
        EnginePixel* d = dst.LineStart(y);
        const SInt32* m = map->MapLineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            d[x] = s[x];
            // Only alpha is scaled; the colours are copied as they are. An alpha of 200 under a
            // selection of 512 becomes 200 * 512 >> 10 = 100.
            d[x].alpha = EngineChannel((SInt32(s[x].alpha) * m[x]) >> 10);
        }
    }
}

void FilterPixelChoosers::MaskPixelChooser(const PixWorld& dst) {
    if (!fValid)
        return;
    switch (fViewMode) {
    case kViewOff:
    case kViewChosen:
        MakeMaskFromPixelChoosers(fChoosers, fCount, dst);
        break;
    case kViewMaskUnchosen: {
        const std::unique_ptr<ChannelProcessMap> map = MakeCombinedMap(dst, 0, true);
        if (!map)
            return;
        const EnginePixel red = EnginePixel::Red;
        // The map has the size of dst, but the pixels come from the source, so the loop stays
        // within the smallest of the three.
        const SInt32 rows = std::min({dst.Height(), fSource->Height(), map->Height()});
        const SInt32 columns = std::min({dst.Width(), fSource->Width(), map->Width()});
        const auto pull = [](SInt32 c, SInt32 target, SInt32 t) {
            return EngineChannel(c + ((t * (target - c)) >> 10));
        };
        for (SInt32 y = 0; y < rows; ++y) {
            const EnginePixel* s = fSource->LineStart(y);
            EnginePixel* d = dst.LineStart(y);
            const SInt32* m = map->MapLineStart(y);
            for (SInt32 x = 0; x < columns; ++x) {
                // Halving limits t to 512, so an unchosen pixel goes only half way to red and the
                // image shows through. A channel of 55 pulled towards 255 at t = 512 becomes 155.
                const SInt32 t = (PixelChooser::kFullyChosen - m[x]) >> 1;
                d[x].alpha = pull(s[x].alpha, red.alpha, t);
                d[x].red = pull(s[x].red, red.red, t);
                d[x].green = pull(s[x].green, red.green, t);
                d[x].blue = pull(s[x].blue, red.blue, t);
            }
        }
        break;
    }
    case kViewMatteSource:
        fSource->CopyTo(dst, nullptr);
        break;
    default:
        break;
    }
}

void FilterPixelChoosers::ApplyPixelChoosers(const PixWorld& src, const PixWorld& dst,
                                             float mixPercent) {
    if (!fValid)
        return;
    // Percent becomes a weight with 256 as full: 100 * 2.565 = 256.5, cut to 256.
    const SInt32 amount = SInt32(mixPercent * 2.565f);
    int first = 0;
    // Leading choosers that choose all add nothing to the product, so the map starts at the first
    // that restricts the image. If none does, no map is built and the whole image is mixed evenly.
    while (first < fCount && fChoosers[first]->GetChooseAll())
        ++first;
    if (first < fCount) {
        const std::unique_ptr<ChannelProcessMap> map =
            MakeCombinedMap(src, first, fViewMode != kViewOff);
        if (!map)
            return;
        map->MixPixMaps(src, dst, amount);
    } else if (mixPercent != 0.0f) {
        fChoosers[0]->MixFinalPixMaps(src, dst, float(amount));
    }
}

ZKT_END_NAMESPACE
