// Lights, materials and the logic operation, for OpenGL and RenderMan.
#include "PixWorldTexture.h"
#include "RS3dHardwareManager.h"
#include "RS3dMaterial.h"
#include "RS3dRenderMan.h"
#include "RenderSystem3d.h"
#include "support/CLogger.h"
#include "support/LogString.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

// Turns the program's colours, lights and materials into calls for whichever renderer is active.
// ApplyLight and ApplyMaterial first check that the render mode is valid, send nothing of the
// light or material in pick mode, and then take either the RenderMan branch or the OpenGL branch.
// The RenderMan branch calls entry points fetched through Get and logs each call, with SendShader
// passing on the material's shaders. The OpenGL branch sets fixed-function state and hands the
// result of glGetError to KeepGLError. Lights sent to RenderMan share one running counter, which
// numbers them in the log.
ZKT_BEGIN_NAMESPACE

namespace {

// Values compared with RenderMode(). Only kPick and kRenderMan are singled out below, so every
// other valid mode takes the OpenGL path.
enum : UInt8 { kRenderMan = 1, kOffScreen = 2, kView = 3, kPick = 4 };

using namespace RiEntryPoints;
using ColorProc = void (*)(RtFloat*);
using LightSourceProc = void* (*)(RtToken, ...);
using AttributeProc = void (*)(RtToken, ...);
using ShaderProc = void (*)(RtToken, RtInt, RtToken[], RtPointer[]);

// Writes two decimals per component, so 0.999 appears in the log as 1.00 although the renderer
// received the exact value.
void LogColor(const char* word, const RtFloat c[3]) {
    CLogger::Log(LogString("%s [%.2f %.2f %.2f]", word, double(c[0]), double(c[1]), double(c[2])));
}

// Only typed arguments reach the renderer: one without a value would hand
// it a null pointer.
void SendShader(RiEntry entry, ShaderInfo& shader) {
    // The logged count covers all arguments, including those without a value that are dropped
    // below, so it can exceed the number sent.
    const int count = shader.ArgCount();
    CLogger::Log(LogString("%s %d", static_cast<const char*>(shader.fName), count));
    shader.Dump();
    char** names = shader.ArgNames();
    void** values = shader.ArgValues();
    // Names and values are filtered together so that index i in one still belongs to index i in
    // the other. With three arguments of which the second is null, two pairs are sent.
    std::vector<RtToken> sentNames;
    std::vector<RtPointer> sentValues;
    for (int i = 0; i < count; ++i) {
        if (!values[i])
            continue;
        sentNames.push_back(names[i]);
        sentValues.push_back(values[i]);
    }
    // The lengths come from the filtered list, not from count. With no arguments the shader is
    // still sent, by name alone.
    Get<ShaderProc>(entry)(const_cast<char*>(static_cast<const char*>(shader.fName)),
                           RtInt(sentNames.size()), sentNames.data(), sentValues.data());
}

} // namespace

void RenderSystem3d::ApplyColor(const RGBColor& c) {
    // Channels are 16 bit, so dividing by 65535 maps full intensity to exactly 1.0 and 0 to 0.0.
    // The alpha is always opaque.
    ApplyColor(float(c.red) / 65535.0f, float(c.green) / 65535.0f, float(c.blue) / 65535.0f, 1.0f);
}

void RenderSystem3d::ApplyLight(const RS3dLightParam& light) {
    if (!RenderModeValid())
        return;
    // Intensity scales the colour only and alpha stays 1. A red of 0.5 at intensity 0.4 gives 0.2.
    const float ambient[4] = {light.fAmbientColor.r * light.fAmbientIntensity,
                              light.fAmbientColor.g * light.fAmbientIntensity,
                              light.fAmbientColor.b * light.fAmbientIntensity, 1.0f};
    const float diffuse[4] = {light.fDiffuseColor.r * light.fDiffuseIntensity,
                              light.fDiffuseColor.g * light.fDiffuseIntensity,
                              light.fDiffuseColor.b * light.fDiffuseIntensity, 1.0f};
    const UInt8 mode = RenderMode();
    if (mode == kPick)
        return;
    if (mode != kRenderMan) {
        // fLight is used directly as the OpenGL light name, so it must hold a GL_LIGHTi value and
        // not a plain index.
        const GLenum id = GLenum(light.fLight);
        glLightfv(id, GL_AMBIENT, ambient);
        glLightfv(id, GL_DIFFUSE, diffuse);
        const float position[4] = {light.fPosition.x, light.fPosition.y, light.fPosition.z,
                                   light.fPosition.w};
        const float direction[4] = {light.fDirection.x, light.fDirection.y, light.fDirection.z,
                                    light.fDirection.w};
        // OpenGL transforms position and spot direction by the modelview matrix current at this
        // call, so the matrix must be set up before the light is applied. A w of 0 in the position
        // makes the light directional.
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        glLightf(id, GL_SPOT_EXPONENT, light.fSpotExponent);
        // 180 is OpenGL's special cutoff for a light that shines in all directions; any other
        // cutoff must lie within 0 to 90 degrees.
        glLightf(id, GL_SPOT_CUTOFF, light.fSpot ? light.fSpotCutoff : 180.0f);
        KeepGLError(glGetError());
        return;
    }

    using namespace RiTokens;
    // Held by reference, so numbering continues from one light to the next. A light with an
    // ambient part and a point part uses up two numbers.
    int& counter = RenderManLightCounter();
    RtFloat amb[3] = {ambient[0], ambient[1], ambient[2]};
    RtFloat dif[3] = {diffuse[0], diffuse[1], diffuse[2]};
    RtFloat from_[3] = {light.fPosition.x, light.fPosition.y, light.fPosition.z};
    if (light.fAmbient) {
        // The ambient part is a light source of its own, sent before the shadow attribute below.
        // The null pointer ends the variable argument list.
        Get<LightSourceProc>(kRiLightSource)(ambientlight, lightcolor, amb, nullptr);
        CLogger::Log(LogString("LightSource \"%s\" %d \"%s\" [%.2f %.2f %.2f]", ambientlight,
                               counter++, lightcolor, double(amb[0]), double(amb[1]),
                               double(amb[2])));
    }
    if (!light.fPoint && !light.fDistant && !light.fSpot)
        return;
    char* shadowValue = light.fCastShadows ? on : off;
    Get<AttributeProc>(kRiAttribute)(RiTokens::light, shadows, shadowValue, nullptr);
    CLogger::Log(
        LogString("Attribute  \"%s\" \"%s\" \"%s\"", RiTokens::light, shadows, shadowValue));
    const char* twoPoints = "LightSource \"%s\" %d \"%s\" [%.2f %.2f %.2f] \"%s\" [%.2f %.2f %.2f]";
    // Point wins over distant and distant over spot when several flags are set, so one call sends
    // at most one light besides the ambient one.
    if (light.fPoint) {
        Get<LightSourceProc>(kRiLightSource)(pointlight, lightcolor, dif, from, from_, nullptr);
        CLogger::Log(LogString(twoPoints, pointlight, counter++, lightcolor, double(dif[0]),
                               double(dif[1]), double(dif[2]), from, double(from_[0]),
                               double(from_[1]), double(from_[2])));
    } else if (light.fDistant) {
        // No start point is sent, so the direction serves as the target seen from the shader's
        // default origin.
        RtFloat to_[3] = {light.fDirection.x, light.fDirection.y, light.fDirection.z};
        Get<LightSourceProc>(kRiLightSource)(distantlight, lightcolor, dif, to, to_, nullptr);
        CLogger::Log(LogString(twoPoints, distantlight, counter++, lightcolor, double(dif[0]),
                               double(dif[1]), double(dif[2]), to, double(to_[0]), double(to_[1]),
                               double(to_[2])));
    } else {
        // The spotlight wants a target point, not a direction. Position (1, 2, 3) with direction
        // (0, 0, -1) gives the target (1, 2, 2).
        RtFloat to_[3] = {light.fPosition.x + light.fDirection.x,
                          light.fPosition.y + light.fDirection.y,
                          light.fPosition.z + light.fDirection.z};
        // The cutoff is in degrees as for OpenGL, while the shader takes radians: 30 becomes about
        // 0.52.
        RtFloat cone = light.fSpotCutoff * RS3dMath::deg2rad;
        RtFloat delta = light.fSpotExponent * RS3dMath::deg2rad;
        Get<LightSourceProc>(kRiLightSource)(spotlight, lightcolor, dif, from, from_, to, to_,
                                             coneangle, &cone, conedeltaangle, &delta, nullptr);
        CLogger::Log(LogString("LightSource \"%s\" %d \"%s\" [%.2f %.2f %.2f] \"%s\" [%.2f %.2f "
                               "%.2f] \"%s\" [%.2f %.2f %.2f] \"%s\" %.2f \"%s\" %.2f",
                               spotlight, counter++, lightcolor, double(dif[0]), double(dif[1]),
                               double(dif[2]), from, double(from_[0]), double(from_[1]),
                               double(from_[2]), to, double(to_[0]), double(to_[1]), double(to_[2]),
                               coneangle, double(cone), conedeltaangle, double(delta)));
    }
}

void RenderSystem3d::ApplyMaterial(const RS3dMaterial& m, bool keepTexture) {
    // Set ahead of the mode checks, so it runs even when the call then returns early.
    glFrontFace(GL_CCW);
    if (!RenderModeValid())
        return;
    const UInt8 mode = RenderMode();
    if (mode == kPick)
        return;
    if (mode == kRenderMan) {
        using namespace RiTokens;
        char* shadowValue = none;
        // A shadow caster is opaque only when its alpha is at least 0.999 and fShadeShadows is
        // off. An alpha of 0.5 therefore selects shade, which leaves the shadow's density to the
        // surface shader.
        if (m.fCastsShadows)
            shadowValue = (!(m.fAlpha >= 0.999f) || m.fShadeShadows) ? shade : opaque;
        Get<AttributeProc>(kRiAttribute)(render, casts_shadows, shadowValue, nullptr);
        CLogger::Log(
            LogString("Attribute \"%s\" \"%s\" \"%s\"", render, casts_shadows, shadowValue));
        RtFloat color[3] = {m.fDiffuseColor.r, m.fDiffuseColor.g, m.fDiffuseColor.b};
        Get<ColorProc>(kRiColor)(color);
        LogColor("Color", color);
        // RenderMan has no alpha, so transparency becomes a per-channel opacity: white at alpha
        // 0.5 gives 0.5 in each channel.
        RtFloat opacity[3] = {m.fOpacityColor.r * m.fAlpha, m.fOpacityColor.g * m.fAlpha,
                              m.fOpacityColor.b * m.fAlpha};
        Get<ColorProc>(kRiOpacity)(opacity);
        LogColor("Opacity", opacity);
        // A surface without arguments has its shader values updated first. The surface is then
        // sent in either case, a displacement only if it has arguments.
        if (m.fSurface.ArgCount() == 0)
            m.UpdateShaderValues();
        SendShader(kRiSurfaceV, m.fSurface);
        if (m.fDisplacement.ArgCount() != 0)
            SendShader(kRiDisplacementV, m.fDisplacement);
        return;
    }

    // Working copies, because a texture may turn their colour white below; the alpha in the fourth
    // element survives that.
    float a[4] = {m.fAmbientColor.r, m.fAmbientColor.g, m.fAmbientColor.b, m.fAlpha};
    float d[4] = {m.fDiffuseColor.r, m.fDiffuseColor.g, m.fDiffuseColor.b, m.fAlpha};
    glColor4fv(a);
    // With keepTexture the current texture state stays as it is, and the material colours are not
    // whitened either.
    if (!keepTexture) {
        if (m.UseTextureForPreview() && m.HasTextureForPreview()) {
            RS3dPixWorld& image = *m.fPreviewTexture;
            // An untinted texture unless the image asks for the colour.
            if (!image.TextureParam().fKeepMaterialColor) {
                a[0] = a[1] = a[2] = 1.0f;
                d[0] = d[1] = d[2] = 1.0f;
            }
            // Done before SetPixMap so that the image is set with its parameters already updated.
            RS3dHardwareManager::UpdateTextureParam(image.TextureParam(),
                                                    image.CachableOnGraphicsHw());
            PixWorldTexture::SetPixMap(image);
        } else {
            PixWorldTexture::DisableTexture();
        }
    }
    // Mode 0 is unlit, mode 1 is lit without highlights, and any other value is lit with specular.
    if (m.fLightingMode == 0) {
        glDisable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
        // Without lighting the current colour is what gets drawn, so it is sent again in case the
        // texture branch changed a since the first call.
        glColor4fv(a);
        KeepGLError(glGetError());
        return;
    }
    glEnable(GL_LIGHTING);
    // Front and back differ here in their alpha, letting the back be more or less transparent;
    // specular and shininess below are shared by both sides.
    if (m.fTwoSided) {
        glMaterialfv(GL_FRONT, GL_AMBIENT, a);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, d);
        const float backA[4] = {m.fAmbientColor.r, m.fAmbientColor.g, m.fAmbientColor.b,
                                m.fBackAlpha};
        const float backD[4] = {m.fDiffuseColor.r, m.fDiffuseColor.g, m.fDiffuseColor.b,
                                m.fBackAlpha};
        glMaterialfv(GL_BACK, GL_AMBIENT, backA);
        glMaterialfv(GL_BACK, GL_DIFFUSE, backD);
    } else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
    }
    if (m.fLightingMode == 1) {
        // Material state persists in OpenGL, so black must be sent explicitly or the previous
        // material's highlight would remain.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    } else {
        const float s[4] = {m.fSpecularColor.r, m.fSpecularColor.g, m.fSpecularColor.b,
                            m.fSpecularColor.o};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
        // OpenGL accepts a shininess of 0 to 128; a value outside raises an error and leaves the
        // old one in force.
        glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, m.fShininess);
    }
    // glGetError also reports an error left by an earlier OpenGL call, so what is kept here need
    // not stem from this material.
    KeepGLError(glGetError());
}

void RenderSystem3d::LogicOp(eRS3DLogicOp op) {
    // Indexed by the numeric value of eRS3DLogicOp, so the order must match that enum: 0 gives
    // GL_CLEAR, 5 gives GL_INVERT.
    static const GLenum kOps[16] = {GL_CLEAR,         GL_COPY,   GL_NOOP,         GL_SET,
                                    GL_COPY_INVERTED, GL_INVERT, GL_AND_REVERSE,  GL_OR_REVERSE,
                                    GL_AND,           GL_OR,     GL_NAND,         GL_NOR,
                                    GL_XOR,           GL_EQUIV,  GL_AND_INVERTED, GL_OR_INVERTED};
    // A value outside the table falls back to GL_COPY, which writes the source unchanged. The
    // choice shows only while GL_COLOR_LOGIC_OP is enabled, which is not done here.
    glLogicOp(op >= 0 && op < 16 ? kOps[op] : GL_COPY);
    KeepGLError(glGetError());
}

ZKT_END_NAMESPACE
