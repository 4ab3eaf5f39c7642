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
    // The host's seeding reads the same file, then the engine its result:
    // a line changed, one added among the user's lines, then every option
    // line dropped (an object without options).
    zkt_seed_user_options(nullptr, 0);
    prefs.SetOGLRenderState(prefs.GetOGLRenderState() == 3 ? 0 : 3);
    prefs.SetUserPrefsOption(6, 1);
    AEUserPrefs().WritePreferences();
    return 0;
}
