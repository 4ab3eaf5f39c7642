// "ZKT Particle System": a particle system replayed from its controls on
// every frame. The class answers the host's identity questions, declares
// the 127 controls, greys out those the current settings leave without
// effect and renders through the frame of ParticleSystemRender.h.
#pragma once

#include "EffectFrame.h"
#include "ParticleSystemControls.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

class AEParticleSystemsFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    AEParticleSystemsFilter();

    SInt32 GetMyOutFlags() const override;
    UInt8 IsMPFilter() override { return 1; }
    // The particles are drawn over a transparent frame, never over what
    // the host's buffer held.
    bool NeedsTransparentDestImage() const override { return true; }
    bool SuperviseAllControls() const override { return false; }
    const SInt32* GetCheckOutControls() const override;
    UInt32 GetNumberAltLayersinAVX() const override { return 3; }

    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& source, PixWorld& output) override;

private:
    void InitTopControls();
    void InitProductionControls();
    void InitMovementControls();
    void InitAppearanceControls(bool generator);
    void InitCustomShapeControls();
    void InitCameraControls();
    void InitAttractorControls();
    void InitInteractionControls();
    void InitAnimationControls();

    void Slider(SInt32 index, const char* name, float validMin, float validMax, float sliderMin,
                float sliderMax, float def, UInt16 precision, SInt32 extraFlags = 0);
    void Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def,
               bool supervise = false);
    void Layer(SInt32 index, const char* name, bool supervise = false);
    void Colour(SInt32 index, const char* name, SInt32 red, SInt32 green, SInt32 blue);
    void Angle(SInt32 index, const char* name, float def);
    void Point(SInt32 index, const char* name, float x, float y);
    // A checkbox with a keyframe destination (never supervised), and one
    // of the supervised form.
    void Checkbox(SInt32 index, const char* name, const char* label, UInt8 def);
    void SupervisedCheckbox(SInt32 index, const char* name, const char* label, UInt8 def);
    void GroupStart(SInt32 index, const char* name);
    void GroupEnd(SInt32 index);

    // Whether the layer control names a layer; a control the host does not
    // show names none.
    bool LayerChosen(SInt32 index) const;
    bool Checked(SInt32 index);
};

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
