// A colour key: each pixel becomes transparent by how far its key channel
// stands above the other two, the key colour is taken back out of what is
// left, the key channel is limited where it spills, and the image is
// cropped to a rectangle. Works in place.
//
// In the 16-bit build the key measure runs on channels brought to the 8-bit
// scale, colours are taken out on the build's own scale, and the spill
// limit is skipped below the 16-bit alpha whose 8-bit value is 26, so the
// same parameters key the same picture within the depth conversion.
#pragma once

#include "image/PixWorld.h"
#include "render/BaseRenderer.h"

ZKT_BEGIN_NAMESPACE

class ChromaKeyer : public BaseRenderer {
public:
    // The largest alpha whose key channel keeps its spill.
#if ZKT_IS_16BIT
    static constexpr long kSpillAlphaFloor = 26 * 128 - 1;
#else
    static constexpr long kSpillAlphaFloor = 25;
#endif

    ChromaKeyer(Host* host, BaseKeyFrame& keyframe);
    ChromaKeyer(const ChromaKeyer&) = default;
    ChromaKeyer& operator=(const ChromaKeyer& other);
    ~ChromaKeyer() override = default;

    virtual void Process(const PixWorld& image);

    // The key amount (0..1) of already scaled channel values.
    float ComputeAlpha(float key, float first, float second) const;
    // Limits the key channel by the spill of its companions; nothing below
    // the alpha floor.
    void RemoveSpill(EngineChannel alpha, EngineChannel& key, long second, long first) const;

    UInt8 GetKeyChannel() const {
        return fKeyChannel;
    }
    const EnginePixel& GetKeyColor() const {
        return fKeyColor;
    }

private:
    EnginePixel fKeyColor;
    float fRedScale = 0, fGreenScale = 0, fBlueScale = 0;
    float fOtherFactor = 0;
    float fGain = 0;
    float fBalance = 0;
    float fSpillSecond = 0;
    float fSpillPositive = 0;
    float fSpillNegative = 0;
    float fSpillMinimum = 0;
    UInt8 fKeyChannel = 0;
};

ZKT_END_NAMESPACE
