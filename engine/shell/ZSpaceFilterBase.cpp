/*
 * Keeps the per-layer storage of the effects and writes single control values into key frames. The
 * constructor sizes the vectors once, Render fills the image and key frame slots, and
 * ReleaseLayerObjects empties them. The number and point setters first divert an index of 0 or
 * less to hold interpolation; the colour, choice and checkbox setters pass the index straight on.
 */
#include "ZSpaceFilterBase.h"

#include "ShellLayer.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

namespace {

// A parameter without a control keeps its dictionary default.
constexpr uint16_t kHoldInterpolation = 4;

} // namespace

// Layers are ordered planes, spheres, backgrounds: with 2 planes and 3 spheres, layers 0 and 1 are
// planes, 2 to 4 spheres and the rest backgrounds. The pointers start null so that a release
// before the first render deletes nothing.
ZSpaceFilterBase::ZSpaceFilterBase(long layerCount, long planeCount, long fullSphereCount,
                                   long sphereCount, long fullPlaneCount, long firstSphere)
    : mLayerCount(layerCount), mPlaneCount(planeCount), mFullSphereCount(fullSphereCount),
      mSphereCount(sphereCount), mFullPlaneCount(fullPlaneCount), mFirstSphere(firstSphere),
      mLayerOn(size_t(layerCount), 1), mLinkMode(size_t(layerCount), 0),
      mLayerImages(size_t(layerCount), nullptr), mLayerKeyFrames(size_t(layerCount), nullptr) {}

// The per-layer objects are released by the render that made them.
ZSpaceFilterBase::~ZSpaceFilterBase() = default;

// Render calls this before it allocates and again on every way out. Resetting each slot to null
// makes the repeated call harmless.
void ZSpaceFilterBase::ReleaseLayerObjects() {
    for (size_t i = 0; i < mLayerImages.size(); ++i) {
        delete mLayerImages[i]; // checks the layer parameter back in
        mLayerImages[i] = nullptr;
        if (i < mLayerKeyFrames.size()) {
            delete mLayerKeyFrames[i];
            mLayerKeyFrames[i] = nullptr;
        }
    }
}

void ZSpaceFilterBase::SetKeyFrameParamFromControl(KeyFrame& keyFrame, unsigned long id,
                                                   short control, float scale, float time) {
    // Index 0 counts as no control, so a control registered at 0 cannot be written through here.
    if (control <= 0) {
        keyFrame.SetParameterInterpolation(uint32_t(id), kHoldInterpolation);
        return;
    }
    SetKeyFrameValue(keyFrame, UInt32(id), control, scale, time);
}

void ZSpaceFilterBase::SetKeyFramePointParamsFromControl(KeyFrame& keyFrame, unsigned long xID,
                                                         unsigned long yID, short control,
                                                         float time) {
    // One point control feeds both parameters, so without it both are held.
    if (control <= 0) {
        keyFrame.SetParameterInterpolation(uint32_t(xID), kHoldInterpolation);
        keyFrame.SetParameterInterpolation(uint32_t(yID), kHoldInterpolation);
        return;
    }
    SetKeyFramePointValue(keyFrame, UInt32(xID), UInt32(yID), control, time);
}

void ZSpaceFilterBase::SetKeyFrameColorParamFromControl(KeyFrame& keyFrame, unsigned long id,
                                                        short control, float time) {
    SetKeyFrameColor(keyFrame, UInt32(id), control, time);
}

void ZSpaceFilterBase::SetKeyFrameChoiceParamFromControl(KeyFrame& keyFrame, unsigned long id,
                                                         short control) {
    SetKeyFrameOption(keyFrame, UInt32(id), control);
}

void ZSpaceFilterBase::SetKeyFrameCheckboxParamFromControl(KeyFrame& keyFrame, unsigned long id,
                                                           short control) {
    SetKeyFrameCheckbox(keyFrame, UInt32(id), control);
}

ZKT_END_NAMESPACE
