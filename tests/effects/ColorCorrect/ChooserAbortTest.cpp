// A render aborted while the pixel chooser's combined map is made or used
// answers the abort and leaves nothing allocated behind (the sanitizer run
// reports any map left over).
#include "OneFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChooserAbort, AnAbortAtAnyReportFreesTheChoosersMap) {
    for (const char* view : {"On", "Mask Unchosen Pixels"})
        for (int32_t after = 0; after < 4; ++after) {
            SCOPED_TRACE(std::string(view) + ", abort after " + std::to_string(after));
            oneframe::Request r;
            r.path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Color Correct.aex";
            r.width = 24;
            r.height = 9;
            r.settings = {std::string("Pixel Chooser=") + view};
            r.abortAfter = after;
            const oneframe::Outcome o = oneframe::Render(r);
            EXPECT_TRUE(o.status == 0 || o.status == 517) << o.status << ": " << o.message;
        }
}

} // namespace
