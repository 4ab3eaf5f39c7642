// "ZKT Page Turn": the layer curled like a page being turned, its back lit
// and shadowed, optionally showing another layer, with fading copies of the
// turn at earlier frames beneath it.
#pragma once

#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace PageTurnFilterNS {

class PageTurnFilter : public FilterShell {
public:
    // Controls by index.
    enum : SInt32 {
        kCtlInput = 0,
        kCtlHeader = 1,
        kCtlOffset = 2,
        kCtlDirection = 3,
        kCtlFlapRadius = 4,
        kCtlFlapOpacity = 5,
        kCtlLight = 6,
        kCtlShadow = 7,
        kCtlAlternateBack = 8,
        kCtlTrails = 9,
        kControlCount = 10
    };
    // The most copies one render draws.
    static constexpr float kMaxTrails = 20.0f;

    PageTurnFilter() = default;
    ~PageTurnFilter() override = default;

    const char* GetFilterName() const override;
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    // The layers are read at other times than the render's.
    SInt32 GetMyOutFlags() const override { return 2; }
    void InitParamObjects() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    void InitKeyFrame(KeyFrame* keyFrame) override;
    SInt32 MapControlID(SInt16 index) override;

private:
    void BuildControls();
    // One turned page onto destination, from the layers at frame; 0.
    SInt32 DrawPageTurnAtFrame(SInt32 frame, PixWorld& destination);

    bool fTrails = false;
};

} // namespace PageTurnFilterNS

ZKT_END_NAMESPACE
