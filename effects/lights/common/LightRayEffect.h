// The frame of the light-ray effects: their identity answers from one
// record and a table of rows, and the render around the light rays
// renderer that they share. An effect adds its own steps between the
// preparation and the rays, and the masks or texture it hands the renderer.
#pragma once

#include "controls/AEParamInfo.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class LightRaysRenderer;

struct LightRayIdentity {
    const char* name;
    SInt16 banner;
    const SInt32* checkOut; // ended by -1
    float defaultExtendRays;
    SInt32 effectNumber;
    std::vector<AEParamInfo>& (*rows)();
    float defaultContractRays = 0;
    float defaultHoldoutRadius = 1;
};

class LightRayEffect : public BaseLightRaysFilter {
public:
    explicit LightRayEffect(const LightRayIdentity& identity) : fIdentity(identity) {}

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    const char* GetFilterName() const override { return fIdentity.name; }
    const char* GetPresetMatchName() const override { return fIdentity.name; }
    SInt16 GetNumberOfParams() const override;
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 0x204; }
    SInt32 MapControlID(SInt16 index) override;
    const SInt32* GetCheckOutControls() const override { return fIdentity.checkOut; }
    float ScaleMaxInfluenceControl() override { return 10.0f; }
    void SetDefaultLookValues() override;
    virtual bool GetRaysEffectFlag() { return true; }
    virtual SInt32 GetRaysEffectNumber() { return fIdentity.effectNumber; }
    void InitParamObjects() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;

protected:
    // What one render holds: the source laid into a grown frame and the
    // colour-source layer, released on every way out.
    struct Work {
        std::unique_ptr<PixWorld> grown;
        std::unique_ptr<ShellLayer> colourLayer;
        const PixWorld* working = nullptr;
        const PixWorld* colour = nullptr;
        LongPoint origin{};
    };
    // The light source the effect picks, before the chooser is set up.
    virtual void SelectSource() {}
    // The effect's render between the preparation and the rays.
    virtual void RenderRays(const PixWorld& source, const PixWorld& destination, Work& work) = 0;
    // The rays from the working source, with the effect's masks or texture
    // given by setup, coloured by the gradient and mixed with the source.
    template <class Setup>
    void RunRays(const PixWorld& source, const PixWorld& destination, const Work& work,
                 Setup setup);

private:
    // The working source, the chooser set-up, the colour source and the
    // derived key-frame values; false when the render stops there.
    bool Prepare(const PixWorld& source, const PixWorld& destination, Work& work);
    LightRaysRenderer* NewRenderer(const PixWorld& source, const PixWorld& destination,
                                   const Work& work);
    void FinishRays(LightRaysRenderer& renderer, const Work& work, const PixWorld& destination);

    const LightRayIdentity& fIdentity;
};

template <class Setup>
void LightRayEffect::RunRays(const PixWorld& source, const PixWorld& destination, const Work& work,
                             Setup setup) {
    const std::unique_ptr<LightRaysRenderer> renderer(NewRenderer(source, destination, work));
    setup(*renderer);
    FinishRays(*renderer, work, destination);
}

ZKT_END_NAMESPACE
