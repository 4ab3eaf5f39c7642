// "ZKT Twirl": the image twisted about a centre the motion tracker may
// drive, limited by the pixel chooser and held in place by the two
// distortion pins.
#pragma once

#include "params/ParamDescriptionOwner.h"
#include "shell/AEPixelChooserFilter.h"

#include <string>

ZKT_BEGIN_NAMESPACE

namespace TwirlFilterNS {

class TwirlFilter : public AEPixelChooserFilter, public ParamDescriptionOwner {
public:
    // Public because the table builder in the source file, which is not a member, uses it too.
    static constexpr UInt32 kCenterID = 0x64000C;

    TwirlFilter();
    ~TwirlFilter() override = default;

    const char* GetFilterName() const override;
    const char* GetPresetMatchName() const override;
    // The size of the shared table, so the value is the same for every instance.
    SInt16 GetNumberOfParams() const override;
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override;
    bool SuperviseAllControls() const override { return false; }
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    // Instances share the row table, so code that writes to it after set-up would need its own
    // locking.
    UInt8 IsMPFilter() override { return 1; }
    bool HasMotionTracker() const override { return true; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override;
    bool NeedsTransparentDestImage() const override { return false; }
    SInt32 BuildDynamicPopupString(std::string& items) override;
    UInt32 GetMTApplyParam(UInt32 tracker) override;
    // Also runs from the constructor, so it must not rely on controls, which InitParamObjects
    // makes later.
    void InitParameterMap(ParamDescription& description, UInt32 flags) override;
    bool UsesNewPCScheme() const override { return true; }
    SInt32 GetPCSpecialControlNumber() override;
    // InitParamObjects calls the base version directly, so code added here would not run during
    // set-up.
    void SetSupervisorParameters() override { AEPixelChooserFilter::SetSupervisorParameters(); }
};

} // namespace TwirlFilterNS

ZKT_END_NAMESPACE
