// The effect a command names: its plug-in file in the folder, its display
// name, and the wrapper it is loaded under.
#pragma once

#include "EffectInstance.h"
#include "HostWrapper.h"
#include "PiplReader.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zkthost {

// The host wrapper asked for, set in the loaded effect's engines before its
// first command; false, said on err, when no engine takes it.
bool UnderWrapper(HostWrapper wrapper, const std::string& file, std::ostream& err);

std::string DisplayName(const std::string& path, const std::optional<PiplInfo>& pipl);

// A file path, or the one plug-in of the folder whose name or file
// matches; empty when none does or several do.
std::string FindEffect(const std::string& effect, const std::string& folder);

// The words for each name that several of the folder's plug-in files
// declare, in the order of their first files, as a command that names an
// effect by it refuses it ("ZKT Twirl names 2 plug-in files in DIR: ZKT
// Twirl (1).ab8 and ZKT Twirl.ab8; name one by its file"): a second
// download, a sync tool's conflict copy. pipls: each file's PiPL
// (ReadPluginPipl).
std::vector<std::string> SharedEffectNames(const std::string& folder,
                                           const std::vector<std::string>& files,
                                           const std::vector<std::optional<PiplInfo>>& pipls);

// Whether folder is a folder to look for plug-ins in; said on err when
// it is not (a file, a FIFO, a dangling link, nothing, one below a folder
// this user may not search).
bool IsPluginFolder(const std::string& folder, std::ostream& err);

// The words for a plug-in folder that holds no plug-in file (an empty one).
std::string NoPluginIn(const std::string& folder);

// The plug-in files of the folder list and --version look at
// (ListPluginFiles); nothing, said on err, where it is no plug-in folder
// (IsPluginFolder), this user may not read it, it lies on a mount nothing
// is loaded from, or it holds no plug-in file.
std::optional<std::vector<std::string>> CheckedPluginFiles(const std::string& folder,
                                                           std::ostream& err);

// The files of the plug-in folder an install of this build holds for its
// effects (the engines, the plug-ins and their twins, each by its path in
// the folder), which the program carries; none unless set, as in a
// process that carries no such list (a test program).
void SetBuildFiles(std::vector<std::string> files);

// The words for each of those files missing from folder ("ZKT Twirl.ab8, a
// file of this build, is missing from FOLDER"), in the order of their
// paths; a twin whose plug-in is there is left to TwinProblem, which says
// what its absence does.
std::vector<std::string> MissingBuildFiles(const std::string& folder);

// An effect FindEffect did not find: the plug-in folder that is none, the
// plug-in files that declare the same name, or the names nearest the one
// given, exit 2; a plug-in file of the build that the name names (by its
// file or its effect) missing from the folder, or there again since (an
// update is writing it), exit 1. Answers the exit code.
int NoEffect(const std::string& effect, const std::string& folder, std::ostream& err);

// A plug-in that declared nothing before failing has no parameters to show.
void ReportParamsSetupFailure(const std::string& effect, const EffectInstance& instance, PF_Err e,
                              std::ostream& err);

} // namespace zkthost
