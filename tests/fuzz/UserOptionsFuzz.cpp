// The user options file ("VornakFX ZKT.ini" in the settings folder).
#include "FuzzScratch.h"

#include "files/AEUserPrefs.h"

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
    return 0;
}
