// The user options file ("VornakFX ZKT.ini" in the settings folder).
#include "FuzzScratch.h"

#include "files/AEUserPrefs.h"

#include "zktport/SettingsFile.h"

#include <cstdlib>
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
    // The decoding both readers share, and its way back, which gives the
    // same bytes: a rewrite keeps every byte it does not change.
    ZktTextForm form;
    std::string text;
    if (ZktDecodeSettingsText(data, size, text, form)) {
        form.lineEnd = ZKT_LINE_END_LF;
        std::string bytes(zkt_encode_settings_text(&form, text.data(), text.size(), 1, nullptr, 0),
                          '\0');
        zkt_encode_settings_text(&form, text.data(), text.size(), 1, bytes.data(), bytes.size());
        if (bytes != std::string(reinterpret_cast<const char*>(data), size))
            std::abort();
    }
    // The host's seeding reads the same file, then the engine its result:
    // a line changed, one added among the user's lines, then every option
    // line dropped (an object without options).
    zkt_seed_user_options(nullptr, 0);
    prefs.SetOGLRenderState(prefs.GetOGLRenderState() == 3 ? 0 : 3);
    prefs.SetUserPrefsOption(6, 1);
    AEUserPrefs().WritePreferences();
    return 0;
}
