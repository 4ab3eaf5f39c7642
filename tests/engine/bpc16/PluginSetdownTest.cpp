// A host-facing plug-in shares this engine, so its GLOBAL_SETDOWN drops the
// dictionary the test program sees.
#include "files/UTranslate.h"

#include "ProbePaths.h"
#include "RegistryHome.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

typedef int32_t (*PluginMain)(int32_t, void*, void*, void*, void*, void*);

TEST(PluginSetdown, GlobalSetdownResetsTheTranslations) {
    RegistryHome home; // no dictionary
    UTranslate::ResetTranslations();
    HMODULE plugin = LoadLibraryA(ShellProbeAex().c_str());
    ASSERT_NE(nullptr, plugin);
    auto entry = reinterpret_cast<PluginMain>(GetProcAddress(plugin, "main"));
    ASSERT_NE(nullptr, entry);
    UTranslate::GetTranslation(6, "Amount");
    EXPECT_EQ(1u, UTranslate::DictionarySize());
    const int32_t kGlobalSetdown = 3;
    EXPECT_EQ(kEffectErrBadCallbackParam,
              entry(kGlobalSetdown, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, UTranslate::DictionarySize());
    FreeLibrary(plugin);
}

} // namespace
