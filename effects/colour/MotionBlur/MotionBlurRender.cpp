// The Motion Blur render: four frames of the source layer blended into the
// pair whose motion is estimated, one blur pass of the smear object, then
// the threshold, the apply mode, the choosers and the mix with the original.
#include "EffectFrame.h"
#include "MotionBlurFilter.h"
#include "OfloMotionBlur.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/ImageCompositing.h"
#include "image/PixelApplyMode.h"
#include "image/PixWorldRows.h"
#include "image/ProcessMap.h"
#include "image/WorkImage.h"
#include "params/KeyFrame.h"
#include "platform/Handles.h"
#include "render/chooser/PcParms.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/PixMapApply.h"
#include "shell/ShellLayer.h"

#include <cfloat>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace MotionBlurFilterNS {

namespace {

#if ZKT_IS_16BIT
// PixMapApply is given this scale beside the opacity, so ApplyOpacity has to multiply by the same
// constant.
constexpr SInt32 kApplyFullScale = 0x8000;
#else
constexpr SInt32 kApplyFullScale = 256;
#endif
// Thrown when an image has no pixels and the system reports no error of its own.
constexpr SInt32 kErrMemory = -108;
constexpr SInt32 kVectorsDraftOnly = 1;
constexpr SInt32 kVectorsAlways = 2;
constexpr RenderQuality kHighQuality = 2;

} // namespace

// The step must not be 0, as both quotients divide by it. Time 250 with step 100 and total 1000
// gives current 2 and previous 1.
RenderFrames FramesAt(SInt32 time, SInt32 step, SInt32 total) {
    const float t = float(time), s = float(step), T = float(total);
    RenderFrames f;
    const SInt32 count = TruncToSInt32(T / s);
    f.current = TruncToSInt32(t / s);
    f.previous = f.current - 1;
    // The first frame has no predecessor, so it borrows the motion between frames 0 and 1.
    if (f.previous < 0) {
        f.current = 1;
        f.previous = 0;
    }
    // Past the end the last pair is used: time 1200 in the same clip gives 10 and 9.
    if (f.current > count) {
        f.current = count;
        f.previous = count - 1;
    }
    return f;
}

// Computes ln 2 / ln(1 + percent / 100) - 1, kept a hair above zero. 100 percent gives almost 0,
// 50 gives about 0.71. At 0 percent the logarithm would be 0, so it is raised to FLT_EPSILON and
// the result is about 5.8 million instead of a division by zero.
float SmearFalloff(float percent) {
    const float x = percent / 100.0f + 1.0f;
    const float l = std::max(std::log(x), FLT_EPSILON);
    return float(std::log(2.0) / double(l) - (1.0 - double(FLT_EPSILON)));
}

// Truncates to steps of 1/256 before scaling, so both channel depths get the same fraction: a mix
// of 25 is 64 steps, which is 64 of 256 or 8192 of 0x8000.
SInt32 ApplyOpacity(float mix) {
    const SInt32 steps = TruncToSInt32(double(mix) * 2.56);
    return SInt32(int64_t(steps) * kApplyFullScale / 256);
}

ProcessMapChannel MaskChannelOfItem(SInt32 item) {
    // The popup lists luma before alpha; the map numbers them the other way.
    static constexpr ProcessMapChannel kChannels[] = {
        kMapChannelRed, kMapChannelGreen, kMapChannelBlue, kMapChannelLuminance, kMapChannelAlpha};
    // Items count from 0; one outside the list falls back to luminance.
    return item >= 0 && item < 5 ? kChannels[item] : kMapChannelLuminance;
}

void BlendFramePair(const PixWorld* const frames[4], bool pastTheStart, PixWorld& first,
                    PixWorld& second, PixWorld& blend1, PixWorld& blend2, Host* host) {
    auto copy = [host](PixWorld& into, const PixWorld* from) {
        if (from != nullptr)
            into.Duplicate(*from, host);
    };
    // Opacity runs to 256 here, so 128 is a half and 64 a quarter.
    auto over = [host](const PixWorld* top, PixWorld& bottom, float opacity) {
        if (top != nullptr)
            CompositePixMaps(*top, bottom, nullptr, opacity, false, host, false);
    };
    copy(first, frames[1]);
    copy(second, frames[2]);
    // The blends must be finished before they go over the pair. blend1 becomes half frame 0 and
    // half frame 2, and half of it over frame 1 gives 1/4, 1/2, 1/4. blend2 becomes 3/4 of frame 1
    // and 1/4 of frame 3, and half of it over frame 2 gives 3/8, 1/2, 1/8.
    if (pastTheStart) {
        copy(blend1, frames[0]);
        copy(blend2, frames[1]);
        over(frames[2], blend1, 128.0f);
        over(&blend1, first, 128.0f);
        over(frames[3], blend2, 64.0f);
        over(&blend2, second, 128.0f);
        return;
    }
    // Each blend would only be its frame's copy: a frame that the copy
    // would hold pixel for pixel goes over the pair itself.
    auto top = [&](const PixWorld* frame, PixWorld& blend) -> const PixWorld* {
        // A frame of another size or pixel format has to go through the blend. With a null frame
        // the blend is composited as the caller made it, so its memory must hold defined pixels.
        if (frame != nullptr && blend.Valid() && pixrows::HasEnginePixels(*frame) &&
            frame->Width() == blend.Width() && frame->Height() == blend.Height())
            return frame;
        copy(blend, frame);
        return &blend;
    };
    over(top(frames[0], blend1), first, 128.0f);
    over(top(frames[1], blend2), second, 128.0f);
}

SInt32 MotionBlurFilter::Render(PixWorld& source, PixWorld& destination) {
    SInt32 status = 0;
    // The smear object lives for this render only.
    struct SmearScope {
        // A reference to the member, so the destructor sees the object that RenderFrame creates
        // later. It also runs on early returns and exceptions; after a normal render the slot is
        // already null and the delete does nothing.
        OfloMotionBlur*& slot;
        ~SmearScope() {
            delete slot;
            slot = nullptr;
        }
    } scope{smear};
    effectframe::WithEngineStatus(*this, [&] { status = RenderFrame(source, destination); });
    return status;
}

SInt32 MotionBlurFilter::RenderFrame(PixWorld& source, PixWorld& output) {
    // Keeps the source layer checked out at the current time for the call.
    ShellLayer held(this, GetControlNumber(kSourceLayerID), SInt16(source.Height()),
                    SInt16(source.Width()));
    // Must come first, as the chooser map and flags read below are the results of this
    // preparation.
    if (PreparePixelChooserMask(source, output))
        return 0;
    KeyFrame& keys = GetKeyFrame();
    const float mix = keys.GetParamValue(kMixWithOriginalID).GetFloat();
    // A mix within half a percent of 100 counts as all original: 99.6 copies the source, 99.5
    // still renders. Leaving here saves the layer checkouts and the flow estimate.
    if (chooseNone || std::fabs(double(mix) - 100.0) < 0.5) {
        source.CopyTo(output, nullptr);
        return 0;
    }
    const SInt16 width = SInt16(output.Width()), height = SInt16(output.Height());
    const ShortRect box(0, 0, height, width);

    const RenderFrames frames = FramesAt(GetTickCount(), GetTimeStep(), GetTotalTime());
    currentFrame = frames.current;
    previousFrame = frames.previous;
    const float amount = keys.GetParamValue(kAmountID).GetFloat();
    const float fgAmount = keys.GetParamValue(kFGAmountID).GetFloat();
    const float fgFalloff = SmearFalloff(keys.GetParamValue(kFGFalloffID).GetFloat());
    const float falloff = SmearFalloff(keys.GetParamValue(kFalloffID).GetFloat());

    std::unique_ptr<ShellLayer> layers[4];
    // The four frames run from one before the previous: with previous = 5 they are 4, 5, 6 and 7,
    // so the pair sits at indices 1 and 2. With previous = 0 they are 0 to 3, and BlendFramePair
    // then leaves the last unused.
    const SInt32 start = std::max<SInt32>(previousFrame - 1, 0);
    auto fetch = [&](SInt32 control, SInt32 frame) {
        return std::make_unique<ShellLayer>(this, control, height, width, float(frame), false);
    };
    const SInt32 sourceControl = GetControlNumber(kSourceLayerID);
    layers[0] = fetch(sourceControl, start);
    // The error status is read after each checkout, so that a failed one ends the render before
    // its layer is used.
    if (const SInt16 e = GetErrorStatus())
        return e;
    // The first checkout decides for all four frames: if the chosen source layer gives nothing,
    // control 0 is used throughout, so the pair never mixes two layers.
    const SInt32 control = layers[0]->IsCheckedOut() ? sourceControl : 0;
    if (control == 0) {
        layers[0].reset();
        layers[0] = fetch(0, start);
        if (const SInt16 e = GetErrorStatus())
            return e;
    }
    for (SInt32 i = 1; i < 4; ++i) {
        layers[i] = fetch(control, start + i);
        if (const SInt16 e = GetErrorStatus())
            return e;
    }
    const SInt32 maskControl = GetControlNumber(kFGMaskLayerID);
    // The mask is taken at the same two frames as the motion pair. If either checkout is missing,
    // the foreground is dropped and the main motion serves the whole picture.
    std::unique_ptr<ShellLayer> fgPrevious = fetch(maskControl, previousFrame);
    if (const SInt16 e = GetErrorStatus())
        return e;
    std::unique_ptr<ShellLayer> fgCurrent = fetch(maskControl, currentFrame);
    if (const SInt16 e = GetErrorStatus())
        return e;
    const bool foreground = fgPrevious->IsCheckedOut() && fgCurrent->IsCheckedOut();

    PixWorld workSource(source);
    PixWorld workOutput(output);
    ChannelProcessMap* chooserMask = chooserMap.Get();
    // With a pre-effect chooser the blur reads a source limited to the chosen pixels and writes to
    // an image sized for it, which is combined with the source into output in the last step.
    if (preEffectChooser) {
        workSource = output;
        workOutput.Size(output.Box());
        if (!workOutput.Valid()) {
            // MemError can be 0 although the image is invalid; throwing that would read as
            // success.
            const SInt32 e = MemError();
            throw LException(e != 0 ? e : kErrMemory);
        }
        // Without a map the choosers take every pixel.
        if (chooserMask != nullptr)
            chooserMask->MaskPixMap(source, workSource);
        else
            source.CopyTo(workSource, nullptr);
    }

    // A frame the host gave no pixels changes nothing.
    auto image = [](const std::unique_ptr<ShellLayer>& layer) -> const PixWorld* {
        return layer && layer->IsCheckedOut() && layer->GetPixWorldParam().Valid()
                   ? &layer->GetPixWorldParam()
                   : nullptr;
    };
    // These point into the ShellLayer objects, so layers must stay alive until the frames have
    // been blended.
    const PixWorld* frameImages[4] = {image(layers[0]), image(layers[1]), image(layers[2]),
                                      image(layers[3])};
    // A working frame copied whole from a layer of its size needs no clear
    // memory first; the masks are only made for a foreground.
    auto copyOf = [&](const PixWorld* from) {
        return from && from->Width() == width && from->Height() == height ? ImageToOverwrite(box)
                                                                          : PixWorld(box);
    };
    // Each image is matched with the frame that BlendFramePair copies into it. A wrong match could
    // pick unfilled memory for an image whose copy never comes, or comes in another size.
    PixWorld first = copyOf(frameImages[1]), blend1 = copyOf(frameImages[0]),
             blend2 = copyOf(frameImages[1]), second = copyOf(frameImages[2]), mask1, mask2;
    if (foreground) {
        mask1 = PixWorld(box);
        mask2 = PixWorld(box);
    }
    // Without a foreground the two masks are left empty on purpose and must not count as failed
    // allocations.
    for (const PixWorld* w : {&first, &blend1, &blend2, &second, &mask1, &mask2})
        if (!w->Valid() && (foreground || (w != &mask1 && w != &mask2)))
            throw LException(kErrMemory);
    const SInt32 channelItem = SInt32(keys.GetParamValue(kFGMaskChannelID).GetLong() & 0xFF);
    BlendFramePair(frameImages, previousFrame > 0, first, second, blend1, blend2, GetHost());
    if (foreground) {
        // A mask layer checked out without pixels leaves its mask as it was made.
        if (const PixWorld* w = image(fgPrevious))
            mask1.Duplicate(*w);
        if (const PixWorld* w = image(fgCurrent))
            mask2.Duplicate(*w);
    }

    const bool smearOn = (keys.GetParamValue(kBlurTypeID).GetLong() & 0xFF) == 1;
    const bool fgSmearOn = (keys.GetParamValue(kFGBlurTypeID).GetLong() & 0xFF) == 1;
    // Starts from the unblurred picture, so pixels that no blur pass writes show the source.
    workOutput.Duplicate(workSource, GetHost());
    std::unique_ptr<ProcessMap> maskMap1, maskMap2;
    if (foreground) {
        const ProcessMapChannel channel = MaskChannelOfItem(channelItem);
        maskMap1 = std::make_unique<ProcessMap>(mask1, channel, kProcessMapLevels);
        maskMap2 = std::make_unique<ProcessMap>(mask2, channel, kProcessMapLevels);
    }
    // The smear works on these images and maps through pointers, so they must outlive it. The
    // foreground's switch and falloff come before the main ones; as the types match, swapped
    // arguments would still compile.
    smear = new OfloMotionBlur(this, &first, &second, &workOutput, maskMap1.get(), maskMap2.get(),
                               fgSmearOn, smearOn, fgFalloff, falloff);
    smear->SetThreshold(keys.GetParamValue(kVectorThresholdID).GetFloat() / 50.0f);
    smear->SetFGThreshold(keys.GetParamValue(kFGVectorThresholdID).GetFloat() / 50.0f);
    // The return value is not used; whether the flow is current is read from FlowNeedsUpdate
    // further down.
    if (alwaysComputeFlow || smear->FlowNeedsUpdate())
        smear->ComputeFlow(false);
    if (foreground)
        smear->BlurFrameWithForeground(workSource, fgAmount, amount);
    else
        smear->BlurFrame(workSource, amount);

    Host* host = GetHost();
    const SInt32 vectors = keys.GetParamValue(kCompositeVectorsID).GetLong();
    // Vectors are drawn only from a current flow. The draft setting also needs a host whose
    // quality differs from kHighQuality; without a host it draws nothing.
    if (!smear->FlowNeedsUpdate() &&
        (vectors == kVectorsAlways ||
         (vectors == kVectorsDraftOnly && host != nullptr && host->GetQuality() != kHighQuality))) {
        smear->CompositeMotionVectors(workOutput);
        if (foreground)
            smear->CompositeForegroundVectors(workOutput);
    }
    // Goes before the mask maps it points to. Clearing the slot keeps SmearScope from deleting it
    // again.
    delete smear;
    smear = nullptr;
    maskMap1.reset();
    maskMap2.reset();

    const float threshold = keys.GetParamValue(kBlurThresholdID).GetFloat();
    const float deviation = keys.GetParamValue(kMaxDeviationID).GetFloat();
    // Compared after rounding, so a threshold of 0.4 with a deviation of 254.6 counts as 0 and 255
    // and skips the pass.
    if (!(RoundHalfAwayToSInt32(threshold) == 0 && RoundHalfAwayToSInt32(deviation) == 255))
        MixPixMapsThreshold(workSource, workOutput, threshold, deviation, host);

    const SInt32 opacity = ApplyOpacity(keys.GetParamValue(kApplyMixID).GetFloat());
    const auto menu = CompositeApplyMode(keys.GetParamValue(kApplyModeID).GetLong() & 0xFF);
    PixMapApply apply(workSource, workOutput, ConvertCompositeApplyMode(menu), opacity,
                      kApplyFullScale);
    apply.Apply(false, host);

    // Without a map the post-effect chooser takes every pixel and the result stays as it is. The
    // plain mix runs only when there is no such chooser; a mix of 50 is passed as 128 of 256.
    if (postEffectChooser) {
        if (chooserMask != nullptr)
            chooserMask->MixPixMaps(workSource, workOutput, 0);
    } else if (mix != 0.0f) {
        PixelChooser chooser(host != nullptr && host->GetFieldRendering() ? 1 : 0, PcParms(),
                             workSource, host, 100.0f, nullptr);
        chooser.MixFinalPixMaps(workSource, workOutput, float(double(mix) * 2.56));
    }
    // Runs last, because workOutput must already hold the thresholded, applied and mixed result.
    if (preEffectChooser)
        CompositeSourceUnderDest(source, output, workOutput, host);
    return 0;
}

} // namespace MotionBlurFilterNS

ZKT_END_NAMESPACE
