// The all-static facade of the 3D render system: initialisation and the
// usage of the hardware, the render bracket Begin ... End over three nested
// off-screen levels with the read-back into the caller's world, the one
// error code through which it reports failures, and the global reset.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "support/LogString.h"
#include "support/RS3dMath.h"
#include "zktport/MacTypes.h"
#include "zktport/Wgl.h"

ZKT_BEGIN_NAMESPACE

class AEUserPrefs;
class CVkfAppInterface;
class RS3dBaseView;
class farray;
class iarray;
class intVector;
struct m33f;
struct m44f;
class RS3dMaterial;
class RS3dOffScreen;
class XGWorld;

// 0 OpenGL off; 1 on without texture memory for the caches; 2 and 3 on
// with the fixed-size cache sized to the destination frame.
using eRS3dUsage = UInt8;
// 1 lines, 2 line strip, 3 triangles, 4 triangle strip, 5 quads, 6 polygon.
using eRS3DPointMode = UInt8;
// 0 clear, 1 copy, 2 no-op, 3 set, 4 copy inverted, 5 invert, 6 and-reverse,
// 7 or-reverse, 8 and, 9 or, 10 nand, 11 nor, 12 xor, 13 equivalence,
// 14 and-inverted, 15 or-inverted; any other value copies.
using eRS3DLogicOp = int;

// A colour of three 16-bit channels, as the Mac keeps it.
struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// A light as the caller fills it.
struct RS3dLightParam {
    bool fOn = false;
    bool fAmbient = true;
    bool fSpot = false;
    bool fPoint = true;
    bool fDistant = false;
    bool fCastShadows = false;
    col4f fAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    col4f fDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    float fAmbientIntensity = 1.0f;
    float fDiffuseIntensity = 1.0f;
    p4f fPosition{0.0f, 0.0f, 0.0f, 1.0f};
    p4f fDirection{0.0f, 0.0f, 0.0f, 1.0f};
    // OpenGL's spot exponent; RenderMan's cone delta angle, in degrees.
    float fSpotExponent = 0.0f;
    // Degrees: OpenGL's cut-off, RenderMan's cone angle.
    float fSpotCutoff = 90.0f;
    LogString fName;
    // fLight0 .. fLight2 or fCameraLight.
    int fLight = 0;
};

class RenderSystem3d {
public:
    static bool fAvailable;
    static eRS3dUsage fUse;
    static UInt8 fAvailableErr;
    static UInt8 fChannelOrder;
    static bool fFlipOffscreen;
    static int fPixelType;
    static bool fHighQualitySoftwareRender;
    static bool fMixHardwareSoftwareRender;
    static bool fUltraFastMode;
    static const bool fVerbose;
    static CVkfAppInterface* gVkfApp;

    static const int fAlways, fNever, fLess, fLequal, fGreater, fGequal, fDepthFunc, fDepthTest;
    static const int fDepthBuffer, fColorBuffer, fAccumulationBuffer, fLighting, fCullFace;
    static const int fCullFaceMode, fTexture2d, fLight0, fLight1, fLight2, fCameraLight;
    static const int fFront, fBack, fLineSmooth, fLineWidth, fColorLogicOp, fBlendOne, fWireFrame;

    static void Initialize(unsigned long usage, CVkfAppInterface* app);
    static void SetRendererUsage(eRS3dUsage usage);
    static bool Use();
    static CVkfAppInterface* GetVkfApp() { return gVkfApp; }
    // The user options the OpenGL effects set the system up from: one for
    // the process, made on first use, freed when the engine unloads.
    static AEUserPrefs* ProcessUserPrefs();

    // A RenderMan frame; false while no renderer library is bound.
    static bool Begin(const char* name, const ShortRect& frame, bool, bool);
    // Resizes the world to the frame's size, then opens the next level.
    static void Begin(XGWorld& world, const ShortRect& frame, bool, bool);
    static void Begin(const XGWorld& world, const ShortRect& frame, bool a, bool b);
    // Opens the next off-screen level over the world.
    static void Begin(XGWorld& world, bool, bool);
    static void Begin(const XGWorld& world, bool a, bool b);
    // Opens a render into the view, whose context CreateRS3dBaseViewContext
    // made.
    static void Begin(RS3dBaseView& view, bool noBackground);
    static void End(bool swap);
    static void CheckAndForceEndAll();
    static bool Rendering();
    static bool RenderingOffScreen();

    static int NumOffScreenContexts();
    static bool HasMoreOffScreenContexts(int width, int height);
    static void DisableOffscreenRendering();
    static RS3dRect GetRenderBounds();
    static void ClearBuffer(int mask);
    static void Clear();

    // Projections and the current transformation.
    static void PerspectiveProjection(float left, float right, float bottom, float top, float zNear,
                                      float zFar, float fov, float aspect, p2f scale);
    static void PerspectiveProjection(float fovy, float aspect, float zNear, float zFar, p2f scale);
    static void OrthogonalProjection(bool translateToRenderBounds);
    static void MultMatrix(const m33f& m);
    static void MultMatrix(const m44f& m);
    // Degrees: about +X by x, then -Y by y, then -Z by z.
    static void Rotate(float x, float y, float z);
    static void Rotate(const p3f& angles) { Rotate(angles.x, angles.y, angles.z); }
    static void Scale(float x, float y, float z);
    static void Scale(const p3f& s) { Scale(s.x, s.y, s.z); }
    static void Translate(float x, float y, float z);
    static void Translate(const p3f& t) { Translate(t.x, t.y, t.z); }
    static void PushMatrix();
    static void PopMatrix();
    // Attribute blocks of RenderMan only.
    static void PushAttrib();
    static void PopAttrib();
    static void LoadIdentity();
    static void DumpMatrix(const char* title, bool upperLeft3x3);

    // Geometry.
    static void ObjectBegin(eRS3DPointMode mode);
    static void ObjectEnd();
    static void Point(float x, float y);
    static void Point(float x, float y, float z);
    static void Point(const p3f& p);
    static void Point(const p3f& p, const p3f& n);
    static void Point(const p3f& p, const p3f& n, const p3f& t);
    static void Points(farray* p, eRS3DPointMode mode);
    static void Points(farray* p, farray* n, eRS3DPointMode mode);
    static void Points(farray* p, farray* n, farray* t, eRS3DPointMode mode);
    // Indexed forms; the indices are the caller's to keep within the arrays.
    static void Points(farray* p, farray* n, iarray* idx, int start, int count,
                       eRS3DPointMode mode);
    static void Points(farray* p, farray* n, farray* t, iarray* idx, int start, int count,
                       eRS3DPointMode mode);

    // Picking in a view: BeginPick, a projection, PrePick, the named
    // drawing, PostPick, End.
    static void BeginPick(RS3dBaseView& view);
    static void PrePick(int x, int y);
    static void PushPickName(int name);
    static void PopPickName();
    // The hits at least as near as every hit before them, the nearest last.
    static int PostPick(intVector& names);

    // OpenGL state; in RenderMan mode only the colour is sent.
    static void Enable(int capability);
    static void Disable(int capability);
    static bool Enabled(int capability);
    static int GetVal(int name);
    static float GetFloatVal(int name);
    static void SetVal(int name, int value);
    static void SetVal(int name, float value);
    static void BlendFunc(int src, int dst);
    static void ApplyColor(float r, float g, float b, float a);
    static void ApplyColor(const col4f& c) { ApplyColor(c.r, c.g, c.b, c.o); }
    // Channels of 0 .. 65535, opaque.
    static void ApplyColor(const RGBColor& c);
    static void ApplyLight(const RS3dLightParam& light);
    // keepTexture leaves the current texture as it is.
    static void ApplyMaterial(const RS3dMaterial& material, bool keepTexture);
    // Also outside a render.
    static void LogicOp(eRS3DLogicOp op);

    // Binds a RenderMan renderer library by its file name and begins a
    // renderer context in it; false when it cannot be bound.
    static bool LoadRenderManLib(const char* file);

    // Bitmap text in the system font or in Arial 13, in display lists of
    // the context current at InitScreenText.
    static void InitScreenText();
    static void ClearScreenText();
    static void DrawTextA(const char* text, p2f position, bool shadow, bool arial);
    // The quad (-1, -1) .. (1, 1) in z = 0, facing +z.
    static void DrawQuad();
    // A 2 x 2 checker of 16-pixel squares tiled over the render, each
    // square frame / 16 of the render.
    static void DrawCheckerBackground(Pix32 first, Pix32 second, const ShortRect& frame);

    // Clears colour and depth, then the checker or the user's solid colour.
    static void DrawBackground();
    // The whole world as one textured quad over the render bounds; r moves
    // its top-left corner and adds to the bounds' width and height.
    static void Blit(const XGWorld& world, bool drawBackground, bool renderBoundsOrigin,
                     const RS3dRect& r);
    // The src part of the world (edges ordered, clipped to the world)
    // stretched over dst.
    static void BlitZoomSubRegion(const XGWorld& world, const RS3dRect& src, const RS3dRect& dst);
    // The view's render area resampled into dest; nothing without a view.
    static void Capture(XGWorld& dest, UInt8 interpolation, bool);

    static RS3dBaseView* GetView();
    static void DisableRS3dBaseView(RS3dBaseView*) {}
    // The first one initialises the system from gVkfApp.
    static bool CreateRS3dBaseViewContext(RS3dBaseView* view);
    // The last one resets the system.
    static void DestroyRS3dBaseViewContext(RS3dBaseView* view);

    // 0 when there is no error; it stays until another code is set.
    static int GetError();
    // The text of a code; "unknown" outside 0 .. 15. The texts are static.
    static const char* GetErrorString(int code);

private:
    friend class RenderSystem3dTestAccess;
    friend class RS3dSceneTestAccess;
    friend class RS3dTextureTestAccess;
    friend class RS3dShadeTestAccess;
    friend class RS3dHardwareManager;
    friend class CPixelBuffer;
    friend class RS3dOffScreen;
    friend class RS3dDisplayList;
    friend class PixWorldTexture;
    friend struct HardwareTexture;
    friend class RS3dBlitTestAccess;

    // Stores the low byte of code and answers it.
    static int SetError(int code);
    // Keeps the result of glGetError; nothing reads it.
    static void KeepGLError(int error);
    static void ResetGLState();
    static int TotalOffScreenContexts() { return 3; }
    static RS3dOffScreen* OffScreenContexts();
    // Render mode: 0 none, 1 RenderMan, 2 off-screen, 3 view, 4 pick.
    static UInt8 RenderMode();
    static void SetRenderMode(UInt8 mode);
    // x, y, width, height of the view render, zero outside one.
    static int* ViewViewport();
    // 512 entries, made by the first view Begin or pick.
    static UInt32* SelectionBuffer();
    static UInt8& PointMode();
    static void SetCurrentView(RS3dBaseView* view);
    static void SetCurrentContext(HGLRC context);
    static int& RenderManLightCounter();
    // DrawQuad's display list, 0 before its first call.
    static UInt32 QuadList();

    // Not 0 .. 4 (none): error code 1.
    static bool RenderModeValid();
    static bool ViewExtended(const RS3dBaseView& view);
    // The walk of PostPick over hits records of a selection buffer.
    static int CollectPickHits(const UInt32* buffer, int hits, intVector& names);

    // The scratch worlds of the zoom and capture, made on first use.
    static XGWorld& ZoomScratch();
    static XGWorld& CaptureScratch();

    static UInt8 fError;
    static int fLastGLError;
    // -1 with no off-screen level open, else the level in use (0 .. 2).
    static int fNestingLevel;
};

ZKT_END_NAMESPACE
