// The cube renderer: six pictures laid on the faces of a box in 3D, as deep
// as the destination is wide, each face tested against the camera and
// drawn through the layer renderer with its own light and shadow, or the
// box's outline shadowed as one polygon.
#pragma once

#include "DVE.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class Cube : public DVE {
public:
    // Face numbers: they index the faces and order every pass.
    enum : SInt16 { kFront = 1, kBack = 2, kLeft = 3, kTop = 4, kRight = 5, kBottom = 6 };
    enum { kFaceCount = 6, kOutlinePoints = 6 };

    // One face's picture, whether its alpha shapes it, and its flip.
    struct Face {
        const PixWorld* source;
        bool useAlpha;
        FaceFlip flip;
    };

    Cube(Host* host, BaseKeyFrame& keyFrame, Matrix4& matrix, const PixWorld& destination);
    Cube(const Cube&) = delete;
    Cube& operator=(const Cube&) = delete;
    ~Cube() override = default;

    // One picture on all six faces.
    UInt8 DrawCube(const PixWorld* source, bool useAlpha, FaceFlip flip, PixWorld* matte);
    // The six faces in this argument order (right before top); a picture
    // without pixels leaves its face undrawn. Always answers 1.
    UInt8 DrawCube(Face front, Face back, Face left, Face right, Face top, Face bottom,
                   PixWorld* matte);

    bool IsBlended() override { return false; }
    bool HasSoftBorder() override { return false; }

    // The box's corners of one face (1..6) after the last geometry set-up,
    // its projection and whether it looks towards the camera; false and
    // nothing written for another number.
    bool GetFaceQuad(SInt16 face, Vector2* quad, Vector3* corners);
    // The geometry of the box in front of frame; called by DrawCube.
    void SetCubeGeometry(const Vector2* frontQuad, ShortRect frame);
    // Six projected corners around the box as the faces looking towards
    // the camera outline it; unwritten when none does.
    void GetOutline(Vector2* outline);
    const Vector3& GetCamera() const { return fCamera; }
    const Vector3& GetCenter() const { return fCenter; }

private:
    bool FacesCamera(const Vector3* corners, Vector2* quad);
    void DrawOutlineShadow(Vector2* outline, SInt16 count, PixWorld* matte);
    // Sets what the layer renderer's face drawing reads for face.
    void PrepareFace(SInt16 face);
    bool HasPixels(SInt16 face) const;
    // One pass over the faces that look (or do not look) towards the
    // camera: their shadows, then the faces.
    void DrawPass(bool towardsCamera, bool faceShadows, float opacity, PixWorld* matte);
    const Vector3* FaceCorners(SInt16 face) const;

    const PixWorld* fFaceWorld[kFaceCount] = {};
    long fFaceUseAlpha[kFaceCount] = {};
    long fFaceFlip[kFaceCount] = {};
    Vector3 fFront[4], fBack[4], fTop[4], fBottom[4], fLeft[4], fRight[4];
    Vector3 fCamera;
    Vector3 fCenter;
    double fCameraToCenterSq = 0.0;
    bool fZeroWidth = false;
};

ZKT_END_NAMESPACE
