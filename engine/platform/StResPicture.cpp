#include "StResPicture.h"

#include "ResourceImp.h"
#include "XPort.h"
#include "foundation/LException.h"

#include "zktport/LastError.h"
#include "zktport/Resources.h"

ZKT_BEGIN_NAMESPACE

std::map<UInt16, HBITMAP>* StResPicture::sPictureMap = nullptr;

namespace {

SInt32 gLivePictures = 0;

} // namespace

HBITMAP GetPicture(SInt16 id) {
    HBITMAP picture = LoadBitmapA(GetResourceInstance(), MAKEINTRESOURCEA(static_cast<UInt16>(id)));
    if (picture)
        ++gLivePictures;
    return picture;
}

void KillPicture(HBITMAP picture) {
    if (gLivePictures - 1 < 0)
        throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
    --gLivePictures;
    DeleteObject(picture);
}

SInt32 LivePictureCount() {
    return gLivePictures;
}

SInt32 GetPictureBounds(HBITMAP picture, Rect* out) {
    if (!picture)
        return paramErr;
    // Only this call's error counts, not one left over from an earlier call.
    SetLastError(0);
    BITMAP bm;
    if (GetObjectA(picture, sizeof bm, &bm) == sizeof bm && out)
        *out = Rect{0, 0, static_cast<SInt16>(bm.bmHeight), static_cast<SInt16>(bm.bmWidth)};
    return static_cast<SInt32>(GetLastError());
}

void DrawPicture(HBITMAP picture, const Rect* dst) {
    XPort* target = GetPort(nullptr);
    if (!target || !dst)
        throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
    Rect bounds{0, 0, 0, 0};
    GetPictureBounds(picture, &bounds);
    XPort source;
    source.BeginBitmapDraw(picture);
    // A failed blit leaves the port as it was.
    StretchBlt(target->GetDC(), dst->left, dst->top, dst->right - dst->left, dst->bottom - dst->top,
               source.GetDC(), bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SRCCOPY);
    source.EndBitmapDraw();
}

StResPicture::StResPicture(SInt16 id) {
    if (sPictureMap) {
        HBITMAP& cached = (*sPictureMap)[static_cast<UInt16>(id)];
        if (!cached)
            cached = GetPicture(id);
        fPicture = cached;
        // A picture that would not load leaves the object owning nothing.
        fOwns = cached == nullptr;
        return;
    }
    fPicture = GetPicture(id);
    fOwns = true;
}

StResPicture::~StResPicture() {
    if (!fOwns || !fPicture)
        return;
    // A destructor must not throw; a count already broken stays reported
    // by the next KillPicture a caller makes.
    try {
        KillPicture(fPicture);
    } catch (const LException&) {
    }
}

void StResPicture::InitCache() {
    if (!sPictureMap)
        sPictureMap = new std::map<UInt16, HBITMAP>;
}

void StResPicture::DisposeCache() {
    if (!sPictureMap)
        return;
    for (auto& entry : *sPictureMap)
        if (entry.second)
            KillPicture(entry.second);
    sPictureMap->clear();
    delete sPictureMap;
    sPictureMap = nullptr;
}

ZKT_END_NAMESPACE
