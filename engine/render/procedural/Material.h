// The lighting model of bump-mapped surfaces: a colour in floats, the
// material a surface is shaded with, and how a material is read from an
// effect's parameter groups (custom or one of seven presets).
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;

struct FRGBColor {
    float red = 0;
    float green = 0;
    float blue = 0;
};

// The pixel's colour channels as fractions of full; alpha is ignored.
void PixColorToFRGBColor(const EnginePixel& pixel, FRGBColor& colour);

// A colour as a material keeps it: 16 bits per channel, 65535 full.
struct MaterialColor {
    UInt16 red = 0;
    UInt16 green = 0;
    UInt16 blue = 0;
};

class CMaterial {
public:
    // Group g's parameter nn is (g << 12) | 0x03EE00nn.
    static constexpr uint32_t kParamBase = 0x03EE0000;
    static constexpr uint32_t kOpacity = 0x03EE0003;
    static constexpr uint32_t kModeSelector = 0x03EE0CC6;
    static constexpr uint32_t kPresetSelector = 0x03EE0CC8;
    static constexpr uint32_t kFaceSelector = 0x03EE0CC9;
    static constexpr uint32_t kFaceGroup = 0x03EE0CCA;

    enum Preset { kMatte = 0, kPlastic, kGold, kAluminum, kCopper, kIron, kGlass };

    MaterialColor fAmbientColor;
    MaterialColor fDiffuseColor;
    MaterialColor fSpecularColor;
    FRGBColor fAmbient;
    FRGBColor fDiffuse;
    FRGBColor fSpecular;
    float fShininess = 0; // as entered; the specular exponent is five times it
    float fSpare = 0;     // read with the material, unused by the shading
    float fKd = 0;
    float fKs = 0;
    float fKa = 0;
    float fOpacity = 0;

    // From the ambient colour just stored: diffuse the same, specular
    // whitened by whiteness (held to 1), ambient scaled by ka.
    void GetSpecularDiffuseFromAmbient(float whiteness);

    // Unless keepOpacity, the opacity is multiplied by the effect's opacity.
    void GetMaterial(int group, BaseKeyFrame& keyFrame, bool keepOpacity);
    void GetSavedMaterial(BaseKeyFrame& keyFrame);
    // The group of the selected face.
    static unsigned long GetMaterialFace(BaseKeyFrame& keyFrame);
    void PreviewGetMaterial(BaseKeyFrame& keyFrame, bool firstGroup);

private:
    void GetGeneralMaterial(int group, BaseKeyFrame& keyFrame);
    void GetMatteMaterial(int group, BaseKeyFrame& keyFrame);
    void GetPlasticMaterial(int group, BaseKeyFrame& keyFrame);
    void GetGoldMaterial(int group, BaseKeyFrame& keyFrame);
    void GetAluminumMaterial(int group, BaseKeyFrame& keyFrame);
    void GetCopperMaterial(int group, BaseKeyFrame& keyFrame);
    void GetIronMaterial(int group, BaseKeyFrame& keyFrame);
    void GetGlassMaterial(int group, BaseKeyFrame& keyFrame);
    void GetPresetMaterial(int group, int preset, BaseKeyFrame& keyFrame);
    // A preset's three colours from three IDs, its four fractions and shininess.
    void ReadPreset(int group, BaseKeyFrame& keyFrame, int ambientColor, int diffuseColor,
                    int specularColor, int ka, int kd, int ks, int shininess, int spare);
};

ZKT_END_NAMESPACE
