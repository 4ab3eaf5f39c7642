// The page curl: a frame-sized face image rolled up around a cylinder along
// a fold line. In curl coordinates (the frame centred, squeezed for fields
// and turned by the curl direction) the page lies flat left of the fold;
// right of it the page rolls round a cylinder and comes back flat on top,
// showing its back face. Each output pixel shows up to two page points, the
// back one over the front one; the front darkens towards the roll's edge
// and the back takes a highlight. The output lines run in bands.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

class PageTurnEffect;
class PixWorld;

// Entry trunc(1024 s) at the distance s past the fold as a fraction of the
// radius: the front face's darkening and the back face's highlight.
extern const float (&gPageCurlShadow)[1025];
extern const float (&gPageCurlHighlight)[1025];

// A 3x3 matrix applied to row vectors (x, y, 1), without perspective.
struct CurlMatrix {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    void SetIdentity();
    // Each post-multiplies, so operations apply in the order added.
    void Translate(float tx, float ty);
    void Scale(float sx, float sy);
    void Rotate(float theta);
    void Transform(float x, float y, float* outX, float* outY) const {
        *outX = x * m[0][0] + y * m[1][0] + m[2][0];
        *outY = x * m[0][1] + y * m[1][1] + m[2][1];
    }
    // Gauss-Jordan with partial pivoting; false when a pivot is below 1e-10.
    bool Invert(CurlMatrix* out) const;
};

class PageTurnEffect : public HostDependent {
public:
    // Light, shadow, offset and flap radius in percent, direction in
    // degrees; flap transparency is 100 - flap opacity.
    PageTurnEffect(Host* host, SInt16 quality, PixWorld* front, PixWorld* back, PixWorld* output,
                   float light, float shadow, float flapTransparency, float offset,
                   float flapRadius, float direction);
    ~PageTurnEffect() override;
    PageTurnEffect(const PageTurnEffect&) = delete;
    PageTurnEffect& operator=(const PageTurnEffect&) = delete;

    // Lines 1 .. H into the output image, in bands on the host's queue.
    void DrawLines();
    void DrawLine(float y, EnginePixel* row) const;
    // In: the edge alpha in the alpha channel; out: the shaded sample.
    void ShadeFacePixel(bool backFace, EnginePixel* pixel, float x, float y, SInt32 shade) const;
    // At a 1-based position.
    void SampleFace(EnginePixel* out, const PixWorld* face, float x, float y) const;
    void SetGeometry(float offset, float direction, float flapRadius, bool fieldRendering);

    SInt32 BackOpacity() const { return fBackOpacity; }

private:
    // A face's pixels read the way PixWorld::CheckPixel reads them, without
    // asking the image for its layout at every sample.
    struct FaceRows {
        const char* top = nullptr; // row 0
        ptrdiff_t step = 0;        // from one row to the next
        SInt32 width = 0;
        SInt32 height = 0;
        bool valid = false;

        void Set(const PixWorld* face);
        EnginePixel Check(SInt32 row, SInt32 column) const;
    };
    // ShadeFacePixel and SampleFace on this curl's own faces, for the lines.
    void Shade(bool backFace, EnginePixel* pixel, float x, float y, SInt32 shade) const;
    void Sample(EnginePixel* out, const FaceRows& rows, float x, float y) const;

    PixWorld* fFront;
    PixWorld* fBack;
    PixWorld* fOutput;
    CurlMatrix fForward;
    CurlMatrix fInverse;
    float fLightScale = 0;
    float fShadowScale = 0;
    float fRadius = 0;
    float fQuarterArc = 0;
    float fInverseRadius = 0;
    float fFoldPosition = 0;
    float fMinX = 0;
    float fMinY = 0;
    float fLimitX = 0;
    float fLimitY = 0;
    SInt32 fRowCount = 0;
    SInt32 fColumnCount = 0;
    FaceRows fFrontRows;
    FaceRows fBackRows;
    SInt16 fQuality = 0;
    SInt32 fBackOpacity = 0;
};

ZKT_END_NAMESPACE
