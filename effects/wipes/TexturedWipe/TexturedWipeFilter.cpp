#include "TexturedWipeFilter.h"

#include "render/wipes/TexturedWipeRenderer.h"
#include "shell/AEHost.h"

#include <algorithm>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace TexturedWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

enum : UInt32 {
    kTextureDepth = 0x710059,
    kInfluence = 0x710025,
    kInfluenceIntensity = 0x710016,
    kInfluenceMapStart = 0x710017,
    kInfluenceMapEnd = 0x710018,
};

// Type codes of the entries.
enum : UInt8 { kSlider = 0, kPopup = 18 };

// The influence is on by default, at full intensity.
const OwnEntry kOwn[] = {
    {kTextureDepth, ParamDescriptor(-2000.0f, 2000.0f, -400.0f, 400.0f, 0.0f, kSlider, 0)},
    {kInfluence, ParamDescriptor(1u, kPopup, true)},
    {kInfluenceIntensity, ParamDescriptor(-1000.0f, 1000.0f, -100.0f, 100.0f, 100.0f, kSlider, 0)},
    {0x71000A, ParamDescriptor(0u, kPopup, true)},
};

// The influence controls stand at the top level: no "Influence Map" group.
Rows UngroupedInfluenceRows() {
    Rows rows = InfluenceRows();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const AEParamInfo& row) {
                                  return row.GetParamID() == SInt32(kInfluenceMapStart) ||
                                         row.GetParamID() == SInt32(kInfluenceMapEnd);
                              }),
               rows.end());
    return rows;
}

Rows MakeTable() {
    const Rows own = {ValueRow(kTextureDepth, "Wipe Amount", 1),
                      ValueRow(kSoftness, "Softness", 1)};
    return Join({HeadRows(kTextured.displayName), own, OutputRows(), BorderRows(),
                 AdditionalBorderRows(), UngroupedInfluenceRows(), TextureRows(), PostProcessRows(),
                 CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

} // namespace

Rows& TexturedWipeFilter::Table() {
    return gTable;
}

TexturedWipeFilter::TexturedWipeFilter() : WipeEffect(kTextured, gTable) {
    InitParameterMap(GetParamInfo());
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void TexturedWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareAbsent(description, kOwn);
}

SInt32 TexturedWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    Host* host = GetHost();
    KeyFrame* key = &GetKeyFrame();
    // No value of its own goes into the key frame: the renderer reads the
    // controls as they are.
    auto make = [&](const RendererInputs& in) -> std::unique_ptr<WipeRenderer> {
        return std::make_unique<TexturedWipeRenderer>(host, key, *in.foreground, *in.destination,
                                                      *in.influence, in.texture, nullptr,
                                                      in.background, in.composite);
    };
    return RenderFrame(source, destination, make, 0);
}

} // namespace TexturedWipeFilterNS

ZKT_END_NAMESPACE
