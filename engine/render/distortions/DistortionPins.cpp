/*
 * Declares the pin controls, reads them from a key frame into pixel units and writes the active
 * pins into a falloff map. ReadPins has to run before the other two methods mean anything, and it
 * leaves count alone: pins that were read have no effect while count is 0.
 */
#include "DistortionPins.h"

#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "params/BaseKeyFrame.h"
#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

namespace {

enum : int32_t {
    kPinning = 0x640001,
    kPinningB = 0x640003,
    kPinningC = 0x640002,
    kEdgePinMode = 0x801,
    kEdgePinWidth = 0x127,
};

struct PinIds {
    int32_t h, v, strength, range, centre;
};
constexpr PinIds kPinIds[2] = {{0x640006, 0x640007, 0x64000A, 0x640004, 300},
                               {0x640008, 0x640009, 0x64000B, 0x640005, 305}};

// Only an exact 0 switches a pin off, so a negative strength still counts as active.
bool Active(const PinEntry& pin) {
    return pin.strength != 0.0f && pin.range != 0.0f;
}

} // namespace

void InitPinParameters(ParamDescription& d) {
    auto add = [&d](int32_t id, const ParamDescriptor& descriptor) {
        // An ID that is already there keeps its descriptor, so an effect must declare its own
        // version before this runs.
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kPinning, ParamDescriptor(0u, 23, false));
    add(kPinningB, ParamDescriptor(0u, 24, false));
    add(kPinningC, ParamDescriptor(0u, 25, false));
    add(kEdgePinMode, ParamDescriptor(0u, 18, true));
    add(kEdgePinWidth, ParamDescriptor(1.0f, 100.0f, 1.0f, 100.0f, 50.0f, 0, 0));
    const float defaults[2] = {0.25f, 0.75f};
    for (int i = 0; i < 2; ++i) {
        const PinIds& ids = kPinIds[i];
        add(ids.strength, ParamDescriptor(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 0, 0));
        add(ids.range, ParamDescriptor(0.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0));
        add(ids.centre, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 25.0f, 0, 0));
        add(ids.h, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, defaults[i], 2, 0u, 0u, 0));
        add(ids.v, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, defaults[i], 3, 0u, 0u, 0));
    }
}

void DistortionPins::ReadPins(BaseKeyFrame* keyFrame, const PixWorld& image) {
    for (int i = 0; i < 2; ++i) {
        const PinIds& ids = kPinIds[i];
        PinEntry& pin = pins[i];
        // Positions are fractions of the image: 0.25 of a width of 1920 is 480.
        pin.position.x = float(image.Width()) * keyFrame->GetParam(ids.h);
        pin.position.y = float(image.Height()) * keyFrame->GetParam(ids.v);
        pin.strength = keyFrame->GetParam(ids.strength) * 16.0f;
        // The range is a percentage of the width, also for the vertical direction, so the falloff
        // stays round: 10 at a width of 1920 gives 192.
        pin.range = float(image.Width()) * keyFrame->GetParam(ids.range) / 100.0f;
        pin.centre = keyFrame->GetParam(ids.centre) / 100.0f;
    }
}

bool DistortionPins::HasActivePin() const {
    // The second test keeps a count above kCapacity inside the array.
    for (SInt32 i = 0; i < count && i < kCapacity; ++i)
        if (Active(pins[i]))
            return true;
    return false;
}

void DistortionPins::AddFalloffsToMap(ProcessMap* map) const {
    for (SInt32 i = 0; i < count && i < kCapacity; ++i) {
        PinEntry pin = pins[i];
        if (Active(pin))
            map->AddPointFalloff(pin.position, pin.strength, pin.range, pin.centre);
    }
}

ZKT_END_NAMESPACE
