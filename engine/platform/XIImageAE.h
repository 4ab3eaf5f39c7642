// A read-through view of a host world: every accessor reads the host's
// record live; the view owns neither the record nor its pixels.
#pragma once

#include "XIImage.h"

#include "PF_LayerDef.h"

ZKT_BEGIN_NAMESPACE

class XIImageAE : public XIImage {
public:
    XIImageAE(PF_LayerDef* world, bool readOnly) : fWorld(world), fReadOnly(readOnly) {}

    bool IsReadOnly() const override { return fReadOnly; }
    SInt32 GetWidth() const override { return fWorld->width; }
    SInt32 GetHeight() const override { return fWorld->height; }
    SInt32 GetRowBytes() const override { return fWorld->rowbytes; }
    void* GetBaseAddress() const override { return fWorld->data; }
    SInt32 GetColorSpace() const override { return kColorSpaceARGB32; }
    SInt32 GetBitDepth() const override {
        return (fWorld->world_flags & PF_WorldFlag_DEEP) ? 64 : 32;
    }
    bool IsBottomUp() const override { return false; }
    void* GetNative() const override { return nullptr; }

private:
    PF_LayerDef* fWorld;
    bool fReadOnly;
};

ZKT_END_NAMESPACE
