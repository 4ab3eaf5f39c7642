/*
 * Cuts the summed map modulation of each pixel at a single depth. The constructor takes softness
 * and depth from the parameters, or the depth from the progress when animated. MakeDistanceTables
 * spreads the depth into an inner and an outer limit and must run first, because Index, shared by
 * RenderLine and ComputeOutput, reads both for every pixel.
 */
#include "TexturedWipeRenderer.h"

#include "EdgeFraction.h"

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t { kSoftness = 0x710004, kWipeAmount = 0x710059 };

} // namespace

TexturedWipeRenderer::TexturedWipeRenderer(Host* host, BaseKeyFrame* keyFrame,
                                           const PixWorld& foreground, const PixWorld& destination,
                                           const PixWorld& influence, ChannelProcessMap* texture,
                                           ChannelProcessMap* second, const PixWorld* background,
                                           CompositeDataBlock* composite)
    : WipeRenderer(host, keyFrame, foreground, destination, influence, texture, second, nullptr, 0,
                   background, composite) {
    // One step is enough, as the limits do not depend on direction.
    fAngleSteps = 1;
    fSquaredMode = false;
    fSoftness = GetParam(kSoftness) / 100.0f * 1024.0f;
    fTextureDepth = GetParam(kWipeAmount) / 100.0f * 1024.0f;
    if (fAnimated)
        ComputeTextureDepthFromPercentDone();
}

TexturedWipeRenderer::~TexturedWipeRenderer() = default;

void TexturedWipeRenderer::ComputeTextureDepthFromPercentDone() {
    // The range clears every value the maps can produce. With excursions of 100 pixels each way, a
    // softness of 40 and no border, it runs from -121 to 121; at the low end the outer limit is
    // -101, under the lowest value of -100, so every index is 0.
    float low = -float(fExcursionLow) / 256.0f - fSoftness / 2.0f - 1.0f;
    float high = float(fExcursionHigh) / 256.0f + fSoftness / 2.0f + 1.0f;
    float inner, outer;
    ComputeMaxBorderThickness(inner, outer);
    low -= outer;
    high += inner;
    fTextureDepth = low + (high - low) * fRemaining;
}

void TexturedWipeRenderer::MakeDistanceTables() {
    // The bands follow the depth, so it has to be final before they are built.
    InitializeWipeBorders(fTextureDepth);
    fInnerTable = std::make_unique<DistanceTable>(fAngleSteps + 2, fAngleSteps,
                                                  fTextureDepth - fSoftness / 2.0f);
    fOuterTable = std::make_unique<DistanceTable>(fAngleSteps + 2, fAngleSteps,
                                                  fTextureDepth + fSoftness / 2.0f);
    ListDistanceTables();
    for (DistanceTable* table : fDistanceTables)
        table->SetInitialValues();
    for (DistanceTable* table : fDistanceTables)
        table->RotateScaleAndMakeLookupTable(0, fVarianceBlend, false, 0, false);
}

SInt32 TexturedWipeRenderer::Index(const WipeLine& line, UInt32 column, SInt32& value) const {
    value = Modulate(0, line, column);
    const SInt32 outer = fOuterTable->LookUp(0), inner = fInnerTable->LookUp(0);
    // Testing the outer limit first gives 0 where both limits coincide, and leaves EdgeFraction
    // only values strictly between them.
    if (value >= outer)
        return 0;
    if (value <= inner)
        return kTransitionFull;
    return EdgeFraction(value, inner, outer);
}

UInt32 TexturedWipeRenderer::ComputeOutput(SInt32, SInt32 column, const WipeLine& line,
                                           SInt32& value) const {
    // Reads fOutputTable, so MakeOutputLookupTable must have filled it before the first call.
    return UInt32(fOutputTable[size_t(Index(line, UInt32(column), value))]);
}

void TexturedWipeRenderer::RenderLine(SInt32 row) {
    const WipeLine line = BeginLine(row);
    for (UInt32 c = 0; c < fWidth; ++c) {
        SInt32 value;
        const SInt32 index = Index(line, c, value);
        OutputPixel(line, c, index, value, 0, false);
    }
}

ZKT_END_NAMESPACE
