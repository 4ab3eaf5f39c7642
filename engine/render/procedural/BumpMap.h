// Bump-mapped surfaces: a grid of cells holding, instead of heights,
// summed-area tables of unit normals (and of colours), so that the average
// over any output pixel's footprint costs four table lookups whatever its
// size. A surface class fills the tables in fGenerateMap; Render averages,
// lights and writes an opaque image.
//
// Positions in map and texture space put the row first: a Vector2's y is
// the row (vertical) component and its x the column.
#pragma once

#include "BumpLight.h"
#include "Material.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <functional>
#include <variant>

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class Host;
class ParamDescription;
class PixWorld;
class RenderKey;

enum SurfaceType : UInt8 {
    SurfaceImage = 1,
    SurfaceRock = 2,
    SurfaceBrick = 3,
    SurfaceSteelPlate = 4,
    SurfaceScratch = 5
};

// One entry of the normal table. The sums reach the cell count, so they are
// kept in double: a float sum of a large map loses a one-cell difference.
struct NormalSum {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A map or texture position, row first.
inline Vector2 MapPosition(float row, float col) {
    return Vector2(col, row);
}

// Degrees to radians as the bump map turns its angles.
constexpr double kDegree = 0.0174532886;

// One entry of a colour table: 64 bits, so that 8K images do not overflow.
using ColorSum = SInt64;

class BumpMap {
public:
    // The parameters of the surfaces, their light and material; a group g
    // ORs g << 12 into an ID.
    static constexpr uint32_t kResolution = 0x07D1005B;
    static constexpr uint32_t kOffsetX = 0x07D1005C;
    static constexpr uint32_t kOffsetY = 0x07D1005D;
    static constexpr uint32_t kScaleX = 0x07D1005E;
    static constexpr uint32_t kScaleY = 0x07D1005F;
    static constexpr uint32_t kAbsoluteScale = 0x07D10060;
    static constexpr uint32_t kAbsoluteScaleX = 0x07D10063;
    static constexpr uint32_t kAbsoluteScaleY = 0x07D10064;
    static constexpr uint32_t kBumpHeight = 0x07D10065;
    static constexpr uint32_t kTilingStyle = 0x07D10066;
    static constexpr uint32_t kBumpDetail = 0x07D10067;
    static constexpr uint32_t kUseTextureColor = 0x07D10068;
    static constexpr uint32_t kUseAlpha = 0x07D10069;
    static constexpr uint32_t kBrickCoarseness = 0x07D10073;
    static constexpr uint32_t kScratchDirection = 0x07D10077;
    static constexpr uint32_t kRotation = 0x07D10086;
    static constexpr uint32_t kWhiteInSpecular = 0x07D10087;
    static constexpr uint32_t kBumpSmoothness = 0x07D10088;
    static constexpr uint32_t kLockImageScale = 0x07D1008A;
    static constexpr uint32_t kImageScaleX = 0x07D1008B;
    static constexpr uint32_t kImageScaleY = 0x07D1008C;
    static constexpr uint32_t kImageRotation = 0x07D1008D;
    static constexpr uint32_t kImagePositionX = 0x07D1008E;
    static constexpr uint32_t kImagePositionY = 0x07D1008F;
    static constexpr uint32_t kImageOpacity = 0x07D10090;
    static constexpr uint32_t kStainAmount = 0x07D10091;
    static constexpr uint32_t kStainSmoothness = 0x07D10092;
    static constexpr uint32_t kStainDetail = 0x07D10093;
    static constexpr uint32_t kStainScaleX = 0x07D10094;
    static constexpr uint32_t kStainScaleY = 0x07D10095;
    static constexpr uint32_t kStainMutation = 0x07D10096;
    static constexpr uint32_t kStainColor = 0x07D10097;
    static constexpr uint32_t kSourceAlpha = 0x07D10044;
    static constexpr uint32_t kSurfaceKind = 0x03EE0CD2;
    static constexpr uint32_t kImageKind = 0x07D208DF;
    static constexpr uint32_t kLightType = 0x03EE0045;
    static constexpr uint32_t kSpotX = 0x03EE0046;
    static constexpr uint32_t kSpotY = 0x03EE0047;
    static constexpr uint32_t kSpotZ = 0x03EE0048;
    static constexpr uint32_t kSpotAngle = 0x03EE0049;
    static constexpr uint32_t kSpotFalloff = 0x03EE004A;
    static constexpr uint32_t kAmbientIntensity = 0x03EE0002;
    static constexpr uint32_t kColor = 0x03EE0003;
    static constexpr uint32_t kDiffuseIntensity = 0x03EE0004;
    static constexpr uint32_t kSpecularIntensity = 0x03EE0006;
    static constexpr uint32_t kShininess = 0x03EE0007;
    static constexpr uint32_t kLightX = 605;
    static constexpr uint32_t kLightY = 606;
    static constexpr uint32_t kLightZ = 607;
    static constexpr uint32_t kLightIntensity = 614;
    static constexpr uint32_t kLightColor = 466;
    static constexpr uint32_t kOpacity = 3;

    BumpMap() = default;
    BumpMap(int size, bool color);
    BumpMap(int width, int height, bool color);
    // The tables belong to one map: copies would free them twice.
    BumpMap(const BumpMap&) = delete;
    BumpMap& operator=(const BumpMap&) = delete;
    // Virtual, so that the factories' callers may delete what they get.
    virtual ~BumpMap();

    // Fills the tables from the surface's height rows.
    virtual void fGenerateMap() = 0;
    // Zeroes the large tables, whose memory may hold a freed table's bytes,
    // in bands on fHost's queue: the factories call it before fGenerateMap.
    void ClearTables();

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    SurfaceType fGetType() const { return fType; }
    bool fIsColorOn() const { return fColorOn; }
    bool fIsSet() const { return fNorm != nullptr; }

    // Shading helpers of the surface generators.
    static float mod(float a, float b);
    static float smoothstep(float e0, float e1, float x);
    static float step(float e, float x);

    // The factories: the kind and size from the key frame, the tables
    // generated. False, with out null, when no surface could be made.
    static bool fCreateMap(PixWorld* image, BaseKeyFrame* keyFrame, Host* host, BumpMap** out);
    static bool fCreateMap(PixWorld* image, int group, BaseKeyFrame* keyFrame, BumpMap** out);
    // Resolution, truncated and rounded down to the multiples.
    static void fGetResolution(BaseKeyFrame* keyFrame, int group, int multipleX, int multipleY,
                               int& width, int& height);

    static void InitParameterMap(ParamDescription& description, bool valuesLimitedToSliderRange);

    // Renders the surface alone, or with src laid over it, into dst. A map
    // without tables, or work memory that cannot be had, leaves dst as it
    // was (the latter with the host's memory alert).
    void Render(const PixWorld& dst);
    void Render(const PixWorld& src, const PixWorld& dst);
    // The angle folded into 0..45 (0 at multiples of 90).
    static float GetModAngle(float angle);

    // The corner sums a footprint read last on its far column, which the
    // next footprint along a row starts from: one thread's memo.
    struct CornerMemo {
        Vector2 p[2];
        NormalSum s[2];
        double c[2][4] = {};
        bool valid = false;
    };

    // Table lookups. Map positions lie in the tile: rows 0..fHeight - 1,
    // columns 0..fWidth - 1.
    NormalSum fGetInterpolated(Vector2 p, double* colour) const;
    // Box corners: (r0, c0), (r0, c1), (r1, c1), (r1, c0).
    Vector3 fGet4ConerValue(const Vector2* box, EnginePixel& colour,
                            CornerMemo* memo = nullptr) const;
    Vector3 fGet4ConerValue(const Vector2* box, float* colour) const;
    Vector3 fGetLineValue(Vector2 a, Vector2 b, float length, EnginePixel& colour) const;
    Vector3 fGetLineValue(Vector2 a, Vector2 b, float* colour) const;

    // Folding texture positions into the map's tile.
    Vector2 fCorrectCoord(Vector2 p, bool& upperCol, bool& upperRow, bool& flipCol,
                          bool& flipRow) const;
    Vector2 fCorrectCoord2(Vector2 p, bool upperCol, bool upperRow, bool flipCol,
                           bool flipRow) const;
    Vector2 fCorrectCoord1(Vector2 p) const;
    Vector2 fCorrectCoord3(Vector2 p) const;
    void CorrectCoord(Vector2 min, Vector2 max, Vector2* box, bool& flipCol, bool& flipRow) const;
    void CorrectCoord(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Vector2* box) const;
    static void GetMinMax(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Vector2& min, Vector2& max);

    // Tiles are (-1, 0), [0, 1), [1, 2)...; a far edge belongs to both.
    static bool IsSameModule(float a, float b);
    static bool IsSameModule(Vector2 p, Vector2 q);
    static bool IsSameModule(Vector2 a, Vector2 b, Vector2 c, Vector2 d);

    // The footprint of pixel x between two corner lines (prev above cur, x
    // and x + 1 its corners on each), and those of pixels 0 .. width - 1 in
    // turn into normals, colours[x] the colour after pixel x: colour takes
    // each footprint's own colour and keeps the last one otherwise.
    Vector3 Footprint(const Vector2* prev, const Vector2* cur, SInt32 x, EnginePixel& colour,
                      CornerMemo* memo) const;
    void FootprintRow(const Vector2* prev, const Vector2* cur, SInt32 width, EnginePixel& colour,
                      CornerMemo* memo, Vector3* normals, EnginePixel* colours) const;
    // Footprint averages.
    Vector3 fGetValue(const Vector2* box, EnginePixel& colour, CornerMemo* memo = nullptr) const;
    Vector3 fGetValue(const Vector2* box, float* colour, float& area) const;
    Vector3 fGetValue(Vector2 a, Vector2 b, Vector2 c, Vector2 d, EnginePixel& colour,
                      CornerMemo* memo = nullptr) const;
    Vector3 fGetValue(Vector2 p, EnginePixel& colour) const;
    Vector3 GetValueAtBoundary(Vector2 a, Vector2 b, Vector2 c, Vector2 d,
                               EnginePixel& colour) const;
    Vector3 fGetAveValue(Vector2 a, Vector2 b, Vector2 c, Vector2 d, EnginePixel& colour) const;
    // The pieces of a footprint across tile edges, as raw sums; far is the
    // far corner, near the near one.
    Vector3 GetLowerLeft(Vector2 near, float* colour, float& area) const;
    Vector3 GetLowerRight(Vector2 far, Vector2 near, float* colour, float& area) const;
    Vector3 GetUpperLeft(Vector2 far, Vector2 near, float* colour, float& area) const;
    Vector3 GetUpperRight(Vector2 far, float* colour, float& area) const;
    Vector3 GetLowerHalf(Vector2 far, Vector2 near, float* colour, float& area) const;
    Vector3 GetUpperHalf(Vector2 far, Vector2 near, float* colour, float& area) const;
    Vector3 GetLeftHalf(Vector2 far, Vector2 near, float* colour, float& area) const;
    Vector3 GetRightHalf(Vector2 far, Vector2 near, float* colour, float& area) const;
    Vector3 GetHorizCrossed(Vector2 far, Vector2 near, EnginePixel& colour) const;
    Vector3 GetVertCrossed(Vector2 far, Vector2 near, EnginePixel& colour) const;
    Vector3 GetCrossed(Vector2 far, Vector2 near, EnginePixel& colour) const;

    // The source image over a footprint in its own texture space; answers
    // the covered fraction (0 leaves colour as it was).
    static float fGetPixelValue(const PixWorld& image, Vector2 a, Vector2 b, Vector2 c, Vector2 d,
                                EnginePixel& colour);

    // Light, material and stains.
    void GetLightingInfo();
    void fGetShadingInfo();
    void GetStainInfo();
    float GetStainTexture(Vector2 p) const;
    // GetStainTexture at count points into out, the noise taken for all at
    // once.
    void StainRow(const Vector2* p, SInt32 count, float* out) const;
    void AddStain(float s, FRGBColor& colour) const;
    void fGetColorInfo(CMaterial& m, float mix, EnginePixel surface, EnginePixel source,
                       float stain);
    EnginePixel fGetShaded(Vector3 normal, Vector3 position, EnginePixel surface, float stain);
    EnginePixel fGetShaded(Vector3 normal, Vector3 position, float mix, EnginePixel surface,
                           EnginePixel source, float stain);
    static void fFromTxtToObj(Vector3 n, Vector3 v, Vector3& out);

    // Read access for the tables and settings.
    const NormalSum* NormRow(int row) const { return fNorm[row]; }
    const ColorSum* ColorRow(int channel, int row) const;
    // The tables' row pointers, for lookups that read many rows at once.
    // Each table's block holds one spare zero entry after its last, so that
    // a vector load of a normal sum's three values may read one further.
    const NormalSum* const* NormTable() const { return fNorm; }
    // The normal and colour sums of each cell side by side in double, eight
    // values a cell (x, y, z, 0, red, green, blue, alpha) on 64-byte
    // boundaries, row after row; null unless a render made them.
    const double* CellSums() const { return fCellSums; }
    const ColorSum* const* ColorTable(int channel) const {
        return channel == 0 ? fRed : channel == 1 ? fGreen : channel == 2 ? fBlue : fAlpha;
    }
    CLightBase* GetLight() const { return fLight; }

    int32_t fWidth = 0;
    int32_t fHeight = 0;
    float fAspect = 1;
    bool fColorOn = false;
    bool fWithSource = false;
    BaseKeyFrame* fKeyFrame = nullptr;
    float fScaleX = 1;
    float fScaleY = 1;
    float fStainScaleX = 0;
    float fStainScaleY = 0;
    int32_t fPeriodX = 0;
    int32_t fPeriodY = 0;
    SurfaceType fType = SurfaceType(0);
    CMaterial fMaterial;
    FRGBColor fBaseColor;
    FRGBColor fBaseSpecular;
    FRGBColor fBaseDiffuse;
    float fWhiteInSpecular = 0;
    FRGBColor fStainColor;
    float fStainAmount = 0;
    float fStainDetail = 0;
    float fStainSmoothness = 0;
    float fStainMutation = 0;
    Host* fHost = nullptr;
    bool fSymmetric = false;

protected:
    bool AllocMap();
    bool fAllocNorm();
    bool fAllocRed() { return AllocColor(fRed); }
    bool fAllocGreen() { return AllocColor(fGreen); }
    bool fAllocBlue() { return AllocColor(fBlue); }
    bool fAllocAlpha() { return AllocColor(fAlpha); }

    // Two height rows (prev with fWidth + 1 entries) into the normals of
    // map row row - 1, accumulated.
    void fGenerateSummedAreaTable(int row, float spacing, const float* cur, const float* prev);
    // The normal table from height rows 0..fHeight (fWidth + 1 entries
    // each, heights(r, row) filling row r), row r - 1 of it from rows r - 1
    // and r as the two-row form makes it: the rows' own sums in bands of
    // rows, then the sums down the columns in bands of columns, on the
    // host's queue where there is one.
    void GenerateNormalTable(float spacing, const std::function<void(int, float*)>& heights);
    // The same with heights(r, row, own): own is true on exactly one of
    // the calls for each height row, so that work made alongside a row's
    // heights is done once.
    void GenerateNormalTable(float spacing, const std::function<void(int, float*, bool)>& heights);
    // Adds each colour row's sums to those of the rows above it, in bands
    // of columns: the colour tables from rows of sums to the left.
    void AccumulateColorRows();
    // A colour table's row to fill (channels red, green, blue, alpha).
    ColorSum* FillColorRow(int channel, int row) {
        return const_cast<ColorSum*>(ColorRow(channel, row));
    }
    // One colour cell; the values already hold the sums to the left.
    void fGenerateSummedAreaTable(int row, int col, ColorSum r, ColorSum g, ColorSum b, ColorSum a);

    float Param(uint32_t id) const;
    uint32_t ParamWord(uint32_t id) const;

private:
    bool AllocColor(ColorSum**& table);
    void FreeTables();
    // The flagless folds: an exact-zero fraction of one axis counts as the
    // tile's end, and tiles of one parity are mirrored.
    Vector2 FoldPlain(Vector2 p, bool zeroRowIsEnd, bool mirrorEven) const;
    using Half = Vector3 (BumpMap::*)(Vector2, Vector2, float*, float&) const;
    Vector3 TwoPieces(Half first, Half second, Vector2 far, Vector2 near,
                      EnginePixel& colour) const;
    Vector3 PieceSum(Vector2 nearCorner, Vector2 farCorner, float* colour, float& area) const;
    static Vector3 CombinePieces(const Vector3* normals, const float (*colours)[4],
                                 const float* areas, int count, bool colorOn, EnginePixel& colour);
    void RenderFrame(const PixWorld* src, const PixWorld& dst);
    // Makes the cell sums from the tables, in bands of rows; false (none
    // made) without the memory.
    bool MakeCellSums();
    void FreeCellSums();
    // The shading of fGetColorInfo and fGetShaded on a material of the
    // caller's, which each pixel sets afresh: bands shade on their own.
    void ColorInfo(CMaterial& m, float mix, EnginePixel surface, EnginePixel source,
                   float stain) const;
    EnginePixel Shade(CMaterial& m, Vector3 normal, Vector3 position, EnginePixel surface,
                      float stain) const;
    EnginePixel Shade(CMaterial& m, Vector3 normal, Vector3 position, float mix,
                      EnginePixel surface, EnginePixel source, float stain) const;
    // The same with the light's direction, half vector and weight at the
    // pixel already at hand (see LightRow).
    EnginePixel Shade(CMaterial& m, Vector3 normal, Vector3 toLight, Vector3 half, float weight,
                      EnginePixel surface, float stain) const;
    EnginePixel Shade(CMaterial& m, Vector3 normal, Vector3 toLight, Vector3 half, float weight,
                      float mix, EnginePixel surface, EnginePixel source, float stain) const;
    // The light's direction, half vector and weight for the fixed view at
    // points (x stepX, y, 0) of one frame line, x from 0 to width - 1, as
    // GetShadedColorWithFixedView finds them.
    void LightRow(SInt32 width, float stepX, float y, Vector3* toLight, Vector3* half,
                  float* weight) const;

    NormalSum** fNorm = nullptr;
    ColorSum** fRed = nullptr;
    ColorSum** fGreen = nullptr;
    ColorSum** fBlue = nullptr;
    ColorSum** fAlpha = nullptr;
    double* fCellSums = nullptr;
    // The light of the last render; fLight points into it.
    std::variant<std::monostate, CPointLight, CDistantLight, CSpotLight> fLightStore;
    CLightBase* fLight = nullptr;
};

ZKT_END_NAMESPACE
