/*
 * Draws a box whose six faces can each show their own picture, with optional lights and shadows.
 * DrawCube stores the faces by number, SetCubeGeometry places their corners, the camera and the
 * box centre, and GetFaceQuad then tells for each face where it lands on screen and whether it
 * looks at the camera. The faces turned away are drawn first, when they can show at all, and the
 * faces towards the camera after them. The shadow is either one outline of the whole box or one
 * per face. The helpers read the stored faces and geometry, so they are valid only after those two
 * steps.
 */
#include "Cube.h"

#include "DVEParams.h"
#include "foundation/FloatToInt.h"
#include "foundation/Plane.h"
#include "image/FlatLight.h"
#include "image/Matrix4.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

ZKT_BEGIN_NAMESPACE

using namespace dveparams;

namespace {

constexpr uint32_t kFrontOpacity = 45; // percent of the opacity
constexpr uint32_t kScaleZ = 19;       // percent: the lights' depth of the box
constexpr uint32_t kCameraX = 40;      // fractions of the frame
constexpr uint32_t kCameraY = 41;
constexpr uint32_t kCameraZ = 42;
constexpr uint32_t kDisplacement = 49; // fraction of the frame's width

void QuadToCorners(const Vector2* quad, Vector3* corners, float z) {
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector3(quad[i].x, quad[i].y, z);
}

double DistanceSquared(const Vector3& a, const Vector3& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The mean of the four corners; the sum starts from a default Vector3.
Vector3 FaceCenter(const Vector3* corners) {
    Vector3 c;
    for (int i = 0; i < 4; ++i) {
        c.x += corners[i].x;
        c.y += corners[i].y;
        c.z += corners[i].z;
    }
    return Vector3(c.x / 4.0f, c.y / 4.0f, c.z / 4.0f);
}

// A face from the front (F) and back (B) corners in its quad order, moved
// by d along one axis.
void MakeFace(Vector3* face, const Vector3 (&corners)[4], float Vector3::*axis, float d) {
    for (int i = 0; i < 4; ++i) {
        face[i] = corners[i];
        face[i].*axis += d;
    }
}

} // namespace

Cube::Cube(Host* host, BaseKeyFrame& keyFrame, Matrix4& matrix, const PixWorld& destination)
    : DVE(host, keyFrame, matrix, destination, false) {}

// Shows the same picture, with the same alpha use and flip, on all six faces.
UInt8 Cube::DrawCube(const PixWorld* source, bool useAlpha, FaceFlip flip, PixWorld* matte) {
    const Face face{source, useAlpha, flip};
    return DrawCube(face, face, face, face, face, face, matte);
}

// Null for a number that names no face; GetFaceQuad turns that into false.
const Vector3* Cube::FaceCorners(SInt16 face) const {
    switch (face) {
    case kFront:
        return fFront;
    case kBack:
        return fBack;
    case kLeft:
        return fLeft;
    case kTop:
        return fTop;
    case kRight:
        return fRight;
    case kBottom:
        return fBottom;
    default:
        return nullptr;
    }
}

// Lays the box out in frame units and then moves it through the matrix. The box is as deep as the
// frame is wide. With a width of 640 and a displacement of 0.1, d is 64: the front goes from z 0
// to -64, the back from 640 to 704, and the sides move outwards by 64 as well.
void Cube::SetCubeGeometry(const Vector2* frontQuad, ShortRect frame) {
    const float W = float(frame.right - frame.left), H = float(frame.bottom - frame.top);
    fZeroWidth = W == 0.0f;
    const float d = GetParam(kDisplacement) * W;
    Vector3 F[4], B[4];
    QuadToCorners(frontQuad, F, 0.0f);
    QuadToCorners(frontQuad, B, W);
    // The side faces take the corners before the front and back move.
    MakeFace(fLeft, {B[0], F[0], F[3], B[3]}, &Vector3::x, -d);
    // The corner order of each side face decides how its picture lies on it, since the projected
    // quad keeps this order.
    MakeFace(fRight, {F[1], B[1], B[2], F[2]}, &Vector3::x, d);
    MakeFace(fTop, {F[0], F[1], B[1], B[0]}, &Vector3::y, -d);
    MakeFace(fBottom, {F[3], F[2], B[2], B[3]}, &Vector3::y, d);
    MakeFace(fFront, {F[0], F[1], F[2], F[3]}, &Vector3::z, -d);
    MakeFace(fBack, {B[0], B[1], B[2], B[3]}, &Vector3::z, d);
    // The camera sits in front of the box at negative z and does not go through the matrix, so
    // turning the box changes which faces it sees.
    fCamera = Vector3(W * GetParam(kCameraX), H * GetParam(kCameraY), -W * GetParam(kCameraZ));
    if (GetFieldRendering())
        fCamera.y *= 2.0f;
    const Matrix4& m = GetMatrix();
    // The corners are replaced by their transformed places, so the facing tests and the lights'
    // planes work with the moved box.
    for (Vector3* face : {fFront, fBack, fTop, fBottom, fLeft, fRight})
        for (int i = 0; i < 4; ++i)
            face[i] = m.TransformPoint3(face[i]);
    Vector3 sum;
    // Front and back were displaced by equal amounts in opposite directions, so their eight
    // corners still average to the middle of the box.
    for (const Vector3* face : {fFront, fBack})
        for (int i = 0; i < 4; ++i) {
            sum.x += face[i].x;
            sum.y += face[i].y;
            sum.z += face[i].z;
        }
    fCenter = Vector3(sum.x / 8.0f, sum.y / 8.0f, sum.z / 8.0f);
    // Needs the final camera, with its field adjustment, and the final centre. It is kept because
    // FacesCamera compares each face with it.
    fCameraToCenterSq = double(float(DistanceSquared(fCenter, fCamera)));
}

bool Cube::FacesCamera(const Vector3* corners, Vector2* quad) {
    const Vector3 p = FaceCenter(corners);
    const double a = DistanceSquared(p, fCamera), b = DistanceSquared(p, fCenter);
    // The box centre, the face centre and the camera in this order along a
    // bent line: the face looks out towards the camera. NaN answers false.
    const bool towards = fCameraToCenterSq > a + b;
    // The quad is projected for faces turned away too, because DrawPass draws those in its far
    // pass.
    GetMatrix().ProjectQuad(corners, quad);
    return towards;
}

// Returns whether the face looks at the camera and fills its corners and screen quad. An unknown
// face leaves both outputs untouched.
bool Cube::GetFaceQuad(SInt16 face, Vector2* quad, Vector3* corners) {
    const Vector3* own = FaceCorners(face);
    if (!own)
        return false;
    std::copy(own, own + 4, corners);
    // FacesCamera stands first so that the quad is filled even when the zero width alone decides.
    // A box without width then counts as its front face only.
    if (face == kFront)
        return FacesCamera(corners, quad) || fZeroWidth;
    if (fZeroWidth)
        return false;
    const bool towards = FacesCamera(corners, quad);
    // Back and top list their corners in the opposite turning direction to the other faces when
    // seen from outside. Swapping the pairs gives their quads the same direction; the corners stay
    // in box order.
    if (face == kBack || face == kTop) {
        std::swap(quad[0], quad[1]);
        std::swap(quad[2], quad[3]);
    }
    return towards;
}

// Finds the silhouette of the box as six corners. The set of faces towards the camera picks a row
// of corner numbers, and those corners are projected. Rows with fewer real corners repeat their
// last one, so the polygon always has kOutlinePoints points.
void Cube::GetOutline(Vector2* outline) {
    // One entry more than there are faces, because faces are numbered from kFront and index the
    // array directly.
    bool on[kFaceCount + 1] = {};
    for (SInt16 f = kFront; f <= kBottom; ++f) {
        Vector2 quad[4];
        Vector3 corners[4];
        on[f] = GetFaceQuad(f, quad, corners);
    }
    const bool front = on[kFront], back = on[kBack], left = on[kLeft], top = on[kTop],
               right = on[kRight], bottom = on[kBottom];
    // Corners 0..3 front, 4..7 back.
    const Vector3* c[8] = {&fFront[0], &fFront[1], &fFront[2], &fFront[3],
                           &fBack[0],  &fBack[1],  &fBack[2],  &fBack[3]};
    enum { F0, F1, F2, F3, B0, B1, B2, B3 };
    const int* row = nullptr;
    // The position of a row is part of the logic: pick and the choices below compute these
    // indices, so rows cannot be moved or inserted alone.
    static const int kRows[][6] = {
        {F0, B0, B1, B2, F2, F3}, // 0 front, top, right
        {B3, B0, B1, F1, F2, F3}, // 1 front, top, left
        {F0, B0, B1, F1, F2, F3}, // 2 front, top
        {F0, F1, B1, B2, B3, F3}, // 3 front, bottom, right
        {F0, F1, F2, B2, B3, B0}, // 4 front, bottom, left
        {F0, F1, F2, B2, B3, F3}, // 5 front, bottom
        {F0, F1, B1, B2, F2, F3}, // 6 front, right
        {F0, F1, F2, F3, B3, B0}, // 7 front, left
        {F0, F1, F2, F3, F3, F3}, // 8 front alone
        {B0, F0, F1, F2, B2, B3}, // 9 back, top, right
        {F3, F0, F1, B1, B2, B3}, // 10 back, top, left
        {B0, F0, F1, B1, B2, B3}, // 11 back, top
        {B0, B1, F1, F2, F3, B3}, // 12 back, bottom, right
        {B0, B1, B2, F2, F3, F0}, // 13 back, bottom, left
        {B0, B1, B2, F2, F3, B3}, // 14 back, bottom
        {B0, B1, F1, F2, B2, B3}, // 15 back, right
        {B0, B1, B2, B3, F3, F0}, // 16 back, left
        {B0, B1, B2, B3, B3, B3}, // 17 back alone
        {F0, B0, B1, B2, F2, F1}, // 18 right, top
        {F1, B1, B2, B3, F3, F2}, // 19 right, bottom
        {F1, B1, B2, F2, F2, F2}, // 20 right alone
        {B0, B1, F1, F0, F3, B3}, // 21 left, top
        {B0, F0, F3, F2, B2, B3}, // 22 left, bottom
        {B0, F0, F3, B3, B3, B3}, // 23 left alone
        {B0, B1, F1, F0, F0, F0}, // 24 top alone
        {F3, F2, B2, B3, B3, B3}, // 25 bottom alone
    };
    // The rows for the front and for the back share their order of tests.
    auto pick = [&](int base) {
        if (top)
            return base + (right ? 0 : left ? 1 : 2);
        if (bottom)
            return base + (right ? 3 : left ? 4 : 5);
        if (right)
            return base + 6;
        if (left)
            return base + 7;
        return base + 8;
    };
    // Front wins over back, and the rows for single sides are reached only when neither looks at
    // the camera.
    if (front)
        row = kRows[pick(0)];
    else if (back)
        row = kRows[pick(9)];
    else if (right)
        row = kRows[top ? 18 : bottom ? 19 : 20];
    else if (left)
        row = kRows[top ? 21 : bottom ? 22 : 23];
    else if (top)
        row = kRows[24];
    else if (bottom)
        row = kRows[25];
    // If no face looks at the camera, the outline keeps what the caller put there.
    if (!row)
        return;
    const Matrix4& m = GetMatrix();
    for (int i = 0; i < kOutlinePoints; ++i)
        outline[i] = m.ProjectPoint(*c[row[i]]);
}

void Cube::DrawOutlineShadow(Vector2* outline, SInt16 count, PixWorld* matte) {
    ShiftShadow(outline, count);
    EnginePixel colour = GetParamColor(kShadowColor);
    colour.alpha = kEngineChannelMax;
    const long double full = ZKT_IS_16BIT ? 32768.0L : 255.0L;
    // Both parameters are percentages, hence the division by 10000. Opacity 100 with intensity 50
    // gives 127 of 255, or 16384 of 32768 in the 16-bit build. A negative level is raised to 0
    // below.
    const SInt32 level = TruncToSInt32((long double)GetParam(kLayerOpacity) *
                                       GetParam(kShadowIntensity) * full / 10000.0L);
    GetDestPixMap().DrawPolyBlob(GetHost(), outline, count, colour, UInt32(std::max(level, 0)),
                                 GetSoftness(kShadowSoftness), matte);
}

// False for a face without a picture as well as for one whose picture is not valid; such a face is
// skipped in drawing.
bool Cube::HasPixels(SInt16 face) const {
    const PixWorld* w = fFaceWorld[face - 1];
    return w && w->Valid();
}

// Alpha use and flip are kept on the object and not passed to the draw calls, so this must run for
// each face right before its drawing.
void Cube::PrepareFace(SInt16 face) {
    SetSourceHasAlpha(fFaceUseAlpha[face - 1] != 0);
    SetFaceFlip(FaceFlip(fFaceFlip[face - 1]));
}

// Draws the faces whose facing equals towardsCamera. The shadows have a loop of their own before
// the faces, so within one pass no shadow covers a face already drawn.
void Cube::DrawPass(bool towardsCamera, bool faceShadows, float opacity, PixWorld* matte) {
    const PixWorld& dest = GetDestPixMap();
    if (faceShadows)
        for (SInt16 f = kFront; f <= kBottom; ++f) {
            Vector2 quad[4];
            Vector3 corners[4];
            if (!HasPixels(f) || GetFaceQuad(f, quad, corners) != towardsCamera)
                continue;
            PrepareFace(f);
            DrawFaceShadow(quad, *fFaceWorld[f - 1], opacity, matte);
        }
    // The parameter is a percentage of the destination width: 50 at a width of 640 gives a depth
    // of 320.
    const float depth = GetParam(kScaleZ) * float(dest.Width()) / 100.0f;
    for (SInt16 f = kFront; f <= kBottom; ++f) {
        Vector2 quad[4];
        Vector3 corners[4];
        if (!HasPixels(f) || GetFaceQuad(f, quad, corners) != towardsCamera)
            continue;
        PrepareFace(f);
        const PixWorld& source = *fFaceWorld[f - 1];
        // The light receives a pointer to this plane. Declared first, the plane is destroyed last
        // and outlives the light.
        Plane plane(corners);
        std::unique_ptr<CubeLight> light;
        if (HasLight())
            light = std::make_unique<CubeLight>(GetHost(), &GetMatrix(), &plane, source.Box(),
                                                dest.Box(), GetKeyFrame(), depth, f);
        DrawFrame(quad, dest, source, light.get(), opacity, 0, matte);
    }
}

UInt8 Cube::DrawCube(Face front, Face back, Face left, Face right, Face top, Face bottom,
                     PixWorld* matte) {
    // The parameters have right before top, the face numbers top before right. The arrays are
    // indexed by face number minus one, so this order must be kept.
    const Face byNumber[kFaceCount] = {front, back, left, top, right, bottom};
    for (int i = 0; i < kFaceCount; ++i) {
        fFaceWorld[i] = byNumber[i].source;
        fFaceUseAlpha[i] = byNumber[i].useAlpha ? 1 : 0;
        fFaceFlip[i] = byNumber[i].flip;
    }
    const PixWorld& dest = GetDestPixMap();
    const ShortRect frame = dest.Box();
    Vector2 frontQuad[4];
    // The front picture's size shapes the whole box; without front pixels the frame's own box
    // takes its place.
    SetPolyToFrame(frontQuad, frame, HasPixels(kFront) ? fFaceWorld[0]->Box() : frame, true, true);
    SetCubeGeometry(frontQuad, frame);

    bool open = false;
    for (SInt16 f = kFront; f <= kBottom && !open; ++f) {
        Vector2 quad[4];
        Vector3 corners[4];
        // A face towards the camera opens the box when it uses alpha or has no pixels, since the
        // inside can be seen through it. One such face is enough to end the loop.
        open = GetFaceQuad(f, quad, corners) && (fFaceUseAlpha[f - 1] != 0 || !HasPixels(f));
    }
    const float opacity = GetParam(kLayerOpacity), frontShare = GetParam(kFrontOpacity);
    const bool frontTranslucent = frontShare < 100.0f;
    const bool displaced = !(GetParam(kDisplacement) == 0.0f);
    const bool shadows = HasShadow() != 0;
    // One silhouette stands for the whole shadow only while the box is closed. Displaced faces
    // leave gaps and open faces let light through, so those cases use a shadow per face.
    const bool outlineShadow = shadows && !displaced && !open;
    const bool faceShadows = shadows && !outlineShadow;
    const bool translucent = opacity < 100.0f;
    if (outlineShadow) {
        Vector2 outline[kOutlinePoints] = {};
        GetOutline(outline);
        DrawOutlineShadow(outline, kOutlinePoints, matte);
    }
    // The far faces are drawn only when something lets them show: gaps, translucency or an open
    // face. They come first so that the near faces cover them.
    if (displaced || translucent || frontTranslucent || open)
        DrawPass(false, faceShadows, opacity, matte);
    // Only the near faces take the front share: opacity 80 with a share of 50 draws them at 40,
    // while the far faces keep 80.
    DrawPass(true, faceShadows, opacity * frontShare / 100.0f, matte);
    return 1;
}

ZKT_END_NAMESPACE
