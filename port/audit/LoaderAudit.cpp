// The loader's audit library, which zkt-host's start hands the loader
// (LD_AUDIT) with the program. The loader maps each checked file from its
// open descriptor, by a name under /proc/self/fd, and that is the name it
// gives the object in its list, which debuggers read as it tells them the
// list changed. Renamed afterwards, the object would seem to a debugger
// unloaded and loaded again at the same address, and the breakpoints it
// had put in would be put in again over its own. Here each such object
// gets the path it was checked at before the loader tells anyone of it.
//
// It links nothing but the loader: a library with dependencies brings a
// second C library into the audit's own namespace, at every start.
#include "LoaderAuditNames.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

namespace {

using namespace zktport::audit;

long Call(long number, long a, long b, long c, long d) {
    long result;
#if defined(__x86_64__)
    register long r10 __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "0"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
#elif defined(__aarch64__)
    register long x8 __asm__("x8") = number;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    result = x0;
#else
#error "the loader's audit library knows no system calls of this machine"
#endif
    return result;
}

long StatCall(int folder, const char* path, struct stat* st, int flags) {
    return Call(SYS_newfstatat, folder, reinterpret_cast<long>(path), reinterpret_cast<long>(st),
                flags);
}

// This process's descriptors' folder, as libzktport names it: read again
// for each load, as a child forked from this process is another.
char gDescriptors[kDescriptorFolderBytes];

void ReadDescriptorFolder() {
    char self[16] = {};
    const long n = Call(SYS_readlinkat, AT_FDCWD, reinterpret_cast<long>("/proc/self"),
                        reinterpret_cast<long>(self), sizeof self - 1);
    self[n > 0 && n < static_cast<long>(sizeof self) ? n : 0] = 0;
    DescriptorFolder(self, gDescriptors);
}

bool Same(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Whether the loader's name leads to the regular file open as fd in this
// process: never another process's file, nor a FIFO.
bool LeadsToDescriptor(const char* name, int fd) {
    struct stat open, named;
    return StatCall(fd, "", &open, AT_EMPTY_PATH) == 0 && S_ISREG(open.st_mode) &&
           StatCall(AT_FDCWD, name, &named, 0) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// The objects whose names are yet to be given, each by the loader's name
// of it and the path it was checked at: those the start handed on, and
// the one being loaded. One load runs at a time (under the loader's lock).
struct Pending {
    char loaderName[kNameBytes];
    char path[kNameBytes];
};

constexpr int kHandedOn = 16;
Pending gHandedOn[kHandedOn];
int gHandedOnCount = 0;
Pending gLoading;

// Gives the object its path, where the loader's name of it is pending's:
// in place, as the two are of one length, in the loader's own copy, which
// it frees when it unloads the object.
bool Name(struct link_map* map, Pending& pending) {
    if (!map || !map->l_name || !pending.loaderName[0] || !Same(map->l_name, pending.loaderName))
        return false;
    for (size_t i = 0; pending.path[i]; ++i)
        map->l_name[i] = pending.path[i];
    pending.loaderName[0] = 0;
    return true;
}

void NameAny(struct link_map* map) {
    if (Name(map, gLoading))
        return;
    for (int i = 0; i < gHandedOnCount; ++i)
        if (Name(map, gHandedOn[i]))
            return;
}

// The start's list of what it handed on (its first line, the variable it
// was given, skipped): "FD PATH" a line.
void ReadHandedOn(const char* list) {
    const char* at = list;
    while (*at && *at != '\n')
        ++at;
    if (*at == '\n')
        ++at;
    while (*at && gHandedOnCount < kHandedOn) {
        int fd = -1;
        char path[kNameBytes];
        Pending& entry = gHandedOn[gHandedOnCount];
        if (ReadHandedLine(at, fd, path) &&
            NamesFor(gDescriptors, fd, path, entry.loaderName, entry.path))
            ++gHandedOnCount;
    }
}

// Before la_version, with the process's arguments and environment: the
// start's list, and this library's own name, which the loader gave it as
// it gives the others (the chain of its namespaces' lists, <link.h>, leads
// to its object).
void Start(int, char**, char** environment) {
    ReadDescriptorFolder();
    // The libraries the start handed on, and this one.
    static const char* const kVariables[] = {"ZKT_START_LOADS=", "ZKT_START_AUDIT="};
    for (const char* variable : kVariables)
        for (char** entry = environment; entry && *entry; ++entry) {
            size_t i = 0;
            while (variable[i] && (*entry)[i] == variable[i])
                ++i;
            if (!variable[i])
                ReadHandedOn(*entry + i);
        }
    for (auto* list = reinterpret_cast<r_debug_extended*>(&_r_debug); list;
         list = list->base.r_version >= 2 ? list->r_next : nullptr)
        for (struct link_map* map = list->base.r_map; map; map = map->l_next)
            if (map->l_ld == _DYNAMIC)
                NameAny(map);
}

[[gnu::used, gnu::section(".init_array")]] void (*const kStart)(int, char**, char**) = Start;

} // namespace

extern "C" {

[[gnu::visibility("default")]] unsigned int la_version(unsigned int version) {
    return version < LAV_CURRENT ? version : LAV_CURRENT;
}

// A name of ours ("/proc/self/fd/N" and the path, escaped) is the file open
// as N, which no plain opening of that name reaches; the loader is given
// the descriptor's name instead, of the path's length.
[[gnu::visibility("default")]] char* la_objsearch(const char* name, uintptr_t*, unsigned int flag) {
    int fd = -1;
    Pending loading;
    if (flag != LA_SER_ORIG || !ReadLoadName(name, fd, loading.path))
        return const_cast<char*>(name);
    ReadDescriptorFolder();
    if (!NamesFor(gDescriptors, fd, loading.path, loading.loaderName, loading.path) ||
        !LeadsToDescriptor(loading.loaderName, fd))
        return const_cast<char*>(name);
    gLoading = loading;
    return gLoading.loaderName;
}

// The new object is in the list, and a debugger is yet to be told.
[[gnu::visibility("default")]] void la_activity(uintptr_t* cookie, unsigned int flag) {
    if (flag == LA_ACT_CONSISTENT) {
        gLoading.loaderName[0] = 0;
        return;
    }
    if (flag != LA_ACT_ADD || !cookie)
        return;
    for (auto* map = reinterpret_cast<struct link_map*>(*cookie); map; map = map->l_next)
        NameAny(map);
}

// The objects a load brings after its first, and those of the start.
[[gnu::visibility("default")]] unsigned int la_objopen(struct link_map* map, Lmid_t, uintptr_t*) {
    NameAny(map);
    return 0;
}
}
