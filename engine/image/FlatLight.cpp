#include "FlatLight.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

SInt32 Amount(float percent, float factor) {
    return pixdetail::TruncToInt32(percent * factor);
}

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
    auto scale = [ambient](SInt32 c) {
        return Channel(std::min<SInt32>(kEngineChannelMax, (c * ambient) >> 8));
    };
    pixel->red = scale(pixel->red);
    pixel->green = scale(pixel->green);
    pixel->blue = scale(pixel->blue);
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

void BaseLight::SetUpAmounts(float ambient, float diffuse, float specular, float shininess,
                             const Pix32& colour) {
    fAmbient = Amount(ambient, 2.565f);
    fDiffuse = Amount(diffuse, 2.565f);
    fSpecular = Amount(specular, 2.565f);
    fShininess = Amount(shininess * 2, 2.565f);
    fColour = colour;
    fAmbient256 = fAmbient << 8;
    fAmbientNotFull = fAmbient != 256;
    fHasDiffuse = fDiffuse != 0;
    fHasSpecular = fSpecular != 0;
    fAmbientOnly = fAmbient != 256 && fDiffuse == 0 && fSpecular == 0;
    fColoured = !(colour.red == 255 && colour.green == 255 && colour.blue == 255);
}

void FlatLight::LightPixel(EnginePixel* pixel, float, float, float, float) const {
    if (fAmbientOnly)
        ScaleByAmbient(pixel, fAmbient);
}

void FlatLight::LightPixel(EnginePixel* pixel, float, float) const {
    if (fAmbientOnly)
        ScaleByAmbient(pixel, fAmbient);
}

ZKT_END_NAMESPACE
