/*
 * Computes ambient, diffuse and specular light for single pixels of a picture placed in space.
 * SetUp turns keyframe values into integer amounts where 256 is full strength, derives the
 * switches that choose a formula, and builds the specular table. SetGeometry supplies the matrix,
 * plane, light and eye. LightPixel then maps a picture position to a scene point through the
 * virtual Convert3D, which CubeLight replaces with a placement on a box face, and Light mixes the
 * terms into the three colour channels. Alpha is left as it is.
 */
#include "FlatLight.h"

#include "Matrix4.h"
#include "foundation/Plane.h"
#include "params/BaseKeyFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

SInt32 Amount(float percent, float factor) {
    // 100 percent gives 256.5, cut to 256, so that a later shift by 8 leaves a fully lit channel
    // unchanged.
    return pixdetail::TruncToInt32(percent * factor);
}

// Each light deletes its own table, so a copied light needs a separate one. This allocation throws
// on failure, unlike the one in SetUp.
SInt32* CopyTable(const SInt32* table) {
    if (!table)
        return nullptr;
    SInt32* copy = new SInt32[101];
    std::memcpy(copy, table, 101 * sizeof(SInt32));
    return copy;
}

// The ambient-only scaling; the only lighting without a surface.
void ScaleByAmbient(EnginePixel* pixel, SInt32 ambient) {
    using Channel = decltype(EnginePixel::alpha);
    // At 50 percent the ambient amount is 128, and a channel of 200 becomes 200 * 128 >> 8 = 100.
    // Amounts above 256 brighten, hence the cap.
    auto scale = [ambient](SInt32 c) {
        return Channel(std::min<SInt32>(kEngineChannelMax, (c * ambient) >> 8));
    };
    pixel->red = scale(pixel->red);
    pixel->green = scale(pixel->green);
    pixel->blue = scale(pixel->blue);
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vector3& a) {
    return std::sqrt(Dot(a, a));
}

// A zero vector stays zero, which happens when the surface point coincides with the light or the
// eye.
void Normalise(Vector3& a) {
    const float l = Length(a);
    if (l != 0.0f) {
        a.x /= l;
        a.y /= l;
        a.z /= l;
    }
}

// The 8-bit light arithmetic on any depth: the channel's top is the build's.
EngineChannel Cap(int64_t v) {
    return EngineChannel(std::min<int64_t>(kEngineChannelMax, std::max<int64_t>(v, 0)));
}

} // namespace

BaseLight::BaseLight(const BaseLight& other)
    : HostDependent(other), fDiffuse(other.fDiffuse), fSpecular(other.fSpecular),
      fSpecularTable(CopyTable(other.fSpecularTable)), fAmbientNotFull(other.fAmbientNotFull),
      fHasDiffuse(other.fHasDiffuse), fHasSpecular(other.fHasSpecular), fColoured(other.fColoured),
      fAmbientOnly(other.fAmbientOnly), fAmbient256(other.fAmbient256), fAmbient(other.fAmbient),
      fShininess(other.fShininess), fColour(other.fColour) {}

BaseLight& BaseLight::operator=(const BaseLight& other) {
    if (this == &other)
        return *this;
    // Copied before the old table is freed, so a failed allocation leaves this light unchanged.
    SInt32* table = CopyTable(other.fSpecularTable);
    delete[] fSpecularTable;
    HostDependent::operator=(other);
    fDiffuse = other.fDiffuse;
    fSpecular = other.fSpecular;
    fSpecularTable = table;
    fAmbientNotFull = other.fAmbientNotFull;
    fHasDiffuse = other.fHasDiffuse;
    fHasSpecular = other.fHasSpecular;
    fColoured = other.fColoured;
    fAmbientOnly = other.fAmbientOnly;
    fAmbient256 = other.fAmbient256;
    fAmbient = other.fAmbient;
    fShininess = other.fShininess;
    fColour = other.fColour;
    return *this;
}

BaseLight::~BaseLight() {
    delete[] fSpecularTable;
}

// Does not touch fSpecularTable. Until SetUp has built one, SpecularLookup answers 0 and the
// specular term vanishes.
void BaseLight::SetUpAmounts(float ambient, float diffuse, float specular, float shininess,
                             const Pix32& colour) {
    fAmbient = Amount(ambient, 2.565f);
    fDiffuse = Amount(diffuse, 2.565f);
    fSpecular = Amount(specular, 2.565f);
    fShininess = Amount(shininess * 2, 2.565f);
    fColour = colour;
    // Carries 8 extra bits to match the diffuse amount times a colour of up to 255, to which Light
    // adds it.
    fAmbient256 = fAmbient << 8;
    fAmbientNotFull = fAmbient != 256;
    fHasDiffuse = fDiffuse != 0;
    fHasSpecular = fSpecular != 0;
    // Full ambient with no other term is not ambient-only: the pixel then needs no change, and no
    // branch in Light alters it.
    fAmbientOnly = fAmbient != 256 && fDiffuse == 0 && fSpecular == 0;
    fColoured = !(colour.red == 255 && colour.green == 255 && colour.blue == 255);
}

void BaseLight::SetUp(BaseKeyFrame& keyFrame) {
    SetUpAmounts(keyFrame.GetParam(53), keyFrame.GetParam(54), keyFrame.GetParam(55),
                 keyFrame.GetParam(57), keyFrame.GetParamValue(56).GetPix32());
    // Freed before the test below, so switching specular off does not leave a stale table behind.
    delete[] fSpecularTable;
    fSpecularTable = nullptr;
    if (!fHasSpecular)
        return;
    // A table that cannot be had reads as no specular.
    fSpecularTable = new (std::nothrow) SInt32[101];
    if (!fSpecularTable)
        return;
    for (int i = 0; i <= 100; ++i) {
        // Entry i is (i / 100) to the power of the shininess, in 16.16: at shininess 2, entry 50
        // is 0.25 * 65536 = 16384. Shininess 0 makes all entries 65536, and the cap holds down the
        // large values a negative exponent would give.
        const double v = std::min(1.0, std::pow(i * 0.01, double(fShininess)));
        fSpecularTable[i] = SInt32(std::trunc(v * 65536.0 + 0.5));
    }
}

SInt32 BaseLight::SpecularLookup(float x) const {
    if (!fSpecularTable)
        return 0;
    const double a = std::min(1.0, std::fabs(double(x)));
    // The upper bits select the entry and the next 8 bits the fraction between two entries. At
    // shininess 2, x = 0.505 gives entry 50 and fraction 128, so the result is 16384 + (662 * 128
    // >> 8) = 16715.
    const SInt32 k = SInt32(std::trunc(a * 100.0 * 65536.0 + 0.5));
    const SInt32 i = k >> 16, t = (k >> 8) & 0xFF;
    // Entry 100 is the last, so interpolating from it would read past the table.
    if (i >= 100)
        return fSpecularTable[100];
    return fSpecularTable[i] + (((fSpecularTable[i + 1] - fSpecularTable[i]) * t) >> 8);
}

void FlatLight::SetGeometry(Matrix4* matrix, Plane* plane, const Vector3& light, const Vector3& eye,
                            float topOffset, float leftOffset) {
    fMatrix = matrix;
    fPlane = plane;
    fLightPosition = light;
    fEyePoint = eye;
    fTopOffset = topOffset;
    fLeftOffset = leftOffset;
}

Vector3 FlatLight::Convert3D(float v, float h) const {
    if (!fMatrix)
        return Vector3(h, v, 0.0f);
    return fMatrix->TransformPoint3(Vector3(h, v, 0.0f));
}

// Lights the area as one point at its middle. The ambient-only case comes first because it needs
// neither plane nor matrix; with other terms and no plane the pixel stays unchanged.
void FlatLight::LightPixel(EnginePixel* pixel, float v, float dv, float h, float dh) const {
    if (fAmbientOnly) {
        ScaleByAmbient(pixel, fAmbient);
        return;
    }
    if (!fPlane)
        return;
    Light(pixel, Convert3D(v + dv / 2.0f + fTopOffset, h + dh / 2.0f + fLeftOffset));
}

void FlatLight::LightPixel(EnginePixel* pixel, float v, float h) const {
    if (fAmbientOnly) {
        ScaleByAmbient(pixel, fAmbient);
        return;
    }
    if (!fPlane)
        return;
    Light(pixel, Convert3D(v + fTopOffset, h + fLeftOffset));
}

void FlatLight::LightPixelAtPoint(EnginePixel* pixel, float v, float h) const {
    if (fAmbientOnly) {
        ScaleByAmbient(pixel, fAmbient);
        return;
    }
    if (!fPlane)
        return;
    // Goes past Convert3D and the offsets, so neither the matrix nor a cube face has a say here.
    Light(pixel, Vector3(h, v, 0.0f));
}

void FlatLight::Light(EnginePixel* pixel, const Vector3& s) const {
    const Vector3& n = fPlane->normal;
    // With field rendering, vertical distances to the light and the eye are doubled. The host is
    // tested first, so a light without one uses plain distances.
    const float fields = GetHost() != nullptr && GetFieldRendering() ? 2.0f : 1.0f;
    Vector3 l(s.x - fLightPosition.x, (s.y - fLightPosition.y) * fields, s.z - fLightPosition.z);
    int64_t d = 0, sp = 0;
    if (fHasDiffuse) {
        const float len = Length(l);
        // Lit from behind like the front.
        d = len != 0.0f ? int64_t(std::fabs(Dot(n, l)) / len * float(fDiffuse)) : 0;
    }
    if (fHasSpecular) {
        Vector3 e(s.x - fEyePoint.x, (s.y - fEyePoint.y) * fields, s.z - fEyePoint.z);
        Normalise(l);
        Normalise(e);
        const Vector3 sum(l.x + e.x, l.y + e.y, l.z + e.z);
        // Half the dot product of the normal with the sum of both directions reaches 1 when light
        // and eye line up along a unit normal. The table's 16.16 value then scales fSpecular, and
        // the shift brings it back to 0..256.
        sp = (int64_t(SpecularLookup(Dot(n, sum) / 2.0f)) * fSpecular) >> 16;
    }
    const int64_t amb = fAmbient, a256 = fAmbient256;
    // The specular term is on 0..256: at 16 bits it adds in the build's scale.
    sp *= ZKT_IS_16BIT ? 128 : 1;
    // Works in 64 bits, since (65536 + 256 * 255) times a channel of 32768 passes a signed 32-bit
    // value.
    const auto apply = [&](EngineChannel& c, int64_t colour) {
        const int64_t v = c;
        if (fHasDiffuse && !fHasSpecular) {
            // For channel 200, ambient 128 and d = 64, the white form gives 200 * 192 >> 8 = 150.
            // The coloured form with 255 gives 200 * (32768 + 16320) >> 16 = 149, since 255 falls
            // just short of 256.
            c = fColoured ? Cap((v * (a256 + d * colour)) >> 16) : Cap((v * (d + amb)) >> 8);
        } else if (fHasSpecular && !fHasDiffuse) {
            if (fColoured)
                c = Cap((v * amb + sp * colour) >> 8);
            else if (fAmbientNotFull)
                c = Cap((v * amb + (sp << 8)) >> 8);
            else
                c = Cap(v + sp);
        } else if (fHasDiffuse && fHasSpecular) {
            // Both sums are in 16 fractional bits, so sp is scaled by 65536, or by 256 times the
            // colour. With the values above and a white sp of 40, the result is (9817600 +
            // 2621440) >> 16 = 189.
            c = fColoured ? Cap(((a256 + d * colour) * v + colour * (sp * 256)) >> 16)
                          : Cap(((a256 + d * colour) * v + sp * 65536) >> 16);
        }
    };
    apply(pixel->red, fColour.red);
    apply(pixel->green, fColour.green);
    apply(pixel->blue, fColour.blue);
}

CubeLight::CubeLight(Host* host, Matrix4* matrix, Plane* plane, ShortRect picture, ShortRect frame,
                     BaseKeyFrame& key, float depth, SInt16 face)
    : FlatLight(host), fFace(face), fDepth(depth), fFaceWidth(float(frame.Width())),
      fFaceHeight(float(frame.Height())) {
    SetUp(key);
    const float w = float(picture.Width()), h = float(picture.Height());
    // Light and eye positions are given relative to the picture's size. Depth scales with the
    // width as well and is negated, so positive values lie on the side of z = 0 away from the box.
    const Vector3 light(key.GetParam(50) * w, key.GetParam(51) * h, -key.GetParam(52) * w);
    const Vector3 eye(key.GetParam(40) * w, key.GetParam(41) * h, -key.GetParam(749) * w);
    // Centres the picture in the frame: a frame from 10 with width 100 and a picture of width 60
    // give a left offset of 10 + 20 = 30.
    const float top = float(frame.top + (frame.Height() - picture.Height()) / 2);
    const float left = float(frame.left + (frame.Width() - picture.Width()) / 2);
    SetGeometry(matrix, plane, light, eye, top, left);
}

// Receives positions with the centring offsets already added by LightPixel, so v and h are
// measured on the whole face.
Vector3 CubeLight::Convert3D(float v, float h) const {
    const float w = fFaceWidth, hh = fFaceHeight, d = fDepth;
    Vector3 p;
    switch (fFace) {
    case 1:
        p = Vector3(h, v, 0.0f);
        break;
    case 2:
        // Faces 2 and 3 count columns backwards, so that their pictures are not mirrored when seen
        // from outside the box.
        p = Vector3(w - h, v, d);
        break;
    case 3:
        p = Vector3(0.0f, v, w - h);
        break;
    case 4:
        p = Vector3(h, 0.0f, v);
        break;
    case 5:
        p = Vector3(w, v, h);
        break;
    case 6:
        p = Vector3(h, hh, v);
        break;
    default:
        // An unknown face number puts all positions at the origin, so the whole picture is lit as
        // one point.
        p = Vector3(0.0f, 0.0f, 0.0f);
        break;
    }
    Matrix4* m = GetLayerMatrix();
    return m != nullptr ? m->TransformPoint3(p) : p;
}

ZKT_END_NAMESPACE
