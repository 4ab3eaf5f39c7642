// Settings files that several processes share (the user options, the
// settings store): an advisory lock on a lock file beside the file, and a
// whole-file replacement that no reader ever sees half done.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The user options file in the settings folder.
#define ZKT_USER_OPTIONS_FILE "VornakFX ZKT.ini"

// Takes an flock on lockPath (made when missing), shared or exclusive, and
// waits for it; answers the lock's handle, or -1 when the lock file cannot
// be made (a read-only folder: the caller goes on unlocked).
int zkt_settings_lock(const char* lockPath, int exclusive);
void zkt_settings_unlock(int lock);

// Makes path hold exactly size bytes of data: nothing is written when it
// holds them already; otherwise a temporary beside it is written, flushed
// and closed, each step checked, then renamed over path. 1 on success; 0
// with errno set on failure, and then path is as it was.
int zkt_settings_replace(const char* path, const void* data, size_t size);

// The user options a settings folder starts with, as a host's installer
// leaves them: the hardware was tested (3 1), 256 MiB of texture memory
// (4 268435456) and OpenGL on (5 3).
const char* zkt_fresh_user_options(void);

// The length of the UTF-8 byte-order mark that an editor may put before a
// settings file's first line (3), or 0 when the text does not start with it.
size_t zkt_utf8_bom_length(const char* text, size_t size);

// Adds to the user options file each fresh option that no line of it
// holds, making the settings folder when needed; every line it holds is
// kept as it is. 0 when the folder or file cannot be made or written.
int zkt_seed_user_options(void);

#ifdef __cplusplus
}

// Holds a settings lock for one scope.
class ZktSettingsLock {
public:
    ZktSettingsLock(const char* lockPath, bool exclusive)
        : fLock(zkt_settings_lock(lockPath, exclusive ? 1 : 0)) {}
    ~ZktSettingsLock() { zkt_settings_unlock(fLock); }
    ZktSettingsLock(const ZktSettingsLock&) = delete;
    ZktSettingsLock& operator=(const ZktSettingsLock&) = delete;

private:
    int fLock;
};
#endif
