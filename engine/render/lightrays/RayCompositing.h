// How the rays effects combine their layers: one-call composites in an
// apply mode, and the conversions between the rays' menus, the path
// library's transfer modes and the engine's apply modes.
#pragma once

#include "ZktConfig.h"
#include "image/PixelApplyMode.h"
#include "render/paths/UBlit.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

// The "Ray on Ray Apply Mode" menu.
enum LensBlitApplyMode : UInt8 {
    eLensBlitNormal = 0,
    eLensBlitLighten = 1,
    eLensBlitMultiply = 2,
    eLensBlitScreen = 3,
    eLensBlitDifference = 4,
    eLensBlitAdd = 5
};

// Where an effect's result meets its input image.
enum CompositeOrder : UInt8 {
    eCompositeOff = 0,
    eCompositeBeforeRender = 1,
    eCompositeAfterRender = 2,
    eCompositeAfterRenderAlt = 3,
    eCompositeReplaceAlpha = 4,
    eCompositeScreenAlpha = 5,
    eCompositeMultiplyAlpha = 6,
    eCompositeDiffAlpha = 7
};

// No apply mode matches the transfer mode.
constexpr PixelApplyMode kNoPixelApplyMode = PixelApplyMode(-1);

// source and background mixed in mode into destination.
void Composite(const PixWorld& source, const PixWorld& background, const PixWorld& destination,
               PixelApplyMode mode);

// Values outside the menu give the normal mode.
UBlit::ETransferMode ConvertTBlitransferMode(LensBlitApplyMode mode);
// kNoPixelApplyMode for transfer modes without a counterpart.
PixelApplyMode ConvertBlitApplyMode(UBlit::ETransferMode mode);
// choice is 0-based; skipThird passes over order 3 for lists without it.
CompositeOrder CompositeOrderFromChoice(int choice, bool skipThird);

ZKT_END_NAMESPACE
