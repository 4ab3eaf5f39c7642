// Separable box and triangle blurs of whole images for any real radius, on
// premultiplied colour with running sums, so the cost per pixel does not
// depend on the radius. Each pass reads rows of its input and writes them as
// columns of its output: source to a transposed working image, then back.
#pragma once

#include "foundation/PixTypes.h"
#include "image/PixelBuffer.h"
#include "jobs/LineGroup.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class ProgressReporter;

class PixWorldBlur {
public:
    // Largest radius a pass takes; larger, negative or undefined radii throw
    // LException(paramErr).
    static constexpr float kMaxRadius = 32767.0f;
    // Below this a direction is copied, not blurred.
    static constexpr float kNoBlur = 0.05f;
    // What the constructors and passes throw when memory cannot be had.
    static constexpr SInt32 kAllocationFailed = 148;

    // The working image has the destination's width and height swapped.
    PixWorldBlur(ProgressReporter& reporter, const PixWorld& dst, const PixWorld& src, Host* host);
    virtual ~PixWorldBlur();
    PixWorldBlur(const PixWorldBlur&) = delete;
    PixWorldBlur& operator=(const PixWorldBlur&) = delete;

    // Radii in pixels. Afterwards the destination holds the blurred source;
    // without blurAlpha it keeps the source's alpha (also in place). Source
    // and destination must have the same size (LException(paramErr)).
    virtual void blur(float horizontal, float vertical, bool blurAlpha, bool forceFloat);
    // One band of a pass: source rows firstRow .. endRow - 1.
    virtual void blurPassMP(const PixWorld& dst, const PixWorld& src, float radius,
                            EnginePixel* buffer, SInt32 firstRow, SInt32 endRow);
    virtual bool MPIsImplemented() const { return false; }
    // Every row of src into the columns of dst, in bands on the host's queue
    // when there is one. buffer holds max(width, height) of src's pixels.
    virtual void blurPass(const PixWorld& dst, const PixWorld& src, float radius,
                          EnginePixel* buffer);
    virtual void blurPassFloat(const PixWorld& dst, const PixWorld& src, float radius,
                               EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) = 0;
    virtual void blurPassInt(const PixWorld& dst, const PixWorld& src, float radius,
                             EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) = 0;

    bool UsesJobQueue() const { return fUseJobQueue != 0; }
    const PixWorld& WorkingImage() const { return *fWorking; }

protected:
    // Radii up to this take the integer pass unless float is forced, with
    // or without the job queue.
    virtual float IntegerLimit() const = 0;
    // Rows are reported only when the pass runs on the calling thread.
    ProgressReporter* RowReporter() const { return fUseJobQueue ? nullptr : fReporter; }
    // Output alpha from this image at the written position (null: blurred).
    const PixWorld* AlphaSource() const { return fAlphaSource; }

private:
    void CheckPass(const PixWorld& dst, const PixWorld& src, float radius) const;
    void Transpose(const PixWorld& dst, const PixWorld& src) const;

    const PixWorld* fSource;
    const PixWorld* fDestination;
    std::unique_ptr<PixWorld> fWorking;
    ProgressReporter* fReporter; // not owned
    UInt8 fForceFloat = 0;
    Host* fHost;
    UInt8 fUseJobQueue = 0;
    const PixWorld* fAlphaSource = nullptr;
};

// A box of width 2r + 1: weight 1 out to ceil(r) - 1, the fraction beyond
// at the two ends.
class PixWorldBoxBlur : public PixWorldBlur {
public:
    static constexpr float kIntegerLimit = 1000.0f;

    PixWorldBoxBlur(ProgressReporter& reporter, const PixWorld& dst, const PixWorld& src,
                    Host* host)
        : PixWorldBlur(reporter, dst, src, host) {}

    void blurPassFloat(const PixWorld& dst, const PixWorld& src, float radius, EnginePixel* buffer,
                       SInt32 firstRow, SInt32 endRow) override;
    void blurPassInt(const PixWorld& dst, const PixWorld& src, float radius, EnginePixel* buffer,
                     SInt32 firstRow, SInt32 endRow) override;

protected:
    float IntegerLimit() const override { return kIntegerLimit; }
};

// A tent of radius r + 1: weight r + 1 - |k| out to ceil(r).
class PixWorldTriangleBlur : public PixWorldBlur {
public:
    static constexpr float kIntegerLimit = 180.0f;

    PixWorldTriangleBlur(ProgressReporter& reporter, const PixWorld& dst, const PixWorld& src,
                         Host* host)
        : PixWorldBlur(reporter, dst, src, host) {}

    bool MPIsImplemented() const override { return true; }
    void blurPassFloat(const PixWorld& dst, const PixWorld& src, float radius, EnginePixel* buffer,
                       SInt32 firstRow, SInt32 endRow) override;
    void blurPassInt(const PixWorld& dst, const PixWorld& src, float radius, EnginePixel* buffer,
                     SInt32 firstRow, SInt32 endRow) override;

protected:
    float IntegerLimit() const override { return kIntegerLimit; }
};

// One pass over runs of source rows that band jobs on the host's queue and
// the calling thread take in turn, each run with a line buffer of its own.
class BlurPassProcess : public LineGroup {
public:
    BlurPassProcess(Host* host, PixWorldBlur* blur, const PixWorld& dst, const PixWorld& src,
                    float radius);
    // Waits for every band; rethrows what one threw.
    virtual void Process();

private:
    PixWorldBlur* fBlur;
    const PixWorld* fDestination;
    const PixWorld* fSource;
    float fRadius;
};

class PixFloatBufferBlur {
public:
    virtual ~PixFloatBufferBlur();
};

// The box blur of images of four floats (0..1), with the same two passes.
class PixFloatBufferBoxBlur : public PixFloatBufferBlur {
public:
    // The working buffer has the destination's width and height swapped;
    // throws PixWorldBlur::kAllocationFailed when it cannot be had.
    PixFloatBufferBoxBlur(ProgressReporter& reporter, const PixelBuffer<PixFloat>& dst,
                          const PixelBuffer<PixFloat>& src);
    // The same, blur() taking each pass's rows in bands on host's queue
    // where it has one (and then reporting no progress).
    PixFloatBufferBoxBlur(ProgressReporter& reporter, const PixelBuffer<PixFloat>& dst,
                          const PixelBuffer<PixFloat>& src, Host* host);
    ~PixFloatBufferBoxBlur() override;
    PixFloatBufferBoxBlur(const PixFloatBufferBoxBlur&) = delete;
    PixFloatBufferBoxBlur& operator=(const PixFloatBufferBoxBlur&) = delete;

    virtual void blur(float horizontal, float vertical);
    // Rows of src into the columns of dst; colours are not clamped.
    virtual void blurPass(const PixelBuffer<PixFloat>& dst, const PixelBuffer<PixFloat>& src,
                          float radius, PixFloat* buffer);

private:
    // Rows first..last of blurPass, reporting progress or not.
    void PassRows(const PixelBuffer<PixFloat>& dst, const PixelBuffer<PixFloat>& src, float radius,
                  PixFloat* buffer, SInt32 first, SInt32 last, bool report);

    const PixelBuffer<PixFloat>* fSource;
    const PixelBuffer<PixFloat>* fDestination;
    PixelBuffer<PixFloat> fWorking;
    ProgressReporter* fReporter; // not owned
    Host* fHost = nullptr;
};

// The integer tent pass along one row of premultiplied pixels into out, at
// radii up to PixWorldTriangleBlur::kIntegerLimit: the scalar rule, and its
// AVX2 form, which returns false where the processor has none.
namespace tentrows {
void IntRow(const EnginePixel* row, SInt32 width, float radius, EnginePixel* out);
bool IntRowAvx2(const EnginePixel* row, SInt32 width, float radius, EnginePixel* out);
} // namespace tentrows

ZKT_END_NAMESPACE
