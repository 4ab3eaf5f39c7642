// The edge part of a light: a map of edge strength from the source, mixed
// into a light's per-pixel level and colour or added to the destination's
// alpha, one line at a time.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "render/filters/FindEdgesDataBlock.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class ProcessMap;

class EdgeLight {
public:
    // No edges: black opaque edge colour, intensity 0, no buffers, no map.
    EdgeLight(const PixWorld& source, const PixWorld& destination);
    // With a block whose edge intensity is not 0, the edge map (and, for an
    // edge light mode other than 0, one line of level and colour buffers) is
    // allocated; allocation failures free what was made and throw.
    EdgeLight(Host* host, const PixWorld& source, const PixWorld& destination,
              const FindEdgesDataBlock* block);
    virtual ~EdgeLight();
    // The buffers and the map are owned once.
    EdgeLight(const EdgeLight&) = delete;
    EdgeLight& operator=(const EdgeLight&) = delete;

    // Fills the edge map; true when the user aborted. Only for an edge
    // intensity above 0.
    bool ComputeEdgesMap(Host* host);

    // Mixes the edge light into levels[start..end) and colours[start..end).
    void MixLight(UInt32* levels, Pix32 lightColor, const UInt32* edgeLevels, Pix32* colors,
                  SInt32 start, SInt32 end) const;
    // Raises the destination's alpha in row by the edge light, columns
    // start..end, to at most full scale.
    void AddEdgeLightAlpha(SInt32 row, SInt32 start, SInt32 end) const;

    SInt32 GetEdgesLightFactor() const { return fEdgesLightFactor; }
    // The light of an edge map value, on the 8-bit build's scale in either
    // build: the 16-bit map holds that build's channel levels.
    int64_t EdgeStrengthOf(SInt32 mapValue) const;
    bool GetIndependentEdgeLight() const {
        return fIndependentEdgeLight && fFindEdgesData.edgeIntensity > 0;
    }
    void SetIndependentEdgeLight(bool on) { fIndependentEdgeLight = on; }
    bool GetDoingEdgesFromAlpha() const {
        return fFindEdgesData.edgeIntensity > 0 && fFindEdgesData.channel == 0;
    }
    UInt32* GetEdgeLightBuffer() const { return fEdgeLightBuffer; }
    Pix32* GetLightColorBuffer() const { return fLightColorBuffer; }
    float GetEdgeIntensity() const { return fFindEdgesData.edgeIntensity; }
    ProcessMap* GetEdgesMap() const { return fEdgesMap; }
    const FindEdgesDataBlock& GetFindEdgesData() const { return fFindEdgesData; }

protected:
    void CleanUp();

private:
    SInt32 fEdgesLightFactor = 0;
    bool fIndependentEdgeLight = false;
    UInt32* fEdgeLightBuffer = nullptr;
    Pix32* fLightColorBuffer = nullptr;
    FindEdgesDataBlock fFindEdgesData;
    ProcessMap* fEdgesMap = nullptr;
    const PixWorld* fSource;
    const PixWorld* fDestination;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    bool fFieldRendering = false;
};

ZKT_END_NAMESPACE
