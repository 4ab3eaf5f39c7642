// Presets and the host's parameters, driven through the entry frame and the
// host library: taking a preset, applying one with change flags, the header
// rows' commands with scripted file dialogs, and menu loads.
#include "shell/FilterShell.h"

#include "EffectInstance.h"
#include "PluginEntry.h"
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"
#include "files/FileDescriptor.h"
#include "params/StreamOutHandle.h"
#include "platform/StringUtilities.h"
#include "presets/CBasePresetSelector.h"
#include "presets/CDirectoryListMenuHandler.h"
#include "presets/PresetParameters.h"

#include "RegistryHome.h"

#include "zktport/Alerts.h"
#include "zktport/Dialogs.h"
#include "zktport/Registry.h"
#include "zktport/Replies.h"
#include "zktport/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace zkt;
namespace fs = std::filesystem;

namespace {

// kIdFix carries its parameter ID itself, as a block of a partial preset needs.
enum Kind { kLayer, kHeader, kFix, kIdFix, kPopup, kCheckbox, kAngle, kColor, kPoint };

struct Row {
    Kind kind;
    SInt32 id;
};

// The effect's rows; control 0 must be the layer.
std::vector<Row> gRows;
bool gSavePoints = true;
bool gSharesLightRays = false;
const char* gFilterName = "ZKT Preset Test";
// Runs inside an EVENT aimed at the header row; the default presses the
// button in continuation word 3.
std::function<void(FilterShell&, PF_EventExtra&)> gHook;
// The parameter array as the call left it.
std::vector<PF_ParamDef> gAfter;
bool gChanged = false;
bool gAnswer = false;
// The byte of the block the effect adds to every preset it takes; 0 adds none.
char gBlockByte = 0;

class FakeHeader : public AEControl {
public:
    explicit FakeHeader(SInt32 index) : AEControl(index, "Header", -1, -1, nullptr, nullptr) {
        OwnParamDef().param_type = PF_Param_ARBITRARY_DATA;
    }
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override { return AddParam(); }
    SInt32 HandleEvent(PF_EventExtra* event) override {
        FilterShell& shell = *GetFilterContext();
        if (gHook) {
            gHook(shell, *event);
        } else {
            const auto command = static_cast<UInt16>(event->u.do_click.continue_refcon[3]);
            gAnswer = shell.CustomControlEventFilter(*event, command, &gChanged);
        }
        gAfter.clear();
        for (PF_ParamDef** p = shell.GetParams(); p && *p; ++p)
            gAfter.push_back(**p);
        return 0;
    }
};

class PresetEffect : public FilterShell {
public:
    using FilterShell::CopyOnePresetParameterToAE;
    using FilterShell::LoadPartialPreset;
    using FilterShell::SavePartialPreset;

    const char* GetFilterName() const override { return gFilterName; }
    SInt16 GetNumberOfParams() const override { return static_cast<SInt16>(gRows.size()); }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    SInt32 MapControlID(SInt16 index) override { return gRows[size_t(index)].id; }
    bool SavePointControlsToPreset() override { return gSavePoints; }
    bool SharesLightRaysPresets() override { return gSharesLightRays; }
    void SaveSpecialPresetBlocks() override {
        if (!gBlockByte)
            return;
        HandleStruct* block = NewHandleStruct(1);
        block->data[0] = gBlockByte;
        GetPresetData()->AddNewBlock(1, block);
        DisposeHandleStruct(block);
    }
    void InitParamObjects() override {
        for (SInt32 i = 0; i < SInt32(gRows.size()); ++i) {
            const SInt32 id = gRows[size_t(i)].id;
            switch (gRows[size_t(i)].kind) {
            case kLayer:
                SetControl(i, new AEInputLayerControl);
                break;
            case kHeader:
                SetControl(i, new FakeHeader(i));
                break;
            case kFix:
                SetControl(i, new AECustomFixSliderControl(i, "Fix", -1000.0f, 1000.0f, -1000.0f,
                                                           1000.0f, 1.0f, 2, nullptr, nullptr, 0,
                                                           false));
                break;
            case kIdFix:
                SetControl(
                    i, new AEFixSliderControl(i, "Block", id, AspectType(0), nullptr, nullptr, 0));
                break;
            case kPopup:
                SetControl(i, new AEPopupControl(i, "Mode", "One|Two|Three", 3, 1, id, false));
                break;
            case kCheckbox:
                SetControl(i, new AECheckboxControl(i, "Invert", "On", 0, id, 0, 0));
                break;
            case kAngle:
                SetControl(i, new AECustomAngleControl(i, "Angle", 10.0f, nullptr));
                break;
            case kColor:
                SetControl(i, new AECustomColorControl(i, "Tint", 10, 20, 30));
                break;
            case kPoint:
                SetControl(i, new AECustomPointControl(i, "Centre", 0.5f, 0.5f, 0, 0));
                break;
            }
        }
    }
};

FilterShell* NewEffect() {
    return new PresetEffect;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    return RunPluginCall(PluginCall{cmd, in, out, params, output, extra}, NewEffect, 4343, nullptr);
}

constexpr const char* kKey = "Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\";

void SetProductValue(const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)));
    RegCloseKey(key);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A preset file of the given filter with the records given.
void WritePreset(const std::string& path, const char* filter, const std::vector<aecontrol>& rows,
                 bool sharesLightRays = false) {
    PresetParameters preset(SInt32(rows.size()), nullptr);
    unsigned char name[256];
    C2PString(filter, name);
    preset.SetFilterName(name);
    preset.SetSharesLightRaysPresets(sharesLightRays);
    for (size_t i = 0; i < rows.size(); ++i) {
        preset.SetPresetParamID(SInt32(i), rows[i].paramID);
        preset.SetPointValue(SInt32(i), rows[i].value, rows[i].pointY);
        preset.SetPopupValue(SInt32(i), rows[i].choice);
        preset.SetColorValue(SInt32(i), rows[i].color);
    }
    HandleStruct* block = NewHandleStruct(8096);
    {
        StreamOutHandle<BigEndian> out(block, 8096);
        preset.Write(out);
        ASSERT_EQ(0, out.GetError());
    }
    std::ofstream(path, std::ios::binary).write(block->data, GetHandleStructSize(block));
    DisposeHandleStruct(block);
}

aecontrol Value(SInt32 id, SInt32 value, SInt32 choice = 0) {
    aecontrol r;
    r.paramID = id;
    r.value = value;
    r.choice = choice;
    return r;
}

class FilterShellPresets : public ::testing::Test {
protected:
    void SetUp() override {
        // The base folder's value must stay below 94 bytes.
        ASSERT_LT(home.path().size() + 6, 94u);
        zkt_ClearReplies(nullptr);
        zkt_shell_clear_requests();
        gSavePoints = true;
        gSharesLightRays = false;
        gFilterName = "ZKT Preset Test";
        gHook = nullptr;
        gAfter.clear();
        gChanged = false;
        gAnswer = false;
        gBlockByte = 0;
        SetProductValue("Presets", home.path() + "/Suite");
        folder = home.path() + "/Suite/ZKT Presets 3.0 AE/ZKT Preset Test/";
    }
    void TearDown() override {
        Stop();
        zkt_ClearReplies(nullptr);
    }

    // Declares the rows with the host and starts the sequence.
    void Start(std::vector<Row> rows) {
        Stop();
        gRows = std::move(rows);
        host = std::make_unique<zkthost::EffectInstance>(Entry);
        ASSERT_EQ(0, host->Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, host->Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, host->Send(PF_Cmd_SEQUENCE_SETUP));
        ASSERT_EQ(SInt32(gRows.size()), host->Params().Count());
    }
    // Ends the sequence, so the host keeps nothing of the plug-in's.
    void Stop() {
        if (!host)
            return;
        host->Send(PF_Cmd_SEQUENCE_SETDOWN);
        host->Send(PF_Cmd_GLOBAL_SETDOWN);
        host.reset();
    }
    // An EVENT whose click pressed the header row's button for command.
    PF_Err Press(SInt32 command) {
        context = {PF_Window_EFFECT, 1, 0, 0};
        event = {};
        event.context = &context;
        event.e_type = PF_Event_DO_CLICK;
        event.u.do_click.continue_refcon[3] = command;
        return host->Send(PF_Cmd_EVENT, &event);
    }
    // Runs hook inside an EVENT aimed at the header row.
    void Inside(std::function<void(PresetEffect&)> hook) {
        gHook = [hook](FilterShell& shell, PF_EventExtra&) {
            hook(static_cast<PresetEffect&>(shell));
        };
        Press(-1);
        gHook = nullptr;
    }
    PF_ParamDef& Param(int i) { return host->Params().Definition(i); }
    // On a square layer of the side, with the point of row 2: each point
    // saved, and the record it saved to applied back.
    struct RoundTrip {
        SInt32 storedX, storedY;
        PF_Fixed x, y;
    };
    std::vector<RoundTrip> SaveAndApply(SInt32 side,
                                        const std::vector<std::pair<PF_Fixed, PF_Fixed>>& points) {
        host->Options().width = host->Options().height = side;
        std::vector<RoundTrip> trips;
        Inside([&](PresetEffect& shell) {
            PF_ParamDef& def = *shell.GetParams()[2];
            for (const auto& [x, y] : points) {
                def.u.td.x_value = x;
                def.u.td.y_value = y;
                shell.CopyAEParametersToPreset();
                const aecontrol record = shell.GetPresetData()->GetControlList()[0];
                shell.CopyOnePresetParameterToAE(2, record);
                trips.push_back({record.value, record.pointY, def.u.td.x_value, def.u.td.y_value});
            }
        });
        return trips;
    }
    // The points records of X (Y alike) apply as on a square layer of the side.
    std::vector<PF_Fixed> Apply(SInt32 side, const std::vector<SInt32>& stored) {
        host->Options().width = host->Options().height = side;
        std::vector<PF_Fixed> points;
        Inside([&](PresetEffect& shell) {
            shell.CopyAEParametersToPreset();
            for (SInt32 value : stored) {
                aecontrol record = Value(7, value);
                record.pointY = value;
                shell.CopyOnePresetParameterToAE(2, record);
                points.push_back(shell.GetParams()[2]->u.td.x_value);
            }
        });
        return points;
    }

    RegistryHome home;
    std::string folder;
    std::unique_ptr<zkthost::EffectInstance> host;
    PF_EventContext context = {};
    PF_EventExtra event = {};
};

const std::vector<Row> kStandardRows = {{kLayer, 0}, {kHeader, 1},   {kFix, 2},
                                        {kPopup, 3}, {kCheckbox, 4}, {kAngle, 5},
                                        {kColor, 6}, {kPoint, 7},    {kFix, 0x400001}};

TEST_F(FilterShellPresets, TakingAPresetSavesSupportedValuesInOrder) {
    Start(kStandardRows);
    Param(2).u.fd.value = 0x28000;
    Param(3).u.pd.value = 3;
    Param(4).u.bd.value = 0x101; // only the low byte is kept
    Param(5).u.ad.value = 90 << 16;
    Param(6).u.cd.value = PF_Pixel{255, 1, 2, 3};
    Param(8).u.fd.value = 0x50000;
    for (bool points : {true, false}) {
        gSavePoints = points;
        std::vector<aecontrol> records;
        SInt32 unsupported = -1;
        std::string names[2];
        Inside([&](PresetEffect& shell) {
            shell.CopyAEParametersToPreset();
            PresetParameters* p = shell.GetPresetData();
            records = p->GetControlList();
            unsupported = p->GetNumUnsupportedParams();
            unsigned char text[256];
            P2CString(p->GetFilterName(text), names[0]);
            P2CString(p->GetPresetName(text), names[1]);
        });
        EXPECT_EQ("ZKT Preset Test", names[0]);
        EXPECT_EQ("Current", names[1]);
        // Layer, header row and the 0x40 group are never saved; points
        // only when the effect allows it.
        const SInt32 saved = points ? 6 : 5;
        EXPECT_EQ(9 - saved, unsupported) << points;
        ASSERT_GE(records.size(), size_t(saved));
        const SInt32 ids[] = {2, 3, 4, 5, 6, 7};
        for (SInt32 k = 0; k < saved; ++k)
            EXPECT_EQ(ids[k], records[size_t(k)].paramID);
        EXPECT_EQ(0x28000, records[0].value);
        EXPECT_EQ(3, records[1].choice);
        EXPECT_EQ(1, records[2].choice);
        EXPECT_EQ(90 << 16, records[3].value);
        EXPECT_EQ(255, records[4].color.alpha);
        EXPECT_EQ(3, records[4].color.blue);
    }
}

TEST_F(FilterShellPresets, PointsAreKeptAsThousandthsOfTheLayer) {
    Start({{kLayer, 0}, {kHeader, 1}, {kPoint, 7}});
    host->Options().width = 640;
    host->Options().height = 480;
    Param(2).u.td.x_value = 320 << 16;
    Param(2).u.td.y_value = 240 << 16;
    std::vector<aecontrol> records;
    Inside([&](PresetEffect& shell) {
        shell.CopyAEParametersToPreset();
        records = shell.GetPresetData()->GetControlList();
    });
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(500 * 65536, records[0].value);
    EXPECT_EQ(500 * 65536, records[0].pointY);

    // The same preset on a 320 x 240 layer lands on its centre.
    host->Options().width = 320;
    host->Options().height = 240;
    Inside([&](PresetEffect& shell) {
        shell.CopyAEParametersToPreset();
        shell.CopyOnePresetParameterToAE(2, records[0]);
    });
    ASSERT_EQ(3u, gAfter.size());
    EXPECT_EQ(160 << 16, gAfter[2].u.td.x_value);
    EXPECT_EQ(120 << 16, gAfter[2].u.td.y_value);
    EXPECT_EQ(PF_ChangeFlag_CHANGED_VALUE, gAfter[2].uu.change_flags);

    // A layer without extent has no proportion to keep: 0, not a division
    // by zero.
    host->Options().width = 0;
    host->Options().height = 0;
    Inside([&](PresetEffect& shell) {
        shell.CopyAEParametersToPreset();
        records = shell.GetPresetData()->GetControlList();
        shell.CopyOnePresetParameterToAE(2, Value(7, 500 * 65536));
    });
    EXPECT_EQ(0, records[0].value);
    EXPECT_EQ(0, records[0].pointY);
    EXPECT_EQ(0, gAfter[2].u.td.x_value);
}

// The save as the preset's form has it: x / 65536 in single precision, over
// the side, in thousandths, 16.16, plus one half and cut toward zero (held
// to 32 bits).
SInt32 SavedThousandths(SInt32 pixels, SInt32 side) {
    const double x = static_cast<float>(pixels / 65536.0);
    const double stored = std::trunc(x / side * 1000.0 * 65536.0 + 0.5);
    return SInt32(std::clamp(stored, -2147483648.0, 2147483647.0));
}

// The formula's point for a record, in double precision and 16.16 units.
double FormulaPoint(SInt32 stored, SInt32 side) {
    return stored / 65536.0 / 1000.0 * side * 65536.0;
}

// What a record should apply as, by a scan of the points about the
// formula's that save to it: a whole pixel among them, else the one nearest
// the formula's (the higher of two as near), else the formula's own.
SInt32 ExpectedPoint(SInt32 stored, SInt32 side) {
    const double formula = FormulaPoint(stored, side);
    const int64_t around = int64_t(std::llround(formula));
    // Wide enough for the single-precision step of any point a side holds.
    constexpr int64_t kReach = 1024;
    std::vector<int64_t> saving;
    for (int64_t v = around - kReach; v <= around + kReach; ++v)
        if (v >= INT32_MIN && v <= INT32_MAX && SavedThousandths(SInt32(v), side) == stored)
            saving.push_back(v);
    EXPECT_TRUE(saving.empty() ||
                (saving.front() > around - kReach && saving.back() < around + kReach))
        << stored << " of " << side;
    if (saving.empty())
        return SInt32(std::clamp(std::trunc(formula + 0.5), -2147483648.0, 2147483647.0));
    for (int64_t v : saving)
        if (v % 65536 == 0)
            return SInt32(v);
    int64_t best = saving.front();
    for (int64_t v : saving)
        if (std::fabs(double(v) - formula) <= std::fabs(double(best) - formula))
            best = v;
    return SInt32(best);
}

// Sides of the sizes shots come in, and the odd and the largest.
const SInt32 kSides[] = {5, 7, 576, 720, 858, 1000, 1080, 1280, 1920, 2160, 3840, 30000};

// Every whole pixel of a side comes back as itself (a sample of the
// largest side), as do whole pixels off the layer, each saved as the
// preset's form has it.
TEST_F(FilterShellPresets, WholePixelsComeBackAsThemselvesAtEverySide) {
    Start({{kLayer, 0}, {kHeader, 1}, {kPoint, 7}});
    for (SInt32 side : kSides) {
        SCOPED_TRACE(side);
        std::vector<SInt32> pixels;
        const SInt32 step = side > 4000 ? 7 : 1;
        for (SInt32 n = 0; n <= side; n += step)
            pixels.push_back(n);
        for (SInt32 n : {-side, -1, side + 1, 2 * side, 32 * side, -32 * side})
            if (std::abs(n) < 32768)
                pixels.push_back(n);
        std::vector<std::pair<PF_Fixed, PF_Fixed>> points;
        // Y runs the other way across the layer.
        for (SInt32 n : pixels)
            points.emplace_back(n * 65536, (n >= 0 && n <= side ? side - n : n) * 65536);
        const std::vector<RoundTrip> trips = SaveAndApply(side, points);
        ASSERT_EQ(points.size(), trips.size());
        int wrong = 0;
        for (size_t i = 0; i < trips.size() && wrong < 5; ++i) {
            const RoundTrip& t = trips[i];
            const bool right = t.storedX == SavedThousandths(points[i].first, side) &&
                               t.storedY == SavedThousandths(points[i].second, side) &&
                               t.x == points[i].first && t.y == points[i].second;
            wrong += !right;
            EXPECT_TRUE(right) << points[i].first / 65536 << "," << points[i].second / 65536
                               << " saved as " << t.storedX << "," << t.storedY << " came back as "
                               << t.x / 65536.0 << "," << t.y / 65536.0;
        }
    }
}

// A point saved and applied back is one that saves to the same record, so
// a look loaded and saved again keeps its bytes: of the points that save
// alike, a whole pixel where there is one, else the one nearest the
// formula's. A record no point saves to (another host's) applies as the
// formula gives it; any record applies within what its thousandths hold.
TEST_F(FilterShellPresets, AnAppliedPointSavesAgainToItsRecord) {
    Start({{kLayer, 0}, {kHeader, 1}, {kPoint, 7}});
    std::mt19937 draw(24);
    for (SInt32 side : kSides) {
        SCOPED_TRACE(side);
        // Points from a side before the layer to one past it, in 65536ths.
        const int64_t reach = std::min<int64_t>(int64_t(side) * 2 * 65536, INT32_MAX);
        std::uniform_int_distribution<int64_t> point(-int64_t(side) * 65536, reach);
        std::vector<std::pair<PF_Fixed, PF_Fixed>> points;
        for (int i = 0; i < 300; ++i)
            points.emplace_back(PF_Fixed(point(draw)), PF_Fixed(point(draw)));
        const std::vector<RoundTrip> trips = SaveAndApply(side, points);
        ASSERT_EQ(points.size(), trips.size());
        std::vector<std::pair<PF_Fixed, PF_Fixed>> applied;
        for (size_t i = 0; i < trips.size(); ++i) {
            const RoundTrip& t = trips[i];
            ASSERT_EQ(SavedThousandths(points[i].first, side), t.storedX) << points[i].first;
            ASSERT_EQ(ExpectedPoint(t.storedX, side), t.x) << t.storedX;
            ASSERT_EQ(ExpectedPoint(t.storedY, side), t.y) << t.storedY;
            applied.emplace_back(t.x, t.y);
        }
        // Saved again, each applied point writes its record's bytes.
        const std::vector<RoundTrip> again = SaveAndApply(side, applied);
        ASSERT_EQ(trips.size(), again.size());
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(trips[i].storedX, again[i].storedX);
            EXPECT_EQ(trips[i].storedY, again[i].storedY);
            EXPECT_EQ(trips[i].x, again[i].x);
        }

        // Records from -1000 to 2000 thousandths (as far as 16.16 pixels
        // reach), most of which no point of a small side saves to.
        const auto held = SInt32(std::min(2000.0, 32767.0 / side * 1000.0) * 65536);
        std::uniform_int_distribution<SInt32> thousandths(-held / 2, held);
        std::vector<SInt32> records;
        for (int i = 0; i < 300; ++i)
            records.push_back(thousandths(draw));
        const std::vector<PF_Fixed> taken = Apply(side, records);
        ASSERT_EQ(records.size(), taken.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(ExpectedPoint(records[i], side), taken[i]) << records[i];
            // Within one and a half of the record's units (a save cuts a
            // negative point toward zero), a unit being side / 1000 65536ths,
            // and half of single precision's step at 32768 pixels.
            EXPECT_LE(std::fabs(taken[i] - FormulaPoint(records[i], side)),
                      1.5 * side / 1000.0 + 65.0)
                << records[i];
        }
    }
    // Records at the ends of 32 bits: the saves of every point that far
    // off a side of 5 (the nearest whole pixel to the formula's 163.84),
    // and past every save of a side of 30000, held.
    const struct {
        SInt32 side, stored;
        PF_Fixed applied;
    } ends[] = {{5, INT32_MAX, 164 * 65536},
                {5, INT32_MIN, -164 * 65536},
                {30000, INT32_MAX, INT32_MAX},
                {30000, INT32_MIN, INT32_MIN},
                {5, 0, 0},
                {30000, 0, 0}};
    for (const auto& e : ends)
        EXPECT_EQ(std::vector<PF_Fixed>{e.applied}, Apply(e.side, {e.stored}))
            << e.stored << " of " << e.side;
}

TEST_F(FilterShellPresets, ApplyingFlagsOnlyTheValuesThatChange) {
    Start(kStandardRows);
    Param(2).u.fd.value = 0x10000;
    Param(8).u.fd.value = 0x10000;
    const PF_ParamDef before[] = {Param(2), Param(3), Param(4), Param(5), Param(6), Param(7)};
    const std::string same = folder + "same.zkp";
    const std::string other = folder + "other.zkp";
    fs::create_directories(folder);

    // Taken from the current values: only the colour reports a change.
    Inside([&](PresetEffect& shell) {
        shell.CopyAEParametersToPreset();
        shell.CopyPresetToAEParameters(0, 0);
    });
    ASSERT_EQ(9u, gAfter.size());
    for (int i : {2, 3, 4, 5, 7, 8})
        EXPECT_EQ(0, gAfter[size_t(i)].uu.change_flags) << i;
    EXPECT_EQ(PF_ChangeFlag_CHANGED_VALUE, gAfter[6].uu.change_flags);

    // A preset with new values for some parameters, a record for an ID the
    // effect lacks and one for the 0x40 group.
    aecontrol colour = Value(6, 0);
    colour.color = before[4].u.cd.value;
    WritePreset(
        other, gFilterName,
        {Value(2, 0x30000), Value(3, 0, 2), Value(99, 5), Value(0x400001, 0x70000), colour});
    Inside([&](PresetEffect& shell) {
        FileDescriptor file(other.c_str());
        EXPECT_TRUE(shell.LoadPresetFile(&file, kEffectPresetType));
    });
    ASSERT_EQ(9u, gAfter.size());
    EXPECT_EQ(0x30000, gAfter[2].u.fd.value);
    EXPECT_EQ(2, gAfter[3].u.pd.value);
    EXPECT_EQ(0x10000, gAfter[8].u.fd.value);
    for (int i : {2, 3, 6})
        EXPECT_EQ(PF_ChangeFlag_CHANGED_VALUE, gAfter[size_t(i)].uu.change_flags) << i;
    for (int i : {4, 5, 7, 8}) // no record, or never applied
        EXPECT_EQ(0, gAfter[size_t(i)].uu.change_flags) << i;
    EXPECT_EQ(before[2].u.bd.value, gAfter[4].u.bd.value);
    EXPECT_EQ(before[5].u.td.x_value, gAfter[7].u.td.x_value);
}

TEST_F(FilterShellPresets, RetakingAfterALoadKeepsEveryValue) {
    Start(kStandardRows);
    Param(5).u.ad.value = 33 << 16;
    fs::create_directories(folder);
    // More records than the effect has controls: none may linger.
    std::vector<aecontrol> many = {Value(2, 0x30000)};
    for (SInt32 id = 100; id < 112; ++id)
        many.push_back(Value(id, 1));
    WritePreset(folder + "one.zkp", gFilterName, many);
    std::vector<aecontrol> records;
    SInt32 unsupported = -1;
    Inside([&](PresetEffect& shell) {
        FileDescriptor f((folder + "one.zkp").c_str());
        ASSERT_TRUE(shell.LoadPresetFile(&f, kEffectPresetType));
        shell.CopyAEParametersToPreset();
        records = shell.GetPresetData()->GetControlList();
        unsupported = shell.GetPresetData()->GetNumUnsupportedParams();
    });
    ASSERT_EQ(9u, records.size());
    EXPECT_EQ(3, unsupported);
    EXPECT_EQ(5, records[3].paramID);
    EXPECT_EQ(33 << 16, records[3].value);
}

TEST_F(FilterShellPresets, RetakingKeepsOnlyTheEffectsNewBlocks) {
    Start(kStandardRows);
    std::vector<char> taken, retaken;
    auto bytes = [](PresetParameters& preset) {
        std::vector<char> out;
        for (SInt32 i = 0; i < preset.NumPresetBlocks(); ++i) {
            HandleStruct* h = nullptr;
            preset.GetBlockHandle(i, h);
            out.push_back(GetHandleStructSize(h) == 1 ? h->data[0] : '?');
            DisposeHandleStruct(h);
        }
        return out;
    };
    Inside([&](PresetEffect& shell) {
        gBlockByte = 'a';
        shell.CopyAEParametersToPreset();
        taken = bytes(*shell.GetPresetData());
        gBlockByte = 'b';
        shell.CopyAEParametersToPreset();
        retaken = bytes(*shell.GetPresetData());
    });
    EXPECT_EQ(std::vector<char>{'a'}, taken);
    EXPECT_EQ(std::vector<char>{'b'}, retaken);
}

TEST_F(FilterShellPresets, RangesListsAndRepeatedBlocks) {
    // A block of two sliders repeated three times, 4096 IDs apart.
    Start({{kLayer, 0},
           {kHeader, 1},
           {kIdFix, 0x10010},
           {kIdFix, 0x10011},
           {kIdFix, 0x10010 + 4096},
           {kIdFix, 0x10011 + 4096},
           {kIdFix, 0x10010 + 8192},
           {kIdFix, 0x10011 + 8192}});
    for (int i = 2; i < 8; ++i)
        Param(i).u.fd.value = 0x10000;
    fs::create_directories(folder);
    const std::string file = folder + "block.zkp";
    // Saved from repetition 2.
    WritePreset(file, gFilterName,
                {Value(0x10010 + 8192, 0x50000), Value(0x10011 + 8192, 0x60000)});

    // The ID range form keeps to its range.
    Inside([&](PresetEffect& shell) {
        shell.CopyAEParametersToPreset();
        FileDescriptor f(file.c_str());
        // A type no row has: the file is read and nothing applied.
        ASSERT_TRUE(shell.LoadPresetFile(&f, AEPresetType(3)));
        shell.CopyPresetToAEParameters(0x10010 + 8192, 0x10010 + 8192);
    });
    ASSERT_EQ(8u, gAfter.size());
    EXPECT_EQ(0x50000, gAfter[6].u.fd.value);
    EXPECT_EQ(0, gAfter[7].uu.change_flags);

    // Loaded into repetition 0 through the dialog, by the shift of 2 x 4096.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "block.zkp");
    bool loaded = false;
    Inside([&](PresetEffect& shell) {
        shell.CopyAEParametersToPreset();
        SInt32 ids[4];
        const SInt32 n = shell.MakeParameterListFromParameterRange(ids, 0x10010, 0x10011);
        ASSERT_EQ(2, n);
        EXPECT_EQ(0x10010, ids[0]);
        EXPECT_EQ(0x10011, ids[1]);
        EXPECT_EQ(0, shell.MakeParameterListFromParameterRange(ids, 0x10011, 0x10010));
        loaded = shell.LoadPartialPreset(ids, UInt32(n), 0, 3);
    });
    EXPECT_TRUE(loaded);
    ASSERT_EQ(8u, gAfter.size());
    EXPECT_EQ(0x50000, gAfter[2].u.fd.value);
    EXPECT_EQ(0x60000, gAfter[3].u.fd.value);
    for (int i : {4, 5, 6, 7})
        EXPECT_EQ(0, gAfter[size_t(i)].uu.change_flags) << i;
}

TEST_F(FilterShellPresets, PixelChooserPresetsCrossNumberings) {
    fs::create_directories(folder);
    const std::string older = folder + "older.zkp";
    const std::string current = folder + "current.zkp";
    const SInt32 old4 = 0x610004, old10 = 0x61000A;
    WritePreset(older, "ZKT Other", {Value(old4, 0x11000), Value(old10, 0x22000)});
    WritePreset(current, "ZKT Other", {Value(955, 0x33000), Value(959, 0x44000)});
    struct Case {
        std::vector<Row> rows;
        std::string file;
        SInt32 first, second; // the values the two sliders end with
    };
    const Case cases[] = {
        // Current numbering: older records land through the table, 10 -> 959.
        {{{kLayer, 0}, {kHeader, 1}, {kFix, 955}, {kFix, 959}}, older, 0x11000, 0x22000},
        {{{kLayer, 0}, {kHeader, 1}, {kFix, 955}, {kFix, 959}}, current, 0x33000, 0x44000},
        // Older numbering: 955 -> 0x61:4, 959 -> 0x61:10.
        {{{kLayer, 0}, {kHeader, 1}, {kFix, old4}, {kFix, old10}}, current, 0x33000, 0x44000},
        {{{kLayer, 0}, {kHeader, 1}, {kFix, old4}, {kFix, old10}}, older, 0x11000, 0x22000},
    };
    for (const Case& c : cases) {
        Start(c.rows);
        Inside([&](PresetEffect& shell) {
            FileDescriptor f(c.file.c_str());
            EXPECT_TRUE(shell.LoadPresetFile(&f, kPixelChooserPresetType));
        });
        ASSERT_EQ(4u, gAfter.size());
        EXPECT_EQ(c.first, gAfter[2].u.fd.value) << c.file << " " << c.rows[2].id;
        EXPECT_EQ(c.second, gAfter[3].u.fd.value) << c.file << " " << c.rows[2].id;
    }
}

TEST_F(FilterShellPresets, GradientPresetsSkipTheirIndexEight) {
    Start({{kLayer, 0}, {kHeader, 1}, {kFix, 0x630001}, {kFix, 0x630008}, {kFix, 2}});
    fs::create_directories(folder);
    const std::string file = folder + "g.zkp";
    WritePreset(file, gFilterName,
                {Value(0x630001, 0x5000), Value(0x630008, 0x6000), Value(2, 0x7000)});
    Inside([&](PresetEffect& shell) {
        FileDescriptor f(file.c_str());
        EXPECT_TRUE(shell.LoadPresetFile(&f, kGradientPresetType));
    });
    ASSERT_EQ(5u, gAfter.size());
    EXPECT_EQ(0x5000, gAfter[2].u.fd.value);
    EXPECT_EQ(0, gAfter[3].uu.change_flags);
    EXPECT_EQ(0, gAfter[4].uu.change_flags);
}

// What the alerts said while alive.
class HeardAlerts {
public:
    HeardAlerts() {
        zkt_alert_get_sink(&fPrevious, &fContext);
        zkt_alert_set_sink(Hear, this);
    }
    ~HeardAlerts() { zkt_alert_set_sink(fPrevious, fContext); }
    std::vector<std::string> texts;
    std::vector<uint32_t> flags;

private:
    static void Hear(const char*, const char* text, uint32_t flags, void* context) {
        auto* heard = static_cast<HeardAlerts*>(context);
        heard->texts.push_back(text);
        heard->flags.push_back(flags);
    }
    ZktAlertSink fPrevious = nullptr;
    void* fContext = nullptr;
};

// A file edited by hand holds any number: each load, the effect's, the
// pixel chooser's and the gradient's rows and a partial preset's list,
// holds a record to its parameter's range or items and warns of it.
TEST_F(FilterShellPresets, ValuesPastTheirParametersAreHeldByEveryLoad) {
    const std::vector<Row> rows = {{kLayer, 0},   {kHeader, 1},     {kFix, 2},
                                   {kPopup, 3},   {kCheckbox, 4},   {kFix, 955},
                                   {kPopup, 956}, {kFix, 0x630001}, {kPopup, 0x630002}};
    fs::create_directories(folder);
    const std::string file = folder + "edited.zkp";
    WritePreset(file, gFilterName,
                {Value(2, INT32_MAX), Value(3, 0, 99), Value(4, 0, 5), Value(955, INT32_MIN),
                 Value(956, 0, 0), Value(0x630001, INT32_MAX), Value(0x630002, 0, 4)});
    // The fixed sliders' range is -1000 to 1000, the popups' items 1 to 3.
    const std::string high =
        "Fix in the preset: 32768 is outside its range -1000 to 1000; taken as 1000";
    const std::string low =
        "Fix in the preset: -32768 is outside its range -1000 to 1000; taken as -1000";
    const std::vector<std::string> words = {
        high,
        "Mode in the preset: 99 is outside its items 1 to 3; taken as 3",
        "Invert in the preset: 5 is neither 0 nor 1; taken as 1",
        low,
        "Mode in the preset: 0 is outside its items 1 to 3; taken as 1",
        high,
        "Mode in the preset: 4 is outside its items 1 to 3; taken as 3"};
    // The value each parameter ends with when its record applies: a fixed
    // slider's bound as it declares it, the popups' last or first item.
    auto held = [](const PF_ParamDef& d, size_t i) {
        switch (d.param_type) {
        case PF_Param_FIX_SLIDER:
            return d.u.fd.value == (i == 5 ? d.u.fd.valid_min : d.u.fd.valid_max);
        case PF_Param_POPUP:
            return d.u.pd.value == (i == 6 ? 1 : 3);
        default:
            return d.u.bd.value == 1;
        }
    };
    const SInt32 partial[] = {2, 3};
    // A type no row has: the file is read and nothing applied.
    constexpr AEPresetType kReadOnly = AEPresetType(3);
    const struct {
        const char* load;
        AEPresetType type;
        std::vector<size_t> applied; // parameter indexes
    } cases[] = {
        {"the effect's", kEffectPresetType, {2, 3, 4, 5, 6, 7, 8}},
        {"the pixel chooser's", kPixelChooserPresetType, {5, 6}},
        {"the gradient's", kGradientPresetType, {7, 8}},
        {"a partial preset's", kReadOnly, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        Start(rows);
        Param(6).u.pd.value = 2; // so that its first item is a change
        HeardAlerts alerts;
        Inside([&](PresetEffect& shell) {
            FileDescriptor f(file.c_str());
            EXPECT_TRUE(shell.LoadPresetFile(&f, c.type));
            if (c.type == kReadOnly) {
                EXPECT_TRUE(shell.CopyPresetToAEParameters(partial, 2, 0));
            }
        });
        ASSERT_EQ(rows.size(), gAfter.size());
        std::vector<std::string> expected;
        for (size_t i : c.applied) {
            EXPECT_TRUE(held(gAfter[i], i)) << i;
            EXPECT_EQ(PF_ChangeFlag_CHANGED_VALUE, gAfter[i].uu.change_flags) << i;
            expected.push_back(words[i - 2]);
        }
        EXPECT_EQ(expected, alerts.texts);
        for (uint32_t flags : alerts.flags)
            EXPECT_EQ(kZktAlertIconWarning | kZktAlertHostMessage, flags);
    }
}

TEST_F(FilterShellPresets, SaveThenLoadThroughTheHeaderButtons) {
    Start(kStandardRows);
    Param(2).u.fd.value = 0x48000;
    Param(3).u.pd.value = 2;
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "mine.zkp");
    ASSERT_EQ(0, Press(FilterShell::kPresetSave));
    EXPECT_TRUE(gAnswer);
    EXPECT_FALSE(gChanged);
    ASSERT_TRUE(fs::exists(folder + "mine.zkp"));
    const std::string saved = ReadAll(folder + "mine.zkp");
    PresetParameters back(0, nullptr);
    EXPECT_TRUE(ReadPresetFile(folder + "mine.zkp", back));
    aecontrol r;
    ASSERT_TRUE(back.GetParamValue(2, r));
    EXPECT_EQ(0x48000, r.value);
    EXPECT_FALSE(back.GetParamValue(0x400001, r));
    EXPECT_EQ(6, back.GetNumParams());
    // The row is named after the file.
    EXPECT_STREQ("mine.zkp", gAfter[1].name);

    // Changed, then loaded back: only the changed ones (and the colour) flag.
    Param(2).u.fd.value = 0x10000;
    Param(3).u.pd.value = 1;
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "mine.zkp");
    gChanged = false;
    ASSERT_EQ(0, Press(FilterShell::kPresetLoad));
    EXPECT_TRUE(gAnswer);
    EXPECT_TRUE(gChanged);
    ASSERT_EQ(9u, gAfter.size());
    EXPECT_EQ(0x48000, gAfter[2].u.fd.value);
    EXPECT_EQ(2, gAfter[3].u.pd.value);
    for (int i : {2, 3, 6})
        EXPECT_EQ(PF_ChangeFlag_CHANGED_VALUE, gAfter[size_t(i)].uu.change_flags) << i;
    for (int i : {4, 5, 7, 8})
        EXPECT_EQ(0, gAfter[size_t(i)].uu.change_flags) << i;
    EXPECT_EQ(0, host->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    // The next save proposes the loaded name for this row.
    Inside([&](PresetEffect& shell) {
        unsigned char name[256];
        shell.GetPresetName(0, name);
        std::string text;
        P2CString(name, text);
        EXPECT_EQ("mine.zkp", text);
    });
    EXPECT_EQ(saved, ReadAll(folder + "mine.zkp"));
}

TEST_F(FilterShellPresets, CancelledAndDamagedLoadsChangeNothing) {
    Start(kStandardRows);
    Param(2).u.fd.value = 0x20000;
    fs::create_directories(folder);
    WriteAll(folder + "bad.zkp", std::string("\x00\x02\x05Gl", 5));
    const std::string bad = ReadAll(folder + "bad.zkp");
    for (bool damaged : {false, true}) {
        if (damaged)
            zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "bad.zkp");
        gChanged = false;
        gAnswer = true;
        ASSERT_EQ(0, Press(FilterShell::kPresetLoad));
        EXPECT_FALSE(gAnswer);
        EXPECT_FALSE(gChanged);
        ASSERT_EQ(9u, gAfter.size());
        for (size_t i = 0; i < gAfter.size(); ++i)
            EXPECT_EQ(0, gAfter[i].uu.change_flags) << i;
        EXPECT_EQ(0x20000, gAfter[2].u.fd.value);
        // Only a chosen file that fails says so.
        EXPECT_EQ(damaged ? PF_OutFlag_DISPLAY_ERROR_MESSAGE : 0,
                  host->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    }
    EXPECT_EQ(bad, ReadAll(folder + "bad.zkp"));
}

// The header row's button and its menu alike; either way the load says
// whose settings it took (a byte of no UTF-8 in the name as \xNN).
TEST_F(FilterShellPresets, ForeignPresetsApplyTheirPixelChooserPart) {
    Start({{kLayer, 0}, {kHeader, 1}, {kFix, 2}, {kFix, 955}});
    fs::create_directories(folder);
    WritePreset(folder + "x.zkp", "ZKT \x9Ather", {Value(2, 0x7000), Value(955, 0x8000)}, true);
    CDirectoryListMenuHandler menu(new FileDescriptor(folder.c_str()), ".zkp",
                                   ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
    menu.Initialize();
    ASSERT_EQ(1, menu.FileCount());
    for (bool byMenu : {false, true}) {
        for (bool shares : {false, true}) {
            SCOPED_TRACE(std::string(byMenu ? "menu" : "button") + (shares ? ", shared" : ""));
            Start({{kLayer, 0}, {kHeader, 1}, {kFix, 2}, {kFix, 955}});
            gSharesLightRays = shares;
            HeardAlerts heard;
            bool loaded = false;
            if (byMenu) {
                Inside([&](PresetEffect& shell) {
                    loaded = shell.LoadPresetFromMenu(&menu, 1, 1, kEffectPresetType, nullptr);
                });
            } else {
                zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "x.zkp");
                ASSERT_EQ(0, Press(FilterShell::kPresetLoad));
                loaded = gAnswer;
            }
            EXPECT_TRUE(loaded);
            ASSERT_EQ(4u, gAfter.size());
            EXPECT_EQ(0x8000, gAfter[3].u.fd.value);
            // Whole only when both share light-ray presets.
            EXPECT_EQ(shares ? 0x7000 : 0x10000, gAfter[2].u.fd.value);
            const std::vector<std::string> said = {
                folder + "x.zkp: it holds the settings of ZKT \\x9Ather" +
                (shares ? ", which shares its presets with this effect"
                        : "; only its pixel chooser's settings are taken")};
            EXPECT_EQ(said, heard.texts);
        }
    }
}

// Another effect's preset of which nothing applies: the menu refuses it
// as the button does, with the same alert, and changes nothing.
TEST_F(FilterShellPresets, ForeignPresetsAreRefusedByEveryLoad) {
    fs::create_directories(folder);
    WritePreset(folder + "x.zkp", "ZKT Other", {Value(2, 0x7000)});
    CDirectoryListMenuHandler menu(new FileDescriptor(folder.c_str()), ".zkp",
                                   ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
    menu.Initialize();
    ASSERT_EQ(1, menu.FileCount());
    std::vector<std::string> said;
    for (bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "menu" : "button");
        Start(kStandardRows);
        bool loaded = true;
        bool changed = false;
        if (byMenu) {
            Inside([&](PresetEffect& shell) {
                loaded = shell.LoadPresetFromMenu(&menu, 1, 1, kEffectPresetType, &changed);
            });
        } else {
            zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "x.zkp");
            gChanged = false;
            ASSERT_EQ(0, Press(FilterShell::kPresetLoad));
            loaded = gAnswer;
            changed = gChanged;
        }
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(changed);
        ASSERT_EQ(9u, gAfter.size());
        for (size_t i = 0; i < gAfter.size(); ++i)
            EXPECT_EQ(0, gAfter[i].uu.change_flags) << i;
        EXPECT_STRNE("x.zkp", gAfter[1].name);
        EXPECT_EQ(PF_OutFlag_DISPLAY_ERROR_MESSAGE,
                  host->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
        said.push_back(host->ReturnMessage());
    }
    EXPECT_NE(std::string::npos, said[0].find(folder + "x.zkp: it holds the settings of ZKT Other"))
        << said[0];
    EXPECT_EQ(said[0], said[1]);
}

// A chooser's or gradient's row given a preset that holds nothing for it
// refuses it as the header refuses another effect's, by the button and by
// the menu, and changes nothing: another effect's is named, one of this
// effect's own name holds none of the row's settings.
TEST_F(FilterShellPresets, ARowRefusesAPresetThatHoldsNothingForIt) {
    fs::create_directories(folder);
    const struct {
        const char* filter;
        std::string said;
    } files[] = {
        {"ZKT Other", ": it holds the settings of ZKT Other"},
        {gFilterName, ": it holds none of this row's settings"},
    };
    const struct {
        SInt32 command;
        AEPresetType type;
    } rows[] = {{FilterShell::kPixelChooserLoad, kPixelChooserPresetType},
                {FilterShell::kGradientLoad, kGradientPresetType}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.filter);
        const std::string file = folder + "x.zkp";
        WritePreset(file, f.filter, {Value(2, 0x7000)});
        CDirectoryListMenuHandler menu(new FileDescriptor(folder.c_str()), ".zkp",
                                       ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
        menu.Initialize();
        ASSERT_EQ(1, menu.FileCount());
        for (const auto& r : rows) {
            for (bool byMenu : {false, true}) {
                SCOPED_TRACE(std::to_string(r.command) + (byMenu ? " menu" : " button"));
                Start(kStandardRows);
                bool loaded = true;
                bool changed = true;
                if (byMenu) {
                    Inside([&](PresetEffect& shell) {
                        loaded = shell.LoadPresetFromMenu(&menu, 1, 1, r.type, &changed);
                    });
                } else {
                    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, file.c_str());
                    gChanged = false;
                    ASSERT_EQ(0, Press(r.command));
                    loaded = gAnswer;
                    changed = gChanged;
                }
                EXPECT_FALSE(loaded);
                EXPECT_FALSE(changed);
                ASSERT_EQ(9u, gAfter.size());
                for (size_t i = 0; i < gAfter.size(); ++i)
                    EXPECT_EQ(0, gAfter[i].uu.change_flags) << i;
                EXPECT_NE(std::string::npos, host->ReturnMessage().find(file + f.said))
                    << host->ReturnMessage();
            }
        }
    }
}

TEST_F(FilterShellPresets, ManualsAndTheWebSiteOpenThroughTheShell) {
    Start(kStandardRows);
    struct Case {
        SInt32 command;
        std::string address;
    };
    const std::string manuals = home.path() + "/manuals";
    std::filesystem::create_directories(manuals);
    SetProductValue("Documentation", manuals);
    const Case cases[] = {
        {FilterShell::kOpenManual, manuals + "/ZKT Preset Test.pdf"},
        {FilterShell::kOpenPixelChooserManual, manuals + "/ZKT Pixel Chooser.pdf"},
        {FilterShell::kOpenGradientManual, manuals + "/ZKT Gradient.pdf"},
        {FilterShell::kOpenWebSite, FilterShell::kMakerWebSite},
    };
    for (const Case& c : cases) {
        zkt_shell_clear_requests();
        ASSERT_EQ(0, Press(c.command));
        EXPECT_FALSE(gAnswer);
        ZktShellRequest request;
        ASSERT_EQ(1u, zkt_shell_request_count()) << c.command;
        ASSERT_EQ(1, zkt_shell_request(0, &request));
        EXPECT_STREQ("open", request.verb);
        EXPECT_EQ(c.address, request.file);
        EXPECT_EQ(5, request.show);
    }
    // Commands of no row run nothing.
    zkt_shell_clear_requests();
    ASSERT_EQ(0, Press(7));
    EXPECT_EQ(0u, zkt_shell_request_count());
}

TEST_F(FilterShellPresets, MenuChoicesLoadTheirFileAndNameTheRow) {
    Start(kStandardRows);
    fs::create_directories(folder);
    WritePreset(folder + "a.zkp", gFilterName, {Value(2, 0x9000)});
    CDirectoryListMenuHandler menu(new FileDescriptor(folder.c_str()), ".zkp",
                                   ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
    menu.Initialize();
    ASSERT_EQ(1, menu.FileCount());
    for (SInt32 item : {0, 2, 1}) {
        bool changed = item != 1;
        bool loaded = false;
        std::string name;
        Inside([&](PresetEffect& shell) {
            loaded = shell.LoadPresetFromMenu(&menu, 1, item, kEffectPresetType, &changed);
            unsigned char text[256];
            shell.GetPresetName(1, text);
            P2CString(text, name);
        });
        EXPECT_EQ(item == 1, loaded) << item;
        EXPECT_EQ(item == 1, changed) << item;
        EXPECT_EQ(item == 1 ? "a.zkp" : "Current", name);
        EXPECT_EQ(item == 1 ? 0x9000 : 0x10000, gAfter[2].u.fd.value);
    }
}

} // namespace
