// The build note read from a module file as the module check reads it: the
// program headers, the notes their PT_NOTE segments hold, the seal's ranges
// mapped through the segments and their digest, the ranges a seal would
// take, the resources the note places, and the build identity the check
// takes from it. A note's identity is never longer than the note holds.
#include "ElfNote.h"
#include "ElfSection.h"
#include "FuzzScratch.h"
#include "ModuleCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Home() + "/input.ab8";
    fuzz::WriteFile(path, data, size);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    zktport::ElfImage image;
    zktport::BuildNote note;
    if (fd >= 0 && zktport::ReadProgramHeaders(fd, image)) {
        if (zktport::ReadBuildNote(fd, image, note)) {
            if (note.identity.size() > ZKT_IDENTITY_BYTES ||
                note.ranges.size() > ZKT_SEAL_RANGES + 1)
                std::abort();
            std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES> digest;
            zktport::HoldsSeal(note);
            zktport::DigestOf(fd, image, note.ranges, digest);
            uint64_t offset = 0;
            if (zktport::FileOffsetOf(image, note.resources, offset) &&
                (offset > size || note.resources.size > size - offset))
                std::abort(); // mapped bytes lie in the file
        }
        std::vector<zktport::SealRange> ranges;
        zktport::SealedRanges(image, note, ranges);
        zktport::SealRange resources;
        zktport::FindAllocatedSection(fd, image, "zkt_rsrc", resources);
    }
    if (fd >= 0)
        close(fd);
    std::vector<uint8_t> bytes;
    zktport::ReadModuleResources(path.c_str(), bytes);
    zktport::BuildIdentityOf(path);
    std::vector<std::string> load;
    zktport::ModuleProblem(path.c_str(), load);
    return 0;
}
