// The engine's image: an offscreen world with an option store of its own
// (use alpha, solid colour), a cached bounds box and pixel access in the
// build's pixel type. Rows are always image rows, row 0 at the top, whatever
// the storage order.
#pragma once

#include "BlitDevice.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "params/EffectOptions.h"
#include "platform/XGWorld.h"

// The platform's bitmap handle (HBITMAP).
struct ZktBitmap;

ZKT_BEGIN_NAMESPACE

class FlatLight;
class Host;
struct PixData;

// A channel by its index in the pixel.
enum ColorChannelType : SInt32 {
    kColorChannelAlpha = 0,
    kColorChannelRed = 1,
    kColorChannelGreen = 2,
    kColorChannelBlue = 3
};

class PixWorld : public XGWorld {
public:
    static constexpr UInt32 kUseAlphaOption = 0x03E50001;
    static constexpr UInt32 kHasSolidColorOption = 0x03E50002;
    static constexpr UInt32 kSolidColorOption = 0x03E50003;

    PixWorld();
    // Over an image the caller keeps (a host world); not counted.
    explicit PixWorld(const XIImage* image);
    // Over an allocated image; one reference is added.
    explicit PixWorld(XIImageAlloc* image);
    PixWorld(const XGWorld& world);
    // Shares the pixels; the options are not carried over.
    PixWorld(const PixWorld& other);
    // A new zero-filled, bottom-up image.
    PixWorld(SInt32 width, SInt32 height);
    // Over caller memory; null base gives an empty image, a negative height
    // marks bottom-up memory.
    PixWorld(SInt32 width, SInt32 height, SInt32 rowBytes, void* base);
    explicit PixWorld(const ShortRect& r);
    ~PixWorld() override;

    // Share the other image; options and box stay.
    PixWorld& operator=(const PixWorld& other);
    PixWorld& operator=(const XGWorld& other);

    // Pixels survive only when the size does not change.
    UInt8 Size(const ShortRect& r);
    const ShortRect& Box() const;
    EffectOptions& GetOptions() const { return *fOptions; }

    operator UInt8() const { return Valid(); }
    bool operator!() const { return !Valid(); }

    bool GetUseAlpha() const;
    // Stores 1 only for the byte value 1, as the Mac Boolean did.
    void SetUseAlpha(UInt8 useAlpha) const;
    // Only ever turns the flag on.
    void UpdateUseAlpha(bool useAlpha) const;
    // Kept as a Pix32 in both builds.
    void SetSolidColor(const EnginePixel& colour);
    void ClearSolidColor();
    // out (when not null) receives the colour, or Black without one.
    bool GetSolidColor(EnginePixel* out) const;

    void InitDebuggingData() const {}
    void Clean() {}
    void* GetAsPicture() const { return nullptr; }

    PixLine Line(SInt32 row) const;
    EnginePixel* LineStart(SInt32 row) const {
        auto* base = static_cast<char*>(BaseAddress());
        const SInt32 stored = IsBottomUp() ? Height() - 1 - row : row;
        return reinterpret_cast<EnginePixel*>(base + ptrdiff_t(stored) * RowBytes());
    }
    EnginePixel* PixelPtr(SInt32 row, SInt32 column) const { return LineStart(row) + column; }
    EnginePixel Pixel(SInt32 row, SInt32 column) const { return *PixelPtr(row, column); }
    // 1-based; outside the image the nearest edge pixel with alpha 0.
    EnginePixel CheckPixel(SInt32 row, SInt32 column) const;

    // Fill, copy and composite. Each changes pixels, not the object. Where
    // two images take part the one called on is the source of CopyTo,
    // Composite, CompositeMask and RevealMask and the destination of the
    // others. Colours are in the build's pixel type.

    // r clipped to the image; use alpha becomes (colour alpha != full).
    void Fill(const ShortRect& r, EnginePixel colour) const;
    void Fill(EnginePixel colour) const;
    // The same over the whole image, in bands of rows on host's queue where
    // it has one.
    void Fill(EnginePixel colour, Host* host) const;
    // Raw rows of this image, or of the area of it, to dst's origin.
    void CopyTo(const PixWorld& dst, const Rect* area) const;
    // The same, in bands of rows on host's queue where it has one.
    void CopyTo(const PixWorld& dst, const Rect* area, Host* host) const;
    // src into this image, converting between the two pixel depths.
    void Duplicate(const PixWorld& src) const;
    void Duplicate(const PixWorld& src, Host* host) const;
    // src centred in this image, or the centre of a larger src.
    void CopyCentered(const PixWorld& src) const;
    void DuplicateAlpha(const PixWorld& src) const;
    void DuplicateColor(const PixWorld& src) const;
    // This image's pixels from srcRect over dst at dstRect. Opacity is on
    // 0..255 (256 full); a light makes the engine light each pixel first.
    void Composite(const PixWorld& dst, PixWorld* mask, ShortRect srcRect, ShortRect dstRect,
                   float opacity, FlatLight* light) const;
    void Composite(const PixWorld& dst) const;
    // The colour over dst through this image's alpha, centred.
    void CompositeMask(const PixWorld& dst, PixWorld* mask, EnginePixel colour) const;
    // An opaque grey picture of the alpha.
    void DrawMaskAE(unsigned char invert) const;
    // This image's alpha as grey into dst's colour, centred; only area's
    // size counts.
    void RevealMask(const PixWorld& dst, ShortRect area, unsigned char invert) const;
    // Mattes translucent pixels against the colour.
    void PreMultiply(const EnginePixel& colour) const;
    // Every alpha times the percentage (100 leaves the image).
    void ScaleAlpha(float percent) const;
    void ScaleAlpha(float percent, Host* host) const;

    // Channel and alpha operations. Flags of IntegrateChannels and
    // ReplaceChannels exclude channels: 8 alpha, 4 red, 2 green, 1 blue.

    // Use alpha becomes (a != full).
    void SetAlpha(EngineChannel a) const;
    // Every pixel = src's pixel with alpha a.
    void SetAlpha(EngineChannel a, const PixWorld& src) const;
    void SetColorChannels(EnginePixel colour) const;
    // Use alpha becomes true.
    void InvertAlpha() const;
    // An opaque grey picture of the alpha.
    void MakeMask() const;
    // Some alpha differs from the first pixel's; false without pixels.
    bool IsAlphaPresent() const;
    // Some alpha is not full.
    bool HasAlpha() const;
    // Alpha cleared or made full inside or outside r, as keep and inside say
    // (with a host, in bands on its queue).
    void EraseAlpha(ShortRect r, unsigned char keep, unsigned char inside,
                    Host* host = nullptr) const;
    // 1 red, 2 green, 3 blue, 4 alpha copied into the (other) colour channels.
    void ConvertChannel(short channel) const;
    void ViewChannel(ColorChannelType channel, unsigned char invert) const;
    // 1 left-right, 2 top-bottom, 3 both.
    void FlipImage(short mode) const;
    // This image's alpha into dst's alpha (or multiplied into it) from
    // srcRect at dstRect; the level scales the result (full leaves it).
    void CopyAlpha(PixWorld& dst, ShortRect srcRect, ShortRect dstRect, UInt32 level,
                   unsigned char invert) const;
    void MergeAlpha(PixWorld& dst, ShortRect srcRect, ShortRect dstRect, UInt32 level) const;
    // The larger of each selected channel.
    bool IntegrateChannels(SInt32 flags, const PixWorld& src) const;
    // The selected channels from src, centred, and cleared outside it.
    bool ReplaceChannels(SInt32 flags, const PixWorld& src) const;

    // One channel value of the build: 0..255, or 0..0x8000 in the 16-bit build.
    using ChannelValue = decltype(EnginePixel::alpha);

    // Input masks and colour keys.
    // Splits this image by the byte mask: mask 255 keeps a pixel here, 0
    // moves it to out, values between share its alpha. False, with nothing
    // changed, when the sizes differ or out cannot get pixels.
    bool MakeInputMaskWorlds(PixData* mask, PixWorld& out) const;
    // Puts two parts made by MakeInputMaskWorlds back together in this image.
    bool CompositeInputMask(const PixWorld& other) const;
    void RGBDifference(EnginePixel key, float tolerance, unsigned char invert) const;
    void LuminanceKey(EnginePixel key, float tolerance, unsigned char invert) const;
    void LumaDarker(EnginePixel key, unsigned char invert) const;
    void PremultipliedAlpha(EnginePixel background) const;

    // Alpha edges, frames, bevels and edge blending. The lines are clipped
    // to the image; to is exclusive.
    void HorizAlphaLine(SInt16 row, SInt16 from, SInt16 to, ChannelValue value) const;
    void VerticalAlphaLine(SInt16 column, SInt16 from, SInt16 to, ChannelValue value) const;
    void HorizLightLine(SInt16 row, SInt16 from, SInt16 to, float factor) const;
    void VerticalLightLine(SInt16 column, SInt16 from, SInt16 to, float factor) const;
    void BevelEdge(Host* host, ShortRect r, float size, float strength, float angle) const;
    // Edge sizes are fractions of the image height.
    void BlendAlpha(Host* host, ShortRect r, SInt16 square, unsigned char multiply,
                    unsigned char invert, float left, float top, float right, float bottom) const;
    // The arc points of a rounded frame, quadrant by quadrant, in a new
    // array the caller deletes; answers their count (0, and no array, for a
    // radius outside 1..32767).
    static SInt32 MakeRoundCornerPoints(SInt32 radius, const ShortPoint corners[4],
                                        ShortPoint** out, bool halfVertical);

    // Alpha blur, choke and levels.
    void BlurAlpha(Host* host, SInt32 radius, Vector2* points, SInt16 count) const;
    // Radius in 16.16.
    void BlurFixedAlphaRect(Host* host, SInt32 radius, const ShortRect& r) const;
    // Grows (amount > 0) or shrinks the alpha by |amount| pixels in 16.16;
    // the 16-bit build's callers pass the amount times 128.
    void ChokeAlphaRect(Host* host, SInt32 amount, const ShortRect& r) const;
    void AdjustAlphaLevel(Host* host, SInt32 distance, ChannelValue tolerance, ChannelValue low,
                          ChannelValue high, const ShortRect& r) const;

    // Resizing: src resampled to this image's size (on the host's queue
    // when it has one).
    void CopyFrame(Host* host, const PixWorld& src) const;

    // Drawing. Corners are Vector2s (row first); colours the build's pixels.

    // A hard-edged line, both ends included; the colour is stored.
    void DrawLine(ShortPoint from, ShortPoint to, EnginePixel colour) const;
    // Anti-aliased lines that mix each pixel toward its inverse.
    void DrawLine(Vector2 from, Vector2 to, EnginePixel colour) const;
    void DrawQuad(const Vector2* corners, EnginePixel colour) const;
    void PaintPolygon(Host* host, Vector2* corners, SInt32 count, EnginePixel colour,
                      UInt32 opacity, PixWorld* mask, unsigned char composite) const;
    // Maps source's quadrilateral onto destCorners of this image: mode 0
    // draws the outline in white first, 1 samples nearest pixels, 2 areas;
    // other modes do nothing.
    void DistortFrame(Host* host, const PixWorld& source, Vector2* sourceCorners,
                      Vector2* destCorners, float opacity, SInt16 alphaMode, SInt16 alphaOnly,
                      unsigned char useColour, EnginePixel colour, PixWorld* mask, FlatLight* light,
                      SInt16 mode) const;
    // Soft-edged polygons and mapped frames: coverage blurred by blur
    // pixels, then the colour composited through it.
    void DrawPolyBlob(Host* host, Vector2* corners, SInt16 count, EnginePixel colour,
                      UInt32 opacity, float blur, PixWorld* mask) const;
    void DrawAlphaBlob(Host* host, const PixWorld& source, Vector2* sourceCorners,
                       Vector2* destCorners, EnginePixel colour, UInt32 opacity, float blur,
                       PixWorld* mask, SInt16 mode) const;
    // Up to two lines of text, the second smaller and lower; always true.
    bool RenderMessage(char* line1, char* line2) const;
    // The bitmap's pixels, stretched to this image's size, as blue, green,
    // red and a fourth byte per pixel.
    void ReadPicHandle(::ZktBitmap* bitmap);
    // This image as the path library's drawing destination.
    void GetBlitDevice(BlitDevice* device) const;

private:
    void HorizAlphaLine(unsigned char multiply, unsigned char invert, SInt16 row, SInt16 from,
                        SInt16 to, ChannelValue value) const;
    void VerticalAlphaLine(unsigned char multiply, unsigned char invert, SInt16 column, SInt16 from,
                           SInt16 to, ChannelValue value) const;
    void FrameAlpha(unsigned char multiply, unsigned char invert, ShortRect bounds, ShortRect frame,
                    ChannelValue value) const;
    void FrameRoundAlpha(Host* host, unsigned char multiply, unsigned char invert, ShortRect bounds,
                         ShortRect frame, ChannelValue value, SInt32 radius,
                         ShortPoint* corners) const;
    void FrameBevel(ShortRect r, float left, float top, float right, float bottom) const;

    void BlurAlphaRect(Host* host, SInt32 radius, const ShortRect& r) const;
    // One pass at strength 0..256 (0..0x8000 in the 16-bit build).
    void ChokeAlphaHorizontal(Host* host, SInt32 strength, unsigned char grow,
                              const ShortRect& r) const;
    void ChokeAlphaVertical(Host* host, SInt32 strength, unsigned char grow,
                            const ShortRect& r) const;

    friend class PixWorldTestAccess; // tests reach the private passes

    EffectOptions* fOptions;
    mutable ShortRect fBox;
};

// The intersection; all four 0 when the two do not overlap.
ShortRect* SectShortRect(ShortRect* out, const ShortRect& a, const ShortRect& b);

ZKT_END_NAMESPACE
