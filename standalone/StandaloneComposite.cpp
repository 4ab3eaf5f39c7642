#include "StandaloneComposite.h"

#include "image/ImageCompositing.h"
#include "image/RGBMix.h"

ZKT_BEGIN_NAMESPACE

void ApplyInFront(const PixWorld& source, const PixWorld& light, PixelApplyMode mode, Host* host) {
    CompositeDataBlock block;
    block.fMixApplyMode = mode;
    block.fRedMix = 256; // the light's alpha at full weight
    block.fIsVKFComposite = true;
    RGBMix mix(source, source, light, light, block, 0, nullptr);
    mix.SetHost(host);
    mix.Render(nullptr);
}

void CompositeLight(const PixWorld& source, const PixWorld& destination, SInt32 item, Host* host) {
    switch (item) {
    case 0:
        CompositePixMaps(source, destination, nullptr, 256.0f, false, host, false);
        return;
    case 1: {
        PixWorld light(destination.Width(), destination.Height());
        light.Duplicate(destination);
        destination.Duplicate(source);
        CompositePixMaps(light, destination, nullptr, 256.0f, false, host, false);
        return;
    }
    case 2:
        return;
    default:
        // Menu positions, so that the last six blend as the boosts and the
        // even mix their names give.
        ApplyInFront(source, destination, ConvertCompositeApplyMode(CompositeApplyMode(item - 3)),
                     host);
        return;
    }
}

ZKT_END_NAMESPACE
