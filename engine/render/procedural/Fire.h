// Procedural fire and smoke: a free-standing fire placed by position, width
// and height, or flames burning along a layer's edges and opaque interior.
// Fractal noise that moves with time shapes the flames, wind and wiggle bend
// them, a 16-entry ramp colours them and smoke may rise above them. The
// caller sets every setting, then draws one frame with Render; Render
// rewrites several settings, so they are all set again before the next frame.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class Stream;

enum FireAppearanceType : UInt8 {
    kFireAndSmoke = 0, // flames, plus smoke when the smokiness is not 0
    kFireOnly = 1,     // flames only
    kSmokeOnly = 2     // no flames, only smoke
};

enum FireType : UInt8 {
    kFireTypeNoise = 0,     // plain fractal noise
    kFireTypeRidged = 1,    // 1 - abs(noise)
    kFireTypeTurbulence = 2 // abs(noise); every higher value behaves the same
};

enum FireColorType : UInt8 {
    kFireColorFire = 0,  // red, orange, yellow
    kFireColorBlue = 1,  // blue
    kFireColorCustom = 2 // colours 1, 2 and 3 with colour 2 at the middle colour
};

// Every member is reachable: the generator is a plain record of settings and
// working state, and its helpers are checked one by one.
class Fire {
public:
    static constexpr float kUnplaced = -10000.0f; // a map entry where nothing is placed
    static constexpr int kExpTableSize = 101;
    static constexpr int kRampSize = 16;

    Fire();
    explicit Fire(Host* host);
    // Reads nothing from the stream.
    explicit Fire(Stream&);
    // Shallow copies: the map rows and the host are shared.
    Fire(const Fire&) = default;
    Fire& operator=(const Fire&) = default;
    ~Fire() = default;

    void SetAppearanceType(FireAppearanceType v) { appearanceType = v; }
    void SetFireType(FireType v) { fireType = v; }
    void SetFireColorType(FireColorType v) { fireColorType = v; }
    void SetLayerBoolean(bool v) { layerBoolean = v; }
    void SetFireOnEdge(unsigned char v) { fireOnEdge = v; }
    void SetCustomColorBoolean(unsigned char v) { customColorBoolean = v; }
    void SetUseOriginBoolean(unsigned char v) { useOriginBoolean = v; }
    void SetUseOriginalBlendBoolean(unsigned char v) { useOriginalBlendBoolean = v; }
    void SetWidth(float v) { width = v * 2.0f; }
    void SetHeight(float v) { height = 0.5f - v; }
    void SetBottom(float v) { bottom = v + 0.5f; }
    void SetEdgeSoft(float v) { edgeSoft = 1.0f - v; }
    void SetPosition(float x, float y) { positionX = x, positionY = y; }
    void SetTexturePosition(float x, float y) { texturePositionX = x, texturePositionY = y; }
    void SetSmokeTexturePosition(float x, float y) {
        smokeTexturePositionX = x, smokeTexturePositionY = y;
    }
    // Index 1, 2 or 3 sets colour 1, 2 or 3; any other index the smoke colour.
    void SetColor(int index, const Pix32& color);
    // The same, copying red, green and blue only.
    void SetColor(int index, const Pix32Base& color);
#if ZKT_IS_16BIT
    void SetColor(int index, const Pix64& color);
    void SetColor(int index, const Pix64Base& color);
#endif
    void SetFlickerRate(float v) {
        flickerRate = v;
    }
    void SetSmokeFlickerRate(float v) {
        smokeFlickerRate = v;
    }
    void SetXTextureScale(float v) {
        xTextureScale = v;
    }
    void SetYTextureScale(float v) {
        yTextureScale = v;
    }
    void SetXSmokeTextureScale(float v) {
        xSmokeTextureScale = v;
    }
    void SetYSmokeTextureScale(float v) {
        ySmokeTextureScale = v;
    }
    void SetXScale(float v) {
        xScale = v;
    }
    void SetYScale(float v) {
        yScale = v;
    }
    void SetEdgeAmplitude(float v) {
        edgeAmplitude = v;
    }
    void SetSmokiness(float v) {
        smokiness = v;
    }
    void SetSmokeWidth(float v) {
        smokeWidth = v;
    }
    void SetSmokeAngle(float v) {
        smokeAngle = v;
    }
    void SetDirection(float v) {
        direction = v;
    }
    void SetSpeed(float v) {
        speed = v;
    }
    void SetSmokeSpeed(float v) {
        smokeSpeed = v;
    }
    void SetOpacity(float v) {
        opacity = v;
    }
    void SetSmokeOpacity(float v) {
        smokeOpacity = v;
    }
    void SetCurrentTime(float v) {
        currentTime = v;
    }
    void SetTimeScale(float v) {
        timeScale = v;
    }
    void SetWind(float v) {
        wind = v;
    }
    void SetWindVariance(float v) {
        windVariance = v;
    }
    void SetHeightCutOff(float v) {
        heightCutOff = v;
    }
    void SetBottomCutOff(float v) {
        bottomCutOff = v;
    }
    void SetWiggle(float v) {
        wiggle = v;
    }
    void SetWiggleFreq(float v) {
        wiggleFreq = v;
    }
    void SetDetail(float v) {
        detail = v;
    }
    void SetSmokeDetail(float v) {
        smokeDetail = v;
    }
    void SetFireStrength(float v) {
        fireStrength = v;
    }
    void SetBias(float v) {
        bias = v;
    }
    void SetGain(float v) {
        gain = v;
    }
    void SetMiddleColor(float v) {
        middleColor = v;
    }
    void SetThreshold(float v) {
        threshold = v;
    }

    // Draws one frame into destination. The layer gives the alpha the fire
    // burns on and the pixels under it; the source is read for the blend.
    // The flag does not change the result. A failed map allocation throws
    // std::bad_alloc after freeing the maps.
    void Render(const PixWorld& source, const PixWorld& destination, const PixWorld& layer,
                float flag);

    // Shared helpers.
    static float fRound(float x);
    static void fMakeExp(float* table);
    static float fExp(float v, const float* table);
    static float fBias(float b, float t);
    static float fGain(float g, float t);
    static float fGetDist(int x1, int y1, int x2, int y2);
    static float fHeightWeight(int a, int b, float k);
    float fSideWeight(int a, int b) const;
    float fAdjustWeight(int row, int col) const;
    float fWeight(float y, float x) const;
    static short fIsEdge(EngineChannel a, EngineChannel b);
    void fInitializeMap(int rows, int cols, int, const PixWorld&);
    void fInitializeSmokeMap(int rows, int cols);
    void fInitializeFireAlphaMap(int rows, int cols);
    void fClearMap(int rows, int);
    void fClearSmokeMap(int rows, int);
    void fClearFireAlphaMap(int rows, int);
    bool fIsOnMap(int row, int col, int rows, int cols) const;
    bool fIsOnSmokeMap(int row, int col, int rows, int cols) const;

    // Noise and motion. Weight tables hold at least whole octaves + 2 entries.
    static int fOctaveTableSize(float octaves);
    static void fGetfBmScaleFactor(float H, float lacunarity, float octaves, float* table);
    float fBm(float x, float y, float z, const float* table, float lacunarity, float octaves) const;
    static float fWind_gust(float x, float y, float z, float lacunarity, float octaves);
    void fTransForm(float x, float y, float px, float py, float& ox, float& oy, float, float,
                    float sinDir, float cosDir, float phase, float gust,
                    const float* expTable) const;
    void fTextureTransForm(float x, float y, float sx, float sy, float& u, float& v) const;
    void fSmokeTextureTransForm(float x, float y, float sx, float sy, float& u, float& v) const;

    // Colour ramp, flame value and smoke.
    void fSetUpColorMap(EnginePixel* ramp) const;
    void fGetFireValueAndColor(float ox, float oy, float sx, float sy, float speedPhase,
                               float flickerPhase, float strengthScale, float octaves,
                               const float* octaveTable, int row, int col, const EnginePixel* ramp,
                               const float* expTable, float& value, EnginePixel* out) const;
    float fGetSmokeValue(float ox, float oy, int col, int row, float speedPhase, float flickerPhase,
                         float tanSmokeAngle, float width, float sx, float sy,
                         const float* octaveTable, float octaves, float) const;
    void fGetSmokeColor(float value, float smoke, const float* expTable, EnginePixel* out) const;
    void fDither(EnginePixel* pixel, float v) const;

    // Layer maps over rows x cols (the destination's size, rows doubled for
    // fields); the layer is read where it overlaps them, alpha 0 elsewhere.
    void fCopyAlpha(const PixWorld& layer, int rows, int cols, int& firstRow, float& meanAlpha);
    void fGetMapLayerBorders(int H, int W, int& top, int& bottomRow, int& left, int& right) const;
    void fMakeFireMap(int W, int H, int topRow, int bottomRow, int leftCol, int rightCol,
                      int& lastRow, float s, float c, float reach, bool);
    void fPutFireWeightMap(int row, int col, int topRow, int bottomRow, int leftCol, int rightCol,
                           int W, int H, float s, float c, short kind, const int* rowOffsets,
                           const int* colOffsets, int colShift, int rowShift, float reach, bool,
                           unsigned char alpha);
    void fPutSmokeWeight(int row, int col, int W, int H, float sinSmoke, float s, float c, bool,
                         unsigned char alpha);
    void fRotateFireMap(int* cols, int* rows, float p, float q, float reach) const;

    // Frees every map Render allocates.
    void fFreeMaps(int rows);

    FireAppearanceType appearanceType = kFireAndSmoke;
    FireType fireType = kFireTypeNoise;
    FireColorType fireColorType = kFireColorFire;
    float flickerRate = 0, smokeFlickerRate = 0;
    float xTextureScale = 0, yTextureScale = 0;
    float xSmokeTextureScale = 0, ySmokeTextureScale = 0;
    float xScale = 0, yScale = 0;
    float width = 0, halfWidth = 0, height = 0, bottom = 0;
    float edgeAmplitude = 0;
    float smokiness = 0, smokeWidth = 0, smokeAngle = 0;
    float positionX = 0, positionY = 0;
    float texturePositionX = 0, texturePositionY = 0;
    float smokeTexturePositionX = 0, smokeTexturePositionY = 0;
    float direction = 0, speed = 0, smokeSpeed = 0;
    float opacity = 0, smokeOpacity = 0;
    float currentTime = 0, timeScale = 0;
    float wind = 0, windVariance = 0;
    float heightCutOff = 0, bottomCutOff = 0;
    float edgeSoft = 0;
    float wiggle = 0, wiggleFreq = 0;
    float detail = 0, smokeDetail = 0;
    float fireStrength = 0, bias = 0, gain = 0, middleColor = 0;
    SInt32 layerTop = 0, layerBottom = 0, layerRight = 0, layerLeft = 0;
    float threshold = 0;
    bool layerBoolean = false;
    unsigned char customColorBoolean = 0, useOriginBoolean = 0, fireOnEdge = 0,
                  useOriginalBlendBoolean = 0;
    EnginePixel colors[4];
    float** fireWeightMap = nullptr;
    float** smokeMap = nullptr;
    SInt32 xFlameSize = 0, yFlameSize = 0, flameSize = 0, cellStep = 0, cutOffSize = 0;
    float aspect = 0;
    EngineChannel** alphaMap = nullptr;
    UInt8** fireAlphaMap = nullptr;
    Host* host = nullptr;
    bool aborted = false;
    SInt32 lineStep = 0, firstLine = 0;
    float topFalloff = 0, bottomFalloff = 0, sideFalloff = 0;
    float heightFalloff = 0, bottomFalloffFree = 0, widthFalloff = 0;
};

ZKT_END_NAMESPACE
