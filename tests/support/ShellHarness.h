// A scriptable effect driven as a plug-in would be: through the entry frame
// (RunPluginCall) and the host library's records and callbacks. A test sets
// the effect's answers in gEffect before sending commands; hooks run inside
// the call, where the shell's records are live.
#pragma once

#include "EffectInstance.h"
#include "Gasket8Bit.h"
#include "PluginEntry.h"
#include "params/Stream.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <functional>
#include <string>

namespace harness {

using zkt::FilterShell;

struct EffectScript {
    SInt32 ownOutFlags = 0;
    bool customOutFlags2 = false;
    SInt32 outFlags2 = 0;
    std::string about = "About the test effect";
    SInt32 aboutResult = 0;
    SInt32 dialogResult = 1;
    bool ownSequenceData = false;
    bool setupDialog = false;
    bool generator = false;
    bool frameSetup = false;
    SInt32 frameSetupResult = 0;
    // Runs after Initialize, before the command is dispatched.
    std::function<void(FilterShell&)> before;
    // Runs after the dispatch.
    std::function<void(FilterShell&)> after;
    // Counts of objects made and destroyed.
    int made = 0;
    int destroyed = 0;
    bool failCreation = false;
};

inline EffectScript gEffect;

// The effect's own sequence data: one word, flattened after a tag.
constexpr uint32_t kOwnDataTag = 0x0E77EC75;
// Counts the blocks alive, so that tests see every one freed.
inline int gOwnDataAlive = 0;
struct OwnData {
    explicit OwnData(uint32_t v) : value(v) { ++gOwnDataAlive; }
    ~OwnData() { --gOwnDataAlive; }
    OwnData(const OwnData&) = delete;
    OwnData& operator=(const OwnData&) = delete;
    uint32_t value;
};

class ScriptedEffect : public FilterShell {
public:
    ScriptedEffect() { ++gEffect.made; }
    ~ScriptedEffect() override { ++gEffect.destroyed; }
    const char* GetFilterName() const override { return "ZKT Scripted"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char* text) const override {
        std::strncpy(text, gEffect.about.c_str(), 256);
        return gEffect.aboutResult;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return gEffect.ownOutFlags; }
    void InitParamObjects() override {}
    bool HasCustomOutFlags2() override { return gEffect.customOutFlags2; }
    SInt32 GetOutFlags2() override { return gEffect.outFlags2; }
    SInt32 DoDialog() override { return gEffect.dialogResult; }
    bool HasSetupDialog() override { return gEffect.setupDialog; }
    bool IsGeneratorType() override { return gEffect.generator; }
    bool HasFrameSetup() override { return gEffect.frameSetup; }
    SInt32 FrameSetup(zkt::FrameSetupData& data) override {
        data.width = 2 * data.width;
        data.originH = 3;
        data.originV = 4;
        return gEffect.frameSetupResult;
    }

    bool HasSequenceData() override { return gEffect.ownSequenceData; }
    void SequenceSetup() override {
        FilterShell::SequenceSetup();
        Keep(new OwnData(7));
    }
    void SequenceSetdown() override {
        delete static_cast<OwnData*>(GetSequenceData());
        FilterShell::SequenceSetdown();
    }
    // A flatten consumes the live data, as the shell's own record is.
    void Write(zkt::Stream& s) override {
        auto* data = static_cast<OwnData*>(GetSequenceData());
        s << kOwnDataTag << (data ? data->value : 0u);
        if (s.GetError() == 0) {
            delete data;
            SetSequenceData(nullptr);
        }
    }
    void Read(zkt::Stream& s) override {
        uint32_t tag = 0, value = 0;
        s >> tag >> value;
        Keep(new OwnData(value));
    }

    // Without a live block the data has no home and is freed at once.
    void Keep(OwnData* data) {
        SetSequenceData(data);
        if (GetSequenceData() != data)
            delete data;
    }

    void Execute() override {
        if (gEffect.before)
            gEffect.before(*this);
        FilterShell::Execute();
        if (gEffect.after)
            gEffect.after(*this);
    }
};

inline FilterShell* NewScriptedEffect() {
    return gEffect.failCreation ? nullptr : new ScriptedEffect;
}

constexpr SInt32 kScriptedFilterID = 4242;
inline zkt::Gasket8Bit* gGasket = nullptr;

inline PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                    PF_LayerDef* output, void* extra) {
    const zkt::PluginCall call{cmd, in, out, params, output, extra};
    return zkt::RunPluginCall(call, NewScriptedEffect, kScriptedFilterID, gGasket);
}

// Fresh script and host flags for each test.
inline void Reset() {
    gEffect = EffectScript();
    gGasket = nullptr;
    zkt::xIsRunningAE5 = zkt::xIsRunningCombustion = zkt::xIsRunningPRM = false;
    zkt::xIsRunningVKF = zkt::xIsRunningAVX = zkt::xIsRunningFCP = false;
    zkt::ResetHostIdentification();
}

} // namespace harness
