// The scatter system's particle field: the grid of ParticleMap with every
// motion, gravity, spin and light setting the particles read, the value
// helpers that turn effect settings into them, and the destination quad.
#pragma once

#include "ParticleMap.h"
#include "ScatterParticle.h"
#include "render/resampling/DistortionMap.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// How start velocities or accelerations are aimed; 1 is straight and
// uniform, 4 and 5 scale the destination by the spiral radius.
enum PartDirection : SInt32 {};
// Any value but 0 sends every particle through the resizing path.
enum ParticleMB : SInt32 {};
// The start order: 0 all at once, 1 and 2 swept by a line (2 lets late
// particles run backwards in time), 3 in the map's random order.
enum PartOrientation : SInt32 {};
// The drawing order of moved flat particles: 1 back to front of the list,
// 2 the map's random order, others list order.
enum ZType : SInt32 {};
// Sign rule of the depth speed and the spins: 0 always, 1 never negated,
// others half of them.
enum ScatterMode3D : SInt32 {};

class PixelChooser;

class ScatterMap : public ParticleMap {
public:
    ScatterMap(Host* host, ShortRect box, SInt32 particleTarget, float gridRatio, float sizeFactor,
               float sizeVariation, float density, float scale, ScatterMode mode, float gridShape);
    // Nothing copies a map; the particle arrays and orders are its own.
    ScatterMap(const ScatterMap&) = delete;
    ScatterMap& operator=(const ScatterMap&) = delete;
    ~ScatterMap() override = default;

    // fDestQuad and its centre for dest; false when there is nothing to draw.
    bool SetDestPoly(ShortRect dest);

    // Set-up: the grid sized, the particles allocated and placed from the
    // seed, the grid shaped. Failures are counted in fFailures, with the
    // host's memory alert; nothing is thrown.
    void ConstructMap(SInt32 seed, float jitter);
    void Initialize(SInt32 seed, float speedVariation, float speed, PartDirection direction,
                    float centerX, float centerY, double directionAngle,
                    PartDirection gravityDirection, float gravityCenterX, float gravityCenterY,
                    double gravity, double gravityAngle, float spiralRadius, float angleValue,
                    float opacityVariation);
    void Initialize3D(float spinX, float spinY, float spinZ, float spinVariation, float depthFactor,
                      float speedZFactor, ScatterMode3D speedZSign, ScatterMode3D spinSign,
                      float lightStrength, float lightAngle, EnginePixel lightColor,
                      void* userData);
    void RandomizeGrid();
    void TriangulizeGrid();
    void DiamondizeGrid();
    void CircularizeGrid();

    // One frame: the first set moved to time without drawing.
    bool MoveParticles(float time, ShortRect source, ShortRect destination,
                       PartOrientation orientation, float orderAngle, float spread,
                       PixWorld* colorWorld, bool reverseOrder, float ageCurve);
    // The depth list by decreasing depth, then old y, then old x.
    bool ZSort();
    // One whole frame drawn into destination; false when it was not drawn
    // completely.
    bool DrawParticles(const PixWorld& destination, const PixWorld& source, float time,
                       float opacity, ZType zType, bool hidePastCenter, PartOrientation orientation,
                       float orderAngle, float spread, PixWorld* colorWorld, bool reverseOrder,
                       bool edgeCorrection, bool startFromSource, SInt32 channelMask,
                       ParticleMB motionBlur, float, float ageCurve, bool solidAtRest);

    // One particle resized, turned and lit onto destination through the
    // buffer (fBufferWidth x fBufferHeight pixels).
    bool DrawResize(ScatterParticle* particle, EnginePixel* buffer, const PixWorld& source,
                    const PixWorld& destination, ParticleAlphaMap& alphaMap, bool depthParticle);
    bool ParticleSetup(Particle* particle, Vector2* sourceRect, Vector2* bufferQuad,
                       Vector2* destQuad, float& turnX, float& turnY, float& turnZ, float width,
                       float height, float cellWidth, float cellHeight, bool depthParticle);
    void ScaleColor(const PixWorld& image, float turnX, float turnY) const;
    // There is no OpenGL drawing of the scatter: nothing is drawn.
    bool DrawGL(ScatterParticle*, const PixWorld&, const PixWorld&) { return true; }

    // The distortion mode: the source warped by the moved particle grid.
    // False when nothing was drawn.
    bool DistortMe(const PixWorld& destination, const PixWorld& source, PinMode pin, float time,
                   PixelChooser** choosers, SInt32 chooserCount);

    // The particle array the map's mode uses (3D: four sets one after
    // another when fFourSets), default-constructed, the other one null.
    // Throws std::bad_alloc when it would pass the particle budget.
    void AllocateParticles();
    void FreeParticles();
    ScatterParticle* GetParticleList() const { return fParticles.get(); }
    ScatterParticle3D* GetParticleList3D() const { return fParticles3D.get(); }

    static double GetXYRatioFromParamValue(double value, double count);
    static bool GetSpeedAndGravityParams(float speedParam, float variationParam, float gravityParam,
                                         float gravityAngleDegrees, float width, float& speed,
                                         float& variation, float& gravity, float& gravityAngle);
    static float GetExplosionAnimation(unsigned long step);
    static float GetScatterValue(float value, unsigned long preset, float divisor, float a,
                                 float b);
    float GetActiveAge(float age) const;
    void InitStraightAcceleration();

    // One draw of the thread's generator each, spins and depth speed two.
    float RandomVelocity() const;
    float RandomVelocityZ() const;
    double RandomAcceleration() const;
    void RandomAngle(double& s, double& c, double minimum) const;
    void RandomAngleFixed(SInt32& s, SInt32& c, SInt32 minimum) const;
    float RandomSpinX() const { return RandomSpin(fSpinX); }
    float RandomSpinY() const { return RandomSpin(fSpinY); }
    float RandomSpinZ() const { return RandomSpin(fSpinZ); }

    SInt32 fInitSeed = 0;
    float fSpeedVariation = 0;
    float fSpeed = 0;
    float fSpiralRadius = 0;
    float fAngleSpread = 0;
    float fScale = 1;
    double fSpiralRate = 0;
    double fSpiralOffset = 0;
    double fDirectionAngle = 0;
    PartDirection fDirection{};
    PartDirection fGravityDirection{};
    bool fEdgeCorrection = false;
    bool fHidePastCenter = false;
    bool fDistortMode = false;
    bool f3D = false;
    bool fFieldRendering = false;
    float fCenterX = 0, fCenterY = 0;
    float fGravityCenterX = 0, fGravityCenterY = 0;
    float fDestCenterX = 0, fDestCenterY = 0;
    float fHalfWidth = 0, fHalfHeight = 0;
    double fGravity = 0;
    double fGravityAngle = 0;
    bool fLightOn = false;
    float fLightX = 0, fLightY = 0;
    float fLightRed = 0, fLightGreen = 0, fLightBlue = 0;
    float fLightLevel = 0;
    // (top, left), (top, right), (bottom, right), (bottom, left).
    Vector2 fDestQuad[4];
    std::unique_ptr<LineOrder> fLineOrder;
    // Exactly one is used: fParticles for flat modes, fParticles3D for 3D.
    std::unique_ptr<ScatterParticle[]> fParticles;
    std::unique_ptr<ScatterParticle3D[]> fParticles3D;
    SInt32 fParticleSet = 0;
    ParticleMB fMotionBlur{};
    SInt32 fOpacityVariation = 0;
    SInt32 fAgeCurve = 0;
    float fAgeCurveWeight = 0;
    bool fSolidAtRest = true;
    float fGridShape = 0;
    SInt32 fJobCount = 0;
    float fGravityX = 0, fGravityY = 0;
    float fDensity = 1;
    float fSpinX = 0, fSpinY = 0, fSpinZ = 0;
    float fSpinVariation = 0;
    float fDepthFactor = 0;
    float fSpeedZFactor = 0;
    SInt32 fSpinSignThreshold = 0;
    SInt32 fSpeedZSignThreshold = 0;

private:
    float RandomSpin(float spin) const;
    // The frame's offset, age curve and orders, shared by both drivers;
    // false when the frame cannot be drawn.
    void SetFrameOffset(SInt32 destinationWidth, SInt32 destinationHeight, SInt32 sourceWidth,
                        SInt32 sourceHeight);
    void SetAgeCurve(float ageCurve);
    void MakeLineOrder(PartOrientation orientation, float orderAngle);
    void MakeRandomOrder(bool reverseOrder);
    // colorWorld itself, a copy of it scaled to width x height in working,
    // or null; false (after a memory alert) when the copy gets no pixels.
    bool BrightnessImage(PixWorld* colorWorld, SInt32 width, SInt32 height, PixWorld& working,
                         const PixWorld*& result);
    void SizeParticleBuffer(SInt32 sourceWidth, SInt32 sourceHeight);
    void ShapeGrid();
};

ZKT_END_NAMESPACE
