// Where the dynamic loader looks for a library that a module names by its
// file name alone, so that the module check reads the file the loader
// would map, and knows when it would find none, without loading anything.
#pragma once

#include <string>
#include <vector>

namespace zktport {

// Searches as the loader does for the program file, which is to be run
// (zkt-host's start, which checks its program before it runs it), instead
// of this process's own: $ORIGIN and the program's own run path are its.
// Called before the first search.
void SearchForProgram(const std::string& file);

// This process's own program file (/proc/self/exe); empty, with errno,
// where it cannot be read.
std::string OwnProgramFile();

// The folder's name without the slashes it may end in ("/" stays).
std::string WithoutTrailingSlashes(std::string folder);

// The folder's name without "." and ".." steps and trailing slashes.
std::string NormalFolder(const std::string& folder);

// Whether the two paths lead to one folder.
bool SameFolder(const std::string& a, const std::string& b);

// The folders LD_LIBRARY_PATH gives, as the loader read it at the start of
// the process: ':' or ';' between folders, an empty one the working
// folder, $ORIGIN the program's own; none in a set-user-ID process, where
// the loader ignores it.
std::vector<std::string> LibraryPathFolders();

// Whether the loader finds a library of that name, of this machine, in the
// system's own places: its cache (/etc/ld.so.cache) and its default
// folders.
bool SystemHasLibrary(const std::string& name);

} // namespace zktport
