// Draws one jittered copy of a layer: its effect inserts in order, then the
// layer transform through the polygon resampler, motion-blurred over up to
// 16 sub-frames, and the copy's opacity on its alpha.
#pragma once

#include "render/time/TrailInsert.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class Matrix4;
class PixWorld;
struct DistortionData;

namespace JitterFilterNS {

// The state of the copy at one time. Position and pivot are fractions of the
// frame (x of its width, y of its height), depths fractions of its width,
// angles in degrees, opacity in percent.
struct JitterValues {
    float scaleX = 1, scaleY = 1;
    Vector2 position{0, 0};
    float rotate = 0;
    float opacity = 100;
    // An insert runs when its status is not off; its effect is the mode.
    TrailInsert inserts[3];
    float positionZ = 0;
    float tumble = 0, spin = 0;
    Vector2 pivot{0, 0};
    float pivotZ = 0;

    bool IsIdentity() const {
        return scaleX == 1.0f && scaleY == 1.0f && rotate == 0 && tumble == 0 && spin == 0 &&
               positionZ == 0 && position.x == 0.5f && position.y == 0.5f;
    }
};

class JitterRenderer : public HostDependent {
public:
    static constexpr long kMaxSamples = 16;

    JitterRenderer(Host* host, const JitterValues& values);
    ~JitterRenderer() override = default;

    void SetMotionBlur(long sampleCount, UInt8 blurMode, long blurLevel);
    void SetSample(long index, const JitterValues& values);
    void ComputeGeometry(const PixWorld& source, const PixWorld& destination,
                         const JitterValues& values, Matrix4& matrix, Vector2* corners);
    void PrepareDistortion(const PixWorld& source, DistortionData& data, Vector2* sourceCorners,
                           Matrix4* matrices, Vector2* destinationCorners);
    // Always false; an abort shows at the shell's next progress report.
    bool Draw(const PixWorld& source, const PixWorld& destination);
    // How far, in destination pixels, a corner of the copy moves from other
    // to the renderer's values.
    float MotionDistance(const PixWorld& source, const PixWorld& destination,
                         const JitterValues& other);

    const JitterValues& GetValues() const { return fValues; }
    bool TransformNeeded() const { return fTransformNeeded; }
    long GetInsertCount() const { return fInsertCount; }
    bool MotionBlurOn() const { return fMotionBlurOn; }
    long GetSampleCount() const { return fSampleCount; }
    UInt8 GetBlurMode() const { return fBlurMode; }
    long GetBlurLevel() const { return fBlurLevel; }
    const JitterValues& GetSample(long index) const { return fSamples[index]; }

private:
    JitterValues fValues;
    JitterValues fSamples[kMaxSamples];
    bool fTransformNeeded = false;
    long fInsertCount = 0;
    bool fMotionBlurOn = false;
    long fSampleCount = 1;
    UInt8 fBlurMode = 0;
    long fBlurLevel = 0;
};

} // namespace JitterFilterNS

ZKT_END_NAMESPACE
