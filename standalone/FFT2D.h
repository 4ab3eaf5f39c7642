// A 2-D real FFT in single precision over FFTW: one real image buffer, its
// half spectrum and the two plans. Each direction scales by
// 1/sqrt(width * height), so Inverse after Forward returns the input and
// spectral magnitudes of noise do not depend on the transform size.
//
// Use: SetSize, fill GetRealBuffer(), Forward, read or change
// GetComplexBuffer(), Inverse, read the real buffer; any number of rounds
// may follow one SetSize. Plans are made lazily on the first Forward or
// Inverse after a (re)allocation and survive while the total size stays;
// the first few sizes' plans are kept for the module's life and shared by
// every object of that size (the planner, given the same problem, would
// make the very same plan again).
// Only the host's calling thread may use an object, but for the chunk
// operations below: once PrepareChunks has said yes, threads may run
// distinct chunks of one pass at once.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <cstdint>

class FFT2D {
public:
    // width x height floats, row stride = width.
    struct RealBuffer2D {
        float* data = nullptr;
        int32_t columns = 0;
        int32_t rows = 0;
    };
    // (width / 2 + 1) x height complex values (real, imaginary), row stride
    // = width / 2 + 1.
    struct ComplexBuffer2D {
        fftwf_complex* data = nullptr;
        int32_t columns = 0;
        int32_t rows = 0;
    };

    FFT2D() = default;
    ~FFT2D();
    FFT2D(const FFT2D&) = delete;
    FFT2D& operator=(const FFT2D&) = delete;

    // The transform covers (imageWidth + padX) x (imageHeight + padY). The
    // same total size keeps buffers and plans and only records the padding.
    // A buffer that cannot be had throws the long 4 (out of memory); the
    // object then holds nothing and its size is 0, so the next SetSize
    // allocates again.
    void SetSize(int imageWidth, int imageHeight, int padX, int padY);
    // Real buffer -> complex buffer (the real buffer may be destroyed).
    void Forward();
    // Complex buffer -> real buffer (the complex buffer is destroyed).
    void Inverse();
    // Buffers, then plans.
    void Free();
    // The largest and smallest sample and the mean of the real buffer; the
    // extremes start at 0, and a NaN sample replaces both when met.
    void MinMaxMean(float& maxOut, float& minOut, float& meanOut) const;

    // The transform cut for threads: Forward is ForwardRowChunk over every
    // row chunk, then ForwardColumnChunk over every column chunk, then
    // ScaleRows(false) over every complex row; Inverse is the inverse
    // column chunks, the inverse row chunks, then ScaleRows(true) over
    // every real row. Each chunk goes through FFTW's plan for it, which is
    // taken only where it is the frame plan's own with a shorter loop, so
    // the chunks compute the very same sums: PrepareChunks (on the calling
    // thread, after SetSize) says whether they are to be had.
    bool PrepareChunks();
    // The last chunk takes what is left over besides its own lines.
    int32_t RowChunks() const { return std::max<int32_t>(1, fHeight / kChunkRows); }
    int32_t ColumnChunks() const { return std::max<int32_t>(1, fComplex.columns / kChunkColumns); }
    void ForwardRowChunk(int32_t chunk);
    void ForwardColumnChunk(int32_t chunk);
    void InverseColumnChunk(int32_t chunk);
    void InverseRowChunk(int32_t chunk);
    // The transform's scaling of rows first..last of the output buffer.
    void ScaleRows(bool inverse, int32_t first, int32_t last);

    int32_t GetPadX() const { return fPadX; }
    int32_t GetPadY() const { return fPadY; }
    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    const RealBuffer2D& GetRealBuffer() const { return fReal; }
    const ComplexBuffer2D& GetComplexBuffer() const { return fComplex; }

    // The planner flags: estimate (64) and destroy input (1).
    static constexpr unsigned kPlanFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
    static constexpr long kOutOfMemory = 4;
    // Chunks of whole multiples of 8 share their plan's alignment.
    static constexpr int32_t kChunkRows = 8;
    static constexpr int32_t kChunkColumns = 16;

private:
    // The chunk plans: full chunks and the last, shorter one, per pass.
    enum ChunkPlan {
        kRowsForward,
        kLastRowsForward,
        kColumnsForward,
        kLastColumnsForward,
        kColumnsInverse,
        kLastColumnsInverse,
        kRowsInverse,
        kLastRowsInverse,
        kChunkPlanCount
    };
    enum ChunkState : int8_t { kChunksUntried, kChunksReady, kChunksRefused };
    void MakePlan(fftwf_plan& plan, bool& hasPlan, bool inverse);
    bool MakeChunkPlans();
    void FreeChunkPlans();
    fftwf_plan ChunkPlanFor(ChunkPlan full, int32_t chunk, int32_t chunks) const;

    // 1 / sqrt(width * height): the root in extended precision rounded to a
    // float, the reciprocal in extended precision.
    long double Scale() const;
    // Makes the direction's plan on first use, runs it and scales its output.
    void Transform(fftwf_plan& plan, bool& hasPlan, bool inverse);

    fftwf_plan fForwardPlan = nullptr;
    fftwf_plan fInversePlan = nullptr;
    bool fHasForwardPlan = false;
    bool fHasInversePlan = false;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fPadX = 0;
    int32_t fPadY = 0;
    RealBuffer2D fReal;
    ComplexBuffer2D fComplex;
    fftwf_plan fChunkPlans[kChunkPlanCount] = {};
    ChunkState fChunkState = kChunksUntried;
    // The plans above belong to the module's store of kept plans, not to
    // this object.
    bool fKeptPlans = false;

    struct KeptPlans;
    // The store's plans for this size and these buffers' alignments; made
    // on first use while the store has room, else null. Planner lock held.
    KeptPlans* FindKeptPlans() const;
};
