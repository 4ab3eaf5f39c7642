// The renderer's border members: reading the bands, building them around
// the edge and laying them over a pixel.
#include "WipeRenderer.h"

#include "foundation/FloatToInt.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

using namespace wipeborder;

namespace {

// The settings of border i sit i strides after those of border 0, so one base id serves all four
// bands.
uint32_t BorderId(uint32_t id, int i) {
    return id + uint32_t(i) * kStride;
}

} // namespace

// All three outputs are written even when the result is false. Opacity is tested after scaling to
// 0..1024: 50 percent gives 512, while 0.04 percent rounds to 0 and switches the band off.
bool WipeRenderer::ReadBorder(int i, float& thickness, float& offset, SInt32& opacity) const {
    thickness = GetBorderThickness(i);
    offset = fBorderScale * GetParam(BorderId(kOffset, i)) * fWidthSq / 100.0f;
    opacity = RoundHalfAwayToSInt32(double(GetParam(BorderId(kOpacity, i))) * 1024.0 / 100.0);
    const bool on = GetOption(BorderId(kOn, i)) != 0;
    return thickness > 0 && opacity != 0 && on;
}

// Room for four bands: a count above that reads four.
static int BorderSlots(const WipeRenderer& r) {
    return int(std::min<uint32_t>(r.GetOption(kCount), WipeRenderer::kMaxBorders));
}

float WipeRenderer::GetBorderThickness(int i) const {
    return fBorderScale * GetParam(BorderId(kThickness, i)) * fWidthSq / 400.0f;
}

// Active bands are packed to the front of fBorders, while i still picks the settings and the
// border world. With only borders 0 and 2 active, they land in slots 0 and 1 and fBorderCount is
// 2.
void WipeRenderer::InitializeWipeBorders(float edge) {
    fBorderCount = 0;
    for (int i = 0; i < BorderSlots(*this); ++i) {
        float thickness, offset;
        SInt32 opacity;
        if (!ReadBorder(i, thickness, offset, opacity))
            continue;
        fBorders[fBorderCount].Initialize(fKeyFrame, i, edge, thickness, offset, opacity, fWidthSq,
                                          fSquaredMode, fBorderWorlds[i], fAngleSteps);
        ++fBorderCount;
    }
}

// Offsets of inactive bands don't count, and with no active band the answer is true.
bool WipeRenderer::HasNoOffsetBorders() const {
    for (int i = 0; i < BorderSlots(*this); ++i) {
        float thickness, offset;
        SInt32 opacity;
        if (ReadBorder(i, thickness, offset, opacity) && offset != 0)
            return false;
    }
    return true;
}

void WipeRenderer::ComputeMaxBorderThickness(float& inner, float& outer) const {
    inner = outer = 0;
    for (int i = 0; i < BorderSlots(*this); ++i) {
        float T, offset;
        SInt32 opacity;
        if (!ReadBorder(i, T, offset, opacity))
            continue;
        const float S = GetParam(BorderId(kSoftness, i)) / 100.0f;
        const float B = GetParam(BorderId(kBalance, i)) / 100.0f;
        // Balance shares the softness between the sides. With T = 8 and S = 0.5, B = 0 gives 6 on
        // both; B = 1 gives 4 inside and 8 outside.
        inner = std::max(inner, 0.5f * T + 0.5f * T * (1.0f - B) * S);
        outer = std::max(outer, 0.5f * T + 0.5f * T * S * (B + 1.0f));
    }
    // One extra unit of margin, but a side without any border stays exactly 0.
    if (inner != 0)
        inner += 1.0f;
    if (outer != 0)
        outer += 1.0f;
}

// Run this after InitializeWipeBorders, since it reads fBorderCount. The pointers are borrowed, so
// replacing a table means listing again.
void WipeRenderer::ListDistanceTables() {
    fDistanceTables.clear();
    fDistanceTables.push_back(fInnerTable.get());
    fDistanceTables.push_back(fOuterTable.get());
    for (UInt32 b = 0; b < fBorderCount; ++b) {
        WipeBorder& border = fBorders[b];
        fDistanceTables.push_back(border.fInnerStartTable.get());
        fDistanceTables.push_back(border.fInnerFullTable.get());
        fDistanceTables.push_back(border.fOuterFullTable.get());
        fDistanceTables.push_back(border.fOuterEndTable.get());
    }
}

// Bands are laid in slot order, each over the pixel as the previous one left it.
void WipeRenderer::ApplyBorders(EnginePixel& pixel, SInt32 distance, SInt32 position, UInt32 row,
                                UInt32 column) const {
    for (UInt32 k = 0; k < fBorderCount; ++k)
        fBorders[k].ApplyToPixel(pixel, distance, position, row, column);
}

ZKT_END_NAMESPACE
