// Separable triangle blur with a fractional radius between two channel
// buffers. Each pass filters the rows of its source and writes them
// transposed, so two row passes blur both directions and end in the
// source's orientation. Passes run in row bands on the host's job queue
// when it has one.
#pragma once

#include "ChannelBuffer.h"
#include "KeptScratch.h"
#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

class Host;
class ProgressReporter;

template <class T> class ChannelBlur {
public:
    // Keeps the arguments (none owned) and makes the work buffer, dst
    // transposed.
    ChannelBlur(ProgressReporter& progress, ChannelBuffer<T>& dst, ChannelBuffer<T>& src,
                Host* host);
    virtual ~ChannelBlur() = default;
    ChannelBlur(const ChannelBlur&) = delete;
    ChannelBlur& operator=(const ChannelBlur&) = delete;

    virtual void Blur(float hRadius, float vRadius) = 0;
    // Source rows first <= y < end of one pass.
    virtual void BlurPassLines(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                               SInt32 first, SInt32 end) = 0;
    // Whether a pass takes the slow floating-point form (bands then claim
    // shorter runs).
    virtual bool NeedsFloatPass(ChannelBuffer<T>*, float) { return false; }

    bool UsesQueue() const { return fUseQueue; }

protected:
    // One pass over all rows of src: in bands on the host's queue when the
    // blur uses it, else here.
    void RunPass(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius);

    ChannelBuffer<T>* fSrc;
    ChannelBuffer<T>* fDst;
    // The work buffer's rows, kept from blur to blur on this thread.
    KeptScratch fScratch;
    ChannelBuffer<T> fWork;
    ProgressReporter* fProgress;
    Host* fHost;
    bool fUseQueue;
};

// Radii are in pixels: below 0.05 a direction is copied, not blurred.
// Source and destination must have the same size; pass radii must lie in
// 0 .. kMaxRadius. Violations throw LException(-50) before anything is
// written.
template <class T> class ChannelTriangleBlur : public ChannelBlur<T> {
public:
    static constexpr float kMaxRadius = 32767.0f;

    ChannelTriangleBlur(ProgressReporter& progress, ChannelBuffer<T>& dst, ChannelBuffer<T>& src,
                        Host* host)
        : ChannelBlur<T>(progress, dst, src, host) {}
    ~ChannelTriangleBlur() override = default;

    void Blur(float hRadius, float vRadius) override;
    void BlurPassLines(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius, SInt32 first,
                       SInt32 end) override;
    // All rows of src, in bands on the queue when the blur uses one.
    virtual void BlurPass(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius);
    // Extended-precision sums, rounded, not clamped.
    virtual void BlurPassFloat(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                               SInt32 first, SInt32 end);
    // 2.30 fixed point, clamped to dst's limits.
    virtual void BlurPassInt(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                             SInt32 first, SInt32 end);
    // Large radii and large values take the float form.
    bool NeedsFloatPass(ChannelBuffer<T>* src, float radius) override;

private:
    void ReportRow(SInt32 row, SInt32 rows) const;
};

// The box form: weight 1 inside the radius, the fraction at its ends. Byte
// buffers only; radii as for the triangle blur.
template <class T> class ChannelBoxBlur : public ChannelBlur<T> {
public:
    static constexpr float kMaxRadius = 32767.0f;

    ChannelBoxBlur(ProgressReporter& progress, ChannelBuffer<T>& dst, ChannelBuffer<T>& src,
                   Host* host)
        : ChannelBlur<T>(progress, dst, src, host) {}
    ~ChannelBoxBlur() override = default;

    void Blur(float hRadius, float vRadius) override;
    void BlurPassLines(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius, SInt32 first,
                       SInt32 end) override;
    virtual void BlurPass(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius);
    // 2.30 fixed point.
    virtual void BlurPassInt(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                             SInt32 first, SInt32 end);
};

// Cuts one pass into bands, several per processor so that a worker that
// starts late leaves no long tail, one job per band on the host's queue.
// Bands hold whole blocks of kBandRows source rows, shifted where that puts
// the block edges on cache-line edges of the destination rows, so that no
// two bands write into one line.
template <class T> class ChannelBlurPassProcess : public LineGroup {
public:
    static constexpr SInt32 kBandsPerProcessor = 8;
    static constexpr SInt32 kBandRows = 16;
    // Blocks a band job of the float form takes at a time: one scatter
    // block of its rows.
    static constexpr SInt32 kClaimBlocks = 2;

    ChannelBlurPassProcess(Host* host, ChannelBlur<T>* blur, SInt32 lines, ChannelBuffer<T>* dst,
                           ChannelBuffer<T>* src, float radius);
    ~ChannelBlurPassProcess() override = default;

    // Rethrows what a band threw once every band has ended.
    virtual void Process();

private:
    // Rows the first block lacks, so that the later blocks start on cache
    // lines of dst's rows.
    static SInt32 LeadRows(const ChannelBuffer<T>* dst);

    float fRadius;
    SInt32 fLines;
    SInt32 fLead = 0;
    ChannelBuffer<T>* fDst;
    ChannelBlur<T>* fBlur;
    ChannelBuffer<T>* fSrc;
};

// The byte forms have passes of their own.
template <> void ChannelTriangleBlur<unsigned char>::Blur(float hRadius, float vRadius);
template <>
void ChannelTriangleBlur<unsigned char>::BlurPassFloat(ChannelBuffer<unsigned char>* dst,
                                                       ChannelBuffer<unsigned char>* src,
                                                       float radius, SInt32 first, SInt32 end);
template <>
void ChannelTriangleBlur<unsigned char>::BlurPassInt(ChannelBuffer<unsigned char>* dst,
                                                     ChannelBuffer<unsigned char>* src,
                                                     float radius, SInt32 first, SInt32 end);

template <> void ChannelTriangleBlur<float>::Blur(float hRadius, float vRadius);
template <>
void ChannelTriangleBlur<float>::BlurPassFloat(ChannelBuffer<float>* dst, ChannelBuffer<float>* src,
                                               float radius, SInt32 first, SInt32 end);
template <>
void ChannelTriangleBlur<float>::BlurPassInt(ChannelBuffer<float>* dst, ChannelBuffer<float>* src,
                                             float radius, SInt32 first, SInt32 end);

extern template class ChannelBlur<SInt32>;
extern template class ChannelTriangleBlur<SInt32>;
extern template class ChannelBlurPassProcess<SInt32>;
extern template class ChannelBlur<unsigned char>;
extern template class ChannelTriangleBlur<unsigned char>;
extern template class ChannelBoxBlur<unsigned char>;
extern template class ChannelBlurPassProcess<unsigned char>;
extern template class ChannelBlur<float>;
extern template class ChannelTriangleBlur<float>;
extern template class ChannelBlurPassProcess<float>;

ZKT_END_NAMESPACE
