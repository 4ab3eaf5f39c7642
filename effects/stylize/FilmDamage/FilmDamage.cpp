/*
 * Draws simulated film wear onto a copy of the source frame. Render fixes the order: dirt, hair
 * and scratches, then the source's alpha put back, then a brightness offset, then a displacement
 * of the whole picture. The particle drawing reseeds a shared generator from parameters, frame
 * number or birth time, so the order and number of draws are part of the result. That drawing may
 * run in bands, each replaying the full set of draws but writing only its own rows. Flicker and
 * Shake get their amounts from RandomWalk, whose random cache is reseeded before each.
 */
#include "FilmDamage.h"

#include "FilmParticles.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/RandomOrder.h"
#include "image/BandedImageOps.h"
#include "jobs/BandedRows.h"
#include "zktport/CRandom.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace filmdamage {

namespace {

enum : uint32_t {
    kScratchesOn = 0x51080F,
    kFlickerOn = 0x510811,
    kShakeOn = 0x510818,
    kHairOn = 0x51080D,
    kDirtOn = 0x51080E,
    kDirtDensity = 0x560001,
    kHairDensity = 0x56000E,
    kDirtSeed = 0x560002,
    kHairSeed = 0x560011,
    kMinDirtRadius = 0x560003,
    kMaxDirtRadius = 0x560004,
    kDirtComplexity = 0x560005,
    kDirtGradient = 0x560006,
    kMinDirtOpacity = 0x56000A,
    kMaxDirtOpacity = 0x56000B,
    kDirtWhite = 0x56000C,
    kDirtBlack = 0x56000D,
    kHairThickness = 0x560007,
    kHairLength = 0x560008,
    kHairWidth = 0x560009,
    kMinHairOpacity = 0x56000F,
    kMaxHairOpacity = 0x560010,
    kScratchDensity = 0x500001,
    kMinLifetime = 0x500002,
    kMaxLifetime = 0x500003,
    kScratchSeed = 0x500004,
    kScratchWidth = 0x500005,
    kMinScratchOpacity = 0x500006,
    kMaxScratchOpacity = 0x500007,
    kScratchSpeed = 0x500008,
    kScratchWhite = 0x500009,
    kScratchBlack = 0x50000A,
    kFlickerAmount = 0x560019,
    kFlickerSpeed = 0x560018,
    kBrightnessClamp = 0x51081B,
    kShakeSpeed = 0x560012,
    kShakeX = 0x560013,
    kShakeY = 0x560014,
    kEdgeType = 0x510819,
    kPositionClamp = 0x51081A
};

// Thrown both when the copy for the shake cannot be allocated and when a random walk would need
// too many steps.
constexpr SInt32 kNoMemory = -108;

// Takes a wide integer so that a channel plus an offset arrives unwrapped: 250 + 20 gives 255, 5 -
// 20 gives 0.
UInt8 Clamp255(SInt32 v) {
    return UInt8(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

// The particle count: one draw, whatever the density.
long ParticleCount(float density) {
    if (density == 0) {
        // The discarded draw keeps the generator in step: the hair count is drawn right after the
        // dirt count and must not change because the dirt density is zero.
        zkt_rand();
        return 0;
    }
    return long(TruncToSInt32(RandRangeD(1.0, double(density))));
}

// Frames per step of the random walk: speed 50 gives 2, speed 100 gives 1. The floor keeps speed 0
// from dividing by zero and makes the period about 100000 frames.
float Period(float speed) {
    const float s = speed * 0.01f;
    return 1.0f / (s > 0.00001f ? s : 0.00001f);
}

// c resolved against n by the edge type; false when the pixel is to be
// filled instead.
bool Resolve(int64_t& c, int64_t n, int edge) {
    if (c >= 0 && c < n)
        return true;
    switch (edge) {
    case FilmDamage::kBlack:
    case FilmDamage::kTransparent:
        return false;
    case FilmDamage::kSmear:
        c = c < 0 ? 0 : n - 1;
        return true;
    default:
        c = Mirror(c, n);
        return true;
    }
}

} // namespace

// Reflects about the edge pixels without repeating them: with n = 100, index 100 maps to 98 and
// 102 to 96.
int64_t Mirror(int64_t c, int64_t n) {
    // A single pixel would make the period 0 and the modulo undefined.
    if (n <= 1)
        return 0;
    const int64_t period = 2 * (n - 1);
    const int64_t m = (c < 0 ? -c : c) % period;
    return m < n ? m : period - m;
}

// An upper bound on the births in DrawScratches' loop. For start 10, step 3 and frame 20 it gives
// 5, while the loop visits 10, 13, 16 and 19: one to spare, so the bound does not cut off a birth
// that is due.
int64_t ScratchBirthLimit(float start, float step, long frame) {
    if (step == 0)
        return 0;
    const double births = std::ceil((double(frame) - double(start)) / double(step)) + 1.0;
    // The negated test also sends a NaN to 0.
    if (!(births > 0))
        return 0;
    // A double this large would not fit the 64-bit result, so the count is pinned before the
    // conversion.
    return births > 9.0e18 ? INT64_MAX : int64_t(births);
}

// Keeps pointers to the images and the key frame rather than copies, so they must outlive the
// renderer.
FilmDamage::FilmDamage(Host* host, KeyFrame& keyFrame, long frameIndex, PixWorld& source,
                       PixWorld& destination, long pixelWidth, long pixelHeight)
    : BaseRenderer(host, keyFrame), pixelWidth(pixelWidth), pixelHeight(pixelHeight),
      source(&source), destination(&destination), keyFrame(&keyFrame), frameIndex(frameIndex) {}

void FilmDamage::Render() {
    source->CopyTo(*destination, nullptr, GetHost());
    const bool scratches = GetKeyFrame().GetParamValue(kScratchesOn).GetLong() == 1;
    DrawDamage(*destination, scratches);
    // An abort stops before the alpha is restored, so dst then holds a partly finished frame.
    if (Aborted())
        return;
    // Has to follow the particles, so that their marks leave the source's alpha in place, and
    // precede the shake, which moves alpha with the picture and may fill edges with transparent
    // pixels.
    CopyAlphaInBands(GetHost(), *source, *destination, source->Box(), destination->Box(), 255, 0);
    const bool flicker = GetKeyFrame().GetParamValue(kFlickerOn).GetLong() == 1;
    const bool shake = GetKeyFrame().GetParamValue(kShakeOn).GetLong() != 0;
    if (flicker) {
        // The same seed on every frame replays the same walk, so successive frames read positions
        // along one path. Seeding again for the shake makes it independent of whether flicker is
        // on.
        SeedInitRandCache(0);
        Flicker(*destination, *destination);
    }
    if (shake) {
        SeedInitRandCache(0);
        // Shaken rows read from other rows and columns, so they need an unchanged copy; working in
        // place would read pixels already moved.
        PixWorld copy;
        if (!copy.Size(destination->Box()))
            ThrowOSErr(kNoMemory);
        copy.Duplicate(*destination, GetHost());
        Shake(copy, *destination);
    }
}

void FilmDamage::DrawDamage(PixWorld& image, bool scratches) {
    // Scratches are drawn after dirt and hair and so land on top of them.
    auto draw = [&](BlitRows rows) {
        DrawDirtAndHair(image, rows);
        if (scratches)
            DrawScratches(image, rows);
    };
    // Each band takes every particle's draws and paths in the serial order
    // on its own thread's generator and writes only its rows, so a pixel
    // sees the same writes in the same order in whichever band holds it.
    // Few bands: each one scans every outline.
    HostBands bands(GetHost(), 0, image.Height(), LineGroup::BandsPerProcessor(1));
    if (!bands.Queued()) {
        draw(BlitRows());
        return;
    }
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) {
        // The band's last row is inclusive while BlitRows takes an end one past it.
        draw(BlitRows{first, last + 1});
    });
    // This thread's generator left where the serial drawing leaves it: the
    // draws again, with no row to write.
    draw(BlitRows{0, 0});
}

// Sizes given in percent are turned into pixels first, then the counts are drawn, then each kind
// of particle under its own seed. The frame number is part of every seed, so each frame gets a
// fresh set.
void FilmDamage::DrawDirtAndHair(PixWorld& image, BlitRows rows) {
    BaseKeyFrame& k = GetKeyFrame();
    const bool hair = k.GetParamValue(kHairOn).GetLong() != 0;
    const bool dirt = k.GetParamValue(kDirtOn).GetLong() != 0;
    if (!hair && !dirt)
        return;
    const long f = frameIndex, W = pixelWidth, H = pixelHeight;
    auto value = [&k](uint32_t id) { return k.GetParamValue(id).GetFloat(); };
    const long dirtSeed = TruncToSInt32(value(kDirtSeed));
    const long hairSeed = TruncToSInt32(value(kHairSeed));
    // A radius of 0.5 in a frame 1920 wide becomes 9.6 pixels. Hair thickness and width also
    // follow the frame width, while hair length follows its height.
    const float minRadius = value(kMinDirtRadius) * float(W) / 100.0f;
    const float maxRadius = value(kMaxDirtRadius) * float(W) / 100.0f;
    const float complexity = value(kDirtComplexity);
    const float gradient = value(kDirtGradient) * float(W);
    const float minDirtOpacity = value(kMinDirtOpacity), maxDirtOpacity = value(kMaxDirtOpacity);
    const Pix32 dirtWhite = k.GetParamValue(kDirtWhite).GetPix32();
    const Pix32 dirtBlack = k.GetParamValue(kDirtBlack).GetPix32();
    const float thickness = value(kHairThickness) * float(W) * 0.01f;
    const float length = value(kHairLength) * float(H) / 100.0f;
    const float width = value(kHairWidth) * float(W) / 100.0f;
    const float minHairOpacity = value(kMinHairOpacity), maxHairOpacity = value(kMaxHairOpacity);

    // Both counts come from this one seed, so changing the dirt seed can change the number of
    // hairs too. The counts are drawn even for a kind that is switched off.
    zkt_srand(unsigned(dirtSeed + f + 997));
    const long dirtCount = ParticleCount(value(kDirtDensity));
    const long hairCount = ParticleCount(value(kHairDensity));
    const ShortRect bounds(0, 0, SInt16(H), SInt16(W));
    if (dirt) {
        zkt_srand(unsigned(dirtSeed + f + 999));
        for (long i = 0; i < dirtCount && !Aborted(); ++i) {
            CFilmDirt particle(&image, f, minDirtOpacity, maxDirtOpacity, minRadius, maxRadius,
                               complexity, gradient, W, H, dirtWhite, dirtBlack);
            // Must be set before Draw: it limits which rows are written.
            particle.rows = rows;
            particle.Draw(f, &bounds, i);
        }
    }
    if (hair) {
        // Seeding again detaches the hairs from however many draws the dirt used, so switching
        // dirt off leaves them where they were.
        zkt_srand(unsigned(hairSeed + f + 1000));
        for (long i = 0; i < hairCount && !Aborted(); ++i) {
            CFilmHair particle(&image, f, minHairOpacity, maxHairOpacity, thickness, length, width,
                               W, H);
            particle.rows = rows;
            particle.Draw(f, &bounds, i);
        }
    }
}

// Without a host nothing can abort. The particle loops poll this before each particle.
bool FilmDamage::Aborted() {
    Host* host = GetHost();
    return host != nullptr && host->ProgressReport(0, 0);
}

// Lifetimes of 10 and 30 frames have a mean of 20; at density 2 that gives a step of 10, a birth
// every 10 frames and so about two scratches alive at a time. The first birth considered lies
// maxLife frames back, as older scratches have ended.
void FilmDamage::GetScratchSchedule(float minLife, float maxLife, float density, long frame,
                                    float* start, float* step) {
    const float mean = (minLife + maxLife) / 2;
    // A density or mean lifetime near zero ends in a step of 0, which callers read as no
    // scratches.
    if (density > 1e-17f && mean > 1e-17f) {
        *step = mean / density;
        *start = ((float(frame) - maxLife) / *step) * *step;
    } else {
        *start = *step = 0;
    }
}

// Walks the birth times from start up to the current frame and draws one scratch for each.
void FilmDamage::DrawScratches(PixWorld& image, BlitRows rows) {
    BaseKeyFrame& k = GetKeyFrame();
    auto value = [&k](uint32_t id) { return k.GetParamValue(id).GetFloat(); };
    const long f = frameIndex;
    const float density = 2 * value(kScratchDensity);
    const float minLife = value(kMinLifetime), maxLife = value(kMaxLifetime);
    const float seed = value(kScratchSeed);
    const float widthValue = value(kScratchWidth);
    const float minOpacity = value(kMinScratchOpacity), maxOpacity = value(kMaxScratchOpacity);
    const float speed = value(kScratchSpeed);
    const Pix32 white = k.GetParamValue(kScratchWhite).GetPix32();
    const Pix32 black = k.GetParamValue(kScratchBlack).GetPix32();
    float start = 0, step = 0;
    GetScratchSchedule(minLife, maxLife, density, f, &start, &step);
    const ShortRect bounds(0, 0, SInt16(image.Height()), SInt16(image.Width()));
    // The float schedule ends where t + step no longer grows t.
    const int64_t births = ScratchBirthLimit(start, step, f);
    float t = start;
    long index = 1;
    for (int64_t n = 0; t < float(f) && step != 0 && n < births && !Aborted(); ++n) {
        // Each scratch is seeded from its own birth time rather than from the draws before it: t =
        // 70 with seed 5 gives 34795. The absolute value keeps births before frame 0 from giving
        // negative products.
        const int64_t key = TruncToSInt64(std::fabs(double(t)) * 497.0 + double(seed));
        zkt_srand(unsigned(uint64_t(key)));
        // The narrowest width passed is a fifth of the chosen one.
        CVerticalScratch scratch(&image, f, long(TruncToSInt64(t)), index, TruncToSInt32(seed),
                                 TruncToSInt32(minLife), TruncToSInt32(maxLife), minOpacity,
                                 maxOpacity, 0.2f * widthValue, widthValue, speed, pixelWidth,
                                 pixelHeight, white, black);
        scratch.rows = rows;
        scratch.Draw(f, &bounds, index);
        ++index;
        const float next = t + step;
        // For a large t a small step can vanish in float rounding; without this the loop would
        // repeat the same birth until the limit. A NaN ends it too.
        if (!(next > t))
            break;
        t = next;
    }
}

// Replays the walk from its start on each call, so the cost grows with the frame number and the
// caller must have reseeded the cache.
float FilmDamage::RandomWalk(float period, float range, bool clamp) {
    const float x = float(frameIndex) / period;
    const float up = std::ceil(x);
    // At frame 0 the walk has not begun: the result is 0 and no draws are taken.
    if (!(up > 0))
        return 0;
    // Bounds the replay; a very late frame at high speed raises an error instead of running on.
    if (up > float(kMostWalkSteps))
        ThrowOSErr(kNoMemory);
    const int64_t n = int64_t(up);
    // Only the last two positions are kept: w[n - 1] and w[n].
    float previous = 0, current = 0;
    for (int64_t i = 1; i <= n; ++i) {
        // With clamping, a position beyond the range can only step back. For range 10 and position
        // 12 the next step lies between -10 and 0, so positions stay within twice the range.
        float d;
        if (clamp && current < -range)
            d = RandFloatCache(0, range);
        else if (clamp && current > range)
            d = RandFloatCache(-range, 0);
        else
            d = RandFloatCache(-range, range);
        previous = current;
        current = current + d;
    }
    return previous + (x - float(n)) * (current - previous);
}

// One offset is added to all three colour channels of the whole frame. Render passes the same
// image as from and to, which works because each pixel depends only on itself; alpha is not
// written.
void FilmDamage::Flicker(PixWorld& from, PixWorld& to) {
    BaseKeyFrame& k = GetKeyFrame();
    const float period = Period(k.GetParamValue(kFlickerSpeed).GetFloat());
    const SInt32 offset =
        RoundHalfAwayToSInt32(RandomWalk(period, k.GetParamValue(kFlickerAmount).GetFloat(),
                                         k.GetParamValue(kBrightnessClamp).GetLong() != 0));
    // Offsets of one level or less either way are treated as no flicker.
    if (offset >= -1 && offset <= 1)
        return;
    const SInt32 width = to.Width(), height = to.Height();
    BandedRows(GetHost(), height, 0, [&](SInt32 y) {
        const EnginePixel* s = from.LineStart(y);
        EnginePixel* d = to.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            d[x].red = Clamp255(s[x].red + offset);
            d[x].green = Clamp255(s[x].green + offset);
            d[x].blue = Clamp255(s[x].blue + offset);
        }
    });
}

// Pixel x takes its colour from x + dx, so a positive dx moves the picture toward lower columns,
// and dy does the same for rows.
void FilmDamage::Shake(PixWorld& from, PixWorld& to) {
    BaseKeyFrame& k = GetKeyFrame();
    const float period = Period(k.GetParamValue(kShakeSpeed).GetFloat());
    const SInt32 W = to.Width(), H = to.Height();
    // Amounts are stated for a frame 720 wide: 10 becomes 20 pixels at a width of 1440. The
    // vertical range is scaled by the width too, so both directions keep their proportion.
    const float rangeX = k.GetParamValue(kShakeX).GetFloat() * float(W) / 720.0f;
    const float rangeY = k.GetParamValue(kShakeY).GetFloat() * float(W) / 720.0f;
    const bool clamp = k.GetParamValue(kPositionClamp).GetLong() != 0;
    // Both walks draw from one cache sequence, the vertical one continuing where the horizontal
    // one stopped, so swapping these lines changes the motion.
    const SInt32 dx = RoundHalfAwayToSInt32(RandomWalk(period, rangeX, clamp));
    const SInt32 dy = RoundHalfAwayToSInt32(RandomWalk(period, rangeY, clamp));
    // Skipped only when both offsets are within one pixel; a dx of 1 is still applied when dy is
    // 5.
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
        return;
    const int edge = int(k.GetParamValue(kEdgeType).GetLong());
    const EnginePixel fill = edge == kTransparent ? EnginePixel::Transparent : EnginePixel::Black;
    // The walk is taken above; every row then reads only the copy.
    BandedRows(GetHost(), H, 0, [&](SInt32 y) {
        EnginePixel* d = to.LineStart(y);
        int64_t sy = int64_t(y) + dy;
        // When the source row falls outside the picture and the edge type calls for a fill, the
        // whole output row is filled at once.
        if (!Resolve(sy, H, edge)) {
            for (SInt32 x = 0; x < W; ++x)
                d[x] = fill;
            return;
        }
        const EnginePixel* s = from.LineStart(SInt32(sy));
        for (SInt32 x = 0; x < W; ++x) {
            int64_t sx = int64_t(x) + dx;
            d[x] = Resolve(sx, W, edge) ? s[sx] : fill;
        }
    });
}

} // namespace filmdamage

ZKT_END_NAMESPACE
