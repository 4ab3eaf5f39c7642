// Scatters the pixels of a region in place: pixels trade places with
// partners at a random distance, in a random direction, along one direction
// or along the line through a centre point. Three ways through the image:
// every pixel once in shuffled order, an order converging from the far
// edges on the centre point, or a collision-free variant that sorts every
// pixel toward a random target, so that the result is a permutation.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

class PixelChooser;

enum ShiftType : UInt8 { kShiftRandom = 0, kShiftDirectional = 1, kShiftRadial = 2 };
// Any other non-zero bias behaves as the converging order.
enum ShiftBiasType : UInt8 { kShiftShuffled = 0, kShiftConverging = 1, kShiftSorted = 2 };

class PixelShifter : public HostDependent {
public:
    // The chooser is not owned; null lets every pixel move.
    PixelShifter(Host* host, ShortRect region, PixelChooser* chooser);
    PixelShifter(const PixelShifter&) = default;
    PixelShifter& operator=(const PixelShifter&) = default;
    ~PixelShifter() override = default;

    // Probability 0..1 is the share of visited pixels that swap; distance the
    // largest displacement as a fraction of the region width; the angle (in
    // radians) steers the directional type. False only for a sorted shift of
    // an unknown type. A sorted shift that runs out of memory posts the
    // memory alert and leaves the image.
    bool Shift(const PixWorld& image, double probability, double distance, double angle,
               ShortPoint centre, ShiftType type, ShiftBiasType bias, SInt32 seed);
    // The sorted variant over the whole source, written into the destination.
    bool ShiftAlgorithm2(const PixWorld& source, const PixWorld& destination, double distance,
                         double angle, ShortPoint centre, ShiftType type, SInt32 seed);

    // The visits of the converging order over the inclusive region
    // left..right, top..bottom toward the point (h, v), each as
    // visit(column, row). Regions under 3 pixels on a side get none; the
    // point is held inside the region.
    static void ConvergingOrder(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 h,
                                SInt32 v, const std::function<void(SInt32, SInt32)>& visit);

protected:
    void IterateSwapping(ShiftType type, const PixWorld& image);
    void SwapPixels(ShiftType type, SInt32 column, SInt32 row, const PixWorld& image);
    void RandomSwap(SInt32 column, SInt32 row, const PixWorld& image);
    void DirectionalSwap(SInt32 column, SInt32 row, const PixWorld& image);
    void RadialSwap(SInt32 column, SInt32 row, const PixWorld& image);

private:
    bool PassesGate(SInt32 column, SInt32 row);
    void Exchange(SInt32 column, SInt32 row, SInt64 x, SInt64 y, const PixWorld& image) const;
    void ReflectThroughCorner(SInt64& x, SInt64& y) const;

    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    SInt32 fLeft = 0;
    SInt32 fTop = 0;
    SInt32 fRight = -1;
    SInt32 fBottom = -1;
    SInt64 fLeft2 = 0;
    SInt64 fTop2 = 0;
    SInt64 fRight2 = 0;
    SInt64 fBottom2 = 0;
    SInt32 fSwapThreshold = 0;
    SInt32 fRange = 0;
    SInt32 fHalfRange = 0;
    double fDistance = 0;
    double fSine = 0;
    double fCosine = 1;
    double fHorizontalScale = 0;
    double fVerticalScale = 0;
    SInt32 fVerticalHalfRange = 0;
    ShortPoint fCentre;
    ShiftType fShiftType = kShiftRandom;
    SInt32 fSeed = 0;
    ShiftBiasType fBias = kShiftShuffled;
    ShortRect fRegion;
    PixelChooser* fChooser = nullptr;
    PixelChooser* fActiveChooser = nullptr; // null once it chooses all
};

ZKT_END_NAMESPACE
