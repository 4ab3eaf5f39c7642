/*
 * Lays short messages out as glyph outlines and draws them over an image. DrawTextMessage checks
 * its arguments and turns font and memory failures into drawing nothing; DrawMessage does the
 * work. That runs in a fixed order: build the paint styles, lay out the lines under the glyph
 * source's lock while measuring their reach, reject what 16.16 cannot hold, then centre the
 * finished group and draw it. PixWorld::RenderMessage goes through the same path for its two
 * lines.
 */
#include "DrawTextMessage.h"

#include "CPathGroup.h"
#include "GlyphSource.h"
#include "PathStyle.h"
#include "TextLayout.h"
#include "foundation/LException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

static_assert(sizeof(EnginePixel) == sizeof(TPackedColor), "a pixel is read as one value");

// The face of messages that name none.
const unsigned char kDefaultFace[] = "\x0b"
                                     "DejaVu Sans";

// Where laid-out glyphs may reach, from the outlines' bounds (16.16 in
// 64 bits).
struct Extent {
    // An empty extent is inside out, so the first Add sets all four sides.
    SInt64 left = std::numeric_limits<SInt64>::max(), top = left;
    SInt64 right = std::numeric_limits<SInt64>::min(), bottom = right;

    void Add(SInt64 x, SInt64 y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The line's glyphs: outline bounds (y up, 128 units per em) under
    // their placements.
    void AddLine(GlyphSource* source, const TextLayout& layout) {
        for (SInt32 i = 0; i < layout.GetGlyphCount(); ++i) {
            const TextLayout::GlyphRecord& g = layout.GetGlyph(i);
            FixedRect b;
            source->GetGlyphBounds(g.glyph, &b);
            // One scale serves both axes, so placements are taken to scale evenly. The y bounds
            // are negated because outlines run upwards and the image downwards.
            const SInt64 scale = g.placement.matrix[0][0];
            for (SInt64 x : {SInt64(b.left), SInt64(b.right)})
                for (SInt64 y : {-SInt64(b.top), -SInt64(b.bottom)})
                    Add(x * scale / 65536 + g.placement.matrix[2][0],
                        y * scale / 65536 + g.placement.matrix[2][1]);
        }
    }
    // Within 16384 pixels of the origin and at most that wide and high, so
    // that centred on any image every point stays well inside 16.16.
    bool Drawable() const {
        // This is 2^30, half of what a signed 16.16 value can hold, which leaves room for the
        // later centring offsets.
        const SInt64 reach = SInt64(16384) << 16;
        return left >= -reach && right <= reach && top >= -reach && bottom <= reach &&
               right - left <= reach && bottom - top <= reach;
    }
};

GlyphSource* MessageSource(const TextMessageStyle* style) {
    GlyphSource* source = nullptr;
    // Masking with 3 keeps the bold and italic bits and drops the shadow bit, which is not part of
    // the face.
    if (style != nullptr && style->faceName != nullptr)
        source = GetGlyphSource(style->faceName, SInt16(style->styleFlags & 3));
    if (source == nullptr)
        source = GetGlyphSource(kDefaultFace, 0);
    return source;
}

void DrawMessage(const PixWorld* world, const EnginePixel* colour, SInt32 length, const char* text,
                 const TextMessageStyle* style) {
    Fixed size = 36 * 0x10000;
    if (style != nullptr && style->size != 0)
        size = RoundToLong(double(style->size) * 65536.0);
    if (size == std::numeric_limits<Fixed>::min())
        return; // not a number

    TPackedColor packed;
    std::memcpy(&packed, colour, sizeof packed);
    PathStyleList styles;
    {
        // Both styles stay owned here until Replace has returned, so an exception before that
        // frees them. The release calls then leave them to the list.
        std::unique_ptr<PaintPathStyle> main(new PaintPathStyle(PaintPathStyle::kWinding, packed));
        std::unique_ptr<PaintPathStyle> shadow;
        if (style != nullptr && (style->styleFlags & TextMessageStyle::kDropShadow)) {
            // Black at the colour's alpha, a twentieth of the size lower.
            shadow.reset(new PaintPathStyle(PaintPathStyle::kWinding,
                                            packed & TPackedColor(kPackedChannelMask)));
            MatrixRecord drop;
            MatrixSetIdentity(&drop);
            MatrixTranslate(&drop, 0, size / 20);
            shadow->SetSecondMatrix(drop);
        }
        // The shadow comes first so that the glyph is painted over it. Without a shadow the first
        // entry is the main style and only that one is passed.
        PathStyle* list[2] = {shadow ? shadow.get() : main.get(), main.get()};
        styles.Replace(0, 0, shadow ? 2 : 1, list);
        shadow.release();
        main.release();
    }

    GlyphSource* source = MessageSource(style);
    if (source == nullptr)
        return;
    CPathGroup output;
    Extent extent;
    {
        // The lock covers the encoding, the layout and the bounds, which all use the shared
        // source. It is let go at the end of this block, before drawing.
        const std::lock_guard<std::recursive_mutex> hold(source->Lock());
        source->SetEncoding(0, 0);
        TextLayout layout;
        layout.SetFont(source);
        layout.SetSize(size);
        layout.SetStyles(styles);
        // At size 36 the baselines are 54 pixels apart.
        const SInt64 lineSpacing = (SInt64(size) * 3) >> 1;
        SInt64 y = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        for (SInt32 s = 0; s < length; y += lineSpacing) {
            if (y != PinToLong(y))
                break; // lines beyond 16.16 are not laid out
            // A line takes at least one byte, even a break, so CR LF moves down once: "a\r\nb" is
            // laid out as "a" and then "\nb".
            SInt32 e = s + 1;
            while (e < length && text[e] != '\r' && text[e] != '\n')
                ++e;
            FixedPoint origin;
            origin.y = Fixed(y);
            layout.SetText(e - s, bytes + s, origin);
            layout.AppendTo(output);
            extent.AddLine(source, layout);
            s = e + 1;
        }
    }
    if (output.GetPathCount() == 0)
        return;
    // One em around the outlines, and the shadow's drop.
    const SInt64 em = size < 0 ? -SInt64(size) : SInt64(size);
    extent.Add(extent.left - em, extent.top - em);
    extent.Add(extent.right + em, extent.bottom + em + em / 20);
    if (!extent.Drawable())
        return; // larger than any image

    BlitDevice device;
    world->GetBlitDevice(&device);
    FixedRect bounds;
    output.GetBounds(&bounds);
    // Bounds that are inside out mean there is nothing to centre or draw.
    if (bounds.left > bounds.right || bounds.top > bounds.bottom)
        return;
    const SInt64 cx = (SInt64(bounds.left) + bounds.right) >> 1;
    const SInt64 cy = (SInt64(bounds.top) + bounds.bottom) >> 1;
    // The offset from the centre of the text to the centre of the image, in 16.16. In an image
    // spanning 0 to 640 the target is 320, and placement 1 then takes off 640 / 4, giving 160.
    SInt64 dx = ((SInt64(device.left) + device.right) * 65536 >> 1) - cx;
    SInt64 dy = ((SInt64(device.top) + device.bottom) * 65536 >> 1) - cy;
    const SInt64 width = SInt64(device.right) - device.left;
    const SInt64 height = SInt64(device.bottom) - device.top;
    switch (style != nullptr ? style->placement : 0) {
    case 1:
        dx -= width * 65536 / 4;
        break;
    case 2:
        dx += width * 65536 / 4;
        break;
    case 3:
        dy -= height * 65536 / 4;
        break;
    case 4:
        dy += height * 65536 / 4;
        break;
    default:
        break;
    }
    MatrixRecord m = output.GetMatrix();
    MatrixTranslate(&m, PinToLong(dx), PinToLong(dy));
    output.SetMatrix(&m);
    output.Draw(device, kRenderAllLines);
}

} // namespace

void DrawTextMessage(const PixWorld* world, const EnginePixel* colour, SInt32 length,
                     const char* text, const TextMessageStyle* style) {
    if (world == nullptr || !world->Valid() || colour == nullptr || text == nullptr || length <= 0)
        return;
    // Only these two kinds of exception are absorbed; others pass on to the caller.
    try {
        DrawMessage(world, colour, length, text, style);
    } catch (const LException&) {
        // A font that cannot be read draws nothing.
    } catch (const std::bad_alloc&) {
    }
}

// A member of the image, drawn here with the path library's text.
bool PixWorld::RenderMessage(char* line1, char* line2) const {
    static const unsigned char kFace[] = "\x0b"
                                         "Arial Black";
    const EnginePixel colour(EnginePixel(Pix32(192, 255, 255, 255)));
    const float height = float(Height());
    auto draw = [&](char* line, float size, UInt8 placement) {
        if (line == nullptr)
            return;
        TextMessageStyle style;
        style.faceName = kFace;
        style.styleFlags = TextMessageStyle::kDropShadow;
        style.size = size;
        style.placement = placement;
        DrawTextMessage(this, &colour, SInt32(std::strlen(line)), line, &style);
    };
    // The first line is centred and the second, half as large, sits a quarter of the height lower.
    // At height 480 the sizes are 40 and 20 pixels, and the second line is centred 120 pixels
    // below the middle.
    draw(line1, height / 12.0f, 0);
    draw(line2, height / 24.0f, 4);
    return true;
}

ZKT_END_NAMESPACE
