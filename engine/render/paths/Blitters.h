// Coverage into a drawing destination: as raw coverage, blended in one
// colour, or blended in the colours of a fill source, each pixel through
// the transfer mode's function.
#pragma once

#include "CCoverageSource.h"
#include "image/BlitDevice.h"

ZKT_BEGIN_NAMESPACE

class CFillSource;

// Writes each covered pixel's coverage (0..0x10000) as one 32-bit value;
// pixels without coverage are left as they are.
void BlitMask(CCoverageSource* source, const BlitDevice& device, ERenderField field);
void BlitSolid(CCoverageSource* source, const BlitDevice& device, ERenderField field,
               TPackedColor color, UBlit::ETransferMode mode, TPackedColor opColor,
               BlitRows rows = BlitRows());
// Each pixel's colour is the fill source's at its top-left corner.
void BlitSource(CCoverageSource* source, const BlitDevice& device, ERenderField field,
                CFillSource* fill, UBlit::ETransferMode mode, TPackedColor opColor,
                BlitRows rows = BlitRows());

ZKT_END_NAMESPACE
