// The wrapper a plug-in may run under: Final Cut Pro's or Avid's, which set
// the engines' host flags before the plug-in's first command. zkt-host
// stands in for that wrapper.
#pragma once

#include <string>

namespace zkthost {

enum class HostWrapper { kNone = 0, kFinalCut = 1, kAvid = 2 };

// "fcp" or "avx"; false for any other word.
bool ParseHostWrapper(const std::string& word, HostWrapper& wrapper);

// Sets the wrapper's flag in each engine the loaded plug-in runs on: the
// copy it loaded, else the file the module check finds for its load (the
// engines of LD_LIBRARY_PATH's folders, else those beside it or two levels
// up for a twin), loading that engine for a twin's later load. The engines stay loaded for the
// process, so the flag holds for every later load. False, with the reason,
// when no engine takes the flag.
bool ApplyHostWrapper(HostWrapper wrapper, const std::string& pluginPath, std::string& error);

// Takes every wrapper applied back off the engines and lets go of them, so
// that a later command of the same process runs without it, on engines
// loaded afresh once the plug-ins holding them are unloaded.
void ClearHostWrapper();

} // namespace zkthost
