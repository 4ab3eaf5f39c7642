// The dense optical-flow estimator: for every pixel of frame A the
// displacement onto frame B, refined coarse to fine over the frames'
// pyramids with a weighted-window matching step per pixel. The result is
// level 0 of two flow pyramids (GetFlowX, GetFlowY), in pixels, x added to
// the column and y to the row.
#pragma once

#include "MotionEstimator.h"
#include "ZktConfig.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

// exp(-(dx^2 + dy^2) / (2 (size / 2)^2)), the exponent rounded to float.
float GaussianWeight(float dy, float dx, float size);

class OpticalFlowEstimator : public MotionEstimator {
public:
    // Even window sizes are raised to the next odd size. Throws -108 when
    // the estimate would need more memory than EstimateFits allows.
    OpticalFlowEstimator(Host* host, Float32Map* frameA, Float32Map* frameB, SInt16 windowWidth,
                         SInt16 windowHeight, ProcessMap* mask, UInt8 maskMode);
    ~OpticalFlowEstimator() override;

    // Whether one estimator for a height x width pair stays within the
    // memory an estimate may take (2 GB, sizes in 64 bits).
    static bool EstimateFits(SInt32 height, SInt32 width, SInt16 windowWidth, SInt16 windowHeight);
    static constexpr SInt64 kEstimateByteLimit = SInt64(2) << 30;
    static SInt64 EstimateBytes(SInt32 height, SInt32 width, SInt16 windowWidth,
                                SInt16 windowHeight);

    bool PrepareLevel() override;
    bool RunPass() override;
    bool IsLevelDone() override;
    bool Estimate() override;
    float MatchError() override;
    // false: done; true: nothing done (no flow pyramids, level out of range).
    bool FinishLevel(SInt16 level);
    void ReplicateFlowBorders(SInt16 level);

    // 16.16 maps Estimate also writes level 0 of the flow into when the last
    // upsampling makes it final (no pass refines level 0); FixedCopyWritten
    // says whether the last Estimate did. Without keepFloat, level 0 of a
    // flow whose map is given is then not written (it stays zero).
    void SetFixedCopy(ProcessMap* x, ProcessMap* y, bool keepFloat = true) {
        fixedX = x, fixedY = y, fixedKeepsFloat = keepFloat;
    }
    bool FixedCopyWritten() const { return fixedWritten; }

    void SetStepLimit(float v) { stepLimit = v; }
    void SetStartLevel(SInt16 v) { startLevel = v; }
    void SetNoiseTerm(float v) { noiseTerm = v + 0.005f; }
    float GetNoiseTerm() const { return noiseTerm; }
    bool BrightnessChanged() const { return brightnessChanged; }
    float BrightnessRatio() const { return brightnessRatio; }
    void SetContrastScale(float s);
    float ContrastScale() const { return contrastScale; }
    float MinDeterminant() const { return minDeterminant; }
    SInt16 GetFlowPad() const { return flowPad; }
    Float32Map* GetFlowX() const;
    Float32Map* GetFlowY() const;
    Pyramid<Float32Map>* FlowXPyramid() const { return flowXPyramid; }
    Pyramid<Float32Map>* FlowYPyramid() const { return flowYPyramid; }

    void SetWindow(SInt16 width, SInt16 height);
    void TakeFlowSnapshot();
    SInt16 WindowWidth() const { return windowWidth; }
    SInt16 WindowHeight() const { return windowHeight; }
    const float* WindowWeights() const { return windowWeights; }
    ShortRect ProcessRect() const { return processRect; }
    SInt16 StartLevel() const { return startLevel; }
    float StepLimit() const { return stepLimit; }
    float VelocityLimit() const { return velocityLimit; }
    SInt16 PassLimit() const { return passLimit; }
    SInt32 ProgressTotal() const { return progressTotal; }

    // Window sums of the current level.
    bool ComputeInverseTensorMaps(ShortPoint topLeft, ShortPoint bottomRight);
    bool ComputeInverseTensorMapsMasked(ShortPoint topLeft, ShortPoint bottomRight);
    bool InvertTensor(const float sums[4], float inverse[4]) const;
    void ComputeZeroMotionErrorMap();
    float ZeroMotionError(SInt16 row, SInt16 col) const;
    float WindowError(ShortPoint topLeft, ShortPoint bottomRight) const;
    void DisplacedWindowError(ShortPoint topLeft, ShortPoint bottomRight,
                              const Vector2& displacement, float& error) const;
    void FetchPreviousFlow(long row, long col, Float32Map* u, Float32Map* v);
    static void ClearFlowAt(long row, long col, Float32Map* u, Float32Map* v);

    // Pass dispatch and sweeps; true: stopped by the host.
    bool RunUnmaskedPass(ShortPoint topLeft, ShortPoint bottomRight);
    bool RunMaskedPass();
    bool SweepFineLevelUnmasked(bool skip, ShortPoint topLeft, ShortPoint bottomRight,
                                Float32Map* u, Float32Map* v);
    bool SweepFineLevel(bool stop, ProcessMap* blurredMask, Float32Map* u, Float32Map* v);
    bool SweepCoarseLevel(bool stop, ProcessMap* blurredMask, Float32Map* u, Float32Map* v);
    bool SweepCoarseLevelUnmasked(bool stop, ShortPoint topLeft, ShortPoint bottomRight,
                                  Float32Map* u, Float32Map* v);

    // One pixel's iteration.
    void EstimatePixelFine(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v);
    SInt16 RefineStepFine(SInt16 row, SInt16 col, float zeroError, float currentError,
                          float errorBound, Float32Map* u, Float32Map* v);
    void AccumulateMismatch(ShortPoint topLeft, ShortPoint bottomRight, const Vector2& d);
    void ComputeStep(const Vector2& from, Vector2& to, float* length2);
    void StoreFlowAt(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v);
    void ResetPixelVelocity();
    SInt16 ResetCoarseVelocity();
    void EstimatePixelCoarse(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v);
    SInt16 RefineStepCoarse(SInt16 row, SInt16 col, float currentError, float errorBound);
    void AccumulateMismatchCoarse(ShortPoint topLeft, ShortPoint bottomRight,
                                  const Vector2& displacement);

protected:
    struct Pair {
        float x = 0;
        float y = 0;
    };
    struct Velocity {
        float u = 0;
        float v = 0;
    };
    // One pixel's working values: every pixel starts from the kept field, so
    // each band of rows takes a state of its own.
    struct PixelState {
        float invTensor[4] = {0, 0, 0, 0};
        Pair mismatch;
        Velocity velocity;
        Pair step;
        float stepLength2 = 0;
    };
    void EstimatePixelFine(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v, PixelState& s);
    SInt16 RefineStepFine(SInt16 row, SInt16 col, float currentError, float errorBound,
                          PixelState& s);
    void AccumulateMismatch(ShortPoint topLeft, ShortPoint bottomRight, const Vector2& d,
                            PixelState& s);
    void ComputeStep(const Vector2& from, Vector2& to, float* length2, PixelState& s);
    void FetchPreviousFlow(long row, long col, Float32Map* u, Float32Map* v, PixelState& s);
    static void StoreFlowAt(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v,
                            const PixelState& s);
    static void ResetPixelVelocity(PixelState& s);
    SInt16 ResetCoarseVelocity(PixelState& s);
    void EstimatePixelCoarse(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v, PixelState& s);
    SInt16 RefineStepCoarse(SInt16 row, SInt16 col, float currentError, float errorBound,
                            PixelState& s);
    void AccumulateMismatchCoarse(ShortPoint topLeft, ShortPoint bottomRight,
                                  const Vector2& displacement, PixelState& s);
    // line(row) over rows first .. end - 1, in bands on the host's queue
    // where there is one and every pixel reads the kept field.
    void LevelRows(SInt32 first, SInt32 end, const std::function<void(SInt32)>& line) const;
    // The same with ReportRow asked before each row as the row-by-row road
    // asks it (rowAt(n) is the n-th row); true on the host's stop.
    bool ReportedLevelRows(SInt32 count, const std::function<SInt32(SInt32)>& rowAt,
                           const std::function<void(SInt32 row, PixelState& s)>& line);
    // run(first, last) over rows 0 .. count - 1 on the host's queue: one
    // band per thread, each taking short runs of rows until none is left (a
    // level's rows cost unevenly, and every band posted and awaited costs
    // the calling thread a few microseconds, more than a coarse level's
    // band of rows takes); false, running nothing, without a queue.
    bool LevelBands(SInt32 count, const std::function<void(SInt32, SInt32)>& run) const;
    // StoppableBands over LevelBands: ReportRow asked for every row first,
    // then the rows before a stop; row by row without a queue. True on a
    // stop.
    bool ReportedBands(SInt32 count, const std::function<void(SInt32, SInt32)>& run);
    bool KeptFieldRead() const { return prevFlowX != nullptr && prevFlowY != nullptr; }

    void FillWindowWeights();
    void AllocateLevelBuffers();
    void ReleaseLevelBuffers();
    // Whether the level's maps are large enough for the window, the border
    // copies and the five-tap derivatives.
    bool LevelFits(SInt16 level) const;
    bool ReportRow();
    bool SweepCoarse(ShortPoint topLeft, ShortPoint bottomRight, ProcessMap* blurredMask,
                     Float32Map* u, Float32Map* v);
    void SetWindowState(SInt16 width, SInt16 height);
    // The inverse tensors of the rectangle's rows; with the zero-motion error
    // of the level's process rectangle (the same rows) in the same bands.
    bool TensorRows(ShortPoint topLeft, ShortPoint bottomRight, const ProcessMap* mask,
                    bool withZeroError = false);
    void ZeroMotionErrorRow(SInt32 row);
    void TensorRow(SInt32 row, ShortPoint topLeft, ShortPoint bottomRight, const ProcessMap* mask);
    bool SelectedByMask(SInt32 m, SInt32 mid) const;
    static Vector2 VelocityVector(const PixelState& s) {
        return Vector2(s.velocity.u, s.velocity.v);
    }

    Float32Map* dyB = nullptr;
    Float32Map* dxB = nullptr;
    Float32Map* dyA = nullptr;
    Float32Map* dxA = nullptr;
    Pyramid<Float32Map>* flowXPyramid = nullptr;
    Pyramid<Float32Map>* flowYPyramid = nullptr;
    Float32Map* prevFlowX = nullptr;
    Float32Map* prevFlowY = nullptr;
    Float32Map* flowX = nullptr;
    Float32Map* flowY = nullptr;
    Float32Map* invTensorA = nullptr;
    Float32Map* invTensorB = nullptr;
    Float32Map* invTensorC = nullptr;
    Float32Map* zeroMotionError = nullptr;
    SInt32* pixelPasses = nullptr;
    // The block a large level's working maps share (pages kept from frame
    // to frame), or null when each map has its own.
    void* levelBlock = nullptr;
    SInt16 level = 0;
    // The calling thread's pixel state, under its old names.
    PixelState own;
    float (&pixelInvTensor)[4] = own.invTensor;
    Pair& mismatch = own.mismatch;
    Velocity& velocity = own.velocity;
    Pair& step = own.step;
    float& stepLength2 = own.stepLength2;
    SInt16 windowHeight = 0;
    SInt16 windowWidth = 0;
    float* windowWeights = nullptr;
    SInt16 startLevel = 0;
    float stepLimit = 0.5f;
    float noiseTerm = 0;
    float contrastScale = 0;
    SInt32 progressCount = 0;
    SInt32 progressTotal = 0;
    ShortRect processRect;
    SInt16 windowArea = 0;
    float stepLimitSquared = 0.25f;
    float velocityLimit = 0.5f;
    float velocityLimitSquared = 0.25f;
    float minDeterminant = 0;
    SInt16 halfHeight = 0;
    SInt16 halfWidth = 0;
    ShortPoint windowBefore;
    ShortPoint windowAfter;
    float brightnessRatio = 0;
    bool brightnessChanged = false;
    // The host asked to stop while the level's tensor maps were made.
    bool stopRequested = false;
    ProcessMap* fixedX = nullptr;
    ProcessMap* fixedY = nullptr;
    bool fixedWritten = false;
    bool fixedKeepsFloat = true;
};

ZKT_END_NAMESPACE
