/*
 * Works out which frame lines a texture draw covers and how its rows map to texture coordinates,
 * and prepares the bands that run those rows on the host's job queue. SetUpFrame applies the field
 * settings first, since its row count and steps derive from the adjusted line count. The header's
 * row loops then walk the resulting Frame, serially when there is no queue.
 */
#include "TextureRenderer.h"

#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "params/RenderKey.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

void TextureAdjustForFieldRendering(Host* host, int& fieldCount, int& firstLine, long& lineCount) {
    // The line count is read and doubled in place, so the caller must set it beforehand; without
    // fields it is left alone.
    if (host) {
        (void)host->ProgressReport(0, 0);
        if (host->GetFieldRendering() && !host->GetRenderFieldsAsFrames()) {
            fieldCount = 2;
            firstLine = host->GetVideoFormat() == ZKT_FOURCC('F', 'l', 'd', '2') ? 1 : 0;
            lineCount *= 2;
            return;
        }
    }
    fieldCount = 1;
    firstLine = 0;
}

TextureRowBands::TextureRowBands(Host* host, SInt32 rows, SInt32 runLines)
    : LineGroup(host), fQueue(host != nullptr ? host->GetBankQueue() : nullptr) {
    if (fQueue == nullptr)
        return;
    LineGroupSetup(rows, WholeRoundBands(fQueue->GetWorkerCount() + 1), 0);
    if (rows >= kMinLinesForRuns)
        fRunLines = std::max<SInt32>(runLines, 1);
    // The calling thread would only wait: it takes bands too.
    SetCallerRunsBands(true);
}

TextureRenderer::Frame TextureRenderer::SetUpFrame() const {
    const float offsetX = GetParam(kOffsetX);
    const float offsetY = GetParam(kOffsetY);
    const float rotation = GetParam(kRotation);
    const bool hasImage = fDestination.BaseAddress() != nullptr;
    const SInt32 width = hasImage ? fDestination.Width() : 0;
    const SInt32 height = hasImage ? fDestination.Height() : 0;
    Frame f;
    f.lineCount = height;
    TextureAdjustForFieldRendering(GetHost(), f.fieldCount, f.firstLine, f.lineCount);
    // The returned frame still has rows at 0, which makes the row loops draw nothing.
    if (width <= 0 || f.lineCount <= 0)
        return f;

    f.width = width;
    // Frame lines firstLine, firstLine + fieldCount ... below lineCount, at
    // most one a destination row.
    const long lines = (f.lineCount - f.firstLine + f.fieldCount - 1) / f.fieldCount;
    // For 480 rows drawn as the second field, lineCount is 960 and firstLine 1, giving (960 - 1 +
    // 1) / 2 = 480 rows.
    f.rows = SInt32(std::clamp<long>(lines, 0, height));
    f.du = 1.0f / float(f.lineCount);
    f.dv = float(f.fieldCount) / float(f.lineCount);
    const float aspect = float(width) / float(f.lineCount);
    const float theta = rotation * float(M_PI) / 180.0f;
    f.c = std::cos(theta);
    f.s = std::sin(theta);
    f.pollEvery = 10 - f.firstLine;
    f.u0 = -offsetX * aspect;
    f.v0 = -offsetY;
    return f;
}

void TextureRenderer::StreamKey(BaseKeyFrame& keyFrame, RenderKey& key, const uint32_t* ids,
                                int count) {
    for (int i = 0; i < count; ++i)
        key << keyFrame.GetParamValue(ids[i]);
}

ZKT_END_NAMESPACE
