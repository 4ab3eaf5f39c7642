// The resource probe plug-in's string lists and bitmap read back through the
// engine, from the loaded module and from the file opened as data.
#include "platform/AlertBox.h"
#include "platform/ResourceImp.h"
#include "platform/StResPicture.h"

#include "AlertCapture.h"
#include "ProbePaths.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;

namespace {

std::string P(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Runs the same checks on a module whichever way it was loaded. The module has to stay loaded
// throughout, and the resource instance is reset at the end because the callers free the module
// straight afterwards.
void ReadBack(HMODULE module) {
    SetResourceInstance(module);
    Str255 text;
    GetIndString(text, 420, 1);
    EXPECT_EQ("Out of memory.", P(text));
    GetIndString(text, 420, 3);
    EXPECT_EQ("Third alert", P(text));

    AlertCapture capture;
    // Alert texts come from list 420 by index: entry 2 is empty and gives the fallback text, entry
    // 3 gives the "Third alert" read above.
    PostErrorAlert(2); // an empty entry
    PostErrorAlert(3);
    ASSERT_EQ(2u, capture.alerts().size());
    EXPECT_EQ("No resource string for this error", capture.alerts()[0].text);
    EXPECT_EQ("Vornak Strata Ravarara", capture.alerts()[0].caption);
    EXPECT_EQ("Third alert", capture.alerts()[1].text);

    // The 3 x 2 banner: red green blue / white black grey, read bottom-up.
    StResPicture banner(300);
    ASSERT_FALSE(!banner);
    Rect bounds;
    EXPECT_EQ(0, GetPictureBounds(banner, &bounds));
    EXPECT_EQ(2, bounds.bottom);
    EXPECT_EQ(3, bounds.right);
    BITMAPINFO info{};
    // The positive height 2 asks for bottom-up rows. At 32 bits a row takes 3 * 4 = 12 bytes
    // without padding, which gives the 24 bytes of the buffer.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint8_t pixels[2 * 3 * 4];
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(2, GetDIBits(dc, banner, 0, 2, pixels, &info, DIB_RGB_COLORS));
    DeleteDC(dc);
    // Each pixel is blue, green, red, zero. The lower row comes first: white, black, grey (128),
    // then red as 0, 0, 255, 0, green and blue.
    const uint8_t expected[] = {255, 255, 255, 0, 0, 0,   0, 0, 128, 128, 128, 0,
                                0,   0,   255, 0, 0, 255, 0, 0, 255, 0,   0,   0};
    EXPECT_EQ(0, std::memcmp(expected, pixels, sizeof pixels));
    SetResourceInstance(nullptr);
}

TEST(ResourceProbe, ReadFromTheLoadedModule) {
    for (const std::string& path : {ResourceProbeAb8(), ResourceProbeAex()}) {
        SCOPED_TRACE(path);
        HMODULE module = LoadLibraryA(path.c_str());
        ASSERT_NE(nullptr, module);
        ReadBack(module);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(ResourceProbe, ReadFromTheFileAsData) {
    for (const std::string& path : {ResourceProbeAb8(), ResourceProbeAex()}) {
        SCOPED_TRACE(path);
        // Maps the file without running its code. The string and bitmap lookups must work with
        // this kind of handle too.
        HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module);
        ReadBack(module);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

} // namespace
