// A RenderMan renderer that only records what it is asked, for the render
// system's tests. Built in variants: plain names, underscore-decorated
// names only, and one without RiSphere.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef ZKT_REC_DECORATED
// RiBegin is exported as _RiBegin and the plain name is absent, so a caller has to look for the
// decorated form to find anything.
#define REC_NAME(name) _##name
#else
#define REC_NAME(name) name
#endif

// C linkage keeps the names unmangled for lookup by string, and default visibility exports them
// even if the build hides symbols.
#define REC_EXPORT extern "C" __attribute__((visibility("default")))
// The record gets the plain name in both variants, as #name gives RiSphere even where the symbol
// is _RiSphere. Arguments the caller passes are neither read nor recorded.
#define REC_STUB(name)                                                                             \
    REC_EXPORT void REC_NAME(name)() {                                                             \
        Note(#name);                                                                               \
    }

namespace {

// One log for the whole library, with a line per call in the order made. It has no lock, so calls
// must not come from two threads at once.
std::string sCalls;

// Ends the line itself, unlike Add, whose callers build a line from pieces and supply the newline.
void Note(const char* text) {
    sCalls += text;
    sCalls += '\n';
}

// Declared apart from its body because GCC does not take the attribute there on a definition. It
// lets the compiler check the arguments against the format.
void Add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Add(const char* format, ...) {
    // A piece longer than 511 characters is cut. The limit is per call, so a long parameter list
    // still fits, as each pair is added separately.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sCalls += line;
}

// A null token matches nothing and is never passed to strcmp.
bool Is(const char* token, const char* name) {
    return token && std::strcmp(token, name) == 0;
}

// Token and value pairs up to the null token; the tokens say the value's
// form.
void AddParameters(va_list args) {
    // The caller must end the list with a null pointer; a null first token means no parameters,
    // and no value is read after it. Values come as pointers, so a fov of 45 is passed by address
    // and recorded as " fov 45.0000".
    while (const char* token = va_arg(args, const char*)) {
        void* value = va_arg(args, void*);
        if (Is(token, "lightcolor") || Is(token, "from") || Is(token, "to")) {
            const float* v = static_cast<const float*>(value);
            Add(" %s [%.4f %.4f %.4f]", token, v[0], v[1], v[2]);
        } else if (Is(token, "coneangle") || Is(token, "conedeltaangle") || Is(token, "fov")) {
            Add(" %s %.4f", token, *static_cast<const float*>(value));
        } else if (Is(token, "max_raylevel") || Is(token, "steps")) {
            Add(" %s %d", token, *static_cast<const int*>(value));
        } else if (Is(token, "shader")) {
            // This value points to a string pointer, one step more than the strings in the last
            // branch.
            Add(" %s %s", token, *static_cast<char* const*>(value));
        } else {
            // Any token not named above is taken as text. A new token with a numeric value needs a
            // branch of its own, or its bytes would be read as characters.
            Add(" %s %s", token, static_cast<const char*>(value));
        }
    }
}

void AddShader(const char* kind, const char* name, int n, char** tokens, void** values) {
    Add("%s %s %d", kind, name, n);
    for (int i = 0; i < n; ++i) {
        if (Is(tokens[i], "texturename"))
            Add(" %s \"%s\"", tokens[i], *static_cast<char* const*>(values[i]));
        else
            Add(" %s %.4f", tokens[i], *static_cast<const float*>(values[i]));
    }
    Add("\n");
}

} // namespace

// The pointer goes into sCalls and holds only until the next recorded call or
// ForgetRenderManCalls, so copy the text to keep it. The name is never decorated, which lets a
// test find it in every variant.
REC_EXPORT const char* RecordedRenderManCalls() {
    return sCalls.c_str();
}
REC_EXPORT void ForgetRenderManCalls() {
    sCalls.clear();
}

REC_EXPORT void REC_NAME(RiBegin)(char* name) {
    // A null name is allowed here and is written out as text, since printing null with %s is
    // undefined.
    Add("Begin %s\n", name ? name : "(null)");
}
REC_EXPORT void REC_NAME(RiEnd)() {
    Note("End");
}
REC_EXPORT void REC_NAME(RiWorldBegin)() {
    Note("WorldBegin");
}
REC_EXPORT void REC_NAME(RiWorldEnd)() {
    Note("WorldEnd");
}
// Fixed decimals make the text comparable, but they also round: an aspect of 1.3333 is recorded as
// 1.3 here and as 1.3333 by RiFrameAspectRatio.
REC_EXPORT void REC_NAME(RiFormat)(int width, int height, float aspect) {
    Add("Format %d %d %.1f\n", width, height, aspect);
}
REC_EXPORT void REC_NAME(RiFrameAspectRatio)(float aspect) {
    Add("FrameAspectRatio %.4f\n", aspect);
}
REC_EXPORT void REC_NAME(RiProjection)(char* name, ...) {
    Add("Projection %s", name);
    va_list args;
    va_start(args, name);
    AddParameters(args);
    va_end(args);
    Add("\n");
}
// Parameters after the mode are accepted but not recorded.
REC_EXPORT void REC_NAME(RiDisplay)(char* name, char* type, char* mode, ...) {
    Add("Display \"%s\" %s %s\n", name, type, mode);
}
REC_EXPORT void REC_NAME(RiSides)(int sides) {
    Add("Sides %d\n", sides);
}
REC_EXPORT void REC_NAME(RiShadingRate)(float rate) {
    Add("ShadingRate %.1f\n", rate);
}
REC_EXPORT void REC_NAME(RiOption)(char* name, ...) {
    Add("Option %s", name);
    va_list args;
    va_start(args, name);
    AddParameters(args);
    va_end(args);
    Add("\n");
}
// Matters for its address: RiPixelFilter compares the pointer it is given with this function.
// Calling it leaves no record.
REC_EXPORT float REC_NAME(RiGaussianFilter)(float, float, float, float) {
    return 1.0f;
}
REC_EXPORT void REC_NAME(RiPixelFilter)(float (*filter)(float, float, float, float), float w,
                                        float h) {
    Add("PixelFilter %s %.1f %.1f\n", filter == &REC_NAME(RiGaussianFilter) ? "gaussian" : "other",
        w, h);
}
REC_EXPORT void REC_NAME(RiPixelSamples)(float x, float y) {
    Add("PixelSamples %.1f %.1f\n", x, y);
}
// Hands the name back as the token, as RenderMan callers expect.
REC_EXPORT char* REC_NAME(RiDeclare)(char* name, char* declaration) {
    Add("Declare %s %s\n", name, declaration);
    return name;
}
REC_EXPORT void REC_NAME(RiColor)(float* c) {
    Add("Color %.4f %.4f %.4f\n", c[0], c[1], c[2]);
}
REC_EXPORT void REC_NAME(RiOpacity)(float* c) {
    Add("Opacity %.4f %.4f %.4f\n", c[0], c[1], c[2]);
}
REC_EXPORT void* REC_NAME(RiLightSource)(char* name, ...) {
    Add("LightSource %s", name);
    va_list args;
    va_start(args, name);
    AddParameters(args);
    va_end(args);
    Add("\n");
    // The address only has to be non-null and stay valid. Every light gets the same one, so the
    // handles do not tell lights apart.
    static int handle;
    return &handle;
}
REC_EXPORT void REC_NAME(RiAttribute)(char* name, ...) {
    Add("Attribute %s", name);
    va_list args;
    va_start(args, name);
    AddParameters(args);
    va_end(args);
    Add("\n");
}
REC_EXPORT void REC_NAME(RiSurfaceV)(char* name, int n, char** tokens, void** values) {
    AddShader("SurfaceV", name, n, tokens, values);
}
REC_EXPORT void REC_NAME(RiDisplacementV)(char* name, int n, char** tokens, void** values) {
    AddShader("DisplacementV", name, n, tokens, values);
}
REC_EXPORT void REC_NAME(RiScale)(float x, float y, float z) {
    Add("Scale %.1f %.1f %.1f\n", x, y, z);
}
REC_EXPORT void REC_NAME(RiTranslate)(float x, float y, float z) {
    Add("Translate %.1f %.1f %.1f\n", x, y, z);
}
// Records that a matrix was applied, but not its values.
REC_EXPORT void REC_NAME(RiConcatTransform)(float*) {
    Note("ConcatTransform");
}
REC_EXPORT void REC_NAME(RiTransformBegin)() {
    Note("TransformBegin");
}
REC_EXPORT void REC_NAME(RiTransformEnd)() {
    Note("TransformEnd");
}
REC_EXPORT void REC_NAME(RiAttributeBegin)() {
    Note("AttributeBegin");
}
REC_EXPORT void REC_NAME(RiAttributeEnd)() {
    Note("AttributeEnd");
}
// Only the count is kept; the vertex data after it is not read.
REC_EXPORT void REC_NAME(RiPolygon)(int n, ...) {
    Add("Polygon %d\n", n);
}
REC_EXPORT void REC_NAME(RiPointsPolygons)(int n, ...) {
    Add("PointsPolygons %d\n", n);
}

// These entry points complete the interface for a caller that looks up every name, and a call to
// one leaves just its name. A function goes either here or above, since both would define it
// twice. RiSphere can be left out, so that looking it up fails.
REC_STUB(RiBoxFilter)
REC_STUB(RiTriangleFilter)
REC_STUB(RiCatmullRomFilter)
REC_STUB(RiSincFilter)
REC_STUB(RiErrorIgnore)
REC_STUB(RiErrorPrint)
REC_STUB(RiErrorAbort)
REC_STUB(RiProcDelayedReadArchive)
REC_STUB(RiProcRunProgram)
REC_STUB(RiProcDynamicLoad)
REC_STUB(RiGetContext)
REC_STUB(RiContext)
REC_STUB(RiFrameBegin)
REC_STUB(RiFrameEnd)
REC_STUB(RiScreenWindow)
REC_STUB(RiCropWindow)
REC_STUB(RiProjectionV)
REC_STUB(RiClipping)
REC_STUB(RiClippingPlane)
REC_STUB(RiShutter)
REC_STUB(RiPixelVariance)
REC_STUB(RiExposure)
REC_STUB(RiImager)
REC_STUB(RiImagerV)
REC_STUB(RiQuantize)
REC_STUB(RiDisplayV)
REC_STUB(RiHider)
REC_STUB(RiHiderV)
REC_STUB(RiColorSamples)
REC_STUB(RiRelativeDetail)
REC_STUB(RiOptionV)
REC_STUB(RiTextureCoordinates)
REC_STUB(RiLightSourceV)
REC_STUB(RiAreaLightSource)
REC_STUB(RiAreaLightSourceV)
REC_STUB(RiIlluminate)
REC_STUB(RiSurface)
REC_STUB(RiAtmosphere)
REC_STUB(RiAtmosphereV)
REC_STUB(RiInterior)
REC_STUB(RiInteriorV)
REC_STUB(RiExterior)
REC_STUB(RiExteriorV)
REC_STUB(RiShadingInterpolation)
REC_STUB(RiMatte)
REC_STUB(RiBound)
REC_STUB(RiDetail)
REC_STUB(RiDetailRange)
REC_STUB(RiGeometricApproximation)
REC_STUB(RiOrientation)
REC_STUB(RiReverseOrientation)
REC_STUB(RiIdentity)
REC_STUB(RiTransform)
REC_STUB(RiPerspective)
REC_STUB(RiRotate)
REC_STUB(RiSkew)
REC_STUB(RiDeformation)
REC_STUB(RiDeformationV)
REC_STUB(RiDisplacement)
REC_STUB(RiCoordinateSystem)
REC_STUB(RiCoordSysTransform)
REC_STUB(RiTransformPoints)
REC_STUB(RiAttributeV)
REC_STUB(RiPolygonV)
REC_STUB(RiGeneralPolygon)
REC_STUB(RiGeneralPolygonV)
REC_STUB(RiPointsPolygonsV)
REC_STUB(RiPointsGeneralPolygons)
REC_STUB(RiPointsGeneralPolygonsV)
REC_STUB(RiBasis)
REC_STUB(RiPatch)
REC_STUB(RiPatchV)
REC_STUB(RiPatchMesh)
REC_STUB(RiPatchMeshV)
REC_STUB(RiNuPatch)
REC_STUB(RiNuPatchV)
REC_STUB(RiTrimCurve)
#ifndef ZKT_REC_WITHOUT_SPHERE
REC_STUB(RiSphere)
#endif
REC_STUB(RiSphereV)
REC_STUB(RiCone)
REC_STUB(RiConeV)
REC_STUB(RiCylinder)
REC_STUB(RiCylinderV)
REC_STUB(RiHyperboloid)
REC_STUB(RiHyperboloidV)
REC_STUB(RiParaboloid)
REC_STUB(RiParaboloidV)
REC_STUB(RiDisk)
REC_STUB(RiDiskV)
REC_STUB(RiTorus)
REC_STUB(RiTorusV)
REC_STUB(RiBlobby)
REC_STUB(RiBlobbyV)
REC_STUB(RiCurves)
REC_STUB(RiCurvesV)
REC_STUB(RiPoints)
REC_STUB(RiPointsV)
REC_STUB(RiSubdivisionMesh)
REC_STUB(RiSubdivisionMeshV)
REC_STUB(RiProcedural)
REC_STUB(RiGeometry)
REC_STUB(RiGeometryV)
REC_STUB(RiSolidBegin)
REC_STUB(RiSolidEnd)
REC_STUB(RiObjectBegin)
REC_STUB(RiObjectEnd)
REC_STUB(RiObjectInstance)
REC_STUB(RiMotionBegin)
REC_STUB(RiMotionBeginV)
REC_STUB(RiMotionEnd)
REC_STUB(RiMakeTexture)
REC_STUB(RiMakeTextureV)
REC_STUB(RiMakeBump)
REC_STUB(RiMakeBumpV)
REC_STUB(RiMakeLatLongEnvironment)
REC_STUB(RiMakeLatLongEnvironmentV)
REC_STUB(RiMakeCubeFaceEnvironment)
REC_STUB(RiMakeCubeFaceEnvironmentV)
REC_STUB(RiMakeShadow)
REC_STUB(RiMakeShadowV)
REC_STUB(RiErrorHandler)
