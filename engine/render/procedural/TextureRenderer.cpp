#include "TextureRenderer.h"

#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "params/RenderKey.h"

ZKT_BEGIN_NAMESPACE

void TextureAdjustForFieldRendering(Host* host, int& fieldCount, int& firstLine, long& lineCount) {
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

void TextureRenderer::StreamKey(BaseKeyFrame& keyFrame, RenderKey& key, const uint32_t* ids,
                                int count) {
    for (int i = 0; i < count; ++i)
        key << keyFrame.GetParamValue(ids[i]);
}

ZKT_END_NAMESPACE
