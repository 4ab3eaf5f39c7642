// Random draws and visiting orders that must look random, or sweep across a
// grid, yet repeat exactly from one render of a frame to the next. All of it
// rests on libzktport's 15-bit rand, whose state belongs to the thread.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The random cache: the first 4096 draws after a seed kept as floats. One
// cache per thread, like the generator it reads, so that renders on two
// threads never interleave their sequences.
//
// Any seed but 57005 re-seeds the generator and refills the table; 57005
// fills it only when this thread's table has never been filled. The read
// position goes back to 0 either way.
void SeedInitRandCache(SInt32 seed);
// The next cached draw, 0 to 32767; live draws once the table is used up.
float RandCache();
// The next cached draw mapped onto lo to hi, both ends included.
float RandFloatCache(float lo, float hi);

// Sine and cosine of a random angle over a full turn.
void RandomAngle(double& s, double& c);
// The same in 16.16 fixed point from gSineWaveTable, which the caller fills.
void RandomAngleFixed(SInt32& s, SInt32& c);

// A shuffled permutation of the elements 0 .. width x height - 1 (an element
// is y x width + x). The same size and seed always give the same order; the
// shuffle seeds the calling thread's generator and draws width x height
// times. A negative side, a count beyond 32 bits or an array that cannot be
// had gives an invalid order that hands out nothing.
class RandomOrder {
public:
    // The last two arguments are accepted and not used.
    RandomOrder(SInt32 width, SInt32 height, SInt32 seed, SInt32 = 0, SInt32 = 0);
    // An independent copy, cursor included; null or invalid gives an invalid
    // order.
    explicit RandomOrder(const RandomOrder* source);
    RandomOrder(const RandomOrder& source);
    RandomOrder& operator=(const RandomOrder& source);
    ~RandomOrder();

    bool Valid() const { return fValid; }
    void Reset() { fIndex = 0; }
    // -1 once every element has been handed out.
    SInt32 Next();
    // Element i, leaving Next to continue with element i + 1; -1 outside the
    // order (the cursor then stays).
    SInt32 GetElement(SInt32 i);
    // Reverses the elements; the cursor stays.
    void ReverseOrder();

    static const float fRandMax;

private:
    void SwapRandom(SInt32 i);
    void CopyFrom(const RandomOrder& source);
    void MakeEmpty();

    SInt32* fOrder = nullptr;
    SInt32 fIndex = 0;
    SInt32 fCount = 0;
    SInt32 fSeed = 0;
    float fMaxIndex = -1;
    bool fValid = false;
};

// The elements of a grid in strips swept across it in the direction
// (cos angle, sin angle), y pointing down: angle 0 visits column by column
// from the left, a quarter turn row by row from the top, right to left.
// Constant state, so band jobs copy it freely. Sides must lie in 0 .. 32767;
// any other gives an invalid order that hands out nothing.
class LineOrder {
public:
    // angle in radians.
    LineOrder(SInt32 width, SInt32 height, float angle);
    // A copy, position included; null or invalid gives an invalid order.
    explicit LineOrder(const LineOrder* source);
    LineOrder(const LineOrder&) = default;
    LineOrder& operator=(const LineOrder&) = default;
    ~LineOrder() = default;

    bool Valid() const { return fValid; }
    void Reset();
    // Reset, then the first element.
    SInt32 Start();
    // -1 once width x height elements have been handed out.
    SInt32 Next();
    // Element n of the order, leaving Next to continue with n + 1; -1 outside
    // 0 .. width x height - 1. Walks from the start, so the cost grows with n.
    SInt32 GetElement(SInt32 n);

private:
    SInt32 fRestart = 0;
    SInt16 fCurSecondary = 0;
    SInt16 fCurPrimary = 0;
    SInt32 fStripPrimary = 0;
    SInt32 fStripSecondary = 0;
    SInt16 fStartSecondary = 0;
    SInt16 fStartPrimary = 0;
    SInt32 fEndPrimary = 0;
    bool fColumnsPrimary = false;
    SInt32 fStepPrimary = 1;
    SInt32 fStepSecondary = 1;
    SInt32 fRun = 0;
    SInt32 fPrimarySize = 0;
    SInt32 fSecondarySize = 0;
    SInt32 fEmitted = 0;
    SInt32 fTotal = 0;
    bool fValid = false;
};

ZKT_END_NAMESPACE
