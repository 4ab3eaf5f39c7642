// The wipe family's dictionary: the shape and timing, the wipe and pattern
// blocks, the influence, texture and noise, the post process, the
// composite, the four borders and their masters, and the engine's test and
// tuning values. An effect declares its own entries first; those win.
#include "BaseWipeFilter.h"

#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

using namespace wipebase;

namespace {

// Type codes of the descriptors.
enum Kind : UInt8 {
    kNumber = 0,
    kAngleKind = 1,
    kPointX = 2,
    kPointY = 3,
    kColour = 12,
    kSwitch = 17,
    kChoice = 18,
    kLayer = 19,
    kGroupStart = 23,
    kGroupEnd = 24
};

struct Entry {
    UInt32 id;
    Kind kind;
    float def; // a layer's -1 is "none"
    float min, max, smin, smax;
};

constexpr float kNone = -1;

const Entry kEntries[] = {
    // Shape and timing.
    {0x710001, kPointX, 0.5f, 0, 1, 0, 1},
    {0x710002, kPointY, 0.5f, 0, 1, 0, 1},
    {0x710003, kNumber, 35, -1000, 1000, -100, 400},
    {0x710004, kNumber, 2.5f, 0, 1000, 0.1f, 300},
    {0x710005, kNumber, 100, 1, 10000, 1, 500},
    {0x710006, kAngleKind, 90, -35999, 35999, -360, 360},
    {0x710007, kSwitch, 0, 0, 0, 0, 0},
    {0x710009, kChoice, 0, 0, 0, 0, 0},
    {0x71000A, kChoice, 0, 0, 0, 0, 0},
    {0x71000B, kNumber, 0, -10000, 10000, 0, 100},
    {0x710011, kSwitch, 0, 0, 0, 0, 0},
    {0x710012, kNumber, 100, -1000, 1000, -400, 400},
    {0x710013, kAngleKind, 90, -35999, 35999, -360, 360},
    {0x710014, kNumber, 0, -10000, 10000, -720, 720},
    {0x71002A, kNumber, 0, -10000, 10000, -720, 720},
    {0x71002F, kChoice, 1, 0, 0, 0, 0},
    {0x710037, kChoice, 0, 0, 0, 0, 0},
    {0x710038, kChoice, 0, 0, 0, 0, 0},
    {0x710039, kNumber, 50, 0, 100, 0, 100},
    {0x71003A, kSwitch, 0, 0, 0, 0, 0},
    {0x710057, kSwitch, 0, 0, 0, 0, 0},
    {0x71005A, kGroupStart, 0, 0, 0, 0, 0},
    {0x71005B, kGroupEnd, 0, 0, 0, 0, 0},
    {0x71005C, kGroupStart, 0, 0, 0, 0, 0},
    {0x71005D, kGroupEnd, 0, 0, 0, 0, 0},
    {0x710087, kSwitch, 1, 0, 0, 0, 0},
    {0x710088, kNumber, 100, 1, 1000, 1, 1000},
    {0x710089, kNumber, 100, 0, 1000, 0, 1000},
    // Pattern.
    {0x710074, kChoice, 0, 0, 0, 0, 0},
    {0x710075, kChoice, 0, 0, 0, 0, 0},
    {0x710076, kNumber, 0, -1000, 1000, -100, 100},
    {0x710078, kNumber, 0, -1000, 1000, -100, 100},
    {0x71006D, kNumber, 100, 0, 1000, 0, 400},
    {0x71006E, kNumber, 100, 0, 5000, 0, 1000},
    // Influence.
    {0x710016, kNumber, 10, -1000, 1000, -200, 200},
    {0x710017, kGroupStart, 0, 0, 0, 0, 0},
    {0x710018, kGroupEnd, 0, 0, 0, 0, 0},
    {0x710019, kLayer, kNone, 0, 0, 0, 0},
    {0x71001A, kChoice, 0, 0, 0, 0, 0},
    {0x71001B, kNumber, 2, 0, 200, 0, 50},
    {0x71001C, kNumber, 16, 0, 255, 0, 255},
    {0x71001D, kNumber, 235, 0, 255, 0, 255},
    {0x71001E, kNumber, 1, 0, 10, 0, 5},
    {0x710024, kSwitch, 1, 0, 0, 0, 0},
    {0x710025, kChoice, 0, 0, 0, 0, 0},
    {0x71006F, kNumber, 0, -200, 200, -50, 50},
    {0x710070, kNumber, 127, 0, 255, 0, 255},
    {0x710071, kNumber, 100, 0, 1000, 0, 300},
    // Texture and noise.
    {0x710021, kChoice, 0, 0, 0, 0, 0},
    {0x710022, kGroupStart, 0, 0, 0, 0, 0},
    {0x710023, kGroupEnd, 0, 0, 0, 0, 0},
    {0x710026, kNumber, 100, -2000, 2000, -300, 300},
    {0x710027, kGroupStart, 0, 0, 0, 0, 0},
    {0x710028, kGroupEnd, 0, 0, 0, 0, 0},
    {0x710029, kSwitch, 0, 0, 0, 0, 0},
    {0x710054, kSwitch, 1, 0, 0, 0, 0},
    {0x5E0059, kLayer, kNone, 0, 0, 0, 0},
    {0x5E0063, kNumber, 20, -1000, 1000, -100, 100},
    {0x5E0064, kNumber, 20, 0, 1000, 0, 100},
    {0x5E0065, kNumber, 50, 0, 10000, 0, 100},
    {0x5E008F, kNumber, 20, -1000, 1000, -100, 100},
    {0x5E0090, kNumber, 50, 1, 10000, 0, 300},
    {0x5E0091, kNumber, 35, -1000, 1000, 0, 200},
    {0x5E0092, kAngleKind, 90, -35999, 35999, -360, 360},
    {0x5E0093, kNumber, 0, -1000, 1000, -100, 100},
    {0x5E0094, kNumber, 25, -1000, 1000, 0, 200},
    {0x5E0095, kNumber, 20, 0, 2000, 0, 100},
    {0x5E0096, kNumber, 0, 0, 100, 0, 100},
    {0x5E0097, kChoice, 0, 0, 0, 0, 0},
    {0x5E0098, kNumber, 10, 0, 2000, 0, 100},
    {0x5E00A0, kSwitch, 0, 0, 0, 0, 0},
    {0x5E00A4, kNumber, 0, -10000, 10000, -10, 10},
    {0x5E00AA, kChoice, 0, 0, 0, 0, 0},
    {0x5E003E, kSwitch, 0, 0, 0, 0, 0},
    {0x5E0047, kSwitch, 0, 0, 0, 0, 0},
    // Post process; the choke's slider is widened where values keep to it.
    {0x71002B, kNumber, 1, 0.01f, 100, 0.01f, 5},
    {0x71002C, kNumber, 0, 0, 1000, 0, 50},
    {0x71002D, kNumber, 0, -200, 200, -50, 50},
    {0x71002E, kNumber, 0, -255, 255, -255, 255},
    {0x71003B, kGroupStart, 0, 0, 0, 0, 0},
    {0x71003C, kGroupEnd, 0, 0, 0, 0, 0},
    // Composite.
    {0x71003D, kGroupStart, 0, 0, 0, 0, 0},
    {0x71003E, kGroupEnd, 0, 0, 0, 0, 0},
    {0x71003F, kLayer, kNone, 0, 0, 0, 0},
    {0x710040, kChoice, 26, 0, 0, 0, 0},
    {0x710041, kNumber, 0, -100, 100, -100, 100},
    {0x710042, kNumber, 0, -100, 100, -100, 100},
    // Border masters.
    {0x71004C, kChoice, 0, 0, 0, 0, 0},
    {0x71004E, kNumber, 100, 0, 1000, 0, 1000},
    {0x71004F, kNumber, 100, 0, 100, 0, 100},
    {0x710050, kNumber, 0, -1000, 1000, -100, 100},
    {0x710051, kSwitch, 1, 0, 0, 0, 0},
    {0x710052, kGroupStart, 0, 0, 0, 0, 0},
    {0x710053, kGroupEnd, 0, 0, 0, 0, 0},
    // Test and tuning values.
    {0x4F0075, kChoice, 0, 0, 0, 0, 0},
    {0x4F0076, kChoice, 0, 0, 0, 0, 0},
    {0x4F0077, kChoice, 0, 0, 0, 0, 0},
    {0x4F011C, kChoice, 0, 0, 0, 0, 0},
    {0x4F011D, kChoice, 0, 0, 0, 0, 0},
    {0x4F011E, kChoice, 0, 0, 0, 0, 0},
    {0x4F007E, kSwitch, 0, 0, 0, 0, 0},
    {0x4F0082, kNumber, 0, -1000, 1000, -100, 300},
    {0x4F0083, kNumber, 0, -1000, 1000, -100, 300},
    {0x4F0094, kNumber, 0, -1000, 1000, -100, 300},
    {0x4F0095, kNumber, 0, -1000, 1000, -100, 300},
};

// A repeated family: base ID, kind, ranges and the defaults of blocks 0..3.
struct BlockEntry {
    UInt32 id;
    Kind kind;
    float min, max, smin, smax;
    float defs[4];
};

const BlockEntry kWipeBlocks[] = {
    {0x71000D, kNumber, -1000, 1000, -300, 300, {100, 0, 0, 0}},
    {0x71000E, kNumber, -1000, 1000, -300, 300, {0, 0, 0, 0}},
    {0x71000F, kChoice, 0, 0, 0, 0, {0, 1, 1, 0}},
    {0x710015, kNumber, -10000, 10000, -720, 720, {0, 0, 0, 0}},
};

const BlockEntry kPatternBlocks[] = {
    {0x5E003F, kGroupStart, 0, 0, 0, 0, {0, 0, 0, 0}},
    {0x5E0040, kGroupEnd, 0, 0, 0, 0, {0, 0, 0, 0}},
    {0x5E0041, kChoice, 0, 0, 0, 0, {0, 0, 0, 4}},
    {0x5E0042, kNumber, 0, 10000, 0, 100, {50, 50, 50, 50}},
    {0x5E0043, kNumber, -10000, 10000, 0, 100, {60, 60, 60, 60}},
    {0x5E0044, kNumber, -10000, 10000, -300, 300, {20, 20, 5, 5}},
    {0x5E0045, kNumber, 0, 1000, 0, 100, {10, 20, 30, 5}},
    {0x5E0046, kAngleKind, -35999, 35999, -360, 360, {90, 90, 90, 90}},
    {0x5E00AE, kNumber, -1000, 1000, -100, 100, {0, 0, 0, 0}},
};

const BlockEntry kBorderBlocks[] = {
    {0x710043, kNumber, 0, 5000, 0, 300, {12, 10, 8, 5}},
    {0x710044, kNumber, 0, 100, 0, 100, {100, 100, 100, 100}},
    {0x710046, kNumber, -1000, 1000, -200, 200, {0, -5, -10, 5}},
    {0x710047, kNumber, 0.1f, 100, 0.1f, 100, {40, 40, 40, 40}},
    {0x710048, kNumber, -99, 99, -99, 99, {0, 0, 0, 0}},
    {0x710049, kLayer, 0, 0, 0, 0, {kNone, kNone, kNone, kNone}},
    {0x71004A, kGroupStart, 0, 0, 0, 0, {0, 0, 0, 0}},
    {0x71004B, kGroupEnd, 0, 0, 0, 0, {0, 0, 0, 0}},
    {0x71004D, kSwitch, 0, 0, 0, 0, {0, 0, 0, 0}},
};

// Dark grey, red, blue and green, as (red, green, blue).
const UInt8 kBorderColours[4][3] = {{16, 16, 16}, {235, 16, 16}, {16, 16, 235}, {16, 235, 16}};

ParamDescriptor Describe(Kind kind, float def, float min, float max, float smin, float smax) {
    switch (kind) {
    case kNumber:
    case kAngleKind:
    case kPointX:
    case kPointY:
        return ParamDescriptor(min, max, smin, smax, def, kind, 0);
    case kChoice:
        return ParamDescriptor(UInt32(SInt32(def)), kind, true);
    default: // switches, layers and group marks do not animate
        return ParamDescriptor(UInt32(SInt32(def)), kind, false);
    }
}

void Declare(ParamDescription& d, UInt32 id, const ParamDescriptor& descriptor) {
    if (!d.exists(SInt32(id)))
        d[SInt32(id)] = descriptor;
}

} // namespace

void BaseWipeFilter::InitParameterMap(ParamDescription& d, UInt32) {
    const bool limited = ValuesLimitedToSliderRange();
    for (const Entry& e : kEntries) {
        float smin = e.smin, smax = e.smax;
        if (e.id == kPostChoke && limited) {
            smin = -100;
            smax = 100;
        }
        Declare(d, e.id, Describe(e.kind, e.def, e.min, e.max, smin, smax));
    }
    for (UInt32 k = 0; k < 4; ++k) {
        const UInt32 o = k * kStride;
        for (const BlockEntry& e : kWipeBlocks)
            Declare(d, e.id + o, Describe(e.kind, e.defs[k], e.min, e.max, e.smin, e.smax));
        for (const BlockEntry& e : kPatternBlocks) {
            // Blocks 2 and 3 declare their amount's slider from 0.
            const float smin = e.id == kBlockAmount && k >= 2 ? 0.0f : e.smin;
            Declare(d, e.id + o, Describe(e.kind, e.defs[k], e.min, e.max, smin, e.smax));
        }
        for (const BlockEntry& e : kBorderBlocks)
            Declare(d, e.id + o, Describe(e.kind, e.defs[k], e.min, e.max, e.smin, e.smax));
        const UInt8* c = kBorderColours[k];
        Declare(d, kBorderColor + o, ParamDescriptor(Pix32(255, c[0], c[1], c[2]), kColour, 0));
    }
}

ZKT_END_NAMESPACE
