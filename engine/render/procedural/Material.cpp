/*
 * Fills a material from an effect's numbered parameters and works out the float colours derived
 * from its ambient one. GetMaterial is the centre: the group's mode picks the custom fields or a
 * preset reader, and the effect's opacity is applied last. GetSavedMaterial and PreviewGetMaterial
 * only choose the group and whether that last step happens. Percentages become fractions as they
 * are read, while shininess stays as entered.
 */
#include "Material.h"

#include "foundation/ChannelMath.h"
#include "params/BaseKeyFrame.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Group 2 with nn 0x0B gives 0x03EE200B. Groups 0 to 15 fit the hex digit at bits 12 to 15; a
// larger one would run into the base.
uint32_t Id(int group, int nn) {
    return (uint32_t(group) << 12) | CMaterial::kParamBase | uint32_t(nn);
}

float Value(BaseKeyFrame& k, int group, int nn) {
    return k.GetParamValue(Id(group, nn)).GetFloat();
}

float Fraction(BaseKeyFrame& k, int group, int nn) {
    return Value(k, group, nn) * 0.01f;
}

UInt16 Channel16(EngineChannel c) {
#if ZKT_IS_16BIT
    // A channel of 32768 doubles to 65536, which would wrap to 0 in 16 bits, hence the cap.
    return UInt16(std::min(SInt32(c) * 2, 65535));
#else
    // 257 takes 255 exactly to 65535, where a shift by 8 would stop at 65280.
    return UInt16(c * 257);
#endif
}

MaterialColor ColorOf(BaseKeyFrame& k, int group, int nn) {
    const EnginePixel p = k.GetParamValue(Id(group, nn)).GetColor();
    return {Channel16(p.red), Channel16(p.green), Channel16(p.blue)};
}

} // namespace

void PixColorToFRGBColor(const EnginePixel& pixel, FRGBColor& colour) {
    const float full = float(kEngineChannelMax);
    colour.red = float(pixel.red) / full;
    colour.green = float(pixel.green) / full;
    colour.blue = float(pixel.blue) / full;
}

void CMaterial::GetSpecularDiffuseFromAmbient(float whiteness) {
    // Diffuse and specular copy the ambient colour before ka scales it, so the scaling stays last,
    // and fKa has to be set beforehand. Ambient red 0.8, whiteness 0.5 and ka 0.5 give diffuse
    // 0.8, specular 1 and ambient 0.4.
    fDiffuse = fAmbient;
    fSpecular.red = std::min(fAmbient.red + whiteness, 1.0f);
    fSpecular.green = std::min(fAmbient.green + whiteness, 1.0f);
    fSpecular.blue = std::min(fAmbient.blue + whiteness, 1.0f);
    fAmbient.red *= fKa;
    fAmbient.green *= fKa;
    fAmbient.blue *= fKa;
}

void CMaterial::GetGeneralMaterial(int g, BaseKeyFrame& k) {
    fAmbientColor = ColorOf(k, g, 0x01);
    fKa = Fraction(k, g, 0x02);
    fDiffuseColor = ColorOf(k, g, 0x03);
    fKd = Fraction(k, g, 0x04);
    fSpecularColor = ColorOf(k, g, 0x05);
    fKs = Fraction(k, g, 0x06);
    fShininess = Value(k, g, 0x07);
    fSpare = Fraction(k, g, 0x08);
    fOpacity = Fraction(k, g, 0x0A);
}

void CMaterial::ReadPreset(int g, BaseKeyFrame& k, int ambientColor, int diffuseColor,
                           int specularColor, int ka, int kd, int ks, int shininess, int spare) {
    fAmbientColor = ColorOf(k, g, ambientColor);
    fDiffuseColor = ColorOf(k, g, diffuseColor);
    fSpecularColor = ColorOf(k, g, specularColor);
    fKa = Fraction(k, g, ka);
    fKd = Fraction(k, g, kd);
    fKs = Fraction(k, g, ks);
    fShininess = Value(k, g, shininess);
    fSpare = Fraction(k, g, spare);
    // Full unless the caller sets it afterwards, as glass does.
    fOpacity = 1.0f;
}

void CMaterial::GetMatteMaterial(int g, BaseKeyFrame& k) {
    fAmbientColor = fDiffuseColor = fSpecularColor = ColorOf(k, g, 0x0B);
    fKa = Fraction(k, g, 0x0C);
    fKd = Fraction(k, g, 0x0D);
    fKs = 0;
    fShininess = 0;
    fSpare = 0;
    fOpacity = 1.0f;
}

void CMaterial::GetPlasticMaterial(int g, BaseKeyFrame& k) {
    ReadPreset(g, k, 0x0E, 0x0E, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13);
    // Replaces the specular colour just read from 0x0E, so it has to follow ReadPreset.
    fSpecularColor = {65535, 65535, 65535};
}

void CMaterial::GetGoldMaterial(int g, BaseKeyFrame& k) {
    ReadPreset(g, k, 0x14, 0x16, 0x18, 0x15, 0x17, 0x19, 0x1A, 0x1B);
}

void CMaterial::GetAluminumMaterial(int g, BaseKeyFrame& k) {
    ReadPreset(g, k, 0x1C, 0x1C, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21);
}

void CMaterial::GetCopperMaterial(int g, BaseKeyFrame& k) {
    ReadPreset(g, k, 0x22, 0x24, 0x26, 0x23, 0x25, 0x27, 0x28, 0x29);
}

void CMaterial::GetIronMaterial(int g, BaseKeyFrame& k) {
    ReadPreset(g, k, 0x2A, 0x2C, 0x2E, 0x2B, 0x2D, 0x2F, 0x30, 0x31);
}

void CMaterial::GetGlassMaterial(int g, BaseKeyFrame& k) {
    ReadPreset(g, k, 0x32, 0x32, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37);
    fOpacity = Fraction(k, g, 0x38);
}

void CMaterial::GetPresetMaterial(int g, int preset, BaseKeyFrame& k) {
    switch (preset) {
    case kMatte:
        GetMatteMaterial(g, k);
        break;
    case kPlastic:
        GetPlasticMaterial(g, k);
        break;
    case kGold:
        GetGoldMaterial(g, k);
        break;
    case kAluminum:
        GetAluminumMaterial(g, k);
        break;
    case kCopper:
        GetCopperMaterial(g, k);
        break;
    case kIron:
        GetIronMaterial(g, k);
        break;
    case kGlass:
        GetGlassMaterial(g, k);
        break;
    // An unlisted preset leaves the fields as they were.
    default:
        break;
    }
}

void CMaterial::GetMaterial(int g, BaseKeyFrame& k, bool keepOpacity) {
    const uint32_t base = uint32_t(g) << 12;
    if (k.GetParamValue(base | kModeSelector).GetUInt32() == 0)
        GetPresetMaterial(g, k.GetParamValue(base | kPresetSelector).GetLong(), k);
    else
        GetGeneralMaterial(g, k);
    // Glass at 50 percent under an effect opacity of 50 ends at 0.25. kOpacity carries no group,
    // so one value serves them all.
    if (!keepOpacity)
        fOpacity = fOpacity * k.GetParamValue(kOpacity).GetFloat() * 0.01f;
}

void CMaterial::GetSavedMaterial(BaseKeyFrame& k) {
    GetMaterial(0, k, false);
}

unsigned long CMaterial::GetMaterialFace(BaseKeyFrame& k) {
    // The selector counts against the groups: 1 reads the entry of group 2, at 0x03EE2CCA. It has
    // to be 0 to 3, as the unsigned subtraction would otherwise wrap.
    const uint32_t v = k.GetParamValue(kFaceSelector).GetUInt32();
    return k.GetParamValue(((3u - v) << 12) | kFaceGroup).GetUInt32();
}

void CMaterial::PreviewGetMaterial(BaseKeyFrame& k, bool firstGroup) {
    const int group = firstGroup ? 0 : int(GetMaterialFace(k));
    GetMaterial(group, k, true);
}

ZKT_END_NAMESPACE
