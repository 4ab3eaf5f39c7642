// How the port reads and replaces the files the user keeps settings in
// (the user options, the registry files, presets).
#pragma once

#include "zktport/SettingsFile.h"

#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace zktport {

// The regular file at path whole, a link followed; a missing file reads
// empty. Anything else (a folder, a FIFO, a device) is refused without
// being read, so that nothing waits on it: false with errno and the words
// in why. read, where given, is the file as it stood once read (fstat),
// all zero when no file was read.
bool ReadSettingsFile(const std::string& path, std::string& out, std::string& why,
                      struct stat* read = nullptr);

// A settings file's bytes as text (zkt_decode_settings_text): false with
// errno EILSEQ and form.unreadable's words in why when they are no text.
bool DecodeSettingsText(const std::string& bytes, std::string& text, ZktTextForm& form,
                        std::string& why);

// Whether zkt_settings_replace could replace path: false with errno and
// the words in why.
bool SettingsReplaceable(const std::string& path, std::string& why);

// The settings file at path as text (zkt_read_settings_text), its bytes
// in bytes: false with errno and the words in why (EILSEQ: no text, as
// form.unreadable says).
bool ReadSettingsText(const std::string& path, std::string& bytes, std::string& text,
                      ZktTextForm& form, std::string& why);

// The text in form's encoding, marks first, its lines ending as it ends
// them (zkt_encode_settings_text): decoded bytes give back the same bytes.
std::string EncodeSettingsText(const ZktTextForm& form, const std::string& text);

// What the file at path holds, to tell it from another put in its place
// (as a question about it was asked): its bytes, which every mount keeps
// (a cloud drive's FUSE mount gives a file moved onto a name the name's
// inode number); a large file (over a MiB), one that cannot be read or no
// regular file by its identity, size and time of change. False with errno
// where no file is there.
bool LookAt(const std::string& path, std::string& look);

// zkt_settings_replace of the file whose look is only, where path (its
// links followed) leads: where another file is there, or takes its place
// while the new one is written, nothing is replaced and the answer is
// false with errno EEXIST, not noted as a failure; so too where only is
// empty and a file that could be replaced is there. Where no file is
// there, the new one is made as zkt_settings_create makes it. Made, the
// name is read back: where it does not hold the bytes, the answer is false
// with errno EIO, the failure's words (where the file the yes was for and
// the bytes saved are now) noted, the bytes kept beside it where they can
// be (PATH.saved.PID.N).
bool ReplaceOnly(const std::string& path, const void* data, size_t size, const std::string& only);

// zkt_settings_replace, the words of a failure in why and not kept for
// zkt_take_settings_failure.
bool ReplaceSettingsFile(const std::string& path, const std::string& bytes, std::string& why);

// ReplaceSettingsFile where still() holds, asked once the new file is
// written, just before it takes the old one's place (that the old one is
// the file the new one was made from): else nothing is replaced, false
// with errno EAGAIN.
bool ReplaceSettingsFileIf(const std::string& path, const std::string& bytes, std::string& why,
                           const std::function<bool()>& still);

// Why zkt_settings_lock refused the lock file at lockPath, for the words
// after its name: "is a FIFO, not a regular file", "is a dangling link to
// gone/x, not a regular file", "cannot be opened: Permission denied".
std::string LockFileRefusal(const std::string& lockPath);
// What stands at lockPath that no lock is had of ("a FIFO", "a link to a
// folder", "a loop of links"); empty for a regular file or nothing.
std::string LockFileKind(const std::string& lockPath);

} // namespace zktport
