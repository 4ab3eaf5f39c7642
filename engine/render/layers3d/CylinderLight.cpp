/*
 * Lights single pixels of a picture wrapped around a cylinder with ambient, diffuse and Phong
 * specular terms. The constructor turns per cent amounts into 0..256 factors, places light and eye
 * relative to the centre and the shifted axis, and tabulates the highlight curve. The pixel
 * methods derive a normal from the point, ComputeLevels turns both into a diffuse and a specular
 * level, and ApplyLevels works these and the ambient factor into the colour. The tumble and
 * untumble variants stop at the levels and leave applying them to the caller.
 */
#include "CylinderLight.h"

#include "foundation/ChannelMath.h"
#include "foundation/Plane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Truncates, so the factor sits a little above 2.56: 100 gives 256.5 and lands on 256, which
// ApplyLevels treats as unchanged; 50 gives 128.
SInt32 Percent256(float v) {
    return SInt32(std::trunc(double(v) * 2.565));
}

float Length(const Vector3& v) {
    return float(std::sqrt(double(Dot3(v, v))));
}

// Answers null both for a null table and for a failed allocation; ComputeLevels then leaves the
// specular level at 0.
std::unique_ptr<SInt32[]> CopyTable(const SInt32* table) {
    if (table == nullptr)
        return nullptr;
    std::unique_ptr<SInt32[]> copy(new (std::nothrow) SInt32[CylinderLight::kSpecularEntries]);
    if (copy)
        std::copy(table, table + CylinderLight::kSpecularEntries, copy.get());
    return copy;
}

// The light colour's 8-bit channel terms carried to the build's scale.
constexpr std::int64_t kFull = kEngineChannelMax;

} // namespace

CylinderLight::CylinderLight(float ambient, float diffuse, float specular, Pix32 colour,
                             float lightX, float lightY, float lightZ, float shininess,
                             SpecularApplyMode mode, ShortPoint centre, UInt8 fieldRendering,
                             float eyeDistance, RenderFace face, float radius, float offset,
                             UInt8 offsetAlongX, float axisA, float axisB)
    : fMode(mode), fLightX(lightX), fLightY(lightY), fLightZ(lightZ), fColour(colour),
      fShininess(shininess), fCentre(centre), fFieldRendering(fieldRendering != 0), fRadius(radius),
      fAxisA(axisA), fAxisB(axisB) {
    fLit = diffuse != 0 || specular != 0;
    fAmbientOnly = !fLit;
    fAmbient = Percent256(ambient);
    // A back face keeps fLit as found unless ambient is full; the zeroed amounts make
    // ComputeLevels answer zero levels.
    if (face == kRenderBack) {
        fDiffuse = fSpecular = 0;
        fAmbientOnly = true;
        if (fAmbient == 256)
            fLit = false;
    } else {
        fDiffuse = Percent256(diffuse);
        fSpecular = Percent256(specular);
    }
    // An unlit object keeps default positions, no table and fColoured false, so ApplyLevels takes
    // its shorter path.
    if (!fLit)
        return;

    // With field rendering the vertical light and centre coordinates are doubled here, matching
    // the doubled y that the pixel methods pass as position.
    const float k = fFieldRendering ? 2.0f : 1.0f;
    const float ly = lightY * k, cv = float(centre.v) * k, ch = float(centre.h);
    const float s = axisA * offset;
    if (offsetAlongX != 0) {
        fLightPosition = Vector3(lightX - ch - s, ly - cv, 0);
        fEyePosition.x = -s;
    } else {
        fLightPosition = Vector3(lightX - ch, ly - cv - s, 0);
        fEyePosition.y = -s;
    }
    fLightPosition.z = lightZ + radius - offset * axisB;
    fEyePosition.z = eyeDistance;

    // White light scales the three channels alike, so only a tinted one needs the per-channel
    // path.
    fColoured = (fDiffuse != 0 || fSpecular != 0) &&
                (colour.red < 255 || colour.green < 255 || colour.blue < 255);
    if (fSpecular != 0) {
        // Without a table the specular level reads as 0.
        fSpecularTable.reset(new (std::nothrow) SInt32[kSpecularEntries]);
        if (fSpecularTable)
            for (SInt32 i = 0; i < kSpecularEntries; ++i) {
                // Entry i holds (i / 100) to the power of shininess in 16.16, capped at 1. With
                // shininess 2, entry 50 is 0.25, stored as 16384.
                const double p = std::min(1.0, std::pow(double(i) * 0.01, double(shininess)));
                fSpecularTable[size_t(i)] = SInt32(std::trunc(p * 65536 + 0.5));
            }
    }
    // Only the coloured path of ApplyLevels can subtract the highlight, so difference mode forces
    // it even for white light.
    fDifference = mode == 1;
    if (fDifference)
        fColoured = true;
}

CylinderLight::CylinderLight(const CylinderLight& o)
    : fDifference(o.fDifference), fMode(o.fMode), fSpecularTable(CopyTable(o.fSpecularTable.get())),
      fLightX(o.fLightX), fLightY(o.fLightY), fLightZ(o.fLightZ), fAmbient(o.fAmbient),
      fDiffuse(o.fDiffuse), fSpecular(o.fSpecular), fColour(o.fColour),
      fLightPosition(o.fLightPosition), fEyePosition(o.fEyePosition), fShininess(o.fShininess),
      fLit(o.fLit), fColoured(o.fColoured), fAmbientOnly(o.fAmbientOnly), fCentre(o.fCentre),
      fFieldRendering(o.fFieldRendering), fRadius(o.fRadius), fAxisA(o.fAxisA), fAxisB(o.fAxisB) {}

// The copy is built before anything changes, and the swap hands the old table to it, to be freed
// when it goes out of scope.
CylinderLight& CylinderLight::operator=(const CylinderLight& o) {
    if (this != &o) {
        CylinderLight copy(o);
        std::swap(fSpecularTable, copy.fSpecularTable);
        fDifference = o.fDifference;
        fMode = o.fMode;
        fLightX = o.fLightX;
        fLightY = o.fLightY;
        fLightZ = o.fLightZ;
        fAmbient = o.fAmbient;
        fDiffuse = o.fDiffuse;
        fSpecular = o.fSpecular;
        fColour = o.fColour;
        fLightPosition = o.fLightPosition;
        fEyePosition = o.fEyePosition;
        fShininess = o.fShininess;
        fLit = o.fLit;
        fColoured = o.fColoured;
        fAmbientOnly = o.fAmbientOnly;
        fCentre = o.fCentre;
        fFieldRendering = o.fFieldRendering;
        fRadius = o.fRadius;
        fAxisA = o.fAxisA;
        fAxisB = o.fAxisB;
    }
    return *this;
}

// n is not normalised: its length is taken to be fRadius, so dividing by the radius and the
// distance turns the dot product into a cosine. A light behind the surface, or a zero distance or
// radius, leaves both levels at 0.
void CylinderLight::ComputeLevels(const Vector3& p, const Vector3& n, PointLightLevels& out) const {
    out.diffuse = out.specular = 0;
    const Vector3 L = fLightPosition - p;
    const float l = Length(L);
    const float q = Dot3(L, n);
    const float r = fRadius;
    if (q <= 0 || !(l > 0) || !(r != 0))
        return;
    if (fDiffuse != 0)
        out.diffuse = SInt32(std::trunc(double(fDiffuse) * q / (double(r) * l)));
    if (fSpecular == 0 || !fSpecularTable)
        return;
    const Vector3 V = fEyePosition - p;
    const float v = Length(V);
    if (!(v > 0))
        return;
    const float pv = Dot3(V, n);
    // Cosine between the view direction and the mirrored light, 2(N.V)(N.L) - V.L, with all
    // lengths divided out here instead of normalising each vector.
    double u = double(pv) * 2 * q / (double(v) * r * r * l) - double(Dot3(V, L)) / (double(v) * l);
    if (pv < 0 || u < 0)
        u = 0;
    const double kd = std::trunc(u * 100 * 65536 + 0.5);
    const SInt64 k = SInt64(std::min(kd, 2147483647.0));
    // The index stops at 108 so that the entry after it, read for interpolation, is still the last
    // of the 110. A cosine of 0.505 gives i = 50 and t = 128, halfway between entries 50 and 51.
    const SInt64 i = k < 109 * 65536 ? k >> 16 : 108;
    const SInt64 t = (k >> 8) & 0xFF;
    const SInt32* table = fSpecularTable.get();
    const SInt64 value = ((256 - t) * table[i] + t * table[i + 1]) >> 8;
    out.specular = SInt32(std::trunc(double(value) / 65536 * fSpecular));
}

void CylinderLight::ApplyLevels(EnginePixel& pixel, const PointLightLevels& levels) const {
    const std::int64_t a = fAmbient, d = levels.diffuse, s = levels.specular;
    const auto cap = [](std::int64_t v) {
        return EngineChannel(std::clamp<std::int64_t>(v, 0, kFull));
    };
    // Ambient is multiplied by 256 and diffuse by the 8-bit colour, so both share a 16-bit shift.
    // Difference mode takes the absolute value, so a highlight stronger than the lit colour still
    // brightens a dark pixel.
    if (fColoured) {
        const auto channel = [&](EngineChannel c, UInt8 colour) {
            const std::int64_t lit = std::int64_t(c) * (a * 256 + d * colour);
            if (fSpecular == 0)
                return cap(lit >> 16);
            // The colour's share of the highlight on the build's scale.
            const std::int64_t specular = std::int64_t(colour) * (s * 256) * kFull / 255;
            return cap((fDifference ? std::llabs(lit - specular) : lit + specular) >> 16);
        };
        pixel.red = channel(pixel.red, fColour.red);
        pixel.green = channel(pixel.green, fColour.green);
        pixel.blue = channel(pixel.blue, fColour.blue);
        return;
    }
    // Without a tint one 8-bit shift is enough: ambient 128 plus diffuse 128 leaves a channel as
    // it was before the highlight is added.
    const std::int64_t specular = fSpecular != 0 ? s * 256 * kFull / 255 : 0;
    const auto channel = [&](EngineChannel c) {
        return cap((std::int64_t(c) * (a + d) + specular) >> 8);
    };
    pixel.red = channel(pixel.red);
    pixel.green = channel(pixel.green);
    pixel.blue = channel(pixel.blue);
}

// Only the position takes the doubled y; the normal keeps the point's own y and z. An unlit pixel
// still goes through ApplyLevels, because ambient may darken it.
void CylinderLight::HorizontalLightPixel(EnginePixel* pixel, const Vector3* point) const {
    PointLightLevels levels;
    if (fLit) {
        const float y2 = fFieldRendering ? point->y * 2 : point->y;
        ComputeLevels(Vector3(point->x, y2, point->z), Vector3(0, point->y, point->z), levels);
    }
    ApplyLevels(*pixel, levels);
}

void CylinderLight::VerticalLightPixel(EnginePixel* pixel, const Vector3* point) const {
    PointLightLevels levels;
    if (fLit) {
        const float y2 = fFieldRendering ? point->y * 2 : point->y;
        ComputeLevels(Vector3(point->x, y2, point->z), Vector3(point->x, 0, point->z), levels);
    }
    ApplyLevels(*pixel, levels);
}

// Converts 24.8 to float, so 384 becomes 1.5. Subtracting along times the axis direction removes
// the part of the point lying on the axis and leaves the radial vector as the normal.
void CylinderLight::VerticalTumbleLightPixel(const Fixed24Point3& point, PointLightLevels* levels,
                                             SInt32 along) const {
    *levels = PointLightLevels();
    if (!fLit)
        return;
    const float x = float(point.x) / 256, y = float(point.y) / 256, z = float(point.z) / 256;
    const float w = float(along) / 256;
    ComputeLevels(Vector3(x, 2 * y, z), Vector3(x, y - w * fAxisA, z - w * fAxisB), *levels);
}

// Takes the position as given, with no field doubling, and answers default levels when unlit.
void CylinderLight::VerticalUntumbleLightPixel(const Vector3& point,
                                               PointLightLevels* levels) const {
    *levels = PointLightLevels();
    if (fLit)
        ComputeLevels(point, Vector3(point.x, 0, point.z), *levels);
}

ZKT_END_NAMESPACE
