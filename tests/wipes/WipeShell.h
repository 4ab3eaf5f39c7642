// A wipe effect on a shell made by hand: the host's definitions of its
// controls, which every check-out answers from at any time, the render time,
// and the render key frame the effect writes.
#pragma once

#include "TestSwitches.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/HostKinds.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace wipeshell {

using namespace zkt;

// The host's definitions every check-out answers from: the controls hold
// their values at every time.
inline std::vector<PF_ParamDef>* gDefinitions = nullptr;

inline PF_Err Checkout(PF_ProgPtr, int32_t index, int32_t, int32_t, uint32_t, PF_ParamDef* def) {
    *def = (*gDefinitions)[size_t(index)];
    return 0;
}
inline PF_Err Checkin(PF_ProgPtr, PF_ParamDef*) {
    return 0;
}

// A filter ID of the test's own per fixture, so that each starts with an
// empty dictionary.
inline int32_t gNextFilterID = 0x52570000;

// One effect on a shell of the host's definitions, at a render time.
template <class Effect> class WipeShell {
public:
    static constexpr int kDefs = 120;

    WipeShell() {
        xIsRunningVKF = xIsRunningAVX = xIsRunningPRM = xIsRunningFCP = false;
        PushFilterIDforParameters(++gNextFilterID);
        fIn.version = PF_SpecVersion{13, 0};
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.width = 16;
        fIn.height = 12;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        fIn.inter.checkout_param = Checkout;
        fIn.inter.checkin_param = Checkin;
        fDefs.assign(kDefs, PF_ParamDef{});
        gDefinitions = &fDefs;
        for (PF_ParamDef& d : fDefs)
            fParams.push_back(&d);
        fParams.push_back(nullptr);
        fDefs[0].u.ld.width = 16;
        fDefs[0].u.ld.height = 12;
        fEffect.reset(new Effect);
        fEffect->Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        fEffect->PrepareParams();
        fHost.reset(new AEHost(fEffect.get()));
        fEffect->SetHost(fHost.get());
    }
    ~WipeShell() {
        fEffect->SetHost(nullptr);
        fEffect.reset();
        gDefinitions = nullptr;
        PopFilterIDforParameters();
        // A render took the test switches of the options set.
        ClearTestSwitches();
    }
    WipeShell(const WipeShell&) = delete;
    WipeShell& operator=(const WipeShell&) = delete;

    PF_ParamDef& Def(SInt32 id) {
        const SInt32 host = fEffect->HostControlIndex(UInt32(fEffect->GetControlNumber(id)));
        EXPECT_GE(host, 0) << std::hex << id;
        return fDefs[size_t(host < 0 ? 0 : host)];
    }
    // Sliders and angles both hold 16.16 values first.
    void Set(SInt32 id, float v) { Def(id).u.fd.value = SInt32(std::lround(v * 65536.0)); }
    void AtSeconds(double seconds) { fIn.current_time = int32_t(std::lround(seconds * 3000)); }
    KeyFrame& Key() { return fEffect->GetKeyFrame(); }
    float Value(UInt32 id) { return Key().GetParam(id); }
    UInt32 Option(UInt32 id) { return Key().GetOption(id); }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    std::vector<PF_ParamDef> fDefs;
    std::vector<PF_ParamDef*> fParams;
    std::unique_ptr<Effect> fEffect;
    std::unique_ptr<AEHost> fHost;
};

} // namespace wipeshell

using wipeshell::WipeShell;
