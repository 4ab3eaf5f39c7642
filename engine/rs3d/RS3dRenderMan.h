// The table of RenderMan Interface entry points, filled at run time from a
// renderer library; all null while none is bound. RIB text for the log is
// written beside the calls by the facade.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

using RtToken = char*;
using RtInt = int;
using RtFloat = float;
using RtPointer = void*;

// The values run from 0 without gaps and serve as indices into both kNames and gTable: kRiBegin is
// 14, and kNames[14] is "_RiBegin". A new entry needs its name at the same position in that list.
enum RiEntry : int {
    // The filters, error handlers and procedurals that lead the list are functions the interface
    // lets a program pass as arguments, as is done with this one for RiPixelFilter.
    kRiGaussianFilter,
    kRiBoxFilter,
    kRiTriangleFilter,
    kRiCatmullRomFilter,
    kRiSincFilter,
    kRiErrorIgnore,
    kRiErrorPrint,
    kRiErrorAbort,
    kRiProcDelayedReadArchive,
    kRiProcRunProgram,
    kRiProcDynamicLoad,
    kRiGetContext,
    kRiContext,
    kRiDeclare,
    kRiBegin,
    kRiEnd,
    kRiFrameBegin,
    kRiFrameEnd,
    kRiWorldBegin,
    kRiWorldEnd,
    kRiFormat,
    kRiFrameAspectRatio,
    kRiScreenWindow,
    kRiCropWindow,
    kRiProjection,
    // Entries ending in V are the array forms: they take a count, the tokens and the values as
    // arrays instead of a variable argument list, so they need another signature in Get.
    kRiProjectionV,
    kRiClipping,
    kRiClippingPlane,
    kRiShutter,
    kRiPixelVariance,
    kRiPixelSamples,
    kRiPixelFilter,
    kRiExposure,
    kRiImager,
    kRiImagerV,
    kRiQuantize,
    kRiDisplay,
    kRiDisplayV,
    kRiHider,
    kRiHiderV,
    kRiColorSamples,
    kRiRelativeDetail,
    kRiOption,
    kRiOptionV,
    kRiAttributeBegin,
    kRiAttributeEnd,
    kRiColor,
    kRiOpacity,
    kRiTextureCoordinates,
    kRiLightSource,
    kRiLightSourceV,
    kRiAreaLightSource,
    kRiAreaLightSourceV,
    kRiIlluminate,
    kRiSurface,
    kRiSurfaceV,
    kRiAtmosphere,
    kRiAtmosphereV,
    kRiInterior,
    kRiInteriorV,
    kRiExterior,
    kRiExteriorV,
    kRiShadingRate,
    kRiShadingInterpolation,
    kRiMatte,
    kRiBound,
    kRiDetail,
    kRiDetailRange,
    kRiGeometricApproximation,
    kRiOrientation,
    kRiReverseOrientation,
    kRiSides,
    kRiIdentity,
    kRiTransform,
    kRiConcatTransform,
    kRiPerspective,
    kRiTranslate,
    kRiRotate,
    kRiScale,
    kRiSkew,
    kRiDeformation,
    kRiDeformationV,
    kRiDisplacement,
    kRiDisplacementV,
    kRiCoordinateSystem,
    kRiCoordSysTransform,
    kRiTransformPoints,
    kRiTransformBegin,
    kRiTransformEnd,
    kRiAttribute,
    kRiAttributeV,
    kRiPolygon,
    kRiPolygonV,
    kRiGeneralPolygon,
    kRiGeneralPolygonV,
    kRiPointsPolygons,
    kRiPointsPolygonsV,
    kRiPointsGeneralPolygons,
    kRiPointsGeneralPolygonsV,
    kRiBasis,
    kRiPatch,
    kRiPatchV,
    kRiPatchMesh,
    kRiPatchMeshV,
    kRiNuPatch,
    kRiNuPatchV,
    kRiTrimCurve,
    kRiSphere,
    kRiSphereV,
    kRiCone,
    kRiConeV,
    kRiCylinder,
    kRiCylinderV,
    kRiHyperboloid,
    kRiHyperboloidV,
    kRiParaboloid,
    kRiParaboloidV,
    kRiDisk,
    kRiDiskV,
    kRiTorus,
    kRiTorusV,
    kRiBlobby,
    kRiBlobbyV,
    kRiCurves,
    kRiCurvesV,
    kRiPoints,
    kRiPointsV,
    kRiSubdivisionMesh,
    kRiSubdivisionMeshV,
    kRiProcedural,
    kRiGeometry,
    kRiGeometryV,
    kRiSolidBegin,
    kRiSolidEnd,
    kRiObjectBegin,
    kRiObjectEnd,
    kRiObjectInstance,
    kRiMotionBegin,
    kRiMotionBeginV,
    kRiMotionEnd,
    kRiMakeTexture,
    kRiMakeTextureV,
    kRiMakeBump,
    kRiMakeBumpV,
    kRiMakeLatLongEnvironment,
    kRiMakeLatLongEnvironmentV,
    kRiMakeCubeFaceEnvironment,
    kRiMakeCubeFaceEnvironmentV,
    kRiMakeShadow,
    kRiMakeShadowV,
    kRiErrorHandler,
    // Has to stay last, as it sizes both arrays and bounds the loops over them.
    kRiEntryCount
};

namespace RiEntryPoints {

using Proc = void (*)();

// The names as stored, each with a leading underscore.
extern const char* const kNames[kRiEntryCount];
// Filled by Load and emptied by Clear. The stored type is a mere holder; go through Get to call an
// entry.
extern Proc gTable[kRiEntryCount];

// Nulls the table and nothing more; it neither ends a context nor unloads a library.
void Clear();
// Every entry but the five optional ones is bound.
bool AllBound();
// A library is bound and a renderer context begun.
inline bool Bound() {
    // One entry can stand for the whole table because RiEnd is required and Load clears an
    // incomplete table. It is also the entry needed to close the context.
    return gTable[kRiEnd] != nullptr;
}
// F must be the entry's true C signature, with the variable arguments where it has them. The cast
// checks nothing, and calling through a wrong type is undefined. An unbound entry comes back as
// null.
template <typename F> F Get(RiEntry entry) {
    return reinterpret_cast<F>(gTable[entry]);
}

using VoidProc = void (*)();
using TokenProc3 = void (*)(RtToken, RtToken, RtToken, ...);
using FormatProc = void (*)(RtInt, RtInt, RtFloat);
using IntProc = void (*)(RtInt);
using FloatProc = void (*)(RtFloat);

} // namespace RiEntryPoints

ZKT_END_NAMESPACE
