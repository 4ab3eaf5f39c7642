// Loads a plug-in's two builds into one process, as a host with the 8-bit
// gasket does, and checks that each answers from its own engine.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using EntryPoint = int (*)(int, void*, void*, void*, void*, void*);

const std::string kDir = ZKT_TEST_PLUGIN_DIR;

struct Module {
    void* handle = nullptr;
    explicit Module(const std::string& path)
        : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Module() {
        if (handle)
            dlclose(handle);
    }
    EntryPoint entry() const { return reinterpret_cast<EntryPoint>(dlsym(handle, "main")); }
};

long AskDepth(const Module& m) {
    long depth = 0;
    EXPECT_EQ(0, m.entry()(0, nullptr, &depth, nullptr, nullptr, nullptr));
    return depth;
}

long AskBytesPerPixel(const Module& m) {
    long bytes = 0;
    EXPECT_EQ(0, m.entry()(1, nullptr, &bytes, nullptr, nullptr, nullptr));
    return bytes;
}

TEST(PluginPair, BothBuildsAnswerFromTheirOwnEngine) {
    Module aex(kDir + "/ZKT BitDepthProbe.aex");
    ASSERT_NE(nullptr, aex.handle) << dlerror();
    Module ab8(kDir + "/Lib/ZKT3BitDepthSupport/ZKT BitDepthProbe.ab8");
    ASSERT_NE(nullptr, ab8.handle) << dlerror();
    ASSERT_NE(nullptr, aex.entry());
    ASSERT_NE(nullptr, ab8.entry());
    EXPECT_EQ(16, AskDepth(aex));
    EXPECT_EQ(8, AskDepth(ab8));
    // Asked again in the other order, nothing has bound across builds.
    EXPECT_EQ(8, AskDepth(ab8));
    EXPECT_EQ(16, AskDepth(aex));
    // Each engine makes images of its own pixel type.
    EXPECT_EQ(8, AskBytesPerPixel(aex));
    EXPECT_EQ(4, AskBytesPerPixel(ab8));
    EXPECT_EQ(8, AskBytesPerPixel(aex));
}

} // namespace
