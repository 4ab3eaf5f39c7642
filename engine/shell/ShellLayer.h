// A host image seen as an engine image: a world the host hands over, or a
// layer parameter checked out now or at another frame. The host's pixels
// are shown directly when the engine can use them; otherwise the layer
// allocates a working world of the engine's depth and shows that.
#pragma once

#include "ZktConfig.h"
#include "image/PixWorld.h"
#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"

#include <memory>
#include <string>

ZKT_BEGIN_NAMESPACE

class FilterShell;
class XIImageAE;

// A size as refusals name it: "300x200".
std::string SizeText(SInt32 width, SInt32 height);

#if ZKT_IS_16BIT
using ShellFillPixel = PF_Pixel16;
#else
using ShellFillPixel = PF_Pixel;
#endif

class ShellLayer {
public:
    ShellLayer();
    ShellLayer(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width,
               float frameTime, bool ownCopy);
    ShellLayer(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width);
    ShellLayer(FilterShell* shell, const PF_LayerDef& world, bool copy, const ShellFillPixel* fill,
               SInt32 frame);
    ShellLayer(const ShellLayer&) = delete;
    ShellLayer& operator=(const ShellLayer&) = delete;
    ~ShellLayer();

    void Setup(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width,
               float frameTime, bool);
    void Setup(FilterShell* shell, SInt32 controlIndex, SInt16 height, SInt16 width);

    SInt32 MakeVKFWorld(const PF_LayerDef& world, const ShellFillPixel* fill, SInt32 frame);
    SInt32 MakeVKFWorld(SInt16 controlIndex, SInt16 height, SInt16 width, float frameTime,
                        SInt32 frame, bool atCurrentTime);
    SInt32 MakeVKFWorld(SInt16 hostIndex, SInt16 colourControlIndex);

    void setBufferFlag(bool on);
    PixWorld& GetPixWorld() { return fImage; }
    const PixWorld& GetPixWorldParam() const { return fImage; }
    PixWorld* GetPixWorldPtr() { return &fImage; }
    operator const PixWorld&() const { return fImage; }
    bool IsCheckedOut() const { return fCheckedOut; }
    bool IsInitialized() const { return fInitialized; }
    // The host answered the check-out with a world of no pixels (a layer
    // outside its clip); it was checked in at once, so IsCheckedOut is false.
    bool AnsweredWithoutPixels() const { return fAnsweredWithoutPixels; }
    bool OwnsWorkingWorld() const { return fOwnsWorld; }
    SInt32 GetPlatformRefs() const;
    // The host world the image shows, or the working world.
    PF_LayerDef* ShownWorld() { return fShown; }

private:
    void Init(SInt32 controlIndex, SInt16 height, SInt16 width, float frameTime,
              bool atCurrentTime);
    SInt32 SetPixWorldFromLayerDef(PF_LayerDef& world, const ShellFillPixel* fill);
    SInt32 NewWorkingWorld(SInt32 width, SInt32 height);
    void Show(PF_LayerDef* world, bool readOnly);
    PF_Err CheckInParameter();
    bool FieldCopyRule() const;
    bool FieldChoice(SInt32 frame) const;

    bool fInitialized = false;
    PF_ParamDef fParam;
    bool fCheckedOut = false;
    bool fAnsweredWithoutPixels = false;
    bool fFilledWithColour = false;
    Pix32 fFillColour{255, 0, 0, 0};
    PixWorld fImage;
    std::unique_ptr<XIImageAE> fWrapper;
    bool fCopyWanted = false;
    PF_LayerDef fWorkingWorld;
    bool fOwnsWorld = false;
    PF_LayerDef fHandedWorld;
    PF_LayerDef* fShown = nullptr;
    FilterShell* fShell = nullptr;
};

ZKT_END_NAMESPACE
