// The shell's view of the call's records and its wrappers of the host's
// callbacks: time, frame size, fields and aspect, worlds, parameter
// check-out, progress, fills and copies.
#include "FilterShell.h"

#include "AEHost.h"
#include "ShellLayer.h"
#include "foundation/LException.h"
#include "foundation/PixTypes.h"
#include "jobs/BandedRows.h"
#include "params/KeyFrame.h"
#include "platform/Handles.h"
#include "platform/XGWorld.h"
#include "image/Matrix4.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

// Reads the call's record in fInData and turns the host's callbacks into member functions the
// engine can call without checking for a missing one. Under Avid several wrappers do the work here
// or simply succeed, since the usual callbacks are not relied on there. Pixel work is cut into
// bands of rows with QueuedBands, and where that declines, the same work runs as one pass or one
// host call. The key frame and matrix are built on first use and kept, so whoever changes what
// they were built from must reset them before asking again.
ZKT_BEGIN_NAMESPACE

namespace {

// A missing host callback answers as a bad argument would.
constexpr PF_Err kNoCallback = paramErr;

bool IsDeep(const PF_LayerDef* world) {
    return (world->world_flags & PF_WorldFlag_DEEP) != 0;
}

// The offset is counted in bytes on a char pointer, because rowbytes may include padding beyond
// the pixels. Widening the row to ptrdiff_t before multiplying keeps a large world's offset out of
// 32-bit arithmetic. The row is not checked, so callers clip first.
template <class P> P* WorldRow(const PF_LayerDef* world, SInt32 row) {
    return reinterpret_cast<P*>(static_cast<char*>(world->data) + ptrdiff_t(row) * world->rowbytes);
}

// Fills the part of the rectangle (the whole world for none) that lies in
// the world, in the world's own depth.
// The rows go in bands on the host's queue where there is one.
template <class P>
void FillRows(PF_LayerDef* world, const PF_Rect* rect, const P& colour, Host* host) {
    if (!world->data)
        return;
    SInt32 top = 0, left = 0, bottom = world->height, right = world->width;
    // Bottom and right are exclusive. A rectangle with top -5 and bottom 20 on a world 10 rows
    // high becomes rows 0 to 9.
    if (rect) {
        top = std::max<SInt32>(top, rect->top);
        left = std::max<SInt32>(left, rect->left);
        bottom = std::min<SInt32>(bottom, rect->bottom);
        right = std::min<SInt32>(right, rect->right);
    }
    // Bands arrive as first and last, both inclusive and counted from the top of the clipped area:
    // with top 10, band 0 to 4 fills rows 10 to 14.
    auto fill = [&](SInt32 first, SInt32 last) {
        for (SInt32 row = top + first; row <= top + last; ++row) {
            P* line = WorldRow<P>(world, row);
            for (SInt32 column = left; column < right; ++column)
                line[column] = colour;
        }
    };
    // QueuedBands answers false when it ran nothing, and then the whole range is filled here. An
    // empty height is stopped before it reaches the queue; an empty width needs no test, as the
    // column loop does not run.
    if (bottom > top && !QueuedBands(host, bottom - top, fill))
        fill(0, bottom - top - 1);
}

#if !ZKT_IS_16BIT
// The colour is converted to the world's depth once, before the rows, so the inner loop only
// stores it.
void FillWorld(PF_LayerDef* world, const PF_Rect* rect, const Pix32& colour, Host* host) {
    if (IsDeep(world))
        FillRows(world, rect, Pix64(colour), host);
    else
        FillRows(world, rect, colour, host);
}

#else
// The 16-bit engine holds its colours deep, so here it is the shallow world that needs the
// conversion.
void FillWorld(PF_LayerDef* world, const PF_Rect* rect, const Pix64& colour, Host* host) {
    if (IsDeep(world))
        FillRows(world, rect, colour, host);
    else
        FillRows(world, rect, Pix32(colour), host);
}
#endif

// The area both worlds share from the top-left corner, converting depth.
// Each row stands alone: in bands on the host's queue where there is one.
void DuplicateWorld(const PF_LayerDef* source, PF_LayerDef* destination, Host* host = nullptr) {
    // Two worlds on the same pixels have nothing to move, so that case leaves early along with
    // missing data.
    if (!source->data || !destination->data || source->data == destination->data)
        return;
    const SInt32 width = std::min(source->width, destination->width);
    const SInt32 height = std::min(source->height, destination->height);
    auto rows = [&](SInt32 first, SInt32 last) {
        for (SInt32 row = first; row <= last; ++row) {
            for (SInt32 column = 0; column < width; ++column) {
                // Each pixel passes through the deep form, so two ways to read and two ways to
                // write cover all four pairings of depth.
                Pix64 p = IsDeep(source) ? Pix64(WorldRow<Pix64Base>(source, row)[column])
                                         : Pix64(WorldRow<Pix32Base>(source, row)[column]);
                if (IsDeep(destination))
                    WorldRow<Pix64Base>(destination, row)[column] = p;
                else
                    WorldRow<Pix32Base>(destination, row)[column] = Pix32(p);
            }
        }
    };
    if (height > 0 && !QueuedBands(host, height, rows))
        rows(0, height - 1);
}

// The rectangle (the whole world for none) when it lies in the world and
// holds a pixel.
bool RectInWorld(const PF_LayerDef* world, const PF_Rect* rect, PF_Rect& inside) {
    // The rectangle is written to inside even when the answer is false. Fill relies on that to get
    // the bounds of a world without testing the answer.
    if (rect) {
        inside = *rect;
    } else {
        inside.top = 0;
        inside.left = 0;
        inside.bottom = static_cast<int16_t>(world->height);
        inside.right = static_cast<int16_t>(world->width);
    }
    return inside.top >= 0 && inside.left >= 0 && inside.bottom <= world->height &&
           inside.right <= world->width && inside.top < inside.bottom && inside.left < inside.right;
}

// The rows of a rectangle in bands on the host's queue, call(band) with
// band the rectangle's rows of one band; false, calling nothing, without a
// queue. The answer is the first failing band's, from the top.
template <class Call>
bool BandedRects(Host* host, const PF_Rect& rect, Call&& call, PF_Err& result) {
    // Starting from the largest value lets the first failure replace it. If the bands starting at
    // rows 32 and 16 fail in that order, the one at 16 wins, so the answer does not depend on
    // which band finished first.
    SInt32 failedAt = INT32_MAX;
    PF_Err failure = 0;
    std::mutex lock;
    if (!QueuedBands(host, rect.bottom - rect.top, [&](SInt32 first, SInt32 last) {
            PF_Rect band = rect;
            band.top = static_cast<int16_t>(rect.top + first);
            // The band's last row is inclusive and a rectangle's bottom is exclusive, hence the
            // one added: with rect.top 10, rows 0 to 7 become top 10 and bottom 18.
            band.bottom = static_cast<int16_t>(rect.top + last + 1);
            const PF_Err err = call(band);
            if (err != 0) {
                // Bands may end on several threads at once, so the pair of row and error is
                // compared and changed under the lock. A failure is only noted here; it does not
                // tell the queue to stop the other bands.
                std::lock_guard<std::mutex> hold(lock);
                if (first < failedAt) {
                    failedAt = first;
                    failure = err;
                }
            }
        }))
        return false;
    // Reached only once the queue has taken the bands, so a caller's result is left untouched when
    // the answer is false.
    result = failure;
    return true;
}

// Whether the two worlds' pixels share no byte.
bool WorldsApart(const PF_LayerDef* a, const PF_LayerDef* b) {
    const char* x = static_cast<const char*>(a->data);
    const char* y = static_cast<const char*>(b->data);
    // Each world counts as the full span of height times rowbytes, padding included. Spans that
    // merely touch are apart, while two views side by side in one buffer are not, even though they
    // share no pixel.
    return x + ptrdiff_t(a->height) * a->rowbytes <= y ||
           y + ptrdiff_t(b->height) * b->rowbytes <= x;
}

// A copy between worlds apart whose rectangles are of one size and lie in
// their worlds moves each row to its own row: the host copies it band by
// band on the host's queue, the same bytes as in one call. False, copying
// nothing, for any other copy or without a queue.
bool BandedHostCopy(const PF_UtilCallbacks* utils, PF_ProgPtr ref, Host* host, PF_LayerDef* source,
                    PF_LayerDef* destination, const PF_Rect* sourceRect,
                    const PF_Rect* destinationRect, PF_Err& result) {
    PF_Rect from, to;
    // The data pointers are tested before WorldsApart compares them. Rectangles of different sizes
    // mean scaling, where a destination row may need source rows outside its band, so those copies
    // are left to a single host call.
    if (!utils || !utils->copy || !source->data || !destination->data ||
        !WorldsApart(source, destination) || !RectInWorld(source, sourceRect, from) ||
        !RectInWorld(destination, destinationRect, to) ||
        from.bottom - from.top != to.bottom - to.top ||
        from.right - from.left != to.right - to.left)
        return false;
    // Moves a source band to its destination rows: from top 10 to top 4 gives -6, so band 10 to 18
    // lands on 4 to 12. The columns come from the destination rectangle unchanged.
    const SInt32 shift = to.top - from.top;
    return BandedRects(
        host, from,
        [&](PF_Rect band) {
            PF_Rect target = to;
            target.top = static_cast<int16_t>(band.top + shift);
            target.bottom = static_cast<int16_t>(band.bottom + shift);
            return utils->copy(ref, source, destination, &band, &target);
        },
        result);
}

// The row copy of the Avid wrapper, which gives no copy callback. A world
// of the other depth (a deep frame handed to the 8-bit engine, or the
// reverse) keeps its own depth and has every pixel converted: its rows are
// not as long as the source's.
PF_Err CopyRows(const PF_LayerDef* source, PF_LayerDef* destination) {
    // Rows are copied one to one, so worlds of different size are refused before anything in the
    // destination is changed.
    if (source->width != destination->width || source->height != destination->height)
        return kEffectErrStructDamaged;
    // Both depths are read before the destination's flags are overwritten below; afterwards its
    // own depth could no longer be told.
    const bool sameDepth = IsDeep(source) == IsDeep(destination);
    const int32_t depth = destination->world_flags & PF_WorldFlag_DEEP;
    destination->layer_ref = source->layer_ref;
    destination->reserved1 = source->reserved1;
    // With different depths, the source's deep bit is cleared and the destination's own put in its
    // place, while the other flags still come from the source.
    destination->world_flags =
        sameDepth ? source->world_flags : (source->world_flags & ~PF_WorldFlag_DEEP) | depth;
    destination->extent_hint = source->extent_hint;
    destination->platform_ref = source->platform_ref;
    destination->dephault = source->dephault;
    // The descriptive fields have been carried over by now, so a world without pixels still
    // receives them and the call succeeds.
    if (!source->data || !destination->data)
        return 0;
    // DuplicateWorld reads the flags just written, and the depth bit kept above makes it write
    // pixels of the size the destination really has.
    if (!sameDepth) {
        DuplicateWorld(source, destination);
        return 0;
    }
    // Only the pixels are copied, 8 bytes each when deep and 4 otherwise, so the two worlds may
    // have different rowbytes. A deep row of 100 pixels moves 800 bytes.
    const size_t bytes = size_t(source->width) * (IsDeep(source) ? 8 : 4);
    for (SInt32 row = 0; row < source->height; ++row)
        std::memcpy(WorldRow<char>(destination, row), WorldRow<char>(source, row), bytes);
    return 0;
}

} // namespace

LongPoint FilterShell::ExtentOriginOffset() const {
    return LongPoint{fInData->output_origin_x, fInData->output_origin_y};
}

// Divides the current time by the step, dropping the fraction: time 3003 with step 1001 is frame
// 3. A zero step answers 0 instead of dividing. The 64-bit division and the clamp cover the lowest
// 32-bit time over a step of -1, whose quotient does not fit in 32 bits.
SInt32 FilterShell::GetCurrentFrameNumber() const {
    if (fInData->current_time == 0 || fInData->time_step == 0)
        return 0;
    const int64_t frame = int64_t(fInData->current_time) / fInData->time_step;
    return static_cast<SInt32>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
}

// The divisor comes from GetTimeStep, which never answers zero.
float FilterShell::GetTimeRatio() const {
    return static_cast<float>(fInData->local_time_step) / static_cast<float>(GetTimeStep());
}

// Matches the exact pair of numbers, not the ratio: 648/720 is D1 NTSC, but the equal 9/10 answers
// kPixelShapeOther.
PixelShape FilterShell::GetPixelAspectRatio() const {
    const PF_RationalScale& r = fInData->pixel_aspect_ratio;
    if (r.num == 648 && r.den == 720)
        return kPixelShapeD1NTSC;
    if (r.num == 768 && r.den == 720)
        return kPixelShapeD1PAL;
    if (r.num == 1 && r.den == 2)
        return kPixelShapeHalf;
    return kPixelShapeOther;
}

float FilterShell::PixelAspectRatio() const {
    if (fRenderingSquarePixels)
        return 1.0f;
    const PF_RationalScale& r = fInData->pixel_aspect_ratio;
    return static_cast<float>(r.num) / static_cast<float>(r.den);
}

// A zero denominator counts as square pixels, so the division always has a usable divisor.
float FilterShell::GetPixelAspect() const {
    const PF_RationalScale& r = fInData->pixel_aspect_ratio;
    if (fRenderingSquarePixels || r.den == 0)
        return 1.0f;
    return static_cast<float>(r.num) / static_cast<float>(r.den);
}

// Both axes must have a denominator. If either is zero, both fall back to 1/1, and false tells the
// caller that these are not the host's numbers.
bool FilterShell::GetDownsampleRatios(SInt32* xNum, UInt32* xDen, SInt32* yNum,
                                      UInt32* yDen) const {
    if (fInData->downsample_x.den != 0 && fInData->downsample_y.den != 0) {
        *xNum = fInData->downsample_x.num;
        *xDen = fInData->downsample_x.den;
        *yNum = fInData->downsample_y.num;
        *yDen = fInData->downsample_y.den;
        return true;
    }
    *xNum = 1;
    *xDen = 1;
    *yNum = 1;
    *yDen = 1;
    return false;
}

// True only when the popup's content and the default value are both 0.
bool FilterShell::MustRenderFields() const {
    return GetFieldRenderPopupContent() == 0 && GetFieldRenderDefaultValue() == 0;
}

// The options are reset and filled anew on each call, and the same object is returned each time.
// Changes made through an earlier reference are therefore lost at the next call.
EffectOptions& FilterShell::GetFilterOptions() {
    fOptions.ResetOptions();
    InitOptions(&fOptions);
    return fOptions;
}

// A checked-out key frame takes precedence over the shell's own, which is made on first need and
// then kept. The answer can change between calls, so fetch it again after a check-out or check-in.
KeyFrame& FilterShell::GetKeyFrame() {
    if (fCheckedOutKeyFrame)
        return *fCheckedOutKeyFrame;
    if (!fKeyFrame)
        fKeyFrame = std::make_unique<KeyFrame>(fHost);
    return *fKeyFrame;
}

// From here GetKeyFrame answers the shell's own key frame again; a reference taken to the
// checked-out one must no longer be used.
void FilterShell::CheckinKeyframe() {
    fCheckedOutKeyFrame.reset();
}

// Built from the current key frame on the first call and then kept. A later change of key frame
// shows only after ResetMatrix or ClearNonPersistentData, and both of those invalidate the
// reference returned here.
Matrix4& FilterShell::GetMatrix(bool useOutputWidth) {
    if (!fMatrix) {
        ThrowIfNil(fHost);
        auto matrix = std::make_unique<Matrix4>(fHost);
        // The output layer exists only while a render runs.
        (void)useOutputWidth;
        matrix->InitGeometry(GetKeyFrame(), 0.0f);
        // Stored only after the geometry is set. If that throws, fMatrix stays empty and the next
        // call starts over instead of finding a half-made matrix.
        fMatrix = std::move(matrix);
    }
    return *fMatrix;
}

void FilterShell::ResetMatrix() {
    fMatrix.reset();
}

// Tells whether the running host takes a parameter type, from the version in the call's record and
// the host flags. Custom parameters end where float sliders and arbitrary data begin, at major
// version 12. Groups need 11.8 or later, so 11.7 refuses them unless running under Avid. Other
// types pass if they lie between 0 and PF_Param_BUTTON.
bool FilterShell::IsValidParamType(SInt32 type) const {
    const SInt16 major = fInData->version.major;
    const SInt16 minor = fInData->version.minor;
    switch (type) {
    case PF_Param_CUSTOM:
        return major < 12;
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ARBITRARY_DATA:
        return major >= 12;
    case PF_Param_PATH:
        return xIsRunningAE5 || xIsRunningCombustion;
    case PF_Param_GROUP_START:
    case PF_Param_GROUP_END:
        return (major == 11 && minor >= 8) || major >= 12 || xIsRunningAVX;
    default:
        return type >= 0 && type <= PF_Param_BUTTON;
    }
}

bool FilterShell::GetDestination(XGWorld& world) const {
    // Outside a render there is no output layer: the world shows no image.
    world = XGWorld();
    return true;
}

// fNoSource stands in when there is no source layer, so the reference is valid either way.
const PixWorld& FilterShell::GetEffectSource() const {
    return fSourceLayer ? fSourceLayer->GetPixWorldParam() : fNoSource;
}

// Gives a world of the engine's own depth. The 8-bit engine allocates it itself under Avid;
// otherwise the host makes it. Worlds made here must go back through DisposeWorld, which takes the
// same branch and so frees them the way they were made.
PF_Err FilterShell::NewWorld(SInt16 width, SInt16 height, PF_LayerDef* world, SInt32 clear) {
#if !ZKT_IS_16BIT
    if (xIsRunningAVX) {
        // Zeroing the record also clears the deep flag, so IsDeep reads the world as 4 bytes a
        // pixel, matching the allocation below.
        std::memset(world, 0, sizeof *world);
        world->data = NewPtr(SInt32(width) * height * 4);
        world->width = width;
        world->height = height;
        // Rows are packed without padding: a width of 720 gives 2880 bytes a row.
        world->rowbytes = SInt32(width) * 4;
        if (clear == 1 && world->data)
            std::memset(world->data, 0, size_t(width) * size_t(height) * 4);
        return 0;
    }
#endif
    const PF_UtilCallbacks* utils = fInData->utils;
    if (!utils || !utils->new_world)
        return kNoCallback;
    // Any nonzero clear asks the host for cleared pixels, while the branch above clears only for
    // exactly 1.
    SInt32 flags = clear != 0 ? PF_NewWorldFlag_CLEAR_PIXELS : 0;
    if (ZKT_IS_16BIT)
        flags |= PF_NewWorldFlag_DEEP_PIXELS;
    return utils->new_world(fInData->effect_ref, width, height, flags, world);
}

PF_Err FilterShell::DisposeWorld(PF_LayerDef* world) {
#if !ZKT_IS_16BIT
    // Only the 8-bit engine makes its own worlds under Avid: the 16-bit
    // engine's come from the host and go back to it.
    if (xIsRunningAVX) {
        DisposePtr(world->data);
        // Null data and zero sizes leave a world that the fills and copies above treat as empty,
        // should the record be used again.
        world->data = nullptr;
        world->width = 0;
        world->height = 0;
        return 0;
    }
#endif
    const PF_UtilCallbacks* utils = fInData->utils;
    if (!utils || !utils->dispose_world)
        return kNoCallback;
    return utils->dispose_world(fInData->effect_ref, world);
}

// Under Avid a registered check-out function is used if there is one, and it takes its arguments
// in a different order. Otherwise the host's callback gets the time along with the step and scale
// of the current call, so time must be in that same scale.
PF_Err FilterShell::CheckoutParam(SInt32 index, PF_ParamDef* def, SInt32 time) {
    if (xIsRunningAVX && GetCheckOutFunction())
        return GetCheckOutFunction()(index, def, time, GetAVXInstance());
    if (!fInData->inter.checkout_param)
        return kNoCallback;
    return fInData->inter.checkout_param(fInData->effect_ref, index, time, fInData->time_step,
                                         fInData->time_scale, def);
}

PF_Err FilterShell::CheckoutParam(SInt32 index, PF_ParamDef* def) {
    return CheckoutParam(index, def, fInData->current_time);
}

// Under Avid there is nothing to hand back, and the call succeeds without touching the record.
PF_Err FilterShell::CheckinParam(PF_ParamDef* def) {
    if (xIsRunningAVX)
        return 0;
    if (!fInData->inter.checkin_param)
        return kNoCallback;
    return fInData->inter.checkin_param(fInData->effect_ref, def);
}

// Under Avid this succeeds without writing to data, so the caller should set it beforehand.
PF_Err FilterShell::GetCGrafData(void* what, SInt32 which, void** data) {
    if (xIsRunningAVX)
        return 0;
    const PF_UtilCallbacks* utils = fInData->utils;
    if (!utils || !utils->get_cgraf_data)
        return kNoCallback;
    return utils->get_cgraf_data(fInData->effect_ref, what, which, data);
}

// Never zero, because GetTimeRatio and GetTimesForInterpolation divide by it.
SInt32 FilterShell::GetTimeStep() const {
    return fInData->time_step != 0 ? fInData->time_step : 1;
}

float FilterShell::CorrectTimeForFCPFieldBug(float seconds) const {
    if (xIsRunningFCP && fFCPFieldCorrection)
        return seconds - fFCPFieldCorrectionOffset;
    return seconds;
}

// Turns seconds into host time and splits it at a step boundary. With a scale of 600 and a step of
// 20, 0.52 seconds is 312, giving t0 300, t1 320 and remainder 12. The sum of t0 and remainder is
// always the rounded time.
void FilterShell::GetTimesForInterpolation(float seconds, SInt32& t0, SInt32& t1,
                                           SInt32& remainder) const {
    const double product = static_cast<double>(seconds) * fInData->time_scale;
    // The cast below drops the fraction, so half a unit is added away from zero first: -2.6
    // becomes -3.1 and then -3.
    const double rounded = product >= 0.0 ? product + 0.5 : product - 0.5;
    // The limits are applied while the value is still a double, since converting one that is out
    // of range to an integer is undefined.
    const int64_t count = rounded >= INT32_MAX   ? INT32_MAX
                          : rounded <= INT32_MIN ? INT32_MIN
                                                 : static_cast<int64_t>(rounded);
    const int64_t step = GetTimeStep();
    remainder = static_cast<SInt32>(count % step);
    t0 = static_cast<SInt32>(count - remainder);
    // Added as unsigned, so a time near the 32-bit limit wraps instead of being a signed overflow.
    t1 = static_cast<SInt32>(uint32_t(t0) + uint32_t(step));
}

// An effect that uses OpenGL is refused whatever the option says.
bool FilterShell::CanMP() {
    if (FilterUsesOpenGL())
        return false;
    return IsMPOptionSet();
}

// Zero means carry on, and is also the answer where there is no callback to ask. A nonzero answer
// always goes back to the caller, but becomes the command's status only when store is set, so a
// caller can ask without ending the command.
SInt32 FilterShell::ProgressReport(SInt32 done, SInt32 total, bool store) {
    if (xIsRunningAVX || !fInData->inter.progress)
        return 0;
    SInt32 answer = fInData->inter.progress(fInData->effect_ref, done, total);
    if (answer != 0 && store)
        SetErrorStatus(static_cast<SInt16>(answer));
    return answer;
}

// Only a host kind that identification never answers may set the size.
void FilterShell::SetPixelWidth(UInt16 width) {
    if (GetAEHostType() == 5)
        fPixelWidth = width;
}

void FilterShell::SetPixelHeight(UInt16 height) {
    if (GetAEHostType() == 5)
        fPixelHeight = height;
}

void FilterShell::ClearNonPersistentData() {
    fMatrix.reset();
    // The handle must be unlocked before it is forgotten, as nothing here could reach it
    // afterwards. It is not disposed. The locked pointer goes too, since it is good only while the
    // lock holds.
    if (fSequenceLocked)
        RPX_UnlockHandle(fSequenceHandle);
    fSequenceHandle = nullptr;
    fLockedSequence = nullptr;
    fSequenceLocked = false;
}

#if ZKT_IS_16BIT
PF_Err FilterShell::Fill(const PF_Pixel16* colour, PF_LayerDef* world, const PF_Rect* rect) {
    // The 16-bit engine fills worlds of either depth itself and needs no host callback, so this
    // always succeeds.
    FillWorld(world, rect,
              Pix64(Pix64Base{colour->alpha, colour->red, colour->green, colour->blue}), fHost);
    return 0;
}
#else
PF_Err FilterShell::Fill(const PF_Pixel* colour, PF_LayerDef* world, const PF_Rect* rect) {
    // The host's fill is given an 8-bit colour, so deep worlds, like those under Avid, are filled
    // by the engine.
    if (xIsRunningAVX || IsDeep(world)) {
        FillWorld(world, rect, Pix32(colour->alpha, colour->red, colour->green, colour->blue),
                  fHost);
        return 0;
    }
    const PF_UtilCallbacks* utils = fInData->utils;
    if (!utils || !utils->fill)
        return kNoCallback;
    // The host fills each band of rows on the queue: every pixel alone.
    PF_Rect inside, whole, rows;
    RectInWorld(world, nullptr, whole);
    if (rect) {
        // Clipped by hand because RectInWorld rejects a rectangle that sticks out instead of
        // trimming it. One lying wholly outside ends up empty or reversed, and the test below then
        // turns it away.
        inside.top = std::max(rect->top, whole.top);
        inside.left = std::max(rect->left, whole.left);
        inside.bottom = std::min(rect->bottom, whole.bottom);
        inside.right = std::min(rect->right, whole.right);
    } else {
        inside = whole;
    }
    PF_Err result = 0;
    if (world->data && RectInWorld(world, &inside, rows) &&
        BandedRects(
            fHost, rows,
            [&](PF_Rect band) { return utils->fill(fInData->effect_ref, colour, &band, world); },
            result))
        return result;
    // Reached when there is no queue or nothing left to split. The host gets the caller's own
    // rectangle here, null or unclipped as it came.
    return utils->fill(fInData->effect_ref, colour, rect, world);
}
#endif

// Under Avid the rows are copied here, which needs worlds of equal size and does not use the
// rectangles. Elsewhere the host copies, in bands where that gives the same bytes. In the 16-bit
// engine, worlds of different depth take a path of their own first.
PF_Err FilterShell::Copy(PF_LayerDef* source, PF_LayerDef* destination, PF_Rect* sourceRect,
                         PF_Rect* destinationRect) {
    if (xIsRunningAVX)
        return CopyRows(source, destination);
    const PF_UtilCallbacks* utils = fInData->utils;
#if ZKT_IS_16BIT
    if (IsDeep(source) != IsDeep(destination)) {
        // Scaling is needed only when both rectangles are given, the destination's holds at least
        // one pixel and the sizes differ, as from 100 by 50 to 200 by 100.
        const bool rescale = sourceRect && destinationRect &&
                             destinationRect->right - destinationRect->left >= 1 &&
                             destinationRect->bottom - destinationRect->top >= 1 &&
                             (destinationRect->right - destinationRect->left !=
                                  sourceRect->right - sourceRect->left ||
                              destinationRect->bottom - destinationRect->top !=
                                  sourceRect->bottom - sourceRect->top);
        if (rescale && utils && utils->new_world && utils->copy && utils->dispose_world) {
            // The host scales into a world of the source's depth at the
            // destination's size; the engine then converts the depth.
            PF_LayerDef scaled = {};
            const SInt32 w = destinationRect->right - destinationRect->left;
            const SInt32 h = destinationRect->bottom - destinationRect->top;
            PF_Err err =
                utils->new_world(fInData->effect_ref, w, h, PF_NewWorldFlag_DEEP_PIXELS, &scaled);
            if (err != 0)
                return err;
            // The rectangle runs top, left, bottom, right, so the height comes before the width.
            PF_Rect whole = {0, 0, static_cast<SInt16>(h), static_cast<SInt16>(w)};
            err = utils->copy(fInData->effect_ref, source, &scaled, sourceRect, &whole);
            if (err == 0)
                DuplicateWorld(&scaled, destination, fHost);
            // The temporary world is given back whether or not the copy worked, and the copy's
            // error is what the caller sees.
            utils->dispose_world(fInData->effect_ref, &scaled);
            return err;
        }
        DuplicateWorld(source, destination, fHost);
        return 0;
    }
#endif
    if (!utils || !utils->copy)
        return kNoCallback;
    PF_Err result = 0;
    // A false answer means nothing was copied, so the single call below can safely do the whole
    // job, including scaling and overlapping worlds.
    if (BandedHostCopy(utils, fInData->effect_ref, fHost, source, destination, sourceRect,
                       destinationRect, result))
        return result;
    return utils->copy(fInData->effect_ref, source, destination, sourceRect, destinationRect);
}

// A plain byte copy: pointers inside the record are shared with the source, so the copy owns
// nothing and is good only as long as what they point to.
void FilterShell::MakeParamCopy(const PF_ParamDef* source, PF_ParamDef& destination) const {
    std::memcpy(&destination, source, sizeof destination);
}

// The record is read as a layer without checking its type, so the index must be that of a layer
// parameter. An index outside the host's count answers false.
bool FilterShell::IsLayerUsed(SInt32 hostIndex) const {
    if (!fParams || hostIndex < 0 || hostIndex >= fInData->num_params || !fParams[hostIndex])
        return false;
    return fParams[hostIndex]->u.ld.layer_ref != nullptr;
}

bool FilterShell::IsPathUsed(SInt32 hostIndex) const {
    if (!fParams || hostIndex < 0 || hostIndex >= fInData->num_params || !fParams[hostIndex])
        return false;
    const PF_ParamDef* def = fParams[hostIndex];
    // An id of 0 means no path is chosen, so the host need not be asked.
    if (def->param_type != PF_Param_PATH || def->u.path_d.path_id == 0)
        return false;
    const PF_BasicSuite* basic = fInData->pica_basicP;
    if (!basic || !basic->AcquireSuite)
        return false;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kPFPathQuerySuite, 1, &suite) != 0 || !suite)
        return false;
    SInt32 paths = 0;
    const auto* query = static_cast<const PF_PathQuerySuite1*>(suite);
    // Used means that the host counts at least one path on the layer. A missing function or a
    // failing count answers false.
    const bool used =
        query->PF_NumPaths && query->PF_NumPaths(fInData->effect_ref, &paths) == 0 && paths > 0;
    // The suite was acquired above, so it is released whatever the count said.
    if (basic->ReleaseSuite)
        basic->ReleaseSuite(kPFPathQuerySuite, 1);
    return used;
}

ZKT_END_NAMESPACE
