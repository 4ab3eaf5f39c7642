/*
 * Checks the shading of point, distant and spot lights, and the reading of materials from key
 * frames. For the lights, vectors are built in double and narrowed by F for the call, while
 * Expected works out the same shade in double and ExpectShade compares it with both the float
 * colour and the pixel returned. The arrays and colours are reused within a test, so Expected has
 * to refill want before the ExpectShade that reads it. For the materials, Groups stores values
 * that encode their own ID, so a field filled from the wrong ID shows up as a wrong number.
 */
#include "render/procedural/BumpLight.h"
#include "render/procedural/Material.h"

#include "StoredKeyFrame.h"
#include "foundation/ChannelMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

constexpr double kMax = kEngineChannelMax;

// The 16-bit material channel of an 8-bit colour channel c.
int Stored(UInt8 c) {
#if ZKT_IS_16BIT
    // The channel is doubled to reach the 16-bit scale; the cap keeps a full channel from passing
    // 65535.
    return std::min(2 * int(EnginePixel(Pix32(255, c, c, c)).red), 65535);
#else
    // 257 repeats the byte in both halves of the word, so 255 becomes exactly 65535 and 0 stays 0.
    return c * 257;
#endif
}

// The three channels differ within each colour, so a mix-up of channels changes the result.
// Expected leaves ka out: its ambient colour goes in unweighted, whatever ka is.
CMaterial Lit(float ka, float kd, float ks, float shininess) {
    CMaterial m;
    m.fAmbient = {0.1f, 0.2f, 0.05f};
    m.fDiffuse = {0.8f, 0.5f, 0.3f};
    m.fSpecular = {1.0f, 0.9f, 0.7f};
    m.fKa = ka;
    m.fKd = kd;
    m.fKs = ks;
    m.fShininess = shininess;
    return m;
}

struct V {
    double x, y, z;
};
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector comes back unchanged instead of being divided by its zero length.
V Unit(V v) {
    const double l = std::sqrt(Dot(v, v));
    return l > 0 ? V{v.x / l, v.y / l, v.z / l} : v;
}
Vector3 F(V v) {
    return {float(v.x), float(v.y), float(v.z)};
}

// ambient + diffuse (L.N) + specular (N.H)^(5 shininess), weighted, held to 1.
void Expected(const CMaterial& m, const FRGBColor& light, V n, V l, V h, double w, double out[3]) {
    const double a[3] = {m.fAmbient.red, m.fAmbient.green, m.fAmbient.blue};
    const double d[3] = {m.fDiffuse.red, m.fDiffuse.green, m.fDiffuse.blue};
    const double s[3] = {m.fSpecular.red, m.fSpecular.green, m.fSpecular.blue};
    const double c[3] = {light.red, light.green, light.blue};
    // Both cosines may be negative, when the light or the half vector lies behind the surface; the
    // tests below then drop the term.
    const double ld = Dot(l, n), sh = Dot(n, h);
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i];
        if (w != 0 && m.fKd != 0 && ld > 0)
            out[i] += d[i] * c[i] * ld * m.fKd * w;
        // sh > 0 matters even for exponent 0: pow(0, 0) is 1, which would give a zero normal a
        // highlight, and a negative base with a fractional exponent gives NaN.
        if (w != 0 && m.fKs != 0 && sh > 0)
            out[i] += s[i] * c[i] * std::pow(sh, m.fShininess * 5.0) * m.fKs * w;
        // Each channel is capped on its own, after all terms are added. With kd 3 and light red
        // 0.9, red reaches 0.1 + 0.8 x 0.9 x 3 = 2.26 before the highlight and ends at 1.
        out[i] = std::min(out[i], 1.0);
    }
}

// Callers pass the shading call as p and the colour it writes as r. Since r is a reference, it is
// read here only after that call has finished, whatever order the arguments are evaluated in.
void ExpectShade(const EnginePixel& p, const FRGBColor& r, const double want[3]) {
    EXPECT_NEAR(want[0], r.red, 1e-5);
    EXPECT_NEAR(want[1], r.green, 1e-5);
    EXPECT_NEAR(want[2], r.blue, 1e-5);
    EXPECT_EQ(kEngineChannelMax, p.alpha);
    // The wanted channel is truncated, not rounded. One level is allowed because float and double
    // can fall on either side of a whole number.
    EXPECT_NEAR(int(want[0] * kMax), p.red, 1);
    EXPECT_NEAR(int(want[1] * kMax), p.green, 1);
    EXPECT_NEAR(int(want[2] * kMax), p.blue, 1);
}

TEST(CLightBase, ShadingTermsWeightsAndClamp) {
    CPointLight light;
    light.fColor = {0.9f, 1.0f, 0.6f};
    const V up{0, 0, 1};
    const struct {
        CMaterial m;
        V n, l, h;
        float weight;
    } cases[] = {
        {Lit(0.3f, 0.7f, 0.5f, 4), up, Unit({0.3, 0.2, 1}), Unit({0.1, 0.1, 1}), 1},
        {Lit(0.3f, 0.7f, 0.5f, 4), up, Unit({0.3, 0.2, 1}), Unit({0.1, 0.1, 1}), 0}, // ambient only
        {Lit(0.3f, 0.7f, 0.5f, 4), up, Unit({0.3, 0.2, -1}), Unit({0.1, 0.1, 1}), 1}, // faces away
        {Lit(0.3f, 0.7f, 0.5f, 4), up, Unit({0.3, 0.2, 1}), Unit({0.1, 0.1, -1}),
         0.5f},                                                                 // no specular
        {Lit(0.3f, 0.7f, 0.5f, 0), up, Unit({1, 0, 1}), Unit({1, 1, 1}), 0.6f}, // exponent 0
        {Lit(0.3f, 0, 0, 3), up, up, up, 1},                                    // no intensities
        {Lit(0.3f, 3, 2, 1), up, up, up, 1},                                    // above 1
        {Lit(0.3f, 0.7f, 0.5f, 2), {0, 0, 0}, up, up, 1},                       // zero normal
    };
    for (const auto& c : cases) {
        CMaterial m = c.m;
        FRGBColor r;
        const EnginePixel p = light.GetShaded(F(c.n), F(c.l), F(c.h), m, c.weight, r);
        double want[3];
        Expected(m, light.fColor, c.n, c.l, c.h, c.weight, want);
        ExpectShade(p, r, want);
    }
    // Exponent 0 in numbers: 0.05 + 0.7 x cos 45 x 0.3 x 0.6 x 0.6 + 0.7 x 0.6 x 0.5 x 0.6.
    CMaterial m = Lit(0.3f, 0.7f, 0.5f, 0);
    FRGBColor r;
    // This check bypasses Expected, so a mistake shared with that helper would still show. The sum
    // is 0.05 + 0.0535 + 0.126, about 0.2295.
    light.GetShaded({0, 0, 1}, F(Unit({1, 0, 1})), F(Unit({1, 1, 1})), m, 0.6f, r);
    EXPECT_NEAR(0.05 + 0.3 * 0.6 * std::sqrt(0.5) * 0.7 * 0.6 + 0.7 * 0.6 * 0.5 * 0.6, r.blue,
                1e-6);
}

TEST(CLightBase, SpotConeWeight) {
    CSpotLight spot;
    spot.fDirection = {0, 0, 1};
    spot.fCutOffCosine = 0.5f;
    spot.fFullOnCosine = 0.9f;
    // The smooth step between the two cosines: 0.7 lies halfway from 0.5 to 0.9, so t is 0.5 and
    // the weight 0.25 x 2 = 0.5. The vectors are not unit length on purpose: the plain dot product
    // with the direction, here z, counts as the cosine.
    const double t = (0.7 - 0.5) / 0.4;
    const struct {
        Vector3 v;
        double weight;
    } cases[] = {{{0, 0, 1}, 1},     {{0, 0.6f, 0.9f}, 1}, {{0, 0, 0.7f}, t * t * (3 - 2 * t)},
                 {{1, 0, 0.49f}, 0}, {{0, 0, 0.5f}, 0},    {{0, 0, -1}, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.weight, spot.GetAttenuation(c.v), 1e-6) << c.v.z;
    // Full-on not above the cut-off: a hard edge.
    spot.fFullOnCosine = 0.4f;
    // With a hard edge the cut-off itself is fully lit, whereas in the smooth case above a cosine
    // of exactly 0.5 gave 0.
    EXPECT_EQ(0.0f, spot.GetAttenuation({0, 0, 0.49f}));
    EXPECT_EQ(1.0f, spot.GetAttenuation({0, 0, 0.5f}));
    // A cut-off at or below 0 gives no light.
    spot.fCutOffCosine = 0;
    EXPECT_EQ(0.0f, spot.GetAttenuation({0, 0, 1}));
}

TEST(CLightBase, TheThreeLightsFindTheirVectors) {
    const FRGBColor colour{0.8f, 0.7f, 1.0f};
    const V normal = Unit({0.2, -0.1, 1});
    const V point{3, -2, 0.5};
    const V view = Unit({0.4, 0.1, 1});
    const V fixed{0, 0, 1};
    const auto half = [](V a, V b) {
        return Unit({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
    };
    CMaterial m = Lit(0.2f, 0.6f, 0.8f, 3);
    FRGBColor r;
    double want[3];

    CPointLight pointLight;
    pointLight.fColor = colour;
    pointLight.fPosition = {10, 5, 20};
    // The direction runs from the surface point to the light: (10, 5, 20) - (3, -2, 0.5).
    const V l = Unit({7, 7, 19.5});
    Expected(m, colour, normal, l, half(l, fixed), 1, want);
    ExpectShade(pointLight.GetShadedColorWithFixedView(F(normal), F(point), m, r), r, want);
    Expected(m, colour, normal, l, half(l, view), 1, want);
    ExpectShade(pointLight.GetShadedColor(F(normal), F(point), F(view), m, r), r, want);

    CDistantLight distant;
    distant.fColor = colour;
    const V dir = Unit({-0.5, 0.3, 1});
    distant.fDirection = F(dir);
    // The half vector is derived from fDirection, so this call has to follow any change of
    // direction.
    distant.GetHVector();
    // The midpoint of the light direction and the fixed view (0, 0, 1), made unit length.
    const V h = Unit({0.5 * dir.x, 0.5 * dir.y, 0.5 + 0.5 * dir.z});
    EXPECT_NEAR(h.x, distant.fHalfVector.x, 1e-6);
    EXPECT_NEAR(h.z, distant.fHalfVector.z, 1e-6);
    Expected(m, colour, normal, dir, h, 1, want);
    ExpectShade(distant.GetShadedColorWithFixedView(F(normal), F(point), m, r), r, want);
    Expected(m, colour, normal, dir, half(dir, view), 1, want);
    ExpectShade(distant.GetShadedColor(F(normal), F(point), F(view), m, r), r, want);

    CSpotLight spot;
    spot.fColor = colour;
    spot.fPosition = pointLight.fPosition;
    spot.fDirection = F(Unit({0.3, 0.35, 1}));
    spot.fCutOffCosine = 0.9f;
    spot.fFullOnCosine = 0.999f;
    const double c = Dot(Unit({0.3, 0.35, 1}), l);
    const double t = (c - 0.9) / (0.999 - 0.9);
    // The formula for the weight holds only between the two cosines. Here c is about 0.9987 and t
    // about 0.997; moving the light or narrowing the cone could leave that band, so the test stops
    // first.
    ASSERT_GT(t, 0);
    ASSERT_LT(t, 1);
    Expected(m, colour, normal, l, half(l, view), t * t * (3 - 2 * t), want);
    ExpectShade(spot.GetShadedColor(F(normal), F(point), F(view), m, r), r, want);

    // At the light's position: no diffuse, the fixed view's half vector (0, 0, 1).
    Expected(m, colour, normal, {0, 0, 0}, fixed, 1, want);
    ExpectShade(pointLight.GetShadedColorWithFixedView(F(normal), pointLight.fPosition, m, r), r,
                want);
    // A new light is black with full alpha and zero vectors.
    CPointLight fresh;
    EXPECT_EQ(255, fresh.fPixelColor.alpha);
    EXPECT_EQ(0, fresh.fPixelColor.red);
    EXPECT_EQ(0.0f, fresh.fDirection.z);
}

TEST(CMaterial, ColoursAndSpecularFromAmbient) {
    FRGBColor c;
    // The arguments are alpha, red, green, blue; the alpha of 7 must not affect the colour.
    PixColorToFRGBColor(EnginePixel(Pix32(7, 255, 51, 0)), c);
    EXPECT_FLOAT_EQ(1.0f, c.red);
    EXPECT_NEAR(51.0 / 255, c.green, 1e-4);
    EXPECT_FLOAT_EQ(0.0f, c.blue);

    for (float whiteness : {0.0f, 0.25f, 1.0f}) {
        CMaterial m;
        m.fKa = 0.4f;
        m.fAmbient = {0.2f, 0.9f, 0.5f};
        // Diffuse and specular come from the ambient colour before it is scaled by fKa: diffuse
        // green stays 0.9, while ambient red becomes 0.2 x 0.4 = 0.08. Specular adds the whiteness
        // and stops at 1, as 0.9 + 0.25 does.
        m.GetSpecularDiffuseFromAmbient(whiteness);
        EXPECT_FLOAT_EQ(0.9f, m.fDiffuse.green);
        EXPECT_FLOAT_EQ(std::min(0.2f + whiteness, 1.0f), m.fSpecular.red);
        EXPECT_FLOAT_EQ(std::min(0.9f + whiteness, 1.0f), m.fSpecular.green);
        EXPECT_FLOAT_EQ(0.08f, m.fAmbient.red);
        EXPECT_FLOAT_EQ(0.2f, m.fAmbient.blue);
    }
}

// Group g's nn.
uint32_t Id(int g, int nn) {
    // The group sits above the low 12 bits, so nn must stay below 0x1000: group 2 with 0xCC6 gives
    // 0x03EE2CC6.
    return (uint32_t(g) << 12) | 0x03EE0000u | uint32_t(nn);
}

// Every value of group g: colours at the colour IDs, nn + 0.5 elsewhere.
StoredKeyFrame Groups(int g) {
    StoredKeyFrame k;
    for (int nn = 1; nn <= 0x38; ++nn)
        k.fValues[Id(g, nn)] = float(nn) + 0.5f;
    for (int nn : {0x01, 0x03, 0x05, 0x0B, 0x0E, 0x14, 0x16, 0x18, 0x1C, 0x22, 0x24, 0x26, 0x2A,
                   0x2C, 0x2E, 0x32})
        k.fValues[Id(g, nn)] = Pix32(255, UInt8(nn), UInt8(2 * nn), UInt8(255 - nn));
    // Must come after the loops: in group 0 this is the same ID as nn 0x03, and the opacity has to
    // replace the colour stored there.
    k.fValues[0x03EE0003] = 40.0f; // the effect's opacity, percent
    return k;
}

void ExpectColour(int nn, const MaterialColor& c) {
    EXPECT_EQ(Stored(UInt8(nn)), c.red) << nn;
    EXPECT_EQ(Stored(UInt8(2 * nn)), c.green) << nn;
    EXPECT_EQ(Stored(UInt8(255 - nn)), c.blue) << nn;
}

TEST(CMaterial, PresetAndCustomMaterialsFromTheirGroup) {
    const struct {
        int preset; // -1 custom
        // Each column holds the nn its field is read from. 0 means the field ends up 0, and a
        // specular of -1 means white.
        int ambient, diffuse, specular, ka, kd, ks, shininess, spare;
        // The opacity before the effect's own is applied: 0.105 is the 10.5 percent stored at nn
        // 0x0A, and 0.565 the 56.5 percent at 0x38.
        float opacity;
    } cases[] = {
        {-1, 0x01, 0x03, 0x05, 0x02, 0x04, 0x06, 0x07, 0x08, 0.105f},
        {0, 0x0B, 0x0B, 0x0B, 0x0C, 0x0D, 0, 0, 0, 1},
        {1, 0x0E, 0x0E, -1, 0x0F, 0x10, 0x11, 0x12, 0x13, 1},
        {2, 0x14, 0x16, 0x18, 0x15, 0x17, 0x19, 0x1A, 0x1B, 1},
        {3, 0x1C, 0x1C, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 1},
        {4, 0x22, 0x24, 0x26, 0x23, 0x25, 0x27, 0x28, 0x29, 1},
        {5, 0x2A, 0x2C, 0x2E, 0x2B, 0x2D, 0x2F, 0x30, 0x31, 1},
        {6, 0x32, 0x32, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0.565f},
    };
    // Intensities are stored in percent, so nn 0x0C (12.5) becomes 0.125. Shininess is compared
    // unscaled further down.
    const auto fraction = [](int nn) { return nn == 0 ? 0.0f : (float(nn) + 0.5f) * 0.01f; };
    for (int g : {0, 2}) {
        for (const auto& c : cases) {
            StoredKeyFrame k = Groups(g);
            // 0xCC6 switches to the custom material; otherwise 0xCC8 holds the preset number.
            k.fValues[Id(g, 0xCC6)] = c.preset < 0 ? 1 : 0;
            k.fValues[Id(g, 0xCC8)] = std::max(c.preset, 0);
            for (bool keep : {true, false}) {
                SCOPED_TRACE(testing::Message() << "group " << g << " preset " << c.preset);
                CMaterial m;
                m.fAmbient = {0.25f, 0.5f, 0.75f};
                m.GetMaterial(g, k, keep);
                ExpectColour(c.ambient, m.fAmbientColor);
                // In group 0 the custom diffuse colour's ID is the effect's opacity.
                if (g != 0 || c.preset >= 0)
                    ExpectColour(c.diffuse, m.fDiffuseColor);
                if (c.specular < 0)
                    EXPECT_EQ(65535, m.fSpecularColor.green);
                else
                    ExpectColour(c.specular, m.fSpecularColor);
                EXPECT_FLOAT_EQ(fraction(c.ka), m.fKa);
                EXPECT_FLOAT_EQ(fraction(c.kd), m.fKd);
                EXPECT_FLOAT_EQ(fraction(c.ks), m.fKs);
                EXPECT_FLOAT_EQ(c.shininess == 0 ? 0.0f : float(c.shininess) + 0.5f, m.fShininess);
                EXPECT_FLOAT_EQ(fraction(c.spare), m.fSpare);
                // Without keep, the material's opacity is multiplied by the effect's 40 percent:
                // 0.105 becomes 0.042.
                EXPECT_NEAR(keep ? c.opacity : c.opacity * 0.4f, m.fOpacity, 1e-6);
                EXPECT_EQ(0.5f, m.fAmbient.green); // the float colours are left alone
            }
        }
    }
    // A preset outside 0..6 changes nothing.
    StoredKeyFrame k = Groups(0);
    k.fValues[Id(0, 0xCC8)] = 7;
    CMaterial m;
    m.fKa = 0.75f;
    m.GetMaterial(0, k, true);
    EXPECT_EQ(0.75f, m.fKa);
    EXPECT_EQ(0, m.fAmbientColor.red);
}

TEST(CMaterial, SavedAndPreviewMaterialsAndTheFace) {
    StoredKeyFrame k = Groups(0);
    k.fValues[Id(0, 0xCC6)] = 1; // custom
    CMaterial saved;
    saved.GetSavedMaterial(k);
    EXPECT_NEAR(0.105 * 0.4, saved.fOpacity, 1e-6);

    // The face selector v names the group (3 - v) << 12 | 0x03EE0CCA.
    k.fValues[0x03EE0CC9] = 1;
    // The selector value 1 leads to group 3 - 1 = 2, so the face is read from 0x03EE2CCA.
    k.fValues[Id(2, 0xCCA)] = 3;
    EXPECT_EQ(3ul, CMaterial::GetMaterialFace(k));
    StoredKeyFrame g3 = Groups(3);
    // insert leaves keys that are already present alone, so group 3's own values survive the merge
    // and only the selector and the other groups' keys are added.
    for (auto& v : k.fValues)
        g3.fValues.insert(v);
    g3.fValues[Id(3, 0xCC6)] = 1;
    CMaterial preview;
    preview.PreviewGetMaterial(g3, false);
    ExpectColour(0x01, preview.fAmbientColor);
    // 0.105 rather than 0.042 shows that the effect's 40 percent is not applied; the same holds
    // with the flag set to true.
    EXPECT_NEAR(0.105, preview.fOpacity, 1e-6); // opacity kept
    preview.PreviewGetMaterial(g3, true);
    EXPECT_NEAR(0.105, preview.fOpacity, 1e-6);
}

} // namespace
