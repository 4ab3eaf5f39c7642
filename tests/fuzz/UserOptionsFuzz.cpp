// The user options file ("VornakFX ZKT.ini" in the settings folder).
#include "FuzzScratch.h"

#include "files/AEUserPrefs.h"

#include "zktport/SettingsFile.h"

#include <string>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Home();
    fuzz::WriteFile(AEUserPrefs::OptionsFilePath(), data, size);
    AEUserPrefs prefs;
    prefs.ReadPreferences();
    for (UInt32 key : {AEUserPrefs::kHardwareMeasured, AEUserPrefs::kOGLRenderState,
                       AEUserPrefs::kSuppressGasketWarning, AEUserPrefs::kBackgroundChoice})
        prefs.GetUserPrefsOption(key);
    prefs.GetUserPrefsParamPix32(AEUserPrefs::kBackgroundColor);
    prefs.GetDestFrameBox();
    // The decoding both readers share, and its way back.
    ZktTextForm form;
    std::string text;
    if (ZktDecodeSettingsText(data, size, text, form))
        zkt_encode_settings_text(&form, text.data(), text.size(), 1, nullptr, 0);
    // The host's seeding reads the same file, then the engine its result.
    zkt_seed_user_options(nullptr, 0);
    prefs.SetOGLRenderState(prefs.GetOGLRenderState());
    return 0;
}
