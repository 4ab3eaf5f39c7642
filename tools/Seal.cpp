// zkt-seal FILE...: seals each file of the build once it is linked: writes
// into its build note the ranges of the bytes it maps that the module check
// holds to the build (ElfNote.h), their digest and where its resources
// lie, in place.
#include "ElfNote.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Fail(const char* file, const std::string& why) {
    std::fprintf(stderr, "zkt-seal: %s %s\n", file, why.c_str());
    return 1;
}

int Seal(const char* file) {
    const int fd = open(file, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail(file, std::string("cannot be opened: ") + std::strerror(errno));
    zktport::ElfImage image;
    zktport::BuildNote note;
    std::string why;
    if (!zktport::ReadProgramHeaders(fd, image))
        why = "is no 64-bit ELF file whose program headers read";
    else if (!zktport::ReadBuildNote(fd, image, note))
        why = "carries no build note in a PT_NOTE segment";
    else if (note.address == 0)
        why = "maps no build note";
    else if (!zktport::SealedRanges(image, note, note.ranges))
        why = "maps no bytes to seal, or more ranges than the note holds";
    else if (!zktport::DigestOf(fd, image, note.ranges, note.digest))
        why = "cannot be read";
    if (why.empty()) {
        note.seal = ZKT_SEAL_VERSION;
        // Where the resources lie, for a reader of a file whose section
        // headers are gone; a module without them records none.
        if (!zktport::FindAllocatedSection(fd, image, "zkt_rsrc", note.resources))
            note.resources = {};
        const auto bytes = zktport::SealBytes(note);
        const off_t at = static_cast<off_t>(note.offset + ZKT_IDENTITY_BYTES);
        if (pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()))
            why = std::string("cannot be written: ") + std::strerror(errno);
    }
    if (close(fd) != 0 && why.empty())
        why = std::string("cannot be written: ") + std::strerror(errno);
    return why.empty() ? 0 : Fail(file, why);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zkt-seal FILE...\n");
        return 2;
    }
    int code = 0;
    for (int i = 1; i < argc; ++i)
        code |= Seal(argv[i]);
    return code;
}
