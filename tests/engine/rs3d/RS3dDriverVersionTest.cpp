/*
 * Checks the render system's error texts and stored error code, then the steps that judge an
 * OpenGL driver by its version. A dotted text is parsed into four numbers and compared with a
 * minimum and an optional excluded version; the text itself comes from a library's version
 * resource, and the library's path from the registry or the system folder. The test program
 * carries such a resource, so links to it stand in for a driver. Tests that look for a driver
 * first create a RegistryHome, whose folder also holds the system folder they fill.
 */
#include "platform/HostKinds.h"
#include "rs3d/RS3dDriverVersion.h"
#include "rs3d/RenderSystem3d.h"

#include "zktport/Modules.h"
#include "zktport/Registry.h"

#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

ZKT_BEGIN_NAMESPACE

class RenderSystem3dTestAccess {
public:
    static int SetError(int code) { return RenderSystem3d::SetError(code); }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

// The codes -1 and 16 lie just outside the range 0 to 15 and must give the fallback text instead
// of reading past the table.
TEST(RenderSystem3dError, TextsAndTheStoredByte) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "no error"},
        {1, "Renderer is in an invalid state"},
        {4, "Incompatible hardware or settings: The pixel format is invalid"},
        {12, "Unable to create gl context"},
        {13, "Unable to create gl context"},
        {14, "Hardware not Supported"},
        {15, "Invalid Error ID"},
        {-1, "unknown"},
        {16, "unknown"},
        {1000, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, RenderSystem3d::GetErrorString(c.code)) << c.code;
    // The error is kept in one byte, so 260 comes back as 260 - 256 = 4, both from the setter and
    // from GetError.
    EXPECT_EQ(4, RenderSystem3dTestAccess::SetError(256 + 4));
    EXPECT_EQ(4, RenderSystem3d::GetError());
    EXPECT_EQ(0, RenderSystem3dTestAccess::SetError(0));
    EXPECT_EQ(0, RenderSystem3d::GetError());
}

using Version = std::array<int, 4>;

// A field that the text does not reach keeps the caller's number, while a field without digits
// becomes 0. So "6.13.10" leaves the fourth at 9, and the empty text sets the first to 0 and
// leaves three. Leading blanks and anything between the digits and the next dot are skipped, and a
// fifth field is ignored.
TEST(DriverVersion, ParsesDottedFields) {
    const struct {
        const char* text;
        Version want; // from 9.9.9.9
    } cases[] = {
        {"6.14.10.4523", {6, 14, 10, 4523}},
        {"6.13.10", {6, 13, 10, 9}},
        {"6.14.01.6476 (English) build 2", {6, 14, 1, 6476}},
        {" 7. 2x.3", {7, 2, 3, 9}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"", {0, 9, 9, 9}},
        {"a.b", {0, 0, 9, 9}},
    };
    for (const auto& c : cases) {
        // Nines make an untouched field distinguishable from one that was parsed as 0.
        Version v{9, 9, 9, 9};
        ParseDriverVersion(c.text, v.data());
        EXPECT_EQ(c.want, v) << c.text;
    }
}

// Fields are compared from the left, and the first difference decides: "7" passes on 7 > 6 alone.
// "6.13.10" ties on three fields and fails for want of the fourth. The excluded version refuses an
// exact match, so 4523 fails while 4524 passes.
TEST(DriverVersion, ValidatesAgainstAMinimumAndAnExcludedVersion) {
    const int nvidia[4] = {6, 13, 10, 2963};
    const int excluded[4] = {6, 14, 10, 4523};
    const struct {
        const char* version;
        const int* excluded;
        bool valid;
    } cases[] = {
        {"6.13.10.2963", nullptr, true},
        {"6.13.10.2962", nullptr, false},
        {"6.13.10", nullptr, false},
        {"6.14.10.4523", nullptr, true},
        {"6.14.10.4523", excluded, false},
        {"6.14.10.4524", excluded, true},
        {"7", nullptr, true},
        {"", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, ValidateDriverVersion(c.version, nvidia, c.excluded)) << c.version;
}

std::string ThisProgram() {
    char path[4096] = "";
    // A null module stands for the running program, so this yields the path of the test
    // executable.
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

TEST(DriverVersion, ReadsTheTextsOfTheVersionResource) {
    RS3dFileVersionInfo info;
    ReadFileVersionInfo(ThisProgram().c_str(), info);
    EXPECT_STREQ("ATI Technologies Inc.", info.fCompanyName);
    EXPECT_STREQ(" OpenGL ICD", info.fFileDescription); // the company cut out
    EXPECT_STREQ("6.14.10.6811", info.fFileVersion);
    // The same info is used again on purpose: a file that cannot be read must empty the texts left
    // by the successful read.
    ReadFileVersionInfo("/nonexistent/opengl32.dll", info);
    EXPECT_STREQ("", info.fCompanyName);
    EXPECT_STREQ("", info.fFileDescription);
    EXPECT_STREQ("", info.fFileVersion);
}

// Writes the library name that a driver subkey carries. An existing key is opened and its value
// replaced, so a test may call this twice for one subkey. A failed ASSERT leaves this helper, not
// the test that called it.
void SetDll(const char* subKey, const std::string& dll) {
    const std::string key =
        std::string("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\OpenGLDrivers\\") + subKey;
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &h, nullptr));
    // The size of a REG_SZ value includes the terminating null, hence the + 1.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(h, "Dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                             DWORD(dll.size() + 1)));
    RegCloseKey(h);
}

TEST(DriverVersion, FindsTheDriverThroughTheRegistry) {
    RegistryHome home;
    char path[260] = "unchanged";
    // Without any driver entry the search fails and must not touch the caller's buffer.
    EXPECT_FALSE(FindOpenGLDriverDll(path, sizeof path));
    EXPECT_STREQ("unchanged", path);

    const std::string system = home.path() + "/system";
    std::filesystem::create_directories(system);
    // The driver: a file with a version resource in the system folder.
    std::filesystem::create_symlink(ThisProgram(), system + "/nvoglnt.dll");

    // A subkey whose library has no version information, then the driver.
    SetDll("A", "missing.dll");
    // The library does not exist, yet the search succeeds: with nothing better found, the last
    // path tried is returned.
    EXPECT_TRUE(FindOpenGLDriverDll(path, sizeof path));
    EXPECT_EQ(system + "/missing.dll", path); // the last candidate
    SetDll("B", "nvoglnt.dll");
    EXPECT_TRUE(FindOpenGLDriverDll(path, sizeof path));
    EXPECT_EQ(system + "/nvoglnt.dll", path);
    // A value that holds the system folder already is the path itself.
    SetDll("B", system + "/nvoglnt.dll");
    EXPECT_TRUE(FindOpenGLDriverDll(path, sizeof path));
    EXPECT_EQ(system + "/nvoglnt.dll", path);
}

// The test program carries the version resource 6.14.10.6811.
TEST(DriverVersion, NVidiaDriverTooNewOnlyUnderPremiere) {
    RegistryHome home;
    const std::string system = home.path() + "/system";
    std::filesystem::create_directories(system);
    xIsRunningPRM = true;
    EXPECT_FALSE(NVidiaDriverTooNew()); // no library
    // No driver entry is written to the registry here. The link in the system folder is enough to
    // change the answer.
    std::filesystem::create_symlink(ThisProgram(), system + "/nvoglnt.dll");
    EXPECT_TRUE(NVidiaDriverTooNew());
    // The flag is global, so the test leaves it false. With the same driver still in place, the
    // flag alone turns the answer.
    xIsRunningPRM = false;
    EXPECT_FALSE(NVidiaDriverTooNew());
}

} // namespace
