/*
 * Adds to XGWorld a set of options, holding the use-alpha flag and a solid colour, along with ways
 * to reach lines and pixels. Each constructor allocates its own options and the destructor deletes
 * them, so no two worlds share a set.
 */
#include "PixWorld.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

PixWorld::PixWorld() : fOptions(new EffectOptions) {}

PixWorld::PixWorld(const XIImage* image) : XGWorld(image), fOptions(new EffectOptions) {}

PixWorld::PixWorld(XIImageAlloc* image) : XGWorld(image), fOptions(new EffectOptions) {}

PixWorld::PixWorld(const XGWorld& world) : XGWorld(world), fOptions(new EffectOptions) {}

// Only the XGWorld part is taken over; the copy starts with new options, without the other's flag
// or solid colour.
PixWorld::PixWorld(const PixWorld& other) : XGWorld(other), fOptions(new EffectOptions) {}

PixWorld::PixWorld(SInt32 width, SInt32 height)
    : XGWorld(width, height), fOptions(new EffectOptions) {}

PixWorld::PixWorld(SInt32 width, SInt32 height, SInt32 rowBytes, void* base)
    : XGWorld(width, height, rowBytes, base), fOptions(new EffectOptions) {}

PixWorld::PixWorld(const ShortRect& r) : XGWorld(&r), fOptions(new EffectOptions) {}

PixWorld::~PixWorld() {
    delete fOptions;
}

// The options of this world stay as they were. Copying the pointer instead would make both
// destructors delete one object.
PixWorld& PixWorld::operator=(const PixWorld& other) {
    XGWorld::operator=(other);
    return *this;
}

PixWorld& PixWorld::operator=(const XGWorld& other) {
    XGWorld::operator=(other);
    return *this;
}

UInt8 PixWorld::Size(const ShortRect& r) {
    return ReSize(r) ? 1 : 0;
}

// The reference is to a member, so a later call after a resize changes what an earlier caller
// holds.
const ShortRect& PixWorld::Box() const {
    // Written only when the size changed: bands on many threads ask a shared
    // image for its box, and a write each time would pass its cache line
    // between them.
    const ShortRect box(0, 0, SInt16(Height()), SInt16(Width()));
    if (!(fBox == box))
        fBox = box;
    return fBox;
}

bool PixWorld::GetUseAlpha() const {
    return fOptions->GetOptionValue(kUseAlphaOption).GetLong() != 0;
}

// Only 1 turns the flag on; other values, such as 2, store 0.
void PixWorld::SetUseAlpha(UInt8 useAlpha) const {
    fOptions->SetOptionValue(kUseAlphaOption, ParameterValue(useAlpha == 1 ? 1 : 0));
}

// False keeps the current setting, so repeated calls can turn the flag on but not off.
void PixWorld::UpdateUseAlpha(bool useAlpha) const {
    if (useAlpha)
        SetUseAlpha(1);
}

void PixWorld::SetSolidColor(const EnginePixel& colour) {
    fOptions->SetOptionValue(kHasSolidColorOption, ParameterValue(1));
    fOptions->SetOptionValue(kSolidColorOption, ParameterValue(Pix32(colour)));
}

// The old colour stays stored, but GetSolidColor ignores it while the flag is 0.
void PixWorld::ClearSolidColor() {
    fOptions->SetOptionValue(kHasSolidColorOption, ParameterValue(0));
}

// out may be null. Without a solid colour it receives black, so only the return value tells that
// from a real black.
bool PixWorld::GetSolidColor(EnginePixel* out) const {
    const bool has = fOptions->GetOptionValue(kHasSolidColorOption).GetLong() == 1;
    if (out)
        *out = has ? EnginePixel(fOptions->GetOptionValue(kSolidColorOption).GetPix32())
                   : EnginePixel::Black;
    return has;
}

PixLine PixWorld::Line(SInt32 row) const {
    if (!GetImage())
        return PixLine(nullptr, 0, 0, 0);
    const SInt32 rowBytes = RowBytes();
    // Bottom-up images start from their top row and step backwards through memory, so row counts
    // from the top in both cases.
    if (IsBottomUp())
        return PixLine(LineStart(0), -rowBytes, Width(), row);
    return PixLine(static_cast<EnginePixel*>(BaseAddress()), rowBytes, Width(), row);
}

EnginePixel PixWorld::CheckPixel(SInt32 row, SInt32 column) const {
    const SInt32 height = Height();
    const SInt32 width = Width();
    // Nothing to read in a world without pixels.
    if (!Valid() || height <= 0 || width <= 0)
        return EnginePixel(0, 0, 0, 0);
    if (row >= 1 && row <= height && column >= 1 && column <= width)
        return Pixel(row - 1, column - 1);
    // Rows and columns count from 1 here. In an image of 100 rows and 50 columns, row 0, column 60
    // reads the last pixel of the first row and returns its colour with alpha 0.
    const SInt32 r = std::min<SInt32>(std::max<SInt32>(SInt16(row), 1), height);
    const SInt32 c = std::min<SInt32>(std::max<SInt32>(SInt16(column), 1), width);
    EnginePixel edge = Pixel(r - 1, c - 1);
    edge.alpha = 0;
    return edge;
}

ZKT_END_NAMESPACE
