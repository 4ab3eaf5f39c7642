// A working image in a world of the host's, made and given back as a
// layer's own copies are. The host keeps its worlds' memory from render to
// render, where a new engine image of a frame's size maps fresh pages on
// every render and unmaps them again on the rendering thread.
#pragma once

#include "FilterShell.h"
#include "ZktConfig.h"
#include "image/PixWorld.h"

#include <cstring>
#include <memory>

ZKT_BEGIN_NAMESPACE

class HostWorld {
public:
    explicit HostWorld(FilterShell& shell) : fShell(shell) {
        std::memset(&fWorld, 0, sizeof fWorld);
    }
    ~HostWorld() {
        fImage.reset();
        if (fWorld.data)
            fShell.DisposeWorld(&fWorld);
    }
    HostWorld(const HostWorld&) = delete;
    HostWorld& operator=(const HostWorld&) = delete;

    // Pixels left as the host hands them over; false when it has no world
    // of that size.
    bool Make(SInt32 width, SInt32 height) {
        if (fWorld.data || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
            return false;
        if (fShell.NewWorld(SInt16(width), SInt16(height), &fWorld, 0) != 0 || !fWorld.data)
            return false;
        fImage =
            std::make_unique<PixWorld>(fWorld.width, fWorld.height, fWorld.rowbytes, fWorld.data);
        return fImage->Valid();
    }
    const PixWorld& Image() const { return *fImage; }

private:
    FilterShell& fShell;
    PF_LayerDef fWorld;
    std::unique_ptr<PixWorld> fImage;
};

ZKT_END_NAMESPACE
