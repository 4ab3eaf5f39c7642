// The effect a command names: its plug-in file in the folder, its display
// name, and the wrapper it is loaded under.
#pragma once

#include "EffectInstance.h"
#include "HostWrapper.h"
#include "PiplReader.h"

#include <optional>
#include <ostream>
#include <string>

namespace zkthost {

// The host wrapper asked for, set in the loaded effect's engines before its
// first command; false, said on err, when no engine takes it.
bool UnderWrapper(HostWrapper wrapper, const std::string& file, std::ostream& err);

std::string DisplayName(const std::string& path, const std::optional<PiplInfo>& pipl);

// A file path, or the one plug-in of the folder whose name or file
// matches; empty when none does or several do.
std::string FindEffect(const std::string& effect, const std::string& folder);

// Whether folder is a folder to look for plug-ins in; said on err when
// it is not (a file, a FIFO, a dangling link, nothing).
bool IsPluginFolder(const std::string& folder, std::ostream& err);

// The words for a plug-in folder that holds no plug-in file (an empty one).
std::string NoPluginIn(const std::string& folder);

// An effect FindEffect did not find: the plug-in folder that is none, the
// plug-in files that declare the same name, or the names nearest the one
// given.
void NoEffect(const std::string& effect, const std::string& folder, std::ostream& err);

// A plug-in that declared nothing before failing has no parameters to show.
void ReportParamsSetupFailure(const std::string& effect, const EffectInstance& instance, PF_Err e,
                              std::ostream& err);

} // namespace zkthost
