// The sums that average motion-blur samples: one record per destination
// pixel, a line of them for a band, and a whole map for image snapshots.
#pragma once

#include "image/PixWorld.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;

// Colour, alpha and weight sums of the samples of one pixel; all zero is
// empty.
struct MotionBlurPixel {
    UInt32 red = 0;
    UInt32 green = 0;
    UInt32 blue = 0;
    UInt32 alphaSum = 0;
    UInt32 weight = 0;

    void AddPixel(const EnginePixel& p);
    // Alpha for 2^binarySplit samples.
    EnginePixel ResolveByLevel(SInt32 binarySplit);
    // Alpha for count samples.
    EnginePixel ResolveByCount(SInt32 count);

private:
    // The colours; false (and transparent) when nothing with alpha was added.
    bool ResolveColours(EnginePixel& out);
};

class MotionBlurPixelLine {
public:
    explicit MotionBlurPixelLine(SInt32 width);
    virtual ~MotionBlurPixelLine() = default;

    void Clear();
    MotionBlurPixel* Accumulators() { return fAccumulators.data(); }
    SInt32 Width() const { return fWidth; }
    void ResolveByLevel(EnginePixel* out, SInt32 binarySplit);
    void ResolveByCount(EnginePixel* out, SInt32 count);

private:
    std::vector<MotionBlurPixel> fAccumulators;
    SInt32 fWidth;
};

class MotionBlurPixMap {
public:
    MotionBlurPixMap(SInt32 rows, SInt32 columns);
    // The same, its records zeroed in bands of rows on the host's queue.
    MotionBlurPixMap(SInt32 rows, SInt32 columns, Host* host);
    virtual ~MotionBlurPixMap() = default;

    MotionBlurPixel* Row(SInt32 i) { return fRowTable[size_t(i)]; }
    // Adds every pixel of the image's rows (from the top) to the records;
    // the image's part beyond the map is left out.
    void AccumulateImage(const PixWorld& image);
    void ResolveByLevel(PixWorld& image, SInt32 binarySplit);
    // The same two in bands of rows on the host's queue (on this thread
    // without one); each pixel's sums are its own, so the bytes are the same.
    void AccumulateImage(const PixWorld& image, Host* host);
    void ResolveByLevel(PixWorld& image, SInt32 binarySplit, Host* host);

private:
    SInt32 fRows;
    SInt32 fColumns;
    // Raw storage, so that the records' first touches can go in bands.
    struct RawDelete {
        void operator()(MotionBlurPixel* p) const { ::operator delete[](p); }
    };
    std::unique_ptr<MotionBlurPixel[], RawDelete> fBlock;
    std::vector<MotionBlurPixel*> fRowTable;
};

ZKT_END_NAMESPACE
