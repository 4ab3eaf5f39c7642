/*
 * Reads the version resource of the running test program and looks up its values, then checks the
 * system folder, the reported platform and wsprintfA. The first test depends on the resource built
 * into this executable: the expected numbers and strings must be changed together with it.
 */
#include "zktport/LastError.h"
#include "zktport/Modules.h"
#include "zktport/Version.h"

#include "ScopedEnvironment.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A null module stands for the running executable. The buffer starts as an empty string, so there
// is something valid to return if the call writes nothing.
std::string ThisProgram() {
    char path[4096] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

// The strings as the driver identification reads them: the first
// translation with its halves swapped names the table.
std::string VersionString(const std::vector<uint8_t>& block, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return "<no translation>";
    // The language is stored first and the code page second, so on a little-endian machine the
    // language lands in the low half. Language 0409 with code page 04b0 reads as 0x04b00409, and
    // swapping gives the table name 040904b0.
    const DWORD first = *static_cast<const DWORD*>(value);
    const DWORD table = first << 16 | first >> 16;
    char query[256];
    wsprintfA(query, "\\StringFileInfo\\%08lx\\%s", table, name);
    if (!VerQueryValueA(block.data(), query, &value, &length))
        return "<none>";
    // The length of a string value counts its terminator.
    EXPECT_EQ(std::strlen(static_cast<const char*>(value)) + 1, length);
    return static_cast<const char*>(value);
}

TEST(VersionInformation, IsReadBackFromAModuleFile) {
    const std::string path = ThisProgram();
    // A start value other than zero shows that the call itself writes the zero.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(0u, handle);
    std::vector<uint8_t> block(size);
    // A buffer one byte short is refused, not filled with a cut block.
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, size - 1, block.data()));
    EXPECT_EQ(uint32_t(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    // The root path gives the fixed, binary part of the version information.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    // 6.14.10.6811 as four 16-bit numbers.
    EXPECT_EQ(6u, fixed->dwFileVersionMS >> 16);
    // Each DWORD packs two numbers, the earlier in its high half: 6.14 is 0x0006000E and 10.6811
    // is 0x000A1A9B.
    EXPECT_EQ(14u, fixed->dwFileVersionMS & 0xFFFF);
    EXPECT_EQ(10u, fixed->dwFileVersionLS >> 16);
    EXPECT_EQ(6811u, fixed->dwFileVersionLS & 0xFFFF);

    EXPECT_EQ("NVIDIA Corporation", VersionString(block, "CompanyName"));
    EXPECT_EQ("NVIDIA Compatible OpenGL ICD", VersionString(block, "FileDescription"));
    EXPECT_EQ("6.14.10.6811", VersionString(block, "FileVersion"));
    EXPECT_EQ("<none>", VersionString(block, "ProductName"));
    // FileVersion exists in the block, but not under this language and code page.
    EXPECT_FALSE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\04070000\\FileVersion", &value, &length));
}

TEST(VersionInformation, MissingOrDamagedFilesHaveNone) {
    ScratchFolder scratch;
    const std::string text = scratch.path() + "/text.dll";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is examined.
    std::ofstream(text) << "not a module";
    struct Case {
        std::string path;
        uint32_t error;
    } cases[] = {
        {scratch.path() + "/missing.dll", ERROR_FILE_NOT_FOUND},
        {text, ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        // Clearing the code first ensures that the one checked comes from this case and not the
        // one before.
        SetLastError(0);
        EXPECT_EQ(0u, GetFileVersionInfoSizeA(c.path.c_str(), nullptr)) << c.path;
        EXPECT_EQ(c.error, GetLastError()) << c.path;
    }
    EXPECT_EQ(0u, GetFileVersionInfoSizeA(nullptr, nullptr));
    void* value = nullptr;
    const uint8_t junk[64] = {};
    EXPECT_FALSE(VerQueryValueA(junk, "\\", &value, nullptr));
}

TEST(SystemFolder, IsTheSystemFolderOfTheSettingsFolder) {
    ScopedEnvironment home("ZKT_HOME", "/tmp/zkt-home");
    const std::string want = "/tmp/zkt-home/system";
    char path[64];
    // On success the length excludes the terminator, here 20. When the buffer is too small, the
    // answer is the size needed with the terminator, 21, and the buffer is left as it was.
    EXPECT_EQ(want.size(), GetSystemDirectoryA(path, sizeof path));
    EXPECT_EQ(want, path);
    char small[8] = "keep";
    EXPECT_EQ(want.size() + 1, GetSystemDirectoryA(small, sizeof small));
    EXPECT_STREQ("keep", small);
}

TEST(SystemVersion, IsAnNtSystem) {
    OSVERSIONINFOA info{};
    // The size field is still zero here; the caller must fill it in before the call is accepted.
    EXPECT_FALSE(GetVersionExA(&info));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(DWORD(VER_PLATFORM_WIN32_NT), info.dwPlatformId);
}

TEST(Wsprintf, FormatsAsTheSystemDoes) {
    struct Case {
        std::string format;
        std::string want;
    };
    // Larger than the 1024-byte limit, so the long text at the end is cut by the function's own
    // limit and not by this array.
    char out[1100];
    // Each case formats the same arguments: 0x40904b0, -7, "ab", 'Z'.
    const Case cases[] = {
        {"%08lx|%d|%s|%c", "040904b0|-7|ab|Z"},
        {"%X %5d %-4s!", "40904B0    -7 ab  !"},
        {"%lu %d %.1s 100%%", "67699888 -7 a 100%"},
        {"%hd", "1200"},
    };
    for (const Case& c : cases) {
        if (c.format == "%hd") {
            // The h modifier keeps the low 16 bits: 0x104b0 becomes 0x04b0, which is 1200.
            EXPECT_EQ(4, wsprintfA(out, c.format.c_str(), 0x104b0));
        } else {
            EXPECT_EQ(int(c.want.size()),
                      wsprintfA(out, c.format.c_str(), 0x40904b0u, -7, "ab", 'Z'));
        }
        EXPECT_EQ(c.want, out) << c.format;
    }
    // At most 1024 bytes with the terminator.
    const std::string longText(2000, 'x');
    // The result counts the characters written, not the 2000 that the full text would need as
    // snprintf would report.
    EXPECT_EQ(1023, wsprintfA(out, "%s", longText.c_str()));
    EXPECT_EQ(1023u, std::strlen(out));
}

} // namespace
