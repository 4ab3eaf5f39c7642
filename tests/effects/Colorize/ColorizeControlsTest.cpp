// Colorize seen from the host beyond its frames: a change of a supervised
// chooser control brings every gradient control back, and a user abort
// before the colouring leaves the output alone and answers the abort.
#include "OneFrame.h"
#include "SupervisedEffect.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Rows of the gradient block the supervision brings back.
enum Row {
    kColorSpace = 5,
    kColor2On = 6,
    kColor1 = 10,
    kColor6 = 15,
    kBlackPoint = 16,
    kLoopMode = 20,
    kColorEase = 23,
    kHue = 26,
    kLightness = 28,
    kShape = 47
};

TEST(ColorizeSupervision, AChooserChangeBringsTheGradientControlsBack) {
    SupervisedEffect e("ZKT Colorize", ".ab8");
    const std::initializer_list<int> rows = {kColorSpace, kColor2On,   kColor1,
                                             kColor6,     kBlackPoint, kLoopMode,
                                             kColorEase,  kHue,        kLightness};
    for (int row : rows)
        e.instance->Params().Definition(row).ui_flags |= PF_PUI_DISABLED;
    e.Set("Shape=Inside Rectangle");
    EXPECT_EQ("+++++++++", e.Live(rows));
    // The chooser's own supervision ran too: its points are named for the shape.
    EXPECT_STREQ("Top-Left", e.instance->Params().Definition(kShape + 1).name);
}

oneframe::Request Frame(std::vector<std::string> settings = {}) {
    oneframe::Request r;
    r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Colorize.ab8";
    r.settings = std::move(settings);
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(x * 20);
        argb[2] = uint8_t(y * 40);
        argb[3] = 90;
    };
    return r;
}

// The chooser as index switches the chooser on by itself.
TEST(ColorizeRender, TheChooserAsIndexRendersAsWithTheChooserOn) {
    const oneframe::Outcome off = oneframe::Render(Frame({"Input=Pixel Chooser"}));
    const oneframe::Outcome on =
        oneframe::Render(Frame({"Input=Pixel Chooser", "Pixel Chooser=On"}));
    const oneframe::Outcome luma = oneframe::Render(Frame());
    ASSERT_EQ(0, off.status) << off.message;
    ASSERT_EQ(0, on.status) << on.message;
    ASSERT_FALSE(off.bytes.empty());
    EXPECT_EQ(on.bytes, off.bytes);
    // The output is a colouring of its own, not the luma's nor the fill.
    EXPECT_NE(luma.bytes, off.bytes);
    EXPECT_FALSE(
        std::all_of(off.bytes.begin(), off.bytes.end(), [](uint8_t b) { return b == 0x5A; }));
}

TEST(ColorizeRender, AnAbortBeforeTheColouringAnswersItAndWritesNothing) {
    oneframe::Request r = Frame();
    r.abortAfter = 0;
    const oneframe::Outcome o = oneframe::Render(r);
    EXPECT_EQ(517, o.status);
    ASSERT_FALSE(o.bytes.empty());
    EXPECT_TRUE(std::all_of(o.bytes.begin(), o.bytes.end(), [](uint8_t b) { return b == 0x5A; }));
}

} // namespace
