/*
 * Binds a RenderMan renderer library at run time and opens a context in it with the default
 * options. Load looks up each name of kNames and stores the address at the same index of gTable,
 * from which Get hands it out under the right signature. A table is kept only if the required
 * entries were all found; otherwise it is cleared. LoadRenderManLib ends the context of the
 * library bound before, loads the new one, calls RiBegin, and then sends the options, logging the
 * matching text beside the calls.
 */
#include "RS3dRenderMan.h"

#include "RenderSystem3d.h"
#include "ShaderInfo.h"
#include "support/CLogger.h"
#include "support/LogString.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

ZKT_BEGIN_NAMESPACE

namespace RiTokens {
// The tokens are writable arrays because RtToken is a plain char*, to which a string literal does
// not convert.
char light[] = "light";
char shadows[] = "shadows";
char on[] = "on";
char off[] = "off";
char render[] = "render";
char casts_shadows[] = "casts_shadows";
char opaque[] = "opaque";
char none[] = "none";
char shade[] = "shade";
char framebuffer[] = "framebuffer";
char file[] = "file";
char rgb[] = "rgb";
char perspective[] = "perspective";
char fov[] = "fov";
char ambientlight[] = "ambientlight";
char pointlight[] = "pointlight";
char distantlight[] = "distantlight";
char spotlight[] = "spotlight";
char lightcolor[] = "lightcolor";
char from[] = "from";
char to[] = "to";
char coneangle[] = "coneangle";
char conedeltaangle[] = "conedeltaangle";
char Ka[] = "Ka";
char Kd[] = "Kd";
char Ks[] = "Ks";
char roughness[] = "roughness";
char texturename[] = "texturename";
char specularcolor[] = "specularcolor";
char P[] = "P";
char N[] = "N";
char st[] = "st";
char string[] = "string";
} // namespace RiTokens

namespace RiEntryPoints {

// Load pairs this list with RiEntry by position alone, so both must keep the same order; a swapped
// pair would compile and call the wrong function. A name left out would leave a null at the end,
// which Load would offset and pass to dlsym.
const char* const kNames[kRiEntryCount] = {
    "_RiGaussianFilter",
    "_RiBoxFilter",
    "_RiTriangleFilter",
    "_RiCatmullRomFilter",
    "_RiSincFilter",
    "_RiErrorIgnore",
    "_RiErrorPrint",
    "_RiErrorAbort",
    "_RiProcDelayedReadArchive",
    "_RiProcRunProgram",
    "_RiProcDynamicLoad",
    "_RiGetContext",
    "_RiContext",
    "_RiDeclare",
    "_RiBegin",
    "_RiEnd",
    "_RiFrameBegin",
    "_RiFrameEnd",
    "_RiWorldBegin",
    "_RiWorldEnd",
    "_RiFormat",
    "_RiFrameAspectRatio",
    "_RiScreenWindow",
    "_RiCropWindow",
    "_RiProjection",
    "_RiProjectionV",
    "_RiClipping",
    "_RiClippingPlane",
    "_RiShutter",
    "_RiPixelVariance",
    "_RiPixelSamples",
    "_RiPixelFilter",
    "_RiExposure",
    "_RiImager",
    "_RiImagerV",
    "_RiQuantize",
    "_RiDisplay",
    "_RiDisplayV",
    "_RiHider",
    "_RiHiderV",
    "_RiColorSamples",
    "_RiRelativeDetail",
    "_RiOption",
    "_RiOptionV",
    "_RiAttributeBegin",
    "_RiAttributeEnd",
    "_RiColor",
    "_RiOpacity",
    "_RiTextureCoordinates",
    "_RiLightSource",
    "_RiLightSourceV",
    "_RiAreaLightSource",
    "_RiAreaLightSourceV",
    "_RiIlluminate",
    "_RiSurface",
    "_RiSurfaceV",
    "_RiAtmosphere",
    "_RiAtmosphereV",
    "_RiInterior",
    "_RiInteriorV",
    "_RiExterior",
    "_RiExteriorV",
    "_RiShadingRate",
    "_RiShadingInterpolation",
    "_RiMatte",
    "_RiBound",
    "_RiDetail",
    "_RiDetailRange",
    "_RiGeometricApproximation",
    "_RiOrientation",
    "_RiReverseOrientation",
    "_RiSides",
    "_RiIdentity",
    "_RiTransform",
    "_RiConcatTransform",
    "_RiPerspective",
    "_RiTranslate",
    "_RiRotate",
    "_RiScale",
    "_RiSkew",
    "_RiDeformation",
    "_RiDeformationV",
    "_RiDisplacement",
    "_RiDisplacementV",
    "_RiCoordinateSystem",
    "_RiCoordSysTransform",
    "_RiTransformPoints",
    "_RiTransformBegin",
    "_RiTransformEnd",
    "_RiAttribute",
    "_RiAttributeV",
    "_RiPolygon",
    "_RiPolygonV",
    "_RiGeneralPolygon",
    "_RiGeneralPolygonV",
    "_RiPointsPolygons",
    "_RiPointsPolygonsV",
    "_RiPointsGeneralPolygons",
    "_RiPointsGeneralPolygonsV",
    "_RiBasis",
    "_RiPatch",
    "_RiPatchV",
    "_RiPatchMesh",
    "_RiPatchMeshV",
    "_RiNuPatch",
    "_RiNuPatchV",
    "_RiTrimCurve",
    "_RiSphere",
    "_RiSphereV",
    "_RiCone",
    "_RiConeV",
    "_RiCylinder",
    "_RiCylinderV",
    "_RiHyperboloid",
    "_RiHyperboloidV",
    "_RiParaboloid",
    "_RiParaboloidV",
    "_RiDisk",
    "_RiDiskV",
    "_RiTorus",
    "_RiTorusV",
    "_RiBlobby",
    "_RiBlobbyV",
    "_RiCurves",
    "_RiCurvesV",
    "_RiPoints",
    "_RiPointsV",
    "_RiSubdivisionMesh",
    "_RiSubdivisionMeshV",
    "_RiProcedural",
    "_RiGeometry",
    "_RiGeometryV",
    "_RiSolidBegin",
    "_RiSolidEnd",
    "_RiObjectBegin",
    "_RiObjectEnd",
    "_RiObjectInstance",
    "_RiMotionBegin",
    "_RiMotionBeginV",
    "_RiMotionEnd",
    "_RiMakeTexture",
    "_RiMakeTextureV",
    "_RiMakeBump",
    "_RiMakeBumpV",
    "_RiMakeLatLongEnvironment",
    "_RiMakeLatLongEnvironmentV",
    "_RiMakeCubeFaceEnvironment",
    "_RiMakeCubeFaceEnvironmentV",
    "_RiMakeShadow",
    "_RiMakeShadowV",
    "_RiErrorHandler",
};

Proc gTable[kRiEntryCount] = {};

// Forgets the addresses without calling RiEnd, so an open context has to be ended first.
void Clear() {
    for (Proc& p : gTable)
        p = nullptr;
}

bool AllBound() {
    for (int i = 0; i < kRiEntryCount; ++i) {
        switch (i) {
        // These five may be null after a successful Load, so a caller has to test them before
        // calling through Get.
        case kRiGetContext:
        case kRiContext:
        case kRiClippingPlane:
        case kRiBlobby:
        case kRiBlobbyV:
            continue;
        default:
            if (!gTable[i])
                return false;
        }
    }
    return true;
}

bool Load(const char* file) {
    // Clearing first means that a null file or a failed dlopen leaves no addresses of the previous
    // library behind.
    Clear();
    if (!file)
        return false;
    // RTLD_NOW resolves the library's own undefined symbols here, so an unusable library fails at
    // this call instead of in the middle of a render. RTLD_LOCAL keeps its symbols from satisfying
    // those of libraries loaded later.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    for (int i = 0; i < kRiEntryCount; ++i) {
        // The plain name is tried first by stepping over the underscore: "_RiBegin" is looked up
        // as "RiBegin", and as stored only if that is missing.
        void* entry = dlsym(library, kNames[i] + 1);
        if (!entry)
            entry = dlsym(library, kNames[i]);
        gTable[i] = reinterpret_cast<Proc>(entry);
    }
    if (AllBound())
        return true;
    // All or nothing: Bound looks at a single entry, which is enough only because a partial table
    // is not kept.
    Clear();
    return false;
}

} // namespace RiEntryPoints

bool RenderSystem3d::LoadRenderManLib(const char* file) {
    using namespace RiEntryPoints;
    using namespace RiTokens;
    // The old context is ended while its RiEnd is still in the table, since Load clears that at
    // once. A null or failing file therefore still closes the old renderer and returns false with
    // nothing bound.
    if (Bound()) {
        Get<VoidProc>(kRiEnd)();
        CLogger::Log("End");
    }
    if (!Load(file))
        return false;
    LoadShaderInfos();
    // The options below need an open context, so this comes before them. The null name asks for
    // the default renderer.
    Get<void (*)(RtToken)>(kRiBegin)(nullptr);
    CLogger::Log("Begin");

    using OptionProc = void (*)(RtToken, ...);
    static char maxRaylevel[] = "max_raylevel";
    static char searchpath[] = "searchpath";
    static char shader[] = "shader";
    static char radiosity[] = "radiosity";
    static char steps[] = "steps";
    RtInt levels = 3;
    // Option values are passed by address, and the null ends the list of token and value pairs.
    Get<OptionProc>(kRiOption)(render, maxRaylevel, &levels, nullptr);
    CLogger::Log(LogString("Option \"render\" \"max_raylevel\" [%d]", levels));
    // A long folder is cut (on a character boundary) so that the two
    // characters always close the path.
    const char* folder = std::getenv("SHADER_PATH");
    std::string path = LogString("%s", folder ? folder : "").operator const char*();
    // Two bytes are reserved for the ending that is appended below.
    size_t keep = std::min(path.size(), size_t(LogString::kMaxFormatted - 2));
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a cut at 100 falls on the last
    // byte of a character at 98 to 100, keep steps back to 98 and the whole character goes. An
    // uncut path skips the loop.
    while (keep > 0 && keep < path.size() &&
           (static_cast<unsigned char>(path[keep]) & 0xC0) == 0x80)
        --keep;
    path.resize(keep);
    path += ":&";
    // Taken after the append, which may move the text. RiOption wants the address of a string
    // pointer, hence &pathText below, and path must outlive that call.
    char* pathText = &path[0];
    Get<OptionProc>(kRiOption)(searchpath, shader, &pathText, nullptr);
    CLogger::Log(LogString("Option \"searchpath\" \"shader\" \"%s\"", pathText));
    Get<OptionProc>(kRiOption)(radiosity, steps, &levels, nullptr);
    CLogger::Log(LogString("Option \"radiosity\" \"steps\" [%d]", levels));
    using FilterProc = RtFloat (*)(RtFloat, RtFloat, RtFloat, RtFloat);
    // The filter argument is a function pointer, and the renderer's own Gaussian is passed from
    // the table without being called here.
    Get<void (*)(FilterProc, RtFloat, RtFloat)>(kRiPixelFilter)(Get<FilterProc>(kRiGaussianFilter),
                                                                2.0f, 2.0f);
    CLogger::Log("PixelFilter \"gaussian\" 2 2");
    Get<void (*)(RtFloat, RtFloat)>(kRiPixelSamples)(3.0f, 3.0f);
    CLogger::Log("PixelSamples 3 3");
    // Tells the renderer the type of this parameter, so that later calls can pass it by name alone
    // with a string value.
    Get<void* (*)(RtToken, RtToken)>(kRiDeclare)(casts_shadows, RiTokens::string);
    CLogger::Log("Declare \"casts_shadows\" \"string\"");
    return true;
}

ZKT_END_NAMESPACE
