/*
 * Turns a light's data blocks into a scene position, a direction and lookup tables, then works out
 * how much light a scene point gets and how far other layers' shadows darken it. The level methods
 * share one diffuse term, plane distance over point distance, which they scale by an angular
 * falloff or extend with a specular term. They rely on the layer plane and distance that the lit
 * layer's light sets. Shadows need an order of calls: the layer tables, the shadow array, one
 * set-up per slot, and then the lookups.
 */
#include "ThreeDLight.h"

#include "image/PixWorld.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;
// Levels leave the 16.16 products on the build's scale.
constexpr int kLevelShift = ZKT_IS_16BIT ? 9 : 16;
constexpr UInt32 kByteShadow = CastShadow::kFullShadow;

float Length(const Vector3& v) {
    return float(std::sqrt(double(v.x * v.x + v.y * v.y + v.z * v.z)));
}

// Divided by its length; a zero vector stays.
Vector3 Normalised(const Vector3& v) {
    const float n = Length(v);
    return n > 0 ? Vector3(v.x / n, v.y / n, v.z / n) : v;
}

// The level after a byte shadow amount u: the strength's factors darken it.
UInt32 Darken(UInt32 level, UInt32 u, UInt32 fullFactor, UInt32 partialFactor) {
    if (u == 0)
        return level;
    // A full shadow takes its own factor, 256 minus the strength, so at strength 256 the level
    // drops to exactly 0.
    if (u >= kByteShadow)
        return UInt32((UInt64(level) * fullFactor) >> 8);
    // At strength 128 the partial factor is 8421632, so u = 128 gives t = 64 and a level of 256
    // falls to 192.
    const UInt32 t = UInt32((UInt64(u) * partialFactor) >> 24);
    return UInt32((UInt64(level) * (256 - t)) >> 8);
}

} // namespace

ThreeDLight::ThreeDLight(Host* host, const PixWorld& source, const PixWorld& dest,
                         SpotLightDataBlock& spot, LightApplyDataBlock& apply,
                         const Vector3* target, SInt32 lightIndex)
    : SpotLight(host, source, dest, source, nullptr, spot, apply, nullptr) {
    try {
        fLightKind = spot.lightType;
        fCastsShadows = apply.flag != 0;
        fLightIndex = lightIndex;

        const bool fields = host != nullptr && host->GetFieldRendering();
        fScenePosition =
            Vector3(spot.cameraCol, spot.cameraRow * (fields ? 2.0f : 1.0f), -spot.cameraHeight);
        const float aspect = host != nullptr ? host->GetPixelAspect() : 1.0f;
        // The block's height is the one the spot light scaled for a far light.
        fSourcePoint = Vector3(sourceCol * aspect, sourceRow, -spot.sourceHeight);

        // Without a target the aim is the light itself, so the axis is zero and the direction
        // takes the fallback below.
        const Vector3 aim = target != nullptr ? *target : fSourcePoint;
        // Runs from the target to the light. Heights are stored as negative z, so a light straight
        // above its target has direction (0, 0, -1).
        const Vector3 v = fSourcePoint - aim;
        const float n = Length(v);
        // A target on the light: the light looks straight down on the layer.
        fDirection = n > 0 ? Vector3(v.x / n, v.y / n, v.z / n) : Vector3(0, 0, -1);
        axisCol = fDirection.x;
        axisRow = fDirection.y;
        axisZ = fDirection.z;

        const double intensity = std::trunc(double(apply.lightIntensity));
        // Unclamped above; a negative intensity is no light.
        SetLightIntensity(intensity > 0 ? UInt32(std::min(intensity, 4294967295.0)) : 0);

        fAxis = aim - fSourcePoint;
        fSweepAngle = float(double(spot.sweepAngle) * kPi / 180);

        if (fLightKind == 2) {
            // With no distance to the target atan2 still gives an angle, a quarter turn for a
            // positive width, where a plain division would fail.
            const double d = double(Length(fAxis));
            const double w = dest.Valid() ? double(dest.Width()) : 0;
            SetConeHalfAngle(float(std::atan2(w * double(spot.sweepWidth) / 2.0, d)));
            fAxisPlane.reset(new Plane(fSourcePoint, aim));
            const Vector3& nrm = fAxisPlane->normal;
            const float c = float(std::cos(double(fSweepAngle)));
            const float s = float(std::sin(double(fSweepAngle)));
            // Takes the part along the plane's normal out of the sweep vector (c, s, 0), so the
            // line lies in the axis plane. For a normal along z, h is 0 and a 90 degree sweep
            // gives about (0, 1, 0).
            const float h = nrm.x * c + nrm.y * s + nrm.z * 0;
            fSweepDirection = Normalised(Vector3(c - nrm.x * h, s - nrm.y * h, 0 - nrm.z * h));
        }

        // Without a specular intensity there is no table, and NoFalloffLevel then returns the
        // diffuse part alone.
        if (!(apply.specularIntensity == 0)) {
            fSpecularTable.reset(new SInt32[kSpecularEntries]);
            for (SInt32 i = 0; i < kSpecularEntries; ++i) {
                double p = std::pow(double(float(i) * 0.01f), double(apply.specularFalloff));
                // A negative falloff raises the power above 1, without limit at i = 0; the clamp
                // keeps every entry at 65536 or less. With falloff 2, entry 50 is 0.25, stored as
                // 16384.
                if (p > 1 || std::isnan(p))
                    p = 1;
                fSpecularTable[size_t(i)] = SInt32(std::trunc(float(p) * 65536.0f + 0.5f));
            }
        }

#if ZKT_IS_16BIT
        // The same seven extra bits that the smaller level shift leaves at 16 bits: a mix of 256
        // becomes 32768.
        const long mix = long(std::trunc(double(apply.applyMix) * 128.0));
#else
        const long mix = long(std::trunc(double(apply.applyMix)));
#endif
        fLightApply = MakeLightApply(SInt32(apply.applyMode), apply.color, mix,
                                     long(std::trunc(double(apply.ambient))));

        // Beyond 0..256 the factors would brighten or wrap.
        fShadowStrength = std::clamp<SInt32>(apply.shadowStrength, 0, 256);
        fFullShadowFactor = UInt32(256 - fShadowStrength);
        // 65794 is 2^24 / 255 rounded up, so the shift by 24 in Darken divides by 255 without a
        // division.
        fPartialShadowFactor = UInt32(fShadowStrength) * 65794u;

        fSavedLightIntensity = GetLightIntensity();
        fSavedSpecularIntensity = GetSpecularIntensity();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws.
        FreeThreeDData();
        throw;
    }
}

ThreeDLight::~ThreeDLight() {
    FreeThreeDData();
}

void ThreeDLight::FreeThreeDData() {
    fCastShadows.reset();
    fLightApply.reset();
    fAxisPlane.reset();
    fSpecularTable.reset();
    fSlotKind.reset();
    fSlotOfLayer.reset();
    fLayerOfSlot.reset();
}

void ThreeDLight::AllocateLayerShadowTables(SInt32 layerCount) {
    const size_t n = size_t(std::max<SInt32>(layerCount, 0));
    // Kind 0 marks a slot not set up. The layer-of-slot table below starts without values, so an
    // entry may be read only after SetupCastShadow has written it.
    fSlotKind.reset(new UInt8[n]());
    fSlotOfLayer.reset(new SInt32[n]);
    std::fill(fSlotOfLayer.get(), fSlotOfLayer.get() + n, -1);
    fLayerOfSlot.reset(new SInt32[n]);
}

void ThreeDLight::AllocateCastShadows(SInt32 count) {
    if (!fCastsShadows)
        return;
    fCastShadowCount = count;
    // Nothing to cast, or no strength to cast with: casting is switched off for good, and later
    // set-up calls return at once.
    if (count <= 0 || fShadowStrength == 0) {
        fCastShadowCount = 0;
        fShadowStrength = 0;
        fCastsShadows = false;
        return;
    }
    fCastShadows.reset(new CastShadow[size_t(count)]);
    // The kind table was sized by the layer count but is indexed by slot, so count must not exceed
    // that layer count.
    if (fSlotKind)
        std::fill(fSlotKind.get(), fSlotKind.get() + count, UInt8(0));
}

void ThreeDLight::SetupCastShadow(ZSpaceLayer* caster, ZSpaceLayer* receiver, SInt32 slot,
                                  SInt32 casterIndex, SInt32 lightNumber) {
    if (fShadowStrength == 0 || !fCastsShadows)
        return;
    CastShadow* shadow = GetCastShadow(slot);
    if (shadow == nullptr)
        return;
    const PixWorld* dest = GetDest();
    const ShortRect box = dest != nullptr ? dest->Box() : ShortRect();
    // Runs before the tables are written, so if it throws they keep their former entries for this
    // slot.
    shadow->Setup(GetHost(), caster, receiver, box, fSourcePoint, fShadowStrength, fLightIndex,
                  lightNumber);
    if (fSlotKind)
        fSlotKind[size_t(slot)] = shadow->GetCasterFlag() != 0 ? 2 : 1;
    // A caster set up in several slots keeps only the last one here, while each slot keeps its
    // caster.
    if (fSlotOfLayer && casterIndex >= 0)
        fSlotOfLayer[size_t(casterIndex)] = slot;
    if (fLayerOfSlot)
        fLayerOfSlot[size_t(slot)] = casterIndex;
}

void ThreeDLight::ApplyCastShadows(SInt32 line, SInt32 column, ZSpaceLayer* const* skipLayers,
                                   SInt32 skipCount, UInt32* level,
                                   ZSpaceResampleLayerBuffer* context) const {
    if (level == nullptr)
        return;
    // Each shadow darkens what the one before left, so at strength 128 two full shadows take 256
    // to 128 and then 64. ShadowedLevel unites the amounts first and would stop at 128.
    for (SInt32 i = 0; i < fCastShadowCount && *level != 0; ++i) {
        const CastShadow& shadow = fCastShadows[size_t(i)];
        if (skipLayers != nullptr &&
            std::find(skipLayers, skipLayers + std::max<SInt32>(skipCount, 0),
                      shadow.GetCaster()) != skipLayers + std::max<SInt32>(skipCount, 0))
            continue;
        const UInt32 a = shadow.ShadowAt(line, column, context);
        *level = Darken(*level, a, fFullShadowFactor, fPartialShadowFactor);
    }
}

SInt32 ThreeDLight::CastShadowLine(SInt32 slot, SInt32 a, SInt32 b, UInt8* c, UInt8* d,
                                   ZSpaceResampleLayerBuffer* e) const {
    const CastShadow* shadow = GetCastShadow(slot);
    // A slot out of range gives 0 and leaves both output bytes untouched.
    return shadow != nullptr ? shadow->ShadowLine(a, b, 0, c, d, e) : 0;
}

UInt32 ThreeDLight::DiffuseAt(float dist) const {
    const UInt32 id = GetLightIntensity();
    if (id == 0)
        return 0;
    // At the light itself the plane distance is 0 too: full light.
    const float ratio = dist > 0 ? fPlaneDistance / dist : 1.0f;
    // The ratio is the cosine of the angle of incidence: with the plane 100 away and the point 200
    // away, intensity 256 gives 128. While the plane distance is still 0, points away from the
    // light get nothing.
    const float v = float(id) * ratio;
    return v > 0 ? UInt32(std::min(double(v), 4294967295.0)) : 0;
}

UInt32 ThreeDLight::SpotLevel(const Vector3& p) const {
    const Vector3 d = fSourcePoint - p;
    const float dist = Length(d);
    if (!(dist > 0))
        return DiffuseAt(dist) << (16 - kLevelShift);
    // Cosine of the angle off the light's axis; zero or less means the point lies beside or behind
    // the light. Rounding can push it past 1, which is taken as full light without asking the
    // falloff.
    const float c = Dot3(d, fDirection) / dist;
    if (c <= 0)
        return 0;
    const SInt32 f = c >= 1 ? SInt32(0x10000) : FalloffCos(c);
    if (f <= 0)
        return 0;
    return UInt32((UInt64(DiffuseAt(dist)) * UInt64(f)) >> kLevelShift);
}

UInt32 ThreeDLight::NoFalloffLevel(const Vector3& p) const {
    const Vector3 d = fSourcePoint - p;
    const float dist = Length(d);
    const UInt32 diffuse = DiffuseAt(dist) << (16 - kLevelShift);
    const SInt32 is = GetSpecularIntensity();
    if (is == 0 || !fSpecularTable || fLayerPlane == nullptr || !(dist > 0))
        return diffuse;
    const Vector3 l(d.x / dist, d.y / dist, d.z / dist);
    // Points from the eye to the surface, so a mirror reflection gives a cosine near -1; the
    // absolute value below makes that the brightest case.
    const Vector3 v = Normalised(p - fScenePosition);
    const Vector3& n = fLayerPlane->normal;
    const float ln = 2 * Dot3(l, n);
    const Vector3 r(ln * n.x - l.x, ln * n.y - l.y, ln * n.z - l.z);
    const float c = std::min(std::fabs(Dot3(r, v)), 1.0f);
    // Table position in 16.16: c = 0.505 gives 50.5, so entry 50 and f = 128, halfway to entry 51.
    // At c = 1 the index is 100 with no fraction, so nothing past the end is read.
    const SInt32 t = SInt32(std::trunc(double(c) * 100.0 * 65536.0 + 0.5));
    const SInt32 i = std::min(t >> 16, kSpecularEntries - 1), f = (t >> 8) & 255;
    const SInt32* table = fSpecularTable.get();
    SInt64 h = table[i];
    if (f != 0 && i + 1 < kSpecularEntries)
        h += (SInt64(table[i + 1] - table[i]) * f) >> 8;
    return diffuse + UInt32(std::max<SInt64>((h * is) >> kLevelShift, 0));
}

UInt32 ThreeDLight::LineLightLevel(const Vector3& p) const {
    const Vector3 d = fSourcePoint - p;
    const float dist = Length(d);
    const Vector3 u = Normalised(d);
    const Vector3& axis = fSweepDirection;
    const float ua = Dot3(u, axis);
    // Dropping the part along the sweep line leaves the angle across it, so the falloff does not
    // change along the line. A point at the light itself gives a zero vector and level 0, unlike
    // in SpotLevel.
    const Vector3 w = Normalised(Vector3(u.x - ua * axis.x, u.y - ua * axis.y, u.z - ua * axis.z));
    const float c = Dot3(w, fDirection);
    if (c <= 0)
        return 0;
    const SInt32 f = c >= 1 ? SInt32(0x10000) : FalloffCos(c);
    if (f <= 0)
        return 0;
    return UInt32((UInt64(DiffuseAt(dist)) * UInt64(f)) >> kLevelShift);
}

UInt32 ThreeDLight::ShadowedLevel(SInt32 line, SInt32 column, UInt32 level,
                                  ZSpaceResampleLayerBuffer* buffer) const {
    if (fCastShadowCount <= 0 || !fCastShadows)
        return level;
    // Clamped before use, since the unsigned subtractions below would wrap for a larger amount.
    UInt32 u = std::min(fCastShadows[0].ShadowAt(line, column, buffer), kByteShadow);
    for (SInt32 i = 1; i < fCastShadowCount && u < kByteShadow; ++i) {
        const UInt32 v =
            std::min(fCastShadows[size_t(i)].ShadowAt(line, column, buffer), kByteShadow);
        // Screen union: the unshadowed parts multiply, and 32897 / 2^23 stands for 1 / 255. Two
        // amounts of 128 leave 127 * 127 / 255 = 63, so u becomes 192.
        u = kByteShadow - UInt32((UInt64(kByteShadow - u) * (kByteShadow - v) * 32897) >> 23);
    }
    return Darken(level, u, fFullShadowFactor, fPartialShadowFactor);
}

UInt32 ThreeDLight::AttenuateLevel(UInt32 u, UInt32 level) const {
    // The last step of ShadowedLevel, for an amount the caller already has.
    return Darken(level, std::min(u, kByteShadow), fFullShadowFactor, fPartialShadowFactor);
}

ZKT_END_NAMESPACE
