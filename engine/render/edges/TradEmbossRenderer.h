// The emboss effect's renderer: edge lighting lights the source's edges with
// a highlight light from one side and a shadow light from the other, then
// the source is blended back over the result by the effect's mode and mix.
#pragma once

#include "EdgeProcessor.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseRenderer.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class PixWorld;

class TradEmbossRenderer : public BaseRenderer {
public:
    // map, when not null, is searched for edges instead of an image channel;
    // it is borrowed for the render.
    TradEmbossRenderer(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect rect,
                       ChannelProcessMap* map);
    ~TradEmbossRenderer() override;
    // The edge lighting is owned once.
    TradEmbossRenderer(const TradEmbossRenderer&) = delete;
    TradEmbossRenderer& operator=(const TradEmbossRenderer&) = delete;

    // An abort shows in the host's progress state; the destination then
    // holds the lit image as far as it was made, without the final blend.
    void Render(const PixWorld& source, const PixWorld& destination);
    void CleanUp();

    EdgeLighting* GetEdgeLighting() const { return fEdgeLighting.get(); }

private:
    std::unique_ptr<EdgeLighting> fEdgeLighting;
    ChannelProcessMap* fMap;
};

ZKT_END_NAMESPACE
