/*
 * Checks how the product's registry path is spelled and that OpenProductKey opens a key below it
 * without creating one. The second test depends on its order: the lookup made before the key
 * exists must give null, and the same lookup must succeed once the plain registry API has created
 * the key.
 */
#include "platform/ProductKey.h"

#include "RegistryHome.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(ProductKey, PathNamesTheProductVersion) {
    EXPECT_EQ("Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\", ProductRegistryPath());
}

TEST(ProductKey, OpensOnlyAnExistingKey) {
    RegistryHome home;
    EXPECT_EQ(nullptr, OpenProductKey("", KEY_READ));

    HKEY created = nullptr;
    // RegCreateKeyExA also creates the missing product key on the way to "Sub", so the empty name
    // opens below as well.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, (ProductRegistryPath() + "Sub").c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr));
    const char presets[] = "/data/presets";
    // The size includes the terminating zero, so the value read back can be compared as a C
    // string.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(created, "Presets", 0, REG_SZ, reinterpret_cast<const BYTE*>(presets),
                             sizeof presets));
    RegCloseKey(created);

    HKEY key = OpenProductKey("", KEY_READ);
    ASSERT_NE(nullptr, key);
    RegCloseKey(key);
    key = OpenProductKey("Sub", KEY_READ);
    ASSERT_NE(nullptr, key);
    char value[64];
    DWORD size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Presets", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(value), &size));
    EXPECT_STREQ(presets, value);
    RegCloseKey(key);
    EXPECT_EQ(nullptr, OpenProductKey("Missing", KEY_READ));
}

} // namespace
