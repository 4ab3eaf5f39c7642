// Textures kept on the card between draws: the entries of the two caches
// and the caches themselves, with their least-recently-used eviction.
#pragma once

#include "ZktConfig.h"
#include "params/RenderKey.h"
#include "zktport/MacTypes.h"

#include <vector>

// Entries are found by image and evicted by age. The caches hold plain descriptions and texture
// names, never the pixels.
ZKT_BEGIN_NAMESPACE

class RS3dPixWorld;

// Describes a texture on the card together with the image state it was made from.
struct HardwareTextureInfo {
    HardwareTextureInfo() = default;
    explicit HardwareTextureInfo(const RS3dPixWorld& image);
    // A frame of that size.
    HardwareTextureInfo(int width, int height);

    // Bytes the texture takes on the card.
    unsigned long Size() const;
    // Tells whether one texture's storage can be refilled with the other's pixels.
    bool SameFormat(const HardwareTextureInfo& other) const;

    // With fTimeID this identifies the image; fDataID tells whether its pixels have changed since
    // the upload.
    UInt32 fID = 0;
    UInt32 fTimeID = 0;
    RenderKey fDataID;
    // Keep the plain sides ahead of the power-of-two ones: the constructors compute the latter
    // from them.
    SInt16 fHeight = 0;
    SInt16 fWidth = 0;
    SInt16 fPow2Height = 0;
    SInt16 fPow2Width = 0;
    UInt32 fPixelType = 0;
    UInt32 fFormat = 0;
    UInt32 fChannels = 4;
    UInt32 fBytesPerPixel = 4;
    UInt32 fRowBytes = 0;
    UInt32 fTarget = 0;
    UInt32 fFilter = 0;
    bool fPowerOf2 = true;
};

// Copies share the texture name and no destructor deletes it, so the vector can move entries
// freely; DeleteTexture must be called before dropping one.
struct HardwareTexture {
    HardwareTexture() = default;
    explicit HardwareTexture(const HardwareTextureInfo& info) : fInfo(info) {}

    bool Matches(const RS3dPixWorld& image) const;
    void Bind();
    void Load(const RS3dPixWorld& image);
    void DeleteTexture();

    // 0 means that no texture has been created yet.
    UInt32 fName = 0;
    HardwareTextureInfo fInfo;
    // True once the texture has storage of the entry's format.
    bool fLoaded = false;
    // The pass in which the entry was last loaded or bound.
    UInt32 fRenderPass = 0;
};

class HardwareTextureManager {
public:
    HardwareTextureManager() = default;
    virtual ~HardwareTextureManager() = default;
    HardwareTextureManager(const HardwareTextureManager&) = delete;
    HardwareTextureManager& operator=(const HardwareTextureManager&) = delete;

    // A cache of textures of this one size from now on.
    void SetFormat(const HardwareTextureInfo& info);
    void RemoveAll();
    void RemoveAt(int index);
    int FindIndex(const RS3dPixWorld& image) const;
    void Touch(int index);
    // May evict entries in this cache and in the other one.
    bool AddTexture(const RS3dPixWorld& image, bool force);
    unsigned long FreeLeastUsed(unsigned long bytes, unsigned long passBound);
    unsigned long UsedBytes() const;

    int Count() const { return int(fEntries.size()); }
    HardwareTexture& Entry(int i) { return fEntries[size_t(i)]; }
    int Age(int i) const { return fAges[size_t(i)]; }
    const HardwareTextureInfo& Format() const { return fFormat; }
    bool VariableSizes() const { return fVariableSizes; }

private:
    int Oldest() const;
    void AddEntry(const RS3dPixWorld& image, const HardwareTextureInfo& info);

    std::vector<HardwareTexture> fEntries;
    HardwareTextureInfo fFormat;
    // While true, UsedBytes adds up the entries; SetFormat turns it off for good.
    bool fVariableSizes = true;
    // Runs parallel to fEntries; 0 marks the entry touched last.
    std::vector<int> fAges;
};

ZKT_END_NAMESPACE
