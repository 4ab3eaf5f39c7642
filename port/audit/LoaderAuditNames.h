// The names the loader is given for files open as descriptors, shared by
// libzktport, which loads by them, and the loader's audit library, which
// gives each object the path it was checked at in their place. Neither
// allocates nor calls the C library: the audit library links none.
#pragma once

#include <cstddef>

namespace zktport::audit {

// The longest name, with its end.
constexpr size_t kNameBytes = 4096;

// The folder of this process's descriptors by its own number in the PID
// namespace of /proc ("/proc/N/fd", N read from /proc/self): a debugger or
// tracer of the user's, which reads the names the loader keeps, opens the
// same file there, where /proc/self leads to its own, and a number from
// getpid leads to another process where /proc is another namespace's.
// self is what /proc/self leads to; "/proc/self/fd" where it is unknown.
inline void DescriptorFolder(const char* self, char* out) {
    const char kProc[] = "/proc/";
    size_t n = 0;
    for (; kProc[n]; ++n)
        out[n] = kProc[n];
    size_t digits = 0;
    while (self && self[digits] >= '0' && self[digits] <= '9' && digits < 12)
        ++digits;
    const char* number = digits > 0 && self[digits] == 0 ? self : "self";
    for (size_t i = 0; number[i]; ++i)
        out[n++] = number[i];
    out[n++] = '/';
    out[n++] = 'f';
    out[n++] = 'd';
    out[n] = 0;
}

// The longest descriptor folder, with its end.
constexpr size_t kDescriptorFolderBytes = 32;

// The descriptor's name for the loader, the descriptor folder's "/N" with
// as many more slashes before N as make it as long as the path's name, and
// that name: the path, with more slashes after its folder where it is
// shorter. The loader keeps the name it opened in a copy of its own, which
// the path's name then takes in place. False where the path is no whole
// one or too long.
inline bool NamesFor(const char* descriptors, int fd, const char* path, char* loaderName,
                     char* named) {
    if (fd < 0 || !path || path[0] != '/')
        return false;
    size_t folder = 0;
    while (descriptors[folder])
        ++folder;
    char digits[16];
    size_t count = 0;
    for (int n = fd; count == 0 || n > 0; n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    size_t length = 0, lastSlash = 0;
    for (; path[length]; ++length)
        if (path[length] == '/')
            lastSlash = length;
    const size_t shortest = folder + 1 + count;
    const size_t whole = length < shortest ? shortest : length;
    if (whole >= kNameBytes)
        return false;
    // From the end: named may be path itself.
    named[whole] = 0;
    for (size_t from = length, to = whole; from > 0;) {
        --from, --to;
        named[to] = path[from];
        if (from == lastSlash)
            while (to > from)
                named[--to] = '/';
    }
    size_t at = 0;
    for (; at < folder; ++at)
        loaderName[at] = descriptors[at];
    for (; at < whole - count; ++at)
        loaderName[at] = '/';
    for (size_t i = 0; i < count; ++i)
        loaderName[at++] = digits[count - 1 - i];
    loaderName[whole] = 0;
    return true;
}

inline bool Escaped(unsigned char c) {
    // The loader splits its preload list at spaces and colons.
    return c <= ' ' || c == ':' || c == '%' || c >= 0x7f;
}

constexpr char kDescriptors[] = "/proc/self/fd";
constexpr size_t kDescriptorsLength = sizeof kDescriptors - 1;

// The name by which a load from fd, checked at path, asks the audit
// library for it: "/proc/self/fd/N" and the path, escaped, which opens
// nothing (the descriptor is a file's, no folder's). Its length, 0 where
// it does not fit in out (kNameBytes).
inline size_t LoadName(int fd, const char* path, char* out) {
    char ignored[kNameBytes];
    if (fd < 0 || !NamesFor(kDescriptors, fd, path, out, ignored))
        return 0;
    size_t at = kDescriptorsLength + 1;
    while (out[at] == '/')
        ++at;
    // "/proc/self/fd/" and the digits.
    size_t n = kDescriptorsLength + 1;
    for (; out[at]; ++at)
        out[n++] = out[at];
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* c = path; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (n + 4 >= kNameBytes)
            return 0;
        if (Escaped(byte)) {
            out[n++] = '%';
            out[n++] = kHex[byte >> 4];
            out[n++] = kHex[byte & 15];
        } else {
            out[n++] = *c;
        }
    }
    out[n] = 0;
    return n;
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The descriptor and path a LoadName names; false where name is no such.
inline bool ReadLoadName(const char* name, int& fd, char* path) {
    size_t at = 0;
    for (; at < kDescriptorsLength; ++at)
        if (name[at] != kDescriptors[at])
            return false;
    if (name[at++] != '/')
        return false;
    const size_t digits = at;
    long number = 0;
    for (; name[at] >= '0' && name[at] <= '9' && number < 100000000; ++at)
        number = number * 10 + (name[at] - '0');
    if (at == digits || name[at] != '/')
        return false;
    size_t n = 0;
    for (; name[at]; ++at) {
        if (n + 1 >= kNameBytes)
            return false;
        char c = name[at];
        if (c == '%') {
            const int high = HexDigit(name[at + 1]);
            const int low = high < 0 ? -1 : HexDigit(name[at + 2]);
            if (low < 0)
                return false;
            c = static_cast<char>(high * 16 + low);
            at += 2;
        } else if (Escaped(static_cast<unsigned char>(c))) {
            return false;
        }
        if (c == 0)
            return false;
        path[n++] = c;
    }
    path[n] = 0;
    fd = static_cast<int>(number);
    return true;
}

// One "FD PATH" line of what the start hands on, from at to the line's
// end or the text's, at left past it (and its end); false, past the line
// too, where it is no such line or its path is too long.
inline bool ReadHandedLine(const char*& at, int& fd, char* path) {
    long number = 0;
    const char* digits = at;
    while (*at >= '0' && *at <= '9' && number < 100000000)
        number = number * 10 + (*at++ - '0');
    bool fits = at != digits && *at == ' ';
    if (fits)
        ++at;
    size_t n = 0;
    for (; *at && *at != '\n'; ++at) {
        fits = fits && n + 1 < kNameBytes;
        if (fits)
            path[n++] = *at;
    }
    if (*at == '\n')
        ++at;
    path[fits ? n : 0] = 0;
    fd = static_cast<int>(number);
    return fits && n > 0;
}

} // namespace zktport::audit
