// Modules in the manner of the Win32 module calls, over the dynamic loader.
//
// A loaded module's handle is the address its file is mapped at, so every
// route to one module (its own start-up, LoadLibraryA, GetModuleHandleA)
// gives the same handle. A file opened with LOAD_LIBRARY_AS_DATAFILE is not
// loaded: its resources are read from its section headers and no code of it
// runs; its handle has the lowest bit set.
//
// Start-up: every plug-in and engine links the module start-up object
// (ModuleStartup.cpp). Its ELF constructor runs after the module's static
// initialisers, registers the module's resources (its "zkt_rsrc" section)
// and calls the module's DllMain when it defines one; its destructor calls
// DllMain again with DLL_PROCESS_DETACH before the static destructors run.
#pragma once

#include "zktport/WinTypes.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { DLL_PROCESS_DETACH = 0, DLL_PROCESS_ATTACH = 1 };

enum { LOAD_LIBRARY_AS_DATAFILE = 0x00000002 };

// A module's own start-up routine. Each module keeps its own (the
// declaration makes it hidden, so no module binds to another's).
__attribute__((visibility("hidden"))) BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);

// Loads a module (and runs its start-up); null with the last error
// ERROR_MOD_NOT_FOUND when it cannot be loaded, ERROR_BAD_EXE_FORMAT when
// zkt_module_file_problem refuses it. Each successful call must be matched
// by FreeLibrary.
HMODULE LoadLibraryA(const char* path);

// With LOAD_LIBRARY_AS_DATAFILE opens the file for its resources only
// (ERROR_BAD_EXE_FORMAT for a file that is no readable ELF module); other
// flags load it as LoadLibraryA does. file must be null.
HMODULE LoadLibraryExA(const char* path, HANDLE file, DWORD flags);

// Releases one LoadLibraryA or LoadLibraryExA; FALSE (ERROR_INVALID_HANDLE)
// for a handle that holds no such load.
BOOL FreeLibrary(HMODULE module);

// The address of an exported symbol of the module itself (not of the
// modules it depends on); null (ERROR_PROC_NOT_FOUND) when there is none,
// and always for a data file.
void* GetProcAddress(HMODULE module, const char* name);

// The module's file path; null stands for the executable (/proc/self/exe).
// Copies at most size - 1 bytes and terminates them; answers the bytes
// copied, or size with ERROR_INSUFFICIENT_BUFFER when the path was cut
// (cut where no UTF-8 sequence splits), 0 for an unknown module.
DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size);

// The executable for null; otherwise the loaded module whose file name (or
// whole path, when name holds a '/') is name; null (ERROR_MOD_NOT_FOUND)
// when none is loaded.
HMODULE GetModuleHandleA(const char* name);

// Whether the module file at path is cut short (an interrupted copy): it
// holds fewer bytes than its ELF headers give (the header tables, the
// segments the loader maps, the sections). The loader would map such a file
// past its end, where the first touch ends the process, so nothing may load
// one. 1 with the file's size in *held and the bytes its headers give in
// *needed; 0 for a whole file, and for one that is no ELF file or cannot be
// read (the loader refuses those in its own words).
int zkt_module_file_cut(const char* path, uint64_t* held, uint64_t* needed);

// Why the module file at path may not be loaded, in words that begin
// with its file name; nothing may load a file it refuses. Refused: a name
// that is no regular file (never opened: a FIFO would wait for ever), as
// the settings files name them ("ZKT Glow.ab8 is a FIFO, not a regular
// file"); an empty file ("is empty"); a file cut short ("is cut short: it
// holds 5000 of the 1822016 bytes its headers give"), or damaged where its
// section header table, the last thing written, lies whole in it ("is
// damaged: its section 27 (.debug_str) ends at byte 33569720, past the
// 255552 bytes the file holds"); a file that needs a library refused so,
// or one that needs one in turn ("ZKT Twirl.ab8 needs libzkt3engine8.so,
// which is cut short: ..."), each library looked for where the loader
// takes it: in its order, DT_RPATH, LD_LIBRARY_PATH (then named: "... (in
// /opt/old, by LD_LIBRARY_PATH)"), DT_RUNPATH, $ORIGIN the module's own
// folder; and a file that needs a library the loader finds nowhere, there
// nor in the system's places ("needs libzkt3engine8.so, which is missing
// from /opt/zkt"); a file that is no ELF file, by its first bytes ("ZKT
// Grain Pro.aex is no plug-in: it holds no ELF header (it begins
// "<!DOCTYPE html")"); a module or a library it needs of the check's
// build whose bytes the loader would map are not those its build sealed,
// or that holds no seal ("ZKT Twirl.ab8 is damaged: its bytes are not
// those of its build (a copy cut short?) (in /opt/zkt): copy it again, or
// install afresh"); a module or a library of the project's it needs of
// another build (zkt_module_build_problem). A library loaded already is
// not read again. Answers the length of the words, 0 when nothing stops
// the load (a missing file is the loader's to refuse); copies at most
// size - 1 bytes of them into out and terminates them.
size_t zkt_module_file_problem(const char* path, char* out, size_t size);

// Why the module file at path, which the module check would otherwise
// take, is of another build than libzktport, or bears no build identity
// where it takes symbols of the project's libraries ("ZKT Twirl.ab8 is of
// another build than zkt-host.bin (in /opt/zkt): an update may have been
// cut short: finish it, or install afresh"), the program named where it is
// of libzktport's build; zkt_module_file_problem refuses such a file too.
// Answers and copies as zkt_module_file_problem does; 0 when the file fits,
// is missing or is refused for what it holds.
size_t zkt_module_build_problem(const char* path, char* out, size_t size);

// The file of the library name (a file name) that a load of the module at
// path takes: the library of that name loaded already (the loader takes it
// by its name), else the first file of that name the loader would not pass
// over in the module's search, in the order above. Answers the length of
// its path, 0 when only the system's own places may hold it; copies as
// zkt_module_file_problem does.
size_t zkt_module_library_file(const char* path, const char* name, char* out, size_t size);

// The folder a command takes an install's files from for folder: the real
// folder it leads to where a link lies on its way (every link followed),
// resolved the first time the command asks and the same for the rest of
// it, so that a versioned folder's link moved meanwhile changes nothing for
// a command that started; folder itself where no link does or it leads to
// none. The module check's words name it as given. Answers and copies as
// zkt_module_file_problem does.
size_t zkt_install_folder(const char* folder, char* out, size_t size);

// A folder, or a path in it, as the module check's words name it: as given
// where zkt_install_folder resolved it. Answers and copies as
// zkt_module_file_problem does.
size_t zkt_shown_folder(const char* folder, char* out, size_t size);

// The path a plug-in holds, in bytes, of a file in a folder
// zkt_install_folder resolved: path where it fits, else the path through
// the folder as given while that still leads to the same real folder (a
// short link to a deep install). Answers and copies as
// zkt_module_file_problem does.
size_t zkt_held_path(const char* path, size_t bytes, char* out, size_t size);

// What the words of a file of another build found in folder (as given) end
// with: that an update may be running where a link on its way was written
// lately, as the versioned folder's link is moved while the command
// starts; empty otherwise. Answers and copies as zkt_module_file_problem
// does.
size_t zkt_moved_link_advice(const char* folder, char* out, size_t size);

// What the words of a folder found gone end with: that an update may be
// running where the nearest folder above it still there was written
// within the last 5 seconds, as a reinstall's rm -rf leaves it; empty
// else. Answers and copies as zkt_module_file_problem does.
size_t zkt_removed_folder_advice(const char* folder, char* out, size_t size);

// What the words of a folder found holding none of what it should (made
// again by a reinstall, not yet filled) end with: that an update may be
// running where it, a folder below it or, gone, the nearest folder above
// it still there was written within the last 5 seconds; empty else.
// Answers and copies as zkt_module_file_problem does.
size_t zkt_written_folder_advice(const char* folder, char* out, size_t size);

// What the words of a file or folder this user may not reach or read end
// with: that an update may be running where it, or the nearest folder on
// its way that this user may look at, was made or written within the last
// 5 seconds, or changes within a moment (tar x makes each folder 0700 until
// it has filled it); empty else, as for a folder an admin closed. Answers
// and copies as zkt_module_file_problem does.
size_t zkt_closed_folder_advice(const char* path, char* out, size_t size);

// Loads the module file (RTLD_NOW | RTLD_LOCAL) unless
// zkt_module_file_problem refuses it, and answers the loader's handle, for
// dlsym and dlclose; null when it fails, zkt_module_load_problem then says
// why. The libraries it needs that the check read are loaded from those
// very files first, so that the loader takes them by their names and maps
// no other file. LoadLibraryA loads so.
void* zkt_module_open(const char* path);

// Why the calling thread's last failed zkt_module_open or LoadLibraryA
// failed: the module check's words (*refused 1), or the loader's own
// (*refused 0; refused may be null). Answers and copies as
// zkt_module_file_problem does.
size_t zkt_module_load_problem(char* out, size_t size, int* refused);

// What a refused load's words (zkt_module_load_problem,
// zkt_module_file_problem) say of the install, by the advice they end
// with: ZKT_UPDATE_RUNNING where a file is being written or changed as it
// was being loaded, ZKT_UPDATE_CUT_SHORT where one is of another build
// (files of two builds side by side), ZKT_NO_UPDATE otherwise (null too).
// *adviceAt (may be null) takes where that advice begins in the words.
enum { ZKT_NO_UPDATE = 0, ZKT_UPDATE_RUNNING = 1, ZKT_UPDATE_CUT_SHORT = 2 };
int zkt_module_refusal_update(const char* words, size_t* adviceAt);

// The words for a file of the install found missing at path, after a
// second look a moment later: where it is there by then, that it is being
// written, as a refused load says it ("ZKT Glow.ab8 is being written (in
// /opt/zkt): an update may be running: run again once it has ended");
// else missing (the caller's words of it, may be null) followed by what to
// do of an update cut short. Answers and copies as zkt_module_file_problem
// does; 0 where the file is still missing and missing is null or empty.
size_t zkt_missing_file_words(const char* path, const char* missing, char* out, size_t size);

// How a file was at one look (its device, inode, size and times), for
// zkt_changed_file_words; there is 0 where it could not be looked at.
typedef struct zkt_file_look {
    uint64_t device, inode;
    int64_t size, modified_sec, modified_nsec, changed_sec, changed_nsec;
    int there;
} zkt_file_look;

// Looks at the file at path (through links) into *look.
void zkt_look_at_file(const char* path, zkt_file_look* look);

// The words for a file that is not as *look found it (written anew,
// removed or put there since): that it changed as it was being loaded
// ("ZKT Tritone.ab8 changed as it was being loaded (in /opt/zkt/Lib): an
// update may be running: run again once it has ended"). Answers and copies
// as zkt_module_file_problem does; 0 where it is as it was.
size_t zkt_changed_file_words(const char* path, const zkt_file_look* look, char* out, size_t size);

// The words for a plug-in's 8-bit twin found missing at twin, the twins
// lying below the folder base (the plug-in's, or the library folder the
// user set): being written where it is there a moment later; missing where
// its folder, base or a folder below was written lately, as an update
// removes them, ending with that an update may be running. Answers and
// copies as zkt_module_file_problem does; 0 where it stays missing from
// settled folders, or base is null or empty, and the plug-in renders with
// its own code.
size_t zkt_missing_twin_words(const char* twin, const char* base, char* out, size_t size);

// Why a plug-in renders without a module it looked for (its 8-bit twin
// refused), noted beside the message it gives the host, which that
// message's 256 bytes would cut: the host tells it on a line of its own.
// refusesRender non-zero: the plug-in failed the render for it instead
// (the install is being changed or is mixed), and the words are the
// failure's. One note for the process; a later note replaces an earlier
// one.
void zkt_note_module_refusal(const char* words, int refusesRender);

// Takes the note, if there is one since the last take: answers the length
// of its words and copies them as zkt_module_file_problem does (cut to
// size), and whether it refused the render in *refusesRender (may be
// null); 0 when there is none.
size_t zkt_take_module_refusal(char* out, size_t size, int* refusesRender);

// The handle of the loaded module that contains address; null when none.
HMODULE zkt_module_from_address(const void* address);

// Called first by a program that zkt-host's start runs: the libraries the
// start had the loader map from the files it checked go by their paths,
// and the environment is the one the start was given. Run otherwise (a
// debugger's second run), the program, with argv, runs again at once
// under the loader's audit library auditLibrary beside it, where that is
// not null and passes the check.
void zkt_adopt_handed_on_loads(char** argv, const char* auditLibrary);

// Called by the module start-up: records the module's resource section
// (start and stop may be null when it has none) and forgets it again.
void zkt_module_attach(HMODULE module, const void* start, const void* stop);
void zkt_module_detach(HMODULE module);

#ifdef __cplusplus
}
#endif
