// A per-pixel map of light weights that a distortion process lays over its
// result with a colour and a blend mode.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class LightMap {
public:
    // Not valid when the values cannot be had.
    LightMap(long width, long height);
    virtual ~LightMap();
    LightMap(const LightMap&) = delete;
    LightMap& operator=(const LightMap&) = delete;

    bool IsValid() const { return fValid; }
    SInt32 Width() const { return fWidth; }
    SInt32 Height() const { return fHeight; }
    SInt32* LineStart(long line) const { return fValues.get() + line * fWidth; }
    void SetLineBounds(long line, long start, long end);
    bool GetLineUsed(long line) const { return fLineUsed[line]; }
    SInt32 GetLineStart(long line) const { return fLineStart[line]; }
    SInt32 GetLineEnd(long line) const { return fLineEnd[line]; }

    // Corner values into pixel values: each the mean of its four corners;
    // the last line and column keep theirs.
    void ConvertToPixelBoxes();
    // Lines up to split average towards the right neighbour, the others
    // towards the left one; the last line is left alone.
    void CorrectTLBRSymmetry(long split);
    void CorrectTLBRSymmetry(long line, long split);
    // Values start .. end - 1 of the line times blends / 1024.
    void ApplyPixelChooser(long line, const SInt32* blends, long start, long end);

private:
    std::unique_ptr<SInt32[]> fValues;
    SInt32 fHeight = 0;
    SInt32 fWidth = 0;
    bool fValid = false;
    std::unique_ptr<SInt32[]> fLineStart;
    std::unique_ptr<SInt32[]> fLineEnd;
    std::unique_ptr<bool[]> fLineUsed;
};

ZKT_END_NAMESPACE
