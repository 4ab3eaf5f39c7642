// Stars as the host sees it beyond its case table: registration, the about
// text, the hand-built controls with their ranges and the scale lock's
// supervision, a transparent sky, a downsampled frame, and the Avid
// wrapper's field rendering through zkt-host.
#include "HostFolder.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Stars.aex";
const std::string kAb8 =
    std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT Stars.ab8";

oneframe::Request Frame(const std::string& path, bool deep) {
    oneframe::Request r;
    r.path = path;
    r.deep = deep;
    r.width = 32;
    r.height = 24;
    r.settings = {"Density=5"};
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(7 * x);
        argb[2] = uint8_t(9 * y);
        argb[3] = 90;
    };
    return r;
}

double Fixed(PF_Fixed v) {
    return v / 65536.0;
}

TEST(StarsHost, RegistrationAboutAndIdentity) {
    const auto deep = zkthost::ReadPluginPipl(kAex), eight = zkthost::ReadPluginPipl(kAb8);
    ASSERT_TRUE(deep && eight);
    EXPECT_EQ(0x6008015u, deep->globalFlags);
    EXPECT_EQ(0x4008015u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Stars", p.name);
        EXPECT_EQ("ZKT3 Generators", p.category);
        EXPECT_EQ("ZKT3Stars", p.matchName);
        EXPECT_EQ(0x180E01u, p.version);
    }
    for (const std::string& path : {kAex, kAb8}) {
        oneframe::Request r = Frame(path, false);
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        EXPECT_EQ("ZKT Stars3.0\n", o.about.substr(0, o.about.find('\n') + 1));
        EXPECT_EQ(0x180E01u, o.version);
        // The input layer is the host's own: 25 parameters follow it.
        EXPECT_EQ(26u, o.definitions.size());
    }
}

// The host parameter with that name.
const PF_ParamDef* Named(const std::vector<PF_ParamDef>& defs, const char* name) {
    for (const PF_ParamDef& d : defs)
        if (std::string(d.name) == name)
            return &d;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

TEST(StarsHost, HandBuiltControls) {
    const oneframe::Outcome o = oneframe::Render(Frame(kAex, false));
    ASSERT_EQ(0, o.status) << o.message;
    // Each parameter is known to the host by its control index.
    for (int i = 1; i < int(o.definitions.size()); ++i)
        EXPECT_EQ(i, o.definitions[size_t(i)].uu.id) << i;
    struct Slider {
        const char* name;
        double validMin, validMax, sliderMin, sliderMax, def;
    };
    const Slider sliders[] = {
        {"Speed", 0, 10, 0, 10, 0.5},         {"Density", 1, 200, 1, 100, 15},
        {"Maximum Size", 1, 100, 1, 100, 10}, {"Minimum Size", 1, 100, 1, 100, 5},
        {"Twinkle", 0, 100, 0, 100, 50},      {"Scale X", 1, 10000, 50, 400, 100},
        {"Scale Y", 1, 10000, 50, 400, 100},  {"Galaxy Density", 1, 100, 1, 100, 50},
        {"Galaxy Size", 1, 100, 1, 100, 50},  {"Density on Map Layer", 1, 100, 1, 100, 50},
        {"Blend", 0, 100, 0, 100, 0},         {"Choke", 0, 100, 0, 100, 0},
    };
    for (const Slider& s : sliders) {
        const PF_ParamDef* d = Named(o.definitions, s.name);
        ASSERT_TRUE(d);
        EXPECT_EQ(PF_Param_FIX_SLIDER, d->param_type) << s.name;
        EXPECT_EQ(s.validMin, Fixed(d->u.fd.valid_min)) << s.name;
        EXPECT_EQ(s.validMax, Fixed(d->u.fd.valid_max)) << s.name;
        EXPECT_EQ(s.sliderMin, Fixed(d->u.fd.slider_min)) << s.name;
        EXPECT_EQ(s.sliderMax, Fixed(d->u.fd.slider_max)) << s.name;
        EXPECT_EQ(s.def, Fixed(d->u.fd.dephault)) << s.name;
    }
    const PF_ParamDef* direction = Named(o.definitions, "Direction");
    ASSERT_TRUE(direction);
    EXPECT_EQ(PF_Param_ANGLE, direction->param_type);
    EXPECT_EQ(90.0, Fixed(direction->u.ad.dephault));
    const PF_ParamDef* sky = Named(o.definitions, "Sky Type");
    ASSERT_TRUE(sky);
    EXPECT_EQ(2, sky->u.pd.dephault);
    const PF_ParamDef* move = Named(o.definitions, "Move Type");
    ASSERT_TRUE(move);
    EXPECT_EQ(1, move->u.pd.dephault);
    const PF_ParamDef* lock = Named(o.definitions, "Lock to Scale X");
    ASSERT_TRUE(lock);
    EXPECT_EQ(1, lock->u.bd.dephault);
    const PF_ParamDef* scaleY = Named(o.definitions, "Scale Y");
    ASSERT_TRUE(scaleY);
    EXPECT_NE(0, scaleY->flags & PF_ParamFlag_SUPERVISE);
    EXPECT_EQ(0, Named(o.definitions, "Scale X")->flags & PF_ParamFlag_SUPERVISE);
    EXPECT_EQ(PF_Param_LAYER, Named(o.definitions, "Map Layer")->param_type);
    EXPECT_EQ(PF_Param_COLOR, Named(o.definitions, "Star Color")->param_type);
    const PF_ParamDef* pattern = Named(o.definitions, "Pattern");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(PF_Param_POINT, pattern->param_type);
    EXPECT_EQ(50.0, Fixed(pattern->u.td.x_dephault));
    EXPECT_NE(nullptr, Named(o.definitions, "Use Map Alpha"));
}

TEST(StarsSupervision, TheLockGreysScaleY) {
    SupervisedEffect e("ZKT Stars");
    int row = -1;
    for (int i = 0; i < int(e.instance->Params().Count()); ++i)
        if (std::string(e.Def(i).name) == "Scale Y")
            row = i;
    ASSERT_GT(row, 0);
    EXPECT_STREQ("Keep Proportional to Scale X", e.Def(row - 2).u.bd.nameptr);
    EXPECT_STREQ("Composite On Original|Color|Alpha", e.Def(row + 1).u.pd.namesptr);
    e.Set("Lock to Scale X=0");
    EXPECT_EQ(0, e.Def(row).ui_flags & PF_PUI_DISABLED);
    e.Set("Lock to Scale X=1");
    EXPECT_NE(0, e.Def(row).ui_flags & PF_PUI_DISABLED);
}

// "Alpha": the stars' amounts are the alpha, transparent between them.
TEST(StarsHost, AlphaSkyIsTransparentBetweenStars) {
    oneframe::Request r = Frame(kAex, false);
    r.settings.push_back("Sky Type=Alpha");
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    size_t clear = 0, lit = 0;
    for (size_t i = 0; i < o.bytes.size(); i += 4)
        (o.bytes[i] == 0 ? clear : lit) += 1;
    EXPECT_GT(clear, lit);
    EXPECT_GT(lit, 0u);
}

// A downsampled frame draws at both depths and shows a smaller pattern:
// not the full-resolution frame of the same delivered size.
TEST(StarsHost, ADownsampledFrameShowsThePatternSmaller) {
    for (bool deep : {false, true}) {
        oneframe::Request full = Frame(kAex, deep);
        full.settings.push_back("Speed=5");
        oneframe::Request down = full;
        down.downsample = 2;
        const oneframe::Outcome a = oneframe::Render(full), b = oneframe::Render(down);
        ASSERT_EQ(0, a.status) << a.message;
        ASSERT_EQ(0, b.status) << b.message;
        EXPECT_NE(a.bytes, b.bytes) << deep;
    }
}

// A PNG's pixels at its own depth, row by row.
std::vector<std::string> Rows(const std::string& png) {
    const std::string path = ::testing::TempDir() + "/zkt_stars_rows.png";
    std::ofstream(path, std::ios::binary) << png;
    zkthost::PngFrame frame;
    std::string error;
    if (!frame.Read(path, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const PF_LayerDef* world = frame.World(frame.Bits() == 16);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < world->height; ++y)
        rows.emplace_back(static_cast<const char*>(world->data) + ptrdiff_t(y) * world->rowbytes,
                          size_t(world->width) * (frame.Bits() == 16 ? 8 : 4));
    return rows;
}

// The even rows of one frame and the odd rows of the other.
std::vector<std::string> EvenAndOdd(const std::string& even, const std::string& odd) {
    std::vector<std::string> rows = Rows(even);
    const std::vector<std::string> others = Rows(odd);
    for (size_t y = 1; y < rows.size() && y < others.size(); y += 2)
        rows[y] = others[y];
    return rows;
}

// Field rendering is the Avid wrapper's, which holds for the process: the
// renders run in zkt-host.
TEST(StarsFields, TheAvidFieldSettingChoosesTheLines) {
    const HostFolder folder("zkt_stars_fields", 32, 16, [](int32_t, int32_t) {
        return PF_Pixel{255, 40, 60, 80};
    });
    auto render = [&folder](const std::string& wrapper, const std::string& fields, int bpc,
                            const std::string& when = "--frames 15") {
        return folder.Render(wrapper, "ZKT Stars",
                             "--bpc " + std::to_string(bpc) + " --fields " + fields + " " + when +
                                 " --set 'Speed=10' --set 'Direction=0'");
    };
    for (int bpc : {8, 16}) {
        SCOPED_TRACE(bpc);
        const std::string frame = render("--wrapper avx", "off", bpc);
        const std::string upper = render("--wrapper avx", "upper", bpc);
        const std::string lower = render("--wrapper avx", "lower", bpc);
        ASSERT_FALSE(frame.empty() || upper.empty() || lower.empty());
        EXPECT_NE(frame, upper);
        EXPECT_NE(upper, lower);
        // Outside Avid the field setting picks no lines: each field's render
        // is a whole frame, of which the frame keeps that field's rows (the
        // upper field's are the even rows), the second's half a frame on.
        const std::string firstField = render("", "off", bpc);
        const std::string secondField = render("", "off", bpc, "--time 1550");
        EXPECT_NE(firstField, secondField);
        EXPECT_EQ(EvenAndOdd(firstField, secondField), Rows(render("", "upper", bpc)));
        EXPECT_EQ(EvenAndOdd(secondField, firstField), Rows(render("", "lower", bpc)));
    }
}

} // namespace
