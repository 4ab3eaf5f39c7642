/*
 * Keeps images as OpenGL textures on the card, so that a repeated draw binds a texture instead of
 * sending its pixels again. BindToHardwareTextureObj is the way in: it tries the cache of one
 * fixed size first, then, for images that must stay on the card, the resident cache, which may go
 * over the memory bound. AddTexture looks up the image, makes room by evicting old entries, and
 * leaves the upload to HardwareTexture::Load. Both caches draw on one memory budget, measured by
 * GetAvailableSpace, and share the render pass number that protects textures in use. The GL calls
 * act on whichever context is current, so one must be current beforehand.
 */
#include "RS3dTextureCache.h"

#include "AcceleratedPixMap.h"
#include "RS3dHardwareManager.h"
#include "RS3dPixWorld.h"
#include "RenderSystem3d.h"
#include "support/CLogger.h"
#include "support/LogString.h"

#include <GL/gl.h>

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Rectangle textures take coordinates in pixels rather than from 0 to 1, which is why
// ApplyTextureTransforms scales them differently.
const GLenum kTextureRectangle = 0x84F5;
// Counts the loads that sent pixels to the card, repeated ones included; binding a texture that is
// already up to date leaves it alone.
unsigned long sCacheUploads = 0;

// The limit is applied while the side is still 32 bits wide, so a huge side is cut down before the
// cast to 16 bits could turn it negative.
SInt16 Clamped(uint32_t side) {
    return SInt16(std::min<uint32_t>(side, RS3dHardwareManager::fMaxPower2Dimension));
}

void LogTimed(const LogString& text) {
    CLogger::Log(Timer::GetDeltaTime(), text);
}

} // namespace

// Load stamps this number on an entry. AddTexture won't overwrite an entry carrying the current
// number, since the running render may still draw with it.
UInt32 RS3dHardwareManager::fRenderPass = 0;

// The power-of-two sides are computed from fHeight and fWidth, which works because members are
// initialised in the order of their declaration, where the plain sides come first. The sides are
// clamped ones, so they can be smaller than the image's own.
HardwareTextureInfo::HardwareTextureInfo(const RS3dPixWorld& image)
    : fID(image.ID()), fTimeID(image.TimeID()), fDataID(image.DataID()),
      fHeight(Clamped(image.Height())), fWidth(Clamped(image.Width())),
      fPow2Height(RS3dHardwareManager::GetPow2(fHeight)),
      fPow2Width(RS3dHardwareManager::GetPow2(fWidth)),
      fPixelType(UInt32(RenderSystem3d::fPixelType)), fFormat(GL_BGRA), fRowBytes(image.RowBytes()),
      fTarget(image.TextureParam().fTarget), fFilter(image.TextureParam().fFilter),
      fPowerOf2(image.TextureParam().fPowerOf2) {}

// Describes a size without an image, as a cache format needs. Negative sides become 0 before the
// unsigned cast, which would otherwise make them huge and clamp them to the maximum.
HardwareTextureInfo::HardwareTextureInfo(int width, int height)
    : fHeight(Clamped(uint32_t(std::max(height, 0)))),
      fWidth(Clamped(uint32_t(std::max(width, 0)))),
      fPow2Height(RS3dHardwareManager::GetPow2(fHeight)),
      fPow2Width(RS3dHardwareManager::GetPow2(fWidth)),
      fPixelType(UInt32(RenderSystem3d::fPixelType)), fFormat(GL_BGRA), fTarget(GL_TEXTURE_2D) {}

unsigned long HardwareTextureInfo::Size() const {
    // Padding counts when the card needs power-of-two sides: a 100 by 60 image then takes 128 * 64
    // * 4 = 32768 bytes, otherwise 100 * 60 * 4 = 24000.
    const unsigned long pixels = RS3dHardwareManager::fNeedsPower2Texture
                                     ? (unsigned long)(fPow2Width)*fPow2Height
                                     : (unsigned long)(fWidth)*fHeight;
    return pixels * fBytesPerPixel;
}

bool HardwareTextureInfo::SameFormat(const HardwareTextureInfo& o) const {
    // With power-of-two textures the padded sides decide, so 100 by 60 and 120 by 50 are the same
    // format: both occupy 128 by 64. Otherwise the exact sides must agree.
    const bool sizes = RS3dHardwareManager::fNeedsPower2Texture
                           ? fPow2Width == o.fPow2Width && fPow2Height == o.fPow2Height
                           : fWidth == o.fWidth && fHeight == o.fHeight;
    return sizes && fFormat == o.fFormat;
}

bool HardwareTexture::Matches(const RS3dPixWorld& image) const {
    // The data ID is left out on purpose of the lookup: an image whose pixels changed still finds
    // its entry, and Load then refreshes that texture in place.
    if (fInfo.fID != image.ID() || fInfo.fTimeID != image.TimeID())
        return false;
    // The size of a pure cache image is itself taken from the entry in BindToHardwareTextureObj,
    // so it can't be used to tell entries apart.
    return image.PureCache() ||
           (fInfo.fWidth == Clamped(image.Width()) && fInfo.fHeight == Clamped(image.Height()));
}

void HardwareTexture::Bind() {
    // A name can be stale, for instance when its context has gone, so OpenGL is asked whether it
    // still exists. A new name has no storage yet; clearing fLoaded makes Load allocate it and
    // send the pixels again.
    if (fName == 0 || !glIsTexture(fName)) {
        GLuint name = 0;
        glGenTextures(1, &name);
        fName = name;
        CLogger::Log(LogString("created texture id %d", int(fName)));
        fLoaded = false;
    }
    glBindTexture(fInfo.fTarget, fName);
    if (CLogger::Level() >= 2)
        CLogger::Log(LogString("binding %d", int(fName)));
}

// Binds the entry's texture and brings it up to date with the image. The entry may have held
// another image before: if the formats agree, its name and storage are reused and the description
// is replaced.
void HardwareTexture::Load(const RS3dPixWorld& image) {
    const HardwareTextureInfo in(image);
    if (!in.SameFormat(fInfo)) {
        LogTimed(LogString("PixMap id %d !(fFormat == in)", int(image.ID())));
        return;
    }
    // Stamped before the early return below, so that a mere bind also protects the entry for this
    // render pass.
    fRenderPass = RS3dHardwareManager::fRenderPass;
    Bind();
    // The sides in the description are clamped; a difference means that the image is larger than
    // the card takes and must be shrunk.
    const bool scaling =
        image.Width() != uint32_t(in.fWidth) || image.Height() != uint32_t(in.fHeight);
    // Bind must come first, as it clears fLoaded when it had to make a new name. Then a match of
    // all three IDs proves that the card holds these very pixels.
    if (fLoaded && fInfo.fID == image.ID() && fInfo.fTimeID == image.TimeID() &&
        fInfo.fDataID == image.DataID()) {
        CLogger::Log(
            LogString("binding loaded texture node %d, glID %d", int(image.ID()), int(fName)));
        // The bind names the texture, also for another object of the image.
        image.SetHwID(fName);
        return;
    }
    fInfo = in;
    glTexParameteri(fInfo.fTarget, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(fInfo.fTarget, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(fInfo.fTarget, GL_TEXTURE_MAG_FILTER, GLint(fInfo.fFilter));
    glTexParameteri(fInfo.fTarget, GL_TEXTURE_MIN_FILTER, GLint(fInfo.fFilter));
    XGWorld pixels = image.PixMap();
    // The sides are clamped separately, so the proportions may change: with a limit of 2048, a
    // 3000 by 1000 image is uploaded as 2048 by 1000. Texture coordinates still span the whole
    // picture.
    if (scaling) {
        XGWorld scaled(fInfo.fWidth, fInfo.fHeight);
        AcceleratedPixMap(pixels).Scale(scaled, 0);
        pixels = scaled;
    }
    // OpenGL wants the row length in pixels, and a pixel has four bytes. A row of 416 bytes gives
    // 104, so an image 100 pixels wide skips the 4 pixels of padding at the end of its rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.RowBytes() / 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei w = fInfo.fPowerOf2 ? fInfo.fPow2Width : fInfo.fWidth;
    const GLsizei h = fInfo.fPowerOf2 ? fInfo.fPow2Height : fInfo.fHeight;
    if (fInfo.fTarget != kTextureRectangle) {
        // Storage of the padded size is allocated once, without pixels. Later loads of the same
        // format refill it, which spares a new allocation.
        if (!fLoaded) {
            glTexImage2D(fInfo.fTarget, 0, GL_RGBA8, w, h, 0, fInfo.fFormat, fInfo.fPixelType,
                         nullptr);
            LogTimed(LogString("created texture in hardware, w:%d, h:%d", int(w), int(h)));
            fLoaded = true;
        }
        // Fills just the corner that the image covers. The rest of a padded texture stays
        // undefined, and the texture matrix from ApplyTextureTransforms keeps coordinates from 0
        // to 1 inside the filled part.
        glTexSubImage2D(fInfo.fTarget, 0, 0, 0, fInfo.fWidth, fInfo.fHeight, fInfo.fFormat,
                        fInfo.fPixelType, pixels.BaseAddress());
    } else {
        // A rectangle texture has no padding, so one call both allocates it and sends the pixels,
        // on a reload too.
        glTexImage2D(fInfo.fTarget, 0, GL_RGBA8, w, h, 0, fInfo.fFormat, fInfo.fPixelType,
                     pixels.BaseAddress());
        LogTimed(LogString("created texture in hardware, w:%d, h:%d", int(w), int(h)));
        fLoaded = true;
    }
    ++sCacheUploads;
    RenderSystem3d::KeepGLError(glGetError());
    image.SetHwID(fName);
    LogTimed(LogString("copied node id %d glId %d to the card", int(image.ID()), int(fName)));
}

// Can be called twice: the name is zeroed after deletion, and a later Bind would create a fresh
// one.
void HardwareTexture::DeleteTexture() {
    if (fName != 0) {
        CLogger::Log(LogString("deleting texture id %d", int(fName)));
        GLuint name = fName;
        glDeleteTextures(1, &name);
        fName = 0;
    }
    fLoaded = false;
}

void HardwareTextureManager::SetFormat(const HardwareTextureInfo& info) {
    // Entries of the former format must go first, because UsedBytes from now on multiplies the
    // count by the size of fFormat.
    RemoveAll();
    fVariableSizes = false;
    fFormat = info;
}

void HardwareTextureManager::RemoveAll() {
    // Going from the end keeps the remaining indexes valid and spares the vectors from moving
    // entries down.
    for (int i = Count() - 1; i >= 0; --i)
        RemoveAt(i);
}

void HardwareTextureManager::RemoveAt(int index) {
    // HardwareTexture has no destructor that frees its name, so the texture must be deleted before
    // the entry goes. The two vectors are shortened together, since an index means the same entry
    // in both.
    fEntries[size_t(index)].DeleteTexture();
    fEntries.erase(fEntries.begin() + index);
    fAges.erase(fAges.begin() + index);
}

// Searches from the latest addition back and returns -1 when nothing matches.
int HardwareTextureManager::FindIndex(const RS3dPixWorld& image) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (fEntries[size_t(i)].Matches(image))
            return i;
    return -1;
}

// Every other entry ages, also when the touched one was the newest: an
// entry not touched since must count as older than one just used.
void HardwareTextureManager::Touch(int index) {
    for (int& age : fAges)
        ++age;
    fAges[size_t(index)] = 0;
}

// Equal ages go to the lower index. An empty cache also gives 0, so callers check Count() before
// they use the result.
int HardwareTextureManager::Oldest() const {
    int oldest = 0;
    for (int i = 1; i < Count(); ++i)
        if (fAges[size_t(i)] > fAges[size_t(oldest)])
            oldest = i;
    return oldest;
}

// The entry starts without a texture name, so Load creates and fills one. Its age is pushed along
// with it to keep both vectors the same length, and Touch then ages the others.
void HardwareTextureManager::AddEntry(const RS3dPixWorld& image, const HardwareTextureInfo& info) {
    fEntries.emplace_back(info);
    fAges.push_back(0);
    const int i = Count() - 1;
    fEntries[size_t(i)].Load(image);
    Touch(i);
    CLogger::Log("Force Adding texture to hw cache");
}

// Returns true when the image has an entry to draw with. Without force the memory bound is kept,
// if need be by overwriting the oldest entry; with force the entry is added even beyond the bound.
bool HardwareTextureManager::AddTexture(const RS3dPixWorld& image, bool force) {
    // Sets the texture matrix and enables the target for this image, whichever way the texture is
    // found or made below.
    RS3dHardwareManager::ApplyTextureTransforms(RS3dPixWorldDim(image), image.TextureParam());
    const HardwareTextureInfo info(image);
    const unsigned long size = info.Size();
    const int found = FindIndex(image);
    if (found >= 0) {
        Touch(found);
        fEntries[size_t(found)].Load(image);
        return true;
    }
    auto makeRoom = [size]() {
        // The resident cache gives way first, and the fixed-size cache supplies just what is still
        // lacking. The subtraction can't wrap because it runs only while freed is below size.
        unsigned long freed = RS3dHardwareManager::ResidentCache().FreeLeastUsed(size, 4);
        if (freed < size)
            freed += RS3dHardwareManager::FixedSizeCache().FreeLeastUsed(size - freed, 4);
        return freed;
    };
    if (!force) {
        if (RS3dHardwareManager::GetAvailableSpace() < size)
            makeRoom();
        // Asked again because makeRoom may have freed too little, or nothing.
        if (RS3dHardwareManager::GetAvailableSpace() >= size) {
            AddEntry(image, info);
            return true;
        }
        if (Count() == 0)
            return false;
        // This reference is taken after makeRoom, which may erase entries of this same cache and
        // would leave an earlier reference or index pointing at the wrong one.
        HardwareTexture& oldest = fEntries[size_t(Oldest())];
        // If even the oldest entry belongs to the current pass, overwriting it could change a
        // texture the render still uses, so the image is refused.
        if (oldest.fRenderPass == RS3dHardwareManager::fRenderPass) {
            CLogger::Log("Texture cache full for this render pass");
            return false;
        }
        const int i = Oldest();
        oldest.Load(image);
        Touch(i);
        CLogger::Log("Replacing texture in hw cache");
        return true;
    }
    // makeRoom runs only when space is short. Its failure is merely logged, since a forced image
    // goes in regardless.
    if (RS3dHardwareManager::GetAvailableSpace() < size && makeRoom() < size)
        CLogger::Log("exceeding texture bound during force");
    AddEntry(image, info);
    return true;
}

// Evicts oldest entries until enough bytes are freed and returns the sum, which can exceed the
// request. It stops early at an oldest entry whose pass number has reached passBound, even if
// younger entries would qualify.
unsigned long HardwareTextureManager::FreeLeastUsed(unsigned long bytes, unsigned long passBound) {
    unsigned long freed = 0;
    while (Count() > 0 && freed < bytes) {
        const int i = Oldest();
        if (fEntries[size_t(i)].fRenderPass >= passBound)
            break;
        // Must be read before RemoveAt, which erases the entry.
        freed += fEntries[size_t(i)].fInfo.Size();
        RemoveAt(i);
    }
    return freed;
}

unsigned long HardwareTextureManager::UsedBytes() const {
    // In a fixed-size cache the entries share one format, so a product replaces the sum.
    if (!fVariableSizes)
        return (unsigned long)(Count()) * fFormat.Size();
    unsigned long sum = 0;
    for (const HardwareTexture& t : fEntries)
        sum += t.fInfo.Size();
    return sum;
}

// Freed when the engine unloads: the entries only name textures, whose
// contexts go with the engine too.
HardwareTextureManager& RS3dHardwareManager::FixedSizeCache() {
    static HardwareTextureManager cache;
    return cache;
}

HardwareTextureManager& RS3dHardwareManager::ResidentCache() {
    static HardwareTextureManager cache;
    return cache;
}

unsigned long RS3dHardwareManager::CacheUploads() {
    return sCacheUploads;
}

// Looks in the resident cache first. The pointer goes into a vector, so adding or removing an
// entry can make it invalid; null means that neither cache has the image.
HardwareTexture* RS3dHardwareManager::FindHardwareTexture(RS3dPixWorld& image) {
    int i = ResidentCache().FindIndex(image);
    if (i >= 0)
        return &ResidentCache().Entry(i);
    i = FixedSizeCache().FindIndex(image);
    return i >= 0 ? &FixedSizeCache().Entry(i) : nullptr;
}

bool RS3dHardwareManager::BindToHardwareTextureObj(const RS3dPixWorld& constImage) {
    // The cache keeps the image's sizes, pixels and card name up to date.
    RS3dPixWorld& image = const_cast<RS3dPixWorld&>(constImage);
    // A pure cache image takes its size from its entry, or from its source when it has none. This
    // must precede the description below, which is built from that size.
    if (image.PureCache()) {
        if (HardwareTexture* entry = FindHardwareTexture(image))
            image.UpdateFromCache(entry->fInfo.fWidth, entry->fInfo.fHeight,
                                  entry->fInfo.fRowBytes);
        else
            image.UpdateFromSource();
    }
    const HardwareTextureInfo info(image);
    bool result = false;
    // The fixed-size cache may refuse, for example when its entries all serve the current pass.
    // Then only an image that must reside on the card gets a second chance.
    if (info.SameFormat(FixedSizeCache().Format()))
        result = FixedSizeCache().AddTexture(image, false);
    if (!result && image.MustResideOnGraphicsHw())
        result = ResidentCache().AddTexture(image, true);
    // Clears a card name left from an earlier bind, so that the image doesn't point at a texture
    // that now holds something else.
    if (!result)
        image.SetHwID(0);
    image.Cleanup();
    return result;
}

bool RS3dHardwareManager::FreeLeastUsedTextureMemory(unsigned long bytes, unsigned long pass) {
    const unsigned long freed = ResidentCache().FreeLeastUsed(bytes, pass);
    if (freed >= bytes)
        return true;
    // Reached only with freed below bytes, so the remainder is positive.
    return freed + FixedSizeCache().FreeLeastUsed(bytes - freed, pass) >= bytes;
}

void RS3dHardwareManager::ClearTextureMemory() {
    if (!RenderSystem3d::fAvailable)
        return;
    FixedSizeCache().RemoveAll();
    ResidentCache().RemoveAll();
    CLogger::Log("RS3dHardwareManager::ClearTextureMemory");
}

unsigned long RS3dHardwareManager::GetAvailableSpace() {
    if (RenderSystem3d::fUse != 2 && RenderSystem3d::fUse != 3)
        return 0;
    const unsigned long used = FixedSizeCache().UsedBytes() + ResidentCache().UsedBytes();
    // The resident cache can be forced past the bound; the test then gives 0 where the unsigned
    // difference would wrap to a huge number.
    return used >= fAvailableTextureMem ? 0 : fAvailableTextureMem - used;
}

RS3dTextureParam& RS3dHardwareManager::UpdateTextureParam(RS3dTextureParam& param, bool forcePow2) {
    // A rectangle texture needs all three: no force, a card that doesn't insist on powers of two,
    // and mode 1. The target follows from this, so the two fields agree.
    param.fPowerOf2 = forcePow2 || fNeedsPower2Texture || param.fMode != 1;
    param.fTarget = param.fPowerOf2 ? GL_TEXTURE_2D : kTextureRectangle;
    param.fFilter = param.fNearest ? GL_NEAREST : GL_LINEAR;
    param.fUpdated = true;
    return param;
}

short RS3dHardwareManager::GetPow2(short n) {
    // Limiting the input to 16384 keeps the doubling within a short, as the next power, 32768,
    // would not fit. The smallest answer is 32: 0 gives 32, 100 gives 128, and the card's maximum
    // caps the result.
    const int wanted = std::min<int>(n, 16384);
    int p = 32;
    while (p < wanted)
        p *= 2;
    return short(std::min<long>(p, long(fMaxPower2Dimension)));
}

ShortPoint RS3dHardwareManager::GetPow2(const ShortPoint& p) {
    return ShortPoint(GetPow2(p.v), GetPow2(p.h));
}

ShortPoint RS3dHardwareManager::GetClosestPow2(const ShortPoint& p) {
    auto closest = [](int c) {
        c = std::min(c, 16384);
        if (c <= 16)
            return SInt16(16);
        int lower = 16;
        // Stops with c above lower and at most upper. For 100 that is 64 and 128, and 128 is
        // nearer; 90 gives 64; the tie at 96 goes up to 128.
        while (lower * 2 < c)
            lower *= 2;
        const int upper = lower * 2;
        return SInt16(c - lower < upper - c ? lower : upper);
    };
    return ShortPoint(closest(p.v), closest(p.h));
}

unsigned long RS3dHardwareManager::GetMaxDimension(bool pow2) {
    return pow2 ? fMaxPower2Dimension : fMaxRectDimension;
}

unsigned long RS3dHardwareManager::GetTextureTarget() {
    return fNeedsPower2Texture ? GL_TEXTURE_2D : kTextureRectangle;
}

bool RS3dHardwareManager::IsTextureOnHardware(unsigned long target) {
    // Asks about the texture now bound to that target, not about a name, so the bind must come
    // before this call.
    GLint resident = 0;
    glGetTexParameteriv(GLenum(target), GL_TEXTURE_RESIDENT, &resident);
    if (resident == 0)
        CLogger::Log(LogString("texture %d is not yet resident", int(target)));
    return resident != 0;
}

void RS3dHardwareManager::ApplyTextureTransforms(const RS3dPixWorldDim& dim,
                                                 const RS3dTextureParam& param) {
    // Both possible targets are switched off first, because an earlier image may have left the
    // other one enabled.
    glDisable(GL_TEXTURE_2D);
    glDisable(GLenum(GetTextureTarget()));
    glEnable(param.fTarget);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    const double w = std::min<uint32_t>(dim.width, fMaxPower2Dimension);
    const double h = std::min<uint32_t>(dim.height, fMaxPower2Dimension);
    const double pw = GetPow2(short(w)), ph = GetPow2(short(h));
    double sx = w, sy = h;
    if (param.fMode == 2) {
        // Mode 2 leaves coordinates as they come, so that values beyond 1 can repeat the texture.
        sx = sy = 1;
    } else if (param.fPowerOf2) {
        // The share of the padded texture that the image fills: 100 pixels in 128 give 0.78125.
        // For a rectangle texture the scale stays at the size in pixels.
        sx = pw > 0 ? w / pw : 0;
        sy = ph > 0 ? h / ph : 0;
    }
    if (param.fModifier == 1 || param.fModifier == 3)
        sx = -sx;
    if (param.fModifier == 2 || param.fModifier == 3)
        sy = -sy;
    auto shift = [&param](double s) {
        if (s > 0)
            return 0.0;
        // A mirrored axis must be moved back onto the image. With sx = -0.78125 the shift is
        // -0.21875, so 0 to 1 becomes -0.21875 to -1, which repeats as 0.78125 down to 0. A
        // rectangle 100 pixels wide shifts by 100 and runs from 100 to 0.
        return param.fPowerOf2 ? -1 - s : -s;
    };
    // OpenGL applies the later call to the coordinates first, so they are scaled and then shifted;
    // the shifts are computed for that order.
    glTranslated(shift(sx), shift(sy), 0);
    glScaled(sx, sy, 1);
    RenderSystem3d::KeepGLError(glGetError());
}

ZKT_END_NAMESPACE
