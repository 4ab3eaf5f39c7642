/*
 * Attaches one image to a world and manages the reference held on it. fImage is what the readers
 * use; fImageAlloc is either null or the same image, and marks it as counted. Both SetImage forms,
 * assignment and the destructor let go of an image through ClearPix, so a counted one loses its
 * reference and a caller's image is merely forgotten.
 */
#include "XGWorld.h"

#include "XIImageNative.h"

#include <new>

ZKT_BEGIN_NAMESPACE

XGWorld::XGWorld(const Rect* r) {
    if (r)
        SetImage(static_cast<XIImageAlloc*>(
            new XIImageNative(kEngineImageDepth, r->right - r->left, r->bottom - r->top)));
}

XGWorld::XGWorld(SInt32 width, SInt32 height) {
    SetImage(static_cast<XIImageAlloc*>(new XIImageNative(kEngineImageDepth, width, height)));
}

XGWorld::XGWorld(SInt32 width, SInt32 height, SInt32 rowBytes, void* base) {
    if (base)
        SetImage(static_cast<XIImageAlloc*>(new XIImageNative(width, height, rowBytes, base)));
}

XGWorld::XGWorld(const XGWorld& other) : fImage(other.fImage), fImageAlloc(other.fImageAlloc) {
    if (fImageAlloc)
        fImageAlloc->AddRef();
}

XGWorld::XGWorld(const XIImage* image) : fImage(image) {}

XGWorld::XGWorld(XIImageAlloc* image) {
    SetImage(image);
}

XGWorld::~XGWorld() {
    ClearPix();
}

XGWorld& XGWorld::operator=(const XGWorld& other) {
    // Also covers self-assignment, where ClearPix would wipe the source before it is copied.
    if (fImage == other.fImage)
        return *this;
    ClearPix();
    fImage = other.fImage;
    fImageAlloc = other.fImageAlloc;
    if (fImageAlloc)
        fImageAlloc->AddRef();
    return *this;
}

void XGWorld::SetImage(const XIImage* image) {
    if (image == fImage)
        return;
    ClearPix();
    fImage = image;
}

void XGWorld::SetImage(XIImageAlloc* image) {
    if (image == fImageAlloc)
        return;
    // An image already attached uncounted stays in place and only gains the reference.
    if (image != fImage) {
        ClearPix();
        fImage = image;
    }
    fImageAlloc = image;
    if (image)
        image->AddRef();
}

void XGWorld::ClearPix() {
    XIImageAlloc* alloc = fImageAlloc;
    // Both fields are cleared before the release, so the world does not point at an image
    // RemoveRef may have ended.
    fImage = nullptr;
    fImageAlloc = nullptr;
    if (alloc)
        alloc->RemoveRef();
}

bool XGWorld::ReSize(const Rect* r) {
    if (!r)
        return false;
    const SInt32 width = r->right - r->left;
    const SInt32 height = r->bottom - r->top;
    // A counted image is resized in place, so worlds copied from this one see the new size too.
    if (fImageAlloc)
        return fImageAlloc->Alloc(kEngineImageDepth, width, height) == 0;
    try {
        // An empty world, or one over a caller's image, gets an image of its own.
        SetImage(static_cast<XIImageAlloc*>(new XIImageNative(kEngineImageDepth, width, height)));
    } catch (...) {
        return false;
    }
    return true;
}

void XGWorld::Cache() {
    if (fImageAlloc)
        fImageAlloc->Cache();
}

void XGWorld::SetBottomUp(bool bottomUp) {
    if (fImageAlloc)
        fImageAlloc->SetBottomUp(bottomUp);
}

Rect* XGWorld::GetBounds(Rect* r) const {
    *r = Rect{0, 0, SInt16(Height()), SInt16(Width())};
    return r;
}

Rect XGWorld::Bounds() const {
    Rect r;
    return *GetBounds(&r);
}

SInt32 XGWorld::MaxWidth() {
    return XIImageNative::MaxWidth();
}
SInt32 XGWorld::MaxHeight() {
    return XIImageNative::MaxHeight();
}

ZKT_END_NAMESPACE
