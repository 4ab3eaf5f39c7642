// Colorize seen from the host beyond its frames: a change of a supervised
// chooser control brings every gradient control back, and a user abort
// before the colouring leaves the output alone and answers the abort.
#include "OneFrame.h"
#include "SupervisedEffect.h"

#include <algorithm>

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

TEST(ColorizeRender, AnAbortBeforeTheColouringAnswersItAndWritesNothing) {
    oneframe::Request r;
    r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Colorize.ab8";
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(x * 20);
        argb[2] = uint8_t(y * 40);
        argb[3] = 90;
    };
    r.abortAfter = 0;
    const oneframe::Outcome o = oneframe::Render(r);
    EXPECT_EQ(517, o.status);
    ASSERT_FALSE(o.bytes.empty());
    EXPECT_TRUE(std::all_of(o.bytes.begin(), o.bytes.end(), [](uint8_t b) { return b == 0x5A; }));
}

} // namespace
