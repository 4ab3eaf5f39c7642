/*
 * Turns a host world, or a layer parameter checked out from the host, into fImage, the engine's
 * view of the pixels. The image shows either the host's memory or fWorkingWorld, which is used
 * when a copy is wanted, the depth differs or another size is asked for. fCheckedOut and
 * fOwnsWorld record what the destructor has to give back, so they are set only once the host has
 * granted the thing. Constructors and Setup pass a failure to the shell's error status, while a
 * direct MakeVKFWorld call returns it.
 */
#include "ShellLayer.h"

#include "FilterShell.h"
#include "image/Deinterlacing.h"
#include "platform/XIImageAE.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kNoLayer = kEffectErrStructDamaged;
constexpr SInt32 kNoPixels = kEffectErrBadCallbackParam;

bool IsDeepWorld(const PF_LayerDef& world) {
    return (world.world_flags & PF_WorldFlag_DEEP) != 0;
}

// Under Avid's wrapper the engine copies a layer only into a world of its
// own size: the refusal names the layer and both sizes.
void SayAvidCopyRefused(FilterShell& shell, const PF_ParamDef& param, SInt32 hostIndex,
                        SInt32 width, SInt32 height, SInt32 status) {
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read within its bounds.
    const std::string name(param.name, strnlen(param.name, sizeof param.name));
    const std::string text =
        "layer " + (name.empty() ? "parameter " + std::to_string(hostIndex) : name) + " came at " +
        SizeText(param.u.ld.width, param.u.ld.height) + " and the effect needs it at " +
        SizeText(width, height) +
        ": under Avid's wrapper the engine copies a layer only at its own size";
    shell.ErrorMessage(text.c_str(), static_cast<SInt16>(status));
}

EnginePixel FillPixel(const ShellFillPixel& p) {
#if ZKT_IS_16BIT
    return Pix64(p.alpha, p.red, p.green, p.blue);
#else
    return Pix32(p.alpha, p.red, p.green, p.blue);
#endif
}

} // namespace

std::string SizeText(SInt32 width, SInt32 height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The three host structs have no initialiser in the class, so they are zeroed here. The other
// constructors delegate to this one; since the object counts as constructed once it returns, the
// destructor also runs if their own bodies throw.
ShellLayer::ShellLayer() {
    std::memset(&fParam, 0, sizeof fParam);
    std::memset(&fWorkingWorld, 0, sizeof fWorkingWorld);
    std::memset(&fHandedWorld, 0, sizeof fHandedWorld);
}

ShellLayer::ShellLayer(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width,
                       float frameTime, bool ownCopy)
    : ShellLayer() {
    fShell = shell;
    fCopyWanted = ownCopy;
    // ownCopy does two jobs: it forces the working world and, passed as atCurrentTime, checks the
    // layer out at the current time. frameTime then no longer picks the time and only its parity
    // counts, for the field.
    Init(controlIndex, height, width, frameTime, ownCopy);
}

ShellLayer::ShellLayer(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width)
    : ShellLayer() {
    fShell = shell;
    Init(controlIndex, height, width, 0.0f, true);
}

ShellLayer::ShellLayer(FilterShell* shell, const PF_LayerDef& world, bool copy,
                       const ShellFillPixel* fill, SInt32 frame)
    : ShellLayer() {
    fShell = shell;
    // Field interpolation writes into the pixels, so a world the host did not mark writeable is
    // copied first.
    fCopyWanted = copy || (FieldCopyRule() && !(world.world_flags & PF_WorldFlag_WRITEABLE));
    const SInt32 result = MakeVKFWorld(world, fill, frame);
    if (result != 0 && fShell)
        fShell->SetErrorStatus(static_cast<SInt16>(result));
}

// Under AVX the parameter is not checked in, here or elsewhere in this class. fImage is emptied
// before fWrapper goes because it was built on that wrapper's pointer.
ShellLayer::~ShellLayer() {
    if (fCheckedOut) {
        if (!xIsRunningAVX)
            CheckInParameter();
        fCheckedOut = false;
    }
    if (fOwnsWorld && fShell)
        fShell->DisposeWorld(&fWorkingWorld);
    fOwnsWorld = false;
    fInitialized = false;
    fImage = PixWorld();
    fWrapper.reset();
}

// Which field a render of this frame rebuilds: the field the host renders
// flips with the frame's parity.
bool ShellLayer::FieldChoice(SInt32 frame) const {
    // With field 1, frame 4 gives false and frame 5 true; with field 2 it is the reverse. The
    // input record is used unchecked, so callers ask FieldCopyRule first.
    const SInt32 field = fShell->GetInData()->field;
    return (frame & 1) ? field == 1 : field == 2;
}

bool ShellLayer::FieldCopyRule() const {
    return (xIsRunningFCP || xIsRunningPRM) && fShell && fShell->GetInData() &&
           fShell->GetInData()->field != 0;
}

void ShellLayer::Setup(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width,
                       float frameTime, bool) {
    fShell = shell;
    Init(controlIndex, height, width, frameTime, false);
}

void ShellLayer::Setup(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width) {
    fShell = shell;
    Init(controlIndex, height, width, 0.0f, true);
}

void ShellLayer::Init(SInt32 controlIndex, SInt16 height, SInt16 width, float frameTime,
                      bool atCurrentTime) {
    std::memset(&fParam, 0, sizeof fParam);
    std::memset(&fWorkingWorld, 0, sizeof fWorkingWorld);
    if (!fShell || !fShell->GetInData())
        return;
    // Set before the world is made, because the interpolation that follows must not write into the
    // host's layer.
    if (FieldCopyRule())
        fCopyWanted = true;
    // In 64 bits: the earliest time over a step of -1 is one frame past the range.
    const SInt32 frame = static_cast<SInt32>(std::clamp<int64_t>(
        int64_t(fShell->GetInData()->current_time) / fShell->GetTimeStep(), INT32_MIN, INT32_MAX));
    const SInt32 result = MakeVKFWorld(static_cast<SInt16>(controlIndex), height, width, frameTime,
                                       frame, atCurrentTime);
    if (result != 0)
        fShell->SetErrorStatus(static_cast<SInt16>(result));
}

PF_Err ShellLayer::CheckInParameter() {
    return fShell ? fShell->CheckinParam(&fParam) : 0;
}

// Switching off is ignored once a working world is owned, so the flag cannot deny a copy that
// already exists.
void ShellLayer::setBufferFlag(bool on) {
    if (on)
        fCopyWanted = true;
    else if (!fOwnsWorld)
        fCopyWanted = false;
}

SInt32 ShellLayer::GetPlatformRefs() const {
    return fInitialized ? static_cast<SInt32>(reinterpret_cast<intptr_t>(fParam.u.ld.platform_ref))
                        : 0;
}

SInt32 ShellLayer::NewWorkingWorld(SInt32 width, SInt32 height) {
    // NewWorld takes 16-bit sizes: 32767 passes, while 32768 would turn negative in the cast and
    // is refused here.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return kNoLayer;
    std::memset(&fWorkingWorld, 0, sizeof fWorkingWorld);
    if (fShell->NewWorld(static_cast<SInt16>(width), static_cast<SInt16>(height), &fWorkingWorld,
                         0) != 0 ||
        !fWorkingWorld.data)
        return kNoLayer;
    fWorkingWorld.world_flags |= PF_WorldFlag_WRITEABLE;
    // Set only after the allocation has succeeded, so the destructor disposes of no world that was
    // never made.
    fOwnsWorld = true;
    return 0;
}

// The world struct must outlive the image, as the wrapper and fShown keep its address; callers
// therefore pass members of this object. The image is emptied first because assigning fWrapper
// destroys the wrapper it was using.
void ShellLayer::Show(PF_LayerDef* world, bool readOnly) {
    fImage = PixWorld();
    fWrapper = std::make_unique<XIImageAE>(world, readOnly);
    fShown = world;
    fImage = PixWorld(fWrapper.get());
}

SInt32 ShellLayer::SetPixWorldFromLayerDef(PF_LayerDef& world, const ShellFillPixel* fill) {
    bool readOnly = !(world.world_flags & PF_WorldFlag_WRITEABLE);
    fWrapper.reset();
    bool fillUsed = false;
    // True when the depths differ: in a 16-bit build an 8-bit world gives false != true and goes
    // through a working world.
    if (IsDeepWorld(world) != (ZKT_IS_16BIT != 0)) {
        if (NewWorkingWorld(world.width, world.height) != 0)
            return kNoLayer;
        fCopyWanted = true;
        SInt32 result = 0;
        // A fill would cover the copied pixels anyway, so it replaces the copy, and fillUsed keeps
        // it from being repeated below.
        if (fill) {
            result = fShell->Fill(fill, &fWorkingWorld, nullptr);
            fillUsed = true;
        } else {
            result = fShell->Copy(&world, &fWorkingWorld, nullptr, nullptr);
        }
        if (result != 0)
            return result;
        readOnly = false;
        Show(&fWorkingWorld, false);
    } else {
        Show(&world, readOnly);
    }
    // Interpolation works in place, so it is left out for read-only pixels. A fill of matching
    // depth needs none, as every pixel is alike.
    if (fill && !fillUsed)
        fImage.Fill(FillPixel(*fill));
    else if (!readOnly && FieldCopyRule())
        FieldInterpolateWorld(fImage, fShell->GetInData()->field == 1);
    return 0;
}

SInt32 ShellLayer::MakeVKFWorld(const PF_LayerDef& world, const ShellFillPixel* fill,
                                SInt32 frame) {
    if (!world.data || !fShell)
        return kNoPixels;
    // Keeps the struct, not the pixels: the image may go on pointing at it after the caller's
    // reference has ended.
    fHandedWorld = world;
    SInt32 result = 0;
    if (!fCopyWanted) {
        result = SetPixWorldFromLayerDef(fHandedWorld, fill);
    } else {
        if (NewWorkingWorld(world.width, world.height) != 0)
            return kNoLayer;
        result = fill ? fShell->Fill(fill, &fWorkingWorld, nullptr)
                      : fShell->Copy(&fHandedWorld, &fWorkingWorld, nullptr, nullptr);
        if (result == 0) {
            Show(&fWorkingWorld, false);
            if (FieldCopyRule())
                FieldInterpolateWorld(fImage, FieldChoice(frame));
        }
    }
    if (result == 0)
        fInitialized = true;
    return result;
}

SInt32 ShellLayer::MakeVKFWorld(SInt16 controlIndex, SInt16 height, SInt16 width, float frameTime,
                                SInt32 frame, bool atCurrentTime) {
    if (!fShell || !fShell->GetInData())
        return kNoLayer;
    const PF_InData* in = fShell->GetInData();
    // Written as a negation so that NaN is caught too: both -2.5 and NaN become 0.
    if (xIsRunningPRM && !(frameTime >= 0.0f))
        frameTime = 0.0f;
    const SInt32 hostIndex = fShell->ResolveParamIndex(controlIndex);
    if (hostIndex == -1)
        return kNoLayer;
    // A repeated setup returns the earlier check-out before fParam is reused. The flag is cleared
    // even when that fails, so the destructor does not try again.
    if (fCheckedOut) {
        PF_Err error = xIsRunningAVX ? 0 : CheckInParameter();
        fCheckedOut = false;
        if (error != 0)
            return error;
    }
    SInt32 time = in->current_time;
    if (!atCurrentTime) {
        // Rounds up to a whole time unit: a step of 1001 at frame 2.5 gives 2502.5, so 2503. NaN
        // becomes 0 and the rest is clamped, because converting a double outside the integer range
        // is undefined.
        const double t = std::ceil(static_cast<double>(fShell->GetTimeStep()) * frameTime);
        time = std::isnan(t)
                   ? 0
                   : static_cast<SInt32>(std::fmax(-2147483648.0, std::fmin(2147483647.0, t)));
    }
    PF_Err result = fShell->CheckoutParam(hostIndex, &fParam, time);
    if (result != 0)
        return result;
    PF_LayerDef& world = fParam.u.ld;
    // An empty layer is no error: the result is 0 if the check-in succeeds, yet fInitialized stays
    // false, so callers have to ask for that or AnsweredWithoutPixels.
    if (!world.data) {
        fAnsweredWithoutPixels = true;
        return xIsRunningAVX ? 0 : CheckInParameter();
    }
    fCheckedOut = true;
    // A zero in either dimension counts as the layer's own size here, even if the other one
    // differs.
    const bool ownSize =
        height == 0 || width == 0 || (height == world.height && width == world.width);
    if (!fCopyWanted && ownSize) {
        result = SetPixWorldFromLayerDef(world, nullptr);
    } else {
        fCopyWanted = true;
        // Once a copy is made each zero is replaced singly: width 300 and height 0 on a 720x480
        // layer give 300x480.
        const SInt32 w = width == 0 ? world.width : width;
        const SInt32 h = height == 0 ? world.height : height;
        if (NewWorkingWorld(w, h) != 0)
            return kNoLayer;
        PF_Rect from{0, 0, static_cast<int16_t>(world.height), static_cast<int16_t>(world.width)};
        PF_Rect to{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)};
        result = fShell->Copy(&world, &fWorkingWorld, &from, &to);
        if (result == 0) {
            Show(&fWorkingWorld, false);
            if (FieldCopyRule()) {
                // The parity comes from the whole part of frameTime: 3.7 gives 3, so odd, and
                // FieldChoice then flips it if true. NaN counts as even.
                const double whole = std::trunc(static_cast<double>(frameTime));
                bool odd = !std::isnan(whole) && std::fmod(whole, 2.0) != 0.0;
                if (FieldChoice(frame))
                    odd = !odd;
                FieldInterpolateWorld(fImage, odd);
            }
        } else if (xIsRunningAVX && (w != world.width || h != world.height)) {
            // Only a refused resize gets a message; other copy failures are told by the returned
            // code alone.
            SayAvidCopyRefused(*fShell, fParam, hostIndex, w, h, result);
        }
    }
    if (result == 0)
        fInitialized = true;
    return result;
}

// Takes a host index as it is, whereas the colour control's index is still resolved. A layer
// without pixels becomes a colour-filled image of the shell's pixel size, so the caller gets
// something to read.
SInt32 ShellLayer::MakeVKFWorld(SInt16 hostIndex, SInt16 colourControlIndex) {
    if (!fShell || !fShell->GetInData())
        return kNoLayer;
    if (fCheckedOut) {
        fShell->ErrorMessage("MakeVKFWorld: Doubly Checked out layer", kNoPixels);
        return kNoPixels;
    }
    PF_Err result = fShell->CheckoutParam(hostIndex, &fParam, fShell->GetInData()->current_time);
    if (result != 0)
        return result;
    if (fParam.u.ld.data) {
        // Set before the world is made, so the destructor checks the parameter in even if that
        // step fails.
        fCheckedOut = true;
        return MakeVKFWorld(fParam.u.ld, nullptr, 0);
    }
    // Checked in at once since no host pixels will be shown; the code is kept and returned after
    // the fill.
    const PF_Err checkin = xIsRunningAVX ? 0 : CheckInParameter();
    const SInt32 w = fShell->PixelWidth(), h = fShell->PixelHeight();
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF ||
        fImage.Size(ShortRect{0, 0, static_cast<SInt16>(h), static_cast<SInt16>(w)}) == 0)
        return kNoLayer;
    fFilledWithColour = true;
    // Opaque black stands unless a colour control above index 0 is given. That control supplies
    // red, green and blue, while alpha stays 255 whatever it holds.
    Pix32 colour(255, 0, 0, 0);
    if (colourControlIndex > 0) {
        const PF_Pixel& p =
            fShell->GetParamDef(fShell->ResolveParamIndex(colourControlIndex)).u.cd.value;
        colour = Pix32(255, p.red, p.green, p.blue);
    }
    fFillColour = colour;
    fImage.Fill(EnginePixel(colour));
    fInitialized = true;
    return checkin;
}

ZKT_END_NAMESPACE
