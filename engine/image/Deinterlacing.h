// Building blocks of a deinterlacer and two field filters. A deinterlacer
// runs GenerateCombMask on the frame, CopyField of the kept field into the
// output and InterpolateELA of the other field. Rows are image rows, row 0
// at the top; sizes beyond what the images and the mask hold are cut to
// them.
#pragma once

#include "ChannelBuffer.h"
#include "PixWorld.h"
#include "PixWorldAccessor.h"

ZKT_BEGIN_NAMESPACE

class Host;

enum ReduceFlickerType : UInt8 {
    kReduceFlickerNone = 0,
    kReduceFlicker1 = 1, // (1, 2, 1) / 4
    kReduceFlicker2 = 2, // (18, 28, 18) / 64
    kReduceFlicker3 = 3  // (21, 22, 21) / 64
};

// Marks (255) the pixels where odd and even rows disagree in a sliding
// vertical window of 2 x halfWindow rows by more than the sensitivity's
// threshold (sensitivity 0..1, higher finds more), then cleans and softens
// the mask. The mask takes the size height x width.
// Rows (the window's sums: columns) go in bands on host's queue where it
// has one.
void GenerateCombMask(ChannelBuffer<unsigned char>& mask, PixWorldAccessor& src, int halfWindow,
                      float sensitivity, SInt32 height, SInt32 width, Host* host = nullptr);

// Rows field, field + 2, ... of src into the same rows of dst.
void CopyField(const PixWorld& dst, PixWorldAccessor& src, int field);
void CopyField(const PixWorld& dst, const PixWorld& src, int field);

// Rebuilds rows field, field + 2, ... of dst by edge-directed line
// averaging of src's neighbouring rows, mixed in by the mask; range is the
// half-width of the direction search.
// Rows go in bands on host's queue where it has one.
void InterpolateELA(const PixWorld& dst, PixWorldAccessor& src, ChannelBuffer<unsigned char>& mask,
                    int range, int field, SInt32 height, SInt32 width, UInt32 unused,
                    Host* host = nullptr);

// A vertical 3-tap filter in place, alpha included. Throws LException with
// the memory error when the working copy cannot be had.
void Deflicker(const PixWorld& world, ReduceFlickerType type);

// Rebuilds the even rows (or the odd ones) as the mean of their neighbours.
void FieldInterpolateWorld(const PixWorld& world, bool evenRebuilt);

ZKT_END_NAMESPACE
