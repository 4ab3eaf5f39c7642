#include "ZSpaceFilterBase.h"

#include "ShellLayer.h"
#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

ZSpaceFilterBase::ZSpaceFilterBase(long layerCount, long planeCount, long fullSphereCount,
                                   long sphereCount, long fullPlaneCount, long firstSphere)
    : mLayerCount(layerCount),
      mPlaneCount(planeCount),
      mFullSphereCount(fullSphereCount),
      mSphereCount(sphereCount),
      mFullPlaneCount(fullPlaneCount),
      mFirstSphere(firstSphere),
      mLayerOn(size_t(layerCount), 1),
      mLinkMode(size_t(layerCount), 0),
      mLayerImages(size_t(layerCount), nullptr),
      mLayerKeyFrames(size_t(layerCount), nullptr) {}

ZSpaceFilterBase::~ZSpaceFilterBase() = default;

void ZSpaceFilterBase::ReleaseLayerObjects() {
    for (size_t i = 0; i < mLayerImages.size(); ++i) {
        delete mLayerImages[i];
        mLayerImages[i] = nullptr;
        delete mLayerKeyFrames[i];
        mLayerKeyFrames[i] = nullptr;
    }
}

SInt32 ZSpaceFilterBase::Render(PixWorld&, PixWorld&) { return 0; }

void ZSpaceFilterBase::SetKeyFrameParamFromControl(KeyFrame&, unsigned long, short, float,
                                                   float) {}
void ZSpaceFilterBase::SetKeyFramePointParamsFromControl(KeyFrame&, unsigned long, unsigned long,
                                                         short, float) {}
void ZSpaceFilterBase::SetKeyFrameColorParamFromControl(KeyFrame&, unsigned long, short, float) {}
void ZSpaceFilterBase::SetKeyFrameChoiceParamFromControl(KeyFrame&, unsigned long, short) {}
void ZSpaceFilterBase::SetKeyFrameCheckboxParamFromControl(KeyFrame&, unsigned long, short) {}

ZKT_END_NAMESPACE
