// The star field: stars placed by cellular noise, optional extra layers that
// drift sideways or fly towards or away from the viewer, a star layer inside
// the opaque area of a map, spiked stars, twinkle and galaxies, composited
// over the source, over a sky colour, or alone with the stars as alpha. The
// caller sets every setting, renders one frame and drops the object.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "render/noise/CellNoise.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class Stream;

enum StarsMoveType : uint8_t { kMoveSide = 0, kMoveForward = 1, kMoveBackward = 2 };
enum SkyAsType : uint8_t { kSkyOverSource = 0, kSkyColor = 1, kSkyAlpha = 2 };

// One memo entry: a star position and its noise value.
struct NOISECACHE {
    float x;
    float y;
    float value;
};

class Stars {
public:
    static constexpr int kSinEntries = 101;
    static constexpr int kExpEntries = 501;

    Stars();
    explicit Stars(Stream&);

    void SetBillowRate(float v) { billowRate = v; }
    void SetDirection(float v) { direction = v; }
    void SetSpeed(float v) { speed = v; }
    void SetOpacity(float v) { opacity = v; }
    void SetCurrentTime(float v) { currentTime = v; }
    void SetTimeScale(float v) { timeScale = v; }
    void SetThreshold(float v) { threshold = v; }
    void SetFrequency(float v) { frequency = v; }
    void SetLayerFrequency(float v) { layerFrequency = v; }
    void SetMaxSize(float v) { maxSize = v; }
    void SetMinSize(float v) { minSize = v; }
    void SetBlend(float v) { blend = v; }
    void SetSkyType(SkyAsType v) { skyType = v; }
    void SetStarColor(const Pix32& v) { starColor = v; }
    void SetSkyColor(const Pix32& v) { skyColor = v; }
    void SetXPos(float v) { xPos = v; }
    void SetYPos(float v) { yPos = v; }
    void SetXScale(float v) { xScale = v; }
    void SetYScale(float v) { yScale = v; }
    void SetTwinkle(float v) { twinkle = v; }
    void SetLayerBoolean(unsigned char v) { useMapLayer = v; }
    void SetForwardBoolean(bool v) { forward = v; }
    void SetUseMapAlphaBoolean(bool v) { useMapAlpha = v; }
    void SetAddGalaxyBoolean(bool v) { addGalaxy = v; }
    void SetMultLayerBoolean(bool v) { multLayer = v; }
    void SetAddShiningStarsBoolean(bool v) { addShiningStars = v; }
    void SetGalaxyDensity(float v) { galaxyDensity = v; }
    void SetGalaxySize(float v) { galaxySize = v; }
    void SetPixelAspect(float v) { pixelAspect = v; }
    void SetFieldRendering(bool v) { fieldRendering = v; }
    void SetFieldRenderingOddity(bool v) { fieldRenderingOddity = v; }
    void SetMoveType(StarsMoveType v) { moveType = v; }

    // Draws one frame; true when the user aborted (the rows drawn stay).
    // Throws std::bad_alloc before drawing when the memos cannot be had.
    bool Render(const PixWorld& source, const PixWorld& destination, const PixWorld& map,
                Host* host);

    // The process-wide sine and exponential tables, built once.
    static const float* SinTable();
    static const float* ExpTable();
    static float fSin(float angle, const float* S);
    static float fExp(float v, const float* E);

    // The per-pixel members; the settings are those Render has converted.
    float fGetRadius(float x, float y, float z, int i, int j, NOISECACHE* memo) const;
    float fGetStarAmt(float x, float y, float mx, float my, float twinklePhase, float density,
                      float offX, float offY, float depth, int row, int column, NOISECACHE* memo,
                      const float* S, float shinePhase) const;
    float fAddGalaxy(float x, float y, int column, int row, float mx, float my, int H,
                     EnginePixel& colour, const float* E, NOISECACHE* memo,
                     NEIGHBORARRAY& list) const;
    void fGetPixelValue(const EnginePixel* src, float amount, float galaxy,
                        const EnginePixel& galaxyColour, EnginePixel* dst) const;

    // The extra layers of flight for time t.
    void fSetForward(float* depth, float* offset, float* density, float* multiplier, int& front,
                     float& vx, float& vy, float t) const;
    void fSetBackward(float* depth, float* offset, float* density, float* multiplier, int& front,
                      float& vx, float& vy, float t) const;

    // Memo width (the frame width) for the per-pixel members.
    int memoWidth = 0;

private:
    void SetFlight(bool backward, float* depth, float* offset, float* density, float* multiplier,
                   int& front, float& vx, float& vy, float t) const;

    float billowRate = 0.0f;
    float direction = 0.0f;
    float speed = 0.0f;
    float opacity = 0.0f;
    float currentTime = 0.0f;
    float timeScale = 0.0f;
    float threshold = 0.0f;
    float frequency = 0.0f;
    float layerFrequency = 0.0f;
    float maxSize = 0.0f;
    float minSize = 0.0f;
    float blend = 0.0f;
    SkyAsType skyType = kSkyOverSource;
    Pix32 starColor = Pix32(255, 0, 0, 0);
    Pix32 skyColor = Pix32(255, 0, 0, 0);
    float xPos = 0.0f;
    float yPos = 0.0f;
    float xScale = 0.0f;
    float yScale = 0.0f;
    float twinkle = 0.0f;
    unsigned char useMapLayer = 0;
    bool forward = false;
    bool useMapAlpha = false;
    bool addGalaxy = false;
    bool multLayer = false;
    bool addShiningStars = false;
    float galaxyDensity = 0.0f;
    float galaxySize = 0.0f;
    float pixelAspect = 0.0f;
    bool fieldRendering = false;
    bool fieldRenderingOddity = false;
    float minStarSize = 0.0f;
    StarsMoveType moveType = kMoveSide;
};

ZKT_END_NAMESPACE
