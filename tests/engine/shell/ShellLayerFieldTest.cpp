// Field repair of the worlds a field-rendering host hands over: the rows of
// the field not rendered are rebuilt from their neighbours.
#include "shell/ShellLayer.h"

#include "EffectInstance.h"
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

class FieldEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Field Test"; }
    SInt16 GetNumberOfParams() const override { return 0; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
};

// A world of the engine's depth, 2 wide and 5 high: rows 10, 20, 99, 40
// and 50 in every channel but alpha. Rebuilt even rows make row 2
// (20 + 40) / 2 = 30; rebuilt odd rows make row 1 (10 + 99) >> 1 = 54.
struct World {
    std::vector<EnginePixel> pixels;
    PF_LayerDef def = {};
    explicit World(bool writeable) : pixels(2 * 5) {
        for (int y = 0; y < 5; ++y) {
            const auto v = static_cast<UInt8>(y == 2 ? 99 : 10 * y + 10);
            for (int x = 0; x < 2; ++x)
                pixels[size_t(y * 2 + x)] = EnginePixel(Pix32(255, v, v, v));
        }
        def.width = 2;
        def.height = 5;
        def.rowbytes = 2 * sizeof(EnginePixel);
        def.data = pixels.data();
        def.world_flags =
            (ZKT_IS_16BIT ? PF_WorldFlag_DEEP : 0) | (writeable ? PF_WorldFlag_WRITEABLE : 0);
    }
};

int Red(const PixWorld& image, int row) {
    return Pix32(image.Pixel(row, 1)).red;
}

class ShellLayerField : public ::testing::Test {
protected:
    void SetUp() override {
        xIsRunningPRM = xIsRunningFCP = xIsRunningAVX = false;
        fUtils = zkthost::HostUtilities();
        fIn.utils = &fUtils;
        fIn.version = PF_SpecVersion{13, 0};
        fIn.time_step = 100;
        fShell.WeakInit(PF_Cmd_RENDER, &fIn, &fOut, nullptr, nullptr, nullptr);
    }
    void TearDown() override { xIsRunningPRM = xIsRunningFCP = false; }

    PF_UtilCallbacks fUtils;
    PF_InData fIn = {};
    PF_OutData fOut = {};
    FieldEffect fShell;
};

TEST_F(ShellLayerField, AWriteableWorldIsRepairedInPlaceByTheHostsField) {
    struct Case {
        bool premiere;
        int32_t field;
        int row1, row2;
    } cases[] = {{false, 1, 20, 99}, {true, 0, 20, 99}, {true, 1, 20, 30}, {true, 2, 54, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + 10 * c.premiere);
        xIsRunningPRM = c.premiere;
        fIn.field = c.field;
        World world(true);
        ShellLayer layer(&fShell, world.def, false, nullptr, 0);
        ASSERT_TRUE(layer.IsInitialized());
        EXPECT_EQ(world.def.data, layer.GetPixWorld().BaseAddress());
        EXPECT_EQ(c.row1, Red(layer.GetPixWorld(), 1));
        EXPECT_EQ(c.row2, Red(layer.GetPixWorld(), 2));
    }
}

TEST_F(ShellLayerField, AReadOnlyWorldIsRepairedInACopyByTheFramesParity) {
    xIsRunningFCP = true;
    fIn.field = 1;
    for (SInt32 frame : {0, 1}) {
        SCOPED_TRACE(frame);
        World world(false);
        ShellLayer layer(&fShell, world.def, false, nullptr, frame);
        ASSERT_TRUE(layer.IsInitialized());
        EXPECT_TRUE(layer.OwnsWorkingWorld());
        EXPECT_EQ(99, Pix32(world.pixels[4]).red); // the host's pixels stay
        // field 1 on an even frame rebuilds the odd rows, on an odd frame
        // the even ones.
        EXPECT_EQ(frame == 0 ? 54 : 20, Red(layer.GetPixWorld(), 1));
        EXPECT_EQ(frame == 0 ? 99 : 30, Red(layer.GetPixWorld(), 2));
    }
}

} // namespace
