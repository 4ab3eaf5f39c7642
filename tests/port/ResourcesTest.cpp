// Resources of a loaded module (the test program's own, read in memory) and
// of a plug-in file opened as data, with damaged files.
#include "zktport/LastError.h"
#include "zktport/Modules.h"
#include "zktport/Resources.h"

#include "ProbePaths.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Copies a resource out by the usual steps of find, load, lock and size. A resource that is not
// found gives an empty vector, just as an empty one would, so the tests that must tell them apart
// call FindResourceA themselves.
std::vector<uint8_t> Bytes(HMODULE module, const char* name, const char* type) {
    HRSRC r = FindResourceA(module, name, type);
    if (!r)
        return {};
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
    return std::vector<uint8_t>(p, p + SizeofResource(module, r));
}

using Bytes_ = std::vector<uint8_t>;

// A null module stands for the running executable. A "STR#" resource begins with its count as two
// bytes, low byte first, so 2, 0 announces two texts, each ending in a zero.
TEST(Resources, ExecutableResourcesHoldTheScriptsBytes) {
    // Worked out by hand from the script and the blob layout.
    EXPECT_EQ((Bytes_{2, 0, 'o', 'n', 'e', 0, 't', 'w', 'o', 0}),
              Bytes(nullptr, MAKEINTRESOURCEA(128), "STR#"));
    EXPECT_EQ((Bytes_{0x01, 0x02, 0x04, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0c, 0x0b, 0x0a, 0x09, 'x',
                      'y', 0, 0}),
              Bytes(nullptr, MAKEINTRESOURCEA(2), "TEST"));
    EXPECT_EQ(Bytes_{'a'}, Bytes(nullptr, "alpha", "TEST"));
    // A 2 x 2 bitmap: 40-byte header, then the bottom row first, B, G, R, 0.
    Bytes_ bitmap = Bytes(nullptr, MAKEINTRESOURCEA(7), RT_BITMAP);
    // Two pixels of 4 bytes make a row of 8, and two rows make the 16 bytes after the header.
    ASSERT_EQ(40u + 16u, bitmap.size());
    // Header size 40, width 2, height 2, then 1 plane and 32 bits per pixel in two bytes each. The
    // positive height is what puts the bottom row first.
    EXPECT_EQ((Bytes_{40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0}),
              Bytes_(bitmap.begin(), bitmap.begin() + 16));
    // Bottom row blue, white; top row red, green.
    EXPECT_EQ((Bytes_{0xff, 0, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, 0xff, 0, 0, 0xff, 0, 0}),
              Bytes_(bitmap.begin() + 40, bitmap.end()));
    // The executable is also reached by its own handle.
    EXPECT_EQ(Bytes(nullptr, "beta", "TEST"), Bytes(GetModuleHandleA(nullptr), "beta", "TEST"));
}

TEST(Resources, AnEmptyResourceIsFoundWithSizeZero) {
    // The handle and the loaded pointer are not null even without content, so only the size tells
    // that the resource is empty.
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(9), "EMPTY");
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0u, SizeofResource(nullptr, r));
    EXPECT_NE(nullptr, LoadResource(nullptr, r));
}

TEST(Resources, MissingTypesAndNamesSayWhichIsMissing) {
    EXPECT_EQ(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(1), "NONE"));
    EXPECT_EQ(uint32_t(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
    // "TEST" exists but holds only the IDs 1 to 3, so this search gets past the type and fails at
    // the name.
    EXPECT_EQ(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(4), "TEST"));
    EXPECT_EQ(uint32_t(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    // Texts match exactly, and a name is not an ID.
    EXPECT_EQ(nullptr, FindResourceA(nullptr, "ALPHA", "TEST"));
    EXPECT_EQ(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(1), "test"));
}

TEST(Resources, AHandleOfAnotherModuleIsRefused) {
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(1), "TEST");
    HMODULE probe = LoadLibraryExA(ResourceProbeAb8().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, probe);
    EXPECT_EQ(nullptr, LoadResource(probe, r));
    EXPECT_EQ(0u, SizeofResource(probe, r));
    // The address of a local variable was never given out by FindResourceA, so a handle has to be
    // recognised as one of the module's own before it is used.
    EXPECT_EQ(nullptr, LoadResource(nullptr, reinterpret_cast<HRSRC>(&r)));
    FreeLibrary(probe);
}

// Travels through the enumeration as its LONG_PTR parameter. The default limit lies far above the
// five names of "TEST", so only a test that lowers it stops early.
struct Seen {
    std::vector<std::string> names;
    size_t stopAfter = 100;
};

// An ID arrives as a pointer whose value is the number itself and must not be read through; it is
// noted as "#1", which keeps it apart from a text name.
BOOL Collect(HMODULE, const char*, char* name, LONG_PTR param) {
    auto* seen = reinterpret_cast<Seen*>(param);
    seen->names.push_back(IS_INTRESOURCE(name)
                              ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
                              : std::string(name));
    // The name is stored before the limit is checked: with stopAfter 2 the first call goes on (1 <
    // 2) and the second ends the enumeration.
    return seen->names.size() < seen->stopAfter;
}

TEST(Resources, EnumerationListsNamesThenIdsAscending) {
    Seen all;
    EXPECT_TRUE(EnumResourceNamesA(nullptr, "TEST", Collect, reinterpret_cast<LONG_PTR>(&all)));
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta", "#1", "#2", "#3"}), all.names);

    Seen two;
    two.stopAfter = 2;
    // A stop asked for by the callback still counts as success, unlike a type that is not there.
    EXPECT_TRUE(EnumResourceNamesA(nullptr, "TEST", Collect, reinterpret_cast<LONG_PTR>(&two)));
    EXPECT_EQ(2u, two.names.size());

    Seen none;
    EXPECT_FALSE(EnumResourceNamesA(nullptr, "NONE", Collect, reinterpret_cast<LONG_PTR>(&none)));
    EXPECT_EQ(uint32_t(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(none.names.empty());
}

TEST(Resources, IntegerTypes) {
    EXPECT_NE(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(899), RT_DIALOG));
    EXPECT_EQ(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(899), RT_BITMAP));
}

TEST(Resources, StringTableEntriesAreCutWithoutSplittingCharacters) {
    struct Case {
        UINT id;
        int size;
        const char* text;
        int copied;
    };
    // The size includes the terminating zero, while the result leaves it out: size 3 gives "he"
    // and answers 2.
    const Case cases[] = {
        {1, 64, "hello", 5},        {1, 3, "he", 2},
        {2, 64, "h\xc3\xa9llo", 6}, {2, 3, "h", 1}, // two bytes fit, but the second starts "é"
        {2, 4, "h\xc3\xa9", 3},     {3, 64, "", 0}, // no such entry
    };
    for (const Case& c : cases) {
        char out[64];
        // Filled with 'x' so that the ending zero can only come from the call, also where no entry
        // exists.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(c.copied, LoadStringA(nullptr, c.id, out, c.size)) << c.id << "/" << c.size;
        EXPECT_STREQ(c.text, out) << c.id << "/" << c.size;
    }
}

TEST(Resources, APluginFileOpenedAsDataHoldsWhatItsLoadedModuleHolds) {
    HMODULE data = LoadLibraryExA(ResourceProbeAex().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, data);
    // The low bit marks a handle opened as data. Such a value is no aligned address, so it must
    // not be read through.
    EXPECT_EQ(1u, reinterpret_cast<uintptr_t>(data) & 1);
    EXPECT_EQ(nullptr, GetProcAddress(data, "main")); // no code of it runs
    Bytes_ list = Bytes(data, MAKEINTRESOURCEA(420), "STR#");
    // The count is put together low byte first; -1 makes a list too short to hold one fail without
    // reading past its end.
    EXPECT_EQ(3, list.size() >= 2 ? list[0] | list[1] << 8 : -1);

    // The same file is now open both as data and as a loaded module, and each handle must be freed
    // by itself.
    HMODULE loaded = LoadLibraryA(ResourceProbeAex().c_str());
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(list, Bytes(loaded, MAKEINTRESOURCEA(420), "STR#"));
    EXPECT_EQ(Bytes(data, MAKEINTRESOURCEA(300), RT_BITMAP),
              Bytes(loaded, MAKEINTRESOURCEA(300), RT_BITMAP));
    EXPECT_TRUE(FreeLibrary(loaded));

    char path[4096];
    EXPECT_EQ(ResourceProbeAex().size(), GetModuleFileNameA(data, path, sizeof path));
    EXPECT_EQ(ResourceProbeAex(), path);
    EXPECT_TRUE(FreeLibrary(data));
    // Once freed, the handle is no longer known: a second free and a later search both fail.
    EXPECT_FALSE(FreeLibrary(data));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ(nullptr, FindResourceA(data, MAKEINTRESOURCEA(420), "STR#"));
}

// Damaged copies of the probe: none may crash the reader.
class DamagedFiles : public ::testing::Test {
protected:
    // Keeps the probe's bytes and finds where its resource blob starts by the four letters of its
    // mark; magic + 4 leaves out the array's ending zero. The test's name in the path gives each
    // test a file of its own.
    void SetUp() override {
        std::ifstream in(ResourceProbeAb8(), std::ios::binary);
        fOriginal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(fOriginal.size(), 1000u);
        const char magic[] = "ZKTR";
        auto at = std::search(fOriginal.begin(), fOriginal.end(), magic, magic + 4);
        ASSERT_NE(fOriginal.end(), at);
        fBlob = static_cast<size_t>(at - fOriginal.begin());
        fPath = ::testing::TempDir() + "/damaged-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ab8";
    }
    void TearDown() override { std::remove(fPath.c_str()); }

    // Replaces the test's file with these bytes. The stream is a temporary, closed at the end of
    // its statement, so everything is written before the file is opened as a module.
    HMODULE Open(const std::vector<char>& bytes) {
        std::ofstream(fPath, std::ios::binary).write(bytes.data(), bytes.size());
        return LoadLibraryExA(fPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    // Writes the value low byte first and does not check the range: at + 4 must lie within the
    // vector.
    void Put32(std::vector<char>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    }

    std::vector<char> fOriginal;
    size_t fBlob = 0;
    std::string fPath;
};

TEST_F(DamagedFiles, ABrokenBlobHoldsNoResources) {
    // Offset 4 holds the version, 8 the entry count, and 12 starts the first entry: type, name,
    // data offset and data size, four bytes each. In 0x8001012C the low half is the ID 300, but
    // bit 16 is set too, beyond the sixteen bits of an ID.
    struct Damage {
        const char* what;
        size_t offset; // from the blob's start
        uint32_t value;
    };
    const Damage damages[] = {
        {"entry count beyond the blob", 8, 0x10000000},
        {"data offset beyond the blob", 12 + 8, 0x7FFFFFF0},
        {"data size beyond the blob", 12 + 12, 0xFFFFFFF0},
        {"type text offset beyond the blob", 12, 0x00FFFFFF},
        {"integer key with stray bits", 12 + 4, 0x8001012C},
        {"wrong version", 4, 2},
    };
    for (const Damage& d : damages) {
        std::vector<char> bytes = fOriginal;
        Put32(bytes, fBlob + d.offset, d.value);
        HMODULE m = Open(bytes);
        // The ELF around the blob is still whole, so the module opens and only its resources are
        // lost.
        ASSERT_NE(nullptr, m) << d.what;
        EXPECT_EQ(nullptr, FindResourceA(m, MAKEINTRESOURCEA(420), "STR#")) << d.what;
        FreeLibrary(m);
    }
}

TEST_F(DamagedFiles, FilesThatAreNoModuleAreRefused) {
    std::vector<char> half(fOriginal.begin(), fOriginal.begin() + fOriginal.size() / 2);
    EXPECT_EQ(nullptr, Open(half)); // its section headers are gone
    EXPECT_EQ(uint32_t(ERROR_BAD_EXE_FORMAT), GetLastError());

    std::vector<char> text = {'n', 'o', 't', ' ', 'e', 'l', 'f'};
    EXPECT_EQ(nullptr, Open(text));
    EXPECT_EQ(uint32_t(ERROR_BAD_EXE_FORMAT), GetLastError());

    // An ELF64 file header is exactly 64 bytes, so the header is intact but the section table it
    // points to is gone.
    std::vector<char> headerOnly(fOriginal.begin(), fOriginal.begin() + 64);
    EXPECT_EQ(nullptr, Open(headerOnly));

    EXPECT_EQ(nullptr,
              LoadLibraryExA((fPath + ".missing").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    EXPECT_EQ(uint32_t(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST_F(DamagedFiles, ASectionRunningPastTheFileIsRefused) {
    std::vector<char> bytes = fOriginal;
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    // The lambda below steps through the table by sizeof(Elf64_Shdr), which is right only if the
    // file uses the same entry size.
    ASSERT_EQ(sizeof(Elf64_Shdr), eh.e_shentsize);
    auto header = [&](size_t i) { return bytes.data() + eh.e_shoff + i * sizeof(Elf64_Shdr); };
    Elf64_Shdr names;
    // Section names are offsets into this string section, so it is needed before any section can
    // be told by name.
    std::memcpy(&names, header(eh.e_shstrndx), sizeof names);
    bool found = false;
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, header(i), sizeof sh);
        if (std::strcmp(bytes.data() + names.sh_offset + sh.sh_name, "zkt_rsrc") != 0)
            continue;
        // With the whole file's length as its size, a section that starts anywhere after byte 0
        // ends past the file: at offset 6000 of 10000 bytes it would end at 16000. Unlike a
        // damaged blob, this makes the whole file refused.
        sh.sh_size = bytes.size();
        std::memcpy(header(i), &sh, sizeof sh);
        found = true;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(nullptr, Open(bytes));
    EXPECT_EQ(uint32_t(ERROR_BAD_EXE_FORMAT), GetLastError());
}

} // namespace
