// Settings files that several processes share (the user options, the
// settings store): an advisory lock on a lock file beside the file, a
// whole-file replacement that no reader ever sees half done, and the
// encodings editors save the user options in.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The user options file in the settings folder.
#define ZKT_USER_OPTIONS_FILE "VornakFX ZKT.ini"

// Takes an flock on lockPath, shared or exclusive, and waits for it;
// answers the lock's handle, or -1 when there is no lock file (a shared
// lock makes none) or none can be made (a read-only folder, whose write
// then fails in its own words): the caller goes on unlocked. A lock file
// that is no regular file (a FIFO, a device, a folder, a dangling link, a
// loop of links) is never waited on: ZKT_SETTINGS_LOCK_REFUSED; so is, for
// a writer, one that is there and cannot be opened. A reader may go on
// unlocked, a writer must write nothing (an exclusive lock's refusal is
// noted for zkt_take_settings_failure).
#define ZKT_SETTINGS_LOCK_REFUSED (-2)
int zkt_settings_lock(const char* lockPath, int exclusive);
void zkt_settings_unlock(int lock);

// Makes path hold exactly size bytes of data: nothing is written when it
// holds them already; otherwise a temporary beside it is written, flushed
// and closed, each step checked, then renamed over it. A symbolic link
// stays and the file it leads to is replaced (a dangling link's file is
// made, when its folder exists); the file keeps its mode (and its owner,
// where the process may give it). Refused, before anything is read or
// written: anything but a regular file (EISDIR for a folder, EINVAL for a
// FIFO, a device or a socket), a file without its owner's write bit
// (EACCES, root too), a file of several hard links (EMLINK), which a
// replacement would part, and a folder the process may not write (its
// folder named). 1 on success; 0 with errno set on failure, and then path
// is as it was; zkt_take_settings_failure gives the words.
int zkt_settings_replace(const char* path, const void* data, size_t size);

// zkt_settings_replace of a file that must be new: where path (or the file
// its links lead to) is there, or a file of that name comes while the new
// one is written (another process's save), nothing is written and the
// answer is 0 with errno EEXIST, not noted as a failure; the new file
// arrives by a rename that refuses an existing name (or a link, where the
// file system has no such rename, or where it has no links either a
// rename over an empty file made only where no file is), so that of two
// writers of one new name only one makes it.
int zkt_settings_create(const char* path, const void* data, size_t size);

// Where zkt_settings_replace writes path and whether it may, as it looks
// before anything is written: 1 with the file path's links lead to (path
// itself when it is no link) in target; 0 with errno and the refusal's
// words in why. Each text is copied terminated and cut to the size its
// size points to (either buffer may be null), and that size is set to the
// text's whole length.
int zkt_settings_target(const char* path, char* target, size_t* targetSize, char* why,
                        size_t* whySize);

// Removes the temporaries the writers above hold at this moment, for a
// stop signal's handler before the process ends (async-signal-safe), and
// a new file being written at its name on a file system without hard
// links while it is that file. A process ended by SIGKILL leaves its
// temporary, NAME.tmp.PID.N beside the file (and there such a file cut at
// the name), which may be deleted.
void zkt_settings_remove_temporaries(void);
// Calls each with the path of every temporary (or new file being written)
// not removed yet, the one being removed or exchanged too: what a removal
// that does not return (a mount that stopped answering) leaves.
// Async-signal-safe where each is.
void zkt_settings_temporaries_left(void (*each)(const char* path));

// The user options a settings folder starts with, as a host's installer
// leaves them: the hardware was tested (3 1), 256 MiB of texture memory
// (4 268435456) and OpenGL on (5 3).
const char* zkt_fresh_user_options(void);

// How a settings file's text is stored, as editors save it: UTF-8 (ASCII
// included) or UTF-16 in either byte order, each after any run of its
// byte-order marks, with the line end its first line ends with.
enum { ZKT_TEXT_UTF8 = 0, ZKT_TEXT_UTF16LE = 1, ZKT_TEXT_UTF16BE = 2 };
enum { ZKT_LINE_END_LF = 0, ZKT_LINE_END_CRLF = 1, ZKT_LINE_END_CR = 2 };
#define ZKT_TEXT_UNREADABLE ((size_t)-1)

typedef struct ZktTextForm {
    int encoding;           // ZKT_TEXT_...
    size_t marks;           // the bytes of byte-order marks before the text
    int lineEnd;            // ZKT_LINE_END_...; LF for a text without one
    const char* unreadable; // why the bytes are no such text; null when they are
} ZktTextForm;

// Decodes a settings file's bytes into UTF-8 text without its marks:
// UTF-8 after a run of UTF-8 marks; UTF-16 after its mark (FF FE little,
// FE FF big-endian), or without one when zero bytes stand in most of the
// high (or low) halves of its units and in none of the others. Copies at
// most outSize bytes of the text to out (null to measure) and answers its
// length, or ZKT_TEXT_UNREADABLE with form->unreadable saying why: UTF-32
// (with its mark, or told by its zero bytes as UTF-16 is), UTF-16 of an
// odd number of bytes, zero bytes in what is no UTF-16 (no UTF-8 text
// holds them). A lone surrogate of UTF-16 reads as its three bytes, which
// no UTF-8 text holds, and UTF-8 text keeps every byte, those of no
// sequence (Latin-1) too, so that zkt_encode_settings_text gives back the
// bytes decoded.
size_t zkt_decode_settings_text(const void* data, size_t size, ZktTextForm* form, char* out,
                                size_t outSize);

// Encodes UTF-8 text in form: its encoding, each line feed as its line end
// and, when withMarks, its marks first; into UTF-8 every byte as it is,
// into UTF-16 a byte of no sequence as U+FFFD. Copies at most outSize
// bytes to out (null to measure) and answers the encoded length.
size_t zkt_encode_settings_text(const ZktTextForm* form, const char* text, size_t size,
                                int withMarks, void* out, size_t outSize);

// The settings file at path as text (zkt_decode_settings_text): a
// zero-terminated UTF-8 text to free(), its length in *length, its form in
// *form; a missing file reads as empty UTF-8. Null with errno when the file
// cannot be read (anything but a regular file is refused unopened, so that
// a FIFO never blocks), EILSEQ when its bytes are no text
// (form->unreadable).
char* zkt_read_settings_text(const char* path, size_t* length, ZktTextForm* form);

// Makes the settings file at path hold the UTF-8 text, written in the
// encoding and with the marks the file has, its lines ending as the text
// ends them (zkt_settings_replace). 1 on success; 0 with errno when it
// cannot be written, EILSEQ when its bytes are no text, which is then left
// as it is.
int zkt_rewrite_settings_text(const char* path, const char* text, size_t size);

// The last write of a settings file that failed since the last take (by
// zkt_settings_replace or zkt_rewrite_settings_text): copies the file's
// path and the reason (each terminated, cut to its buffer) and answers 1;
// 0 when none failed. Lets a host tell that a choice made in a
// plug-in was not kept.
int zkt_take_settings_failure(char* path, size_t pathSize, char* reason, size_t reasonSize);

// Whether the user options can be read and kept: the settings folder
// exists or can be made and can be written, and the options file, when
// there is one, is text that zkt_settings_replace may replace. 1; else 0
// with what the user can do, naming the folder or file and the reason, in
// remedy (terminated, cut to remedySize).
int zkt_user_options_usable(char* remedy, size_t remedySize);

// Adds to the user options file each fresh option that no line of it
// holds, making the settings folder when needed; every line it holds is
// kept as it is and the lines added are in the file's own encoding and
// line end. 1 on success; 0 when the folder or file cannot be made or
// written or the file is no text, with the folder or file and the reason
// in why (terminated, cut to whySize; why may be null).
int zkt_seed_user_options(char* why, size_t whySize);

#ifdef __cplusplus
}

#include <cerrno>
#include <cstdlib>
#include <string>

// A settings file's bytes as text (zkt_decode_settings_text); false when
// they are no text (form.unreadable says why).
inline bool ZktDecodeSettingsText(const void* data, size_t size, std::string& text,
                                  ZktTextForm& form) {
    const size_t length = zkt_decode_settings_text(data, size, &form, nullptr, 0);
    if (length == ZKT_TEXT_UNREADABLE)
        return false;
    text.assign(length, '\0');
    zkt_decode_settings_text(data, size, &form, text.data(), text.size());
    return true;
}

// The settings file at path as text (zkt_read_settings_text); false with
// errno when it cannot be read.
inline bool ZktReadSettingsText(const char* path, std::string& text, ZktTextForm& form) {
    size_t length = 0;
    char* read = zkt_read_settings_text(path, &length, &form);
    if (!read)
        return false;
    text.assign(read, length);
    std::free(read);
    return true;
}

// zkt_settings_target with whole texts: true with the file written in
// target; false with errno and the words in why.
inline bool ZktSettingsTarget(const std::string& path, std::string& target, std::string& why) {
    target.assign(4096, '\0');
    why.assign(1024, '\0');
    for (;;) {
        size_t targetSize = target.size(), whySize = why.size();
        const int ok =
            zkt_settings_target(path.c_str(), target.data(), &targetSize, why.data(), &whySize);
        if (targetSize < target.size() && whySize < why.size()) {
            const int error = errno;
            target.resize(targetSize);
            why.resize(whySize);
            errno = error;
            return ok != 0;
        }
        target.assign(targetSize + 1, '\0');
        why.assign(whySize + 1, '\0');
    }
}

// Holds a settings lock for one scope.
class ZktSettingsLock {
public:
    ZktSettingsLock(const char* lockPath, bool exclusive)
        : fLock(zkt_settings_lock(lockPath, exclusive ? 1 : 0)) {}
    ~ZktSettingsLock() { zkt_settings_unlock(fLock); }
    // The lock file is no regular file: nothing may be written.
    bool Refused() const { return fLock == ZKT_SETTINGS_LOCK_REFUSED; }
    ZktSettingsLock(const ZktSettingsLock&) = delete;
    ZktSettingsLock& operator=(const ZktSettingsLock&) = delete;

private:
    int fLock;
};
#endif
