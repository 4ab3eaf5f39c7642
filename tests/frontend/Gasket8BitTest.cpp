// The gasket's library and entry-point objects on their own: loading and
// unloading a twin, resolving its main, and the failures that must never
// become a call through a missing entry point.
#include "Gasket8Bit.h"

#if ZKT_IS_16BIT

#include "AlertCapture.h"
#include "ProbePaths.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

using namespace zkt;

namespace {

const std::string kTwin = PluginFolder() + "/Lib/ZKT3BitDepthSupport/ZKT Gasket Probe.ab8";

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(GasketLibrary, LoadsOnceAndUnloadsWithItsObject) {
    {
        CAEPluginLibrary library{FileDescriptor(kTwin.c_str())};
        EXPECT_FALSE(IsLoaded(kTwin));
        ASSERT_TRUE(library.Load());
        HINSTANCE module = library.GetLibraryInstance();
        EXPECT_NE(nullptr, module);
        EXPECT_TRUE(library.Load()); // already loaded: the same module
        EXPECT_EQ(module, library.GetLibraryInstance());
        library.Unload();
        EXPECT_FALSE(IsLoaded(kTwin));
        EXPECT_NE(nullptr, library.GetLibraryInstance()); // loads again on demand
    }
    EXPECT_FALSE(IsLoaded(kTwin));
}

TEST(GasketLibrary, TheEntryPointAnswersTheHandshakeAndOutlivesNothing) {
    CAEPluginLibrary library{FileDescriptor(kTwin.c_str())};
    CPluginFilterEntrypoint entry(1, &library, 1, 1, "main");
    ASSERT_TRUE(entry.IsResolved());
    EXPECT_EQ(3, entry.AEPluginMain(ZKT_Cmd_VERSION_HANDSHAKE, nullptr, nullptr, nullptr, nullptr,
                                    nullptr));
    entry.ReleaseEntrypoint();
    EXPECT_FALSE(entry.IsResolved());
    // Released, it never calls through the old address.
    EXPECT_EQ(fnfErr, entry.AEPluginMain(ZKT_Cmd_VERSION_HANDSHAKE, nullptr, nullptr, nullptr,
                                         nullptr, nullptr));
}

TEST(GasketLibrary, AMissingExportThrowsNilP) {
    CAEPluginLibrary library{FileDescriptor(kTwin.c_str())};
    try {
        CPluginFilterEntrypoint entry(1, &library, 1, 1, "no_such_entry");
        FAIL() << "resolved a missing export";
    } catch (const LException& e) {
        EXPECT_EQ(static_cast<SInt32>(ZKT_FOURCC('n', 'i', 'l', 'P')), e.GetErrorCode());
    }
}

TEST(GasketLibrary, AFileThatCannotLoadShowsTheSystemBoxAndLeavesTheEntryUnresolved) {
    AlertCapture alerts;
    CAEPluginLibrary library{FileDescriptor("/nonexistent/ZKT Gasket Probe.ab8")};
    EXPECT_FALSE(library.Load());
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("VKF API Error", alerts.alerts()[0].caption);
    // Without a module the entry point stays unresolved, and a call through
    // it answers -43 instead of jumping to nothing.
    CPluginFilterEntrypoint entry(1, &library, 1, 1, "main");
    EXPECT_FALSE(entry.IsResolved());
    EXPECT_EQ(fnfErr,
              entry.AEPluginMain(PF_Cmd_RENDER, nullptr, nullptr, nullptr, nullptr, nullptr));
}

} // namespace

#endif
