#include "ElfNote.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

// Header-only: the check adds no library to what the install needs.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zktport {

namespace {

constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();

bool ReadAt(int fd, uint64_t fileSize, uint64_t offset, void* out, uint64_t size) {
    if (offset > fileSize || size > fileSize - offset)
        return false;
    auto* bytes = static_cast<uint8_t*>(out);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<uint64_t>(got);
    }
    return true;
}

// Where [offset, offset + size) of the file lies in memory by a PT_LOAD; 0
// where none maps it.
uint64_t AddressOf(const ElfImage& image, uint64_t offset, uint64_t size) {
    for (const Elf64_Phdr& p : image.segments)
        if (p.p_type == PT_LOAD && offset >= p.p_offset && offset - p.p_offset <= p.p_filesz &&
            size <= p.p_filesz - (offset - p.p_offset))
            return p.p_vaddr + (offset - p.p_offset);
    return 0;
}

uint32_t Word(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint64_t Doubleword(const uint8_t* at) {
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Notes larger than this are none of ours.
constexpr uint64_t kMaxNoteSegment = 64 << 10;

// ranges less [from, to).
std::vector<SealRange> Without(const std::vector<SealRange>& ranges, uint64_t from, uint64_t to) {
    std::vector<SealRange> left;
    for (const SealRange& r : ranges) {
        const uint64_t end = r.address + r.size;
        if (to <= r.address || from >= end) {
            left.push_back(r);
            continue;
        }
        if (from > r.address)
            left.push_back({r.address, from - r.address});
        if (to < end)
            left.push_back({to, end - to});
    }
    return left;
}

} // namespace

bool ReadProgramHeaders(int fd, ElfImage& image) {
    image = ElfImage();
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return false;
    image.size = static_cast<uint64_t>(st.st_size);
    Elf64_Ehdr eh;
    if (!ReadAt(fd, image.size, 0, &eh, sizeof eh) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    const uint64_t bytes = uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr);
    if (eh.e_phoff > image.size || bytes > image.size - eh.e_phoff)
        return false;
    image.segments.resize(eh.e_phnum);
    return ReadAt(fd, image.size, eh.e_phoff, image.segments.data(), bytes);
}

bool ReadBuildNote(int fd, const ElfImage& image, BuildNote& note) {
    note = BuildNote();
    std::vector<uint8_t> bytes;
    for (const Elf64_Phdr& p : image.segments) {
        if (p.p_type != PT_NOTE || p.p_filesz < 12 || p.p_filesz > kMaxNoteSegment)
            continue;
        bytes.resize(p.p_filesz);
        if (!ReadAt(fd, image.size, p.p_offset, bytes.data(), bytes.size()))
            continue;
        // Each note: its name's and description's sizes and its type, then
        // both, each padded to the segment's alignment.
        const uint64_t align = p.p_align == 8 ? 8 : 4;
        const auto padded = [align](uint64_t n) { return (n + align - 1) / align * align; };
        for (uint64_t at = 0; at + 12 <= bytes.size();) {
            const uint64_t nameSize = Word(&bytes[at]), descSize = Word(&bytes[at + 4]);
            const uint32_t type = Word(&bytes[at + 8]);
            const uint64_t name = at + 12, desc = name + padded(nameSize);
            if (desc > bytes.size() || descSize > bytes.size() - desc)
                break;
            if (nameSize == 4 && std::memcmp(&bytes[name], "ZKT", 4) == 0 &&
                type == ZKT_BUILD_NOTE_TYPE && descSize == ZKT_BUILD_NOTE_BYTES) {
                const uint8_t* d = &bytes[desc];
                note.identity.assign(reinterpret_cast<const char*>(d),
                                     std::find(d, d + ZKT_IDENTITY_BYTES, 0) - d);
                const uint8_t* seal = d + ZKT_IDENTITY_BYTES;
                note.seal = Word(seal);
                const uint32_t count = std::min<uint32_t>(Word(seal + 4), ZKT_SEAL_RANGES + 1);
                std::memcpy(note.digest.data(), seal + 8, note.digest.size());
                for (uint32_t i = 0; i < count && i < ZKT_SEAL_RANGES; ++i)
                    note.ranges.push_back({Doubleword(seal + 8 + ZKT_SEAL_DIGEST_BYTES + 16 * i),
                                           Doubleword(seal + 16 + ZKT_SEAL_DIGEST_BYTES + 16 * i)});
                // One more than it holds is no seal.
                if (count > ZKT_SEAL_RANGES)
                    note.ranges.push_back({});
                note.offset = p.p_offset + desc;
                note.address = AddressOf(image, note.offset, ZKT_BUILD_NOTE_BYTES);
                return true;
            }
            if (padded(descSize) > bytes.size() - desc)
                break;
            at = desc + padded(descSize);
        }
    }
    return false;
}

bool HoldsSeal(const BuildNote& note) {
    return note.seal == ZKT_SEAL_VERSION && !note.ranges.empty() &&
           note.ranges.size() <= ZKT_SEAL_RANGES &&
           std::none_of(note.ranges.begin(), note.ranges.end(),
                        [](const SealRange& r) { return r.size == 0; });
}

bool SealedRanges(const ElfImage& image, const BuildNote& note, std::vector<SealRange>& ranges) {
    ranges.clear();
    for (const Elf64_Phdr& p : image.segments)
        if (p.p_type == PT_LOAD && p.p_offset != 0 && p.p_filesz != 0 &&
            p.p_vaddr <= kNoEnd - p.p_filesz)
            ranges.push_back({p.p_vaddr, p.p_filesz});
    for (const Elf64_Phdr& p : image.segments)
        if (p.p_type == PT_DYNAMIC && p.p_vaddr <= kNoEnd - p.p_filesz)
            ranges = Without(ranges, p.p_vaddr, p.p_vaddr + p.p_filesz);
    if (note.address != 0)
        ranges = Without(ranges, note.address, note.address + ZKT_BUILD_NOTE_BYTES);
    std::sort(ranges.begin(), ranges.end(),
              [](const SealRange& a, const SealRange& b) { return a.address < b.address; });
    return !ranges.empty() && ranges.size() <= ZKT_SEAL_RANGES;
}

bool DigestOf(int fd, const ElfImage& image, const std::vector<SealRange>& ranges,
              std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES>& digest) {
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    std::vector<uint8_t> buffer;
    for (const SealRange& r : ranges) {
        const auto within = [&r](const Elf64_Phdr& p) {
            return p.p_type == PT_LOAD && r.address >= p.p_vaddr &&
                   r.address - p.p_vaddr <= p.p_filesz &&
                   r.size <= p.p_filesz - (r.address - p.p_vaddr);
        };
        const auto load = std::find_if(image.segments.begin(), image.segments.end(), within);
        if (load == image.segments.end() || load->p_offset > kNoEnd - (r.address - load->p_vaddr))
            return false;
        uint64_t offset = load->p_offset + (r.address - load->p_vaddr);
        if (offset > image.size || r.size > image.size - offset)
            return false;
        const uint64_t head[2] = {r.address, r.size};
        XXH3_128bits_update(&state, head, sizeof head);
        buffer.resize(std::min<uint64_t>(std::max<uint64_t>(buffer.size(), r.size), 1 << 20));
        for (uint64_t left = r.size; left > 0;) {
            const uint64_t n = std::min<uint64_t>(left, buffer.size());
            if (!ReadAt(fd, image.size, offset, buffer.data(), n))
                return false;
            XXH3_128bits_update(&state, buffer.data(), n);
            offset += n;
            left -= n;
        }
    }
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return true;
}

std::array<uint8_t, ZKT_SEAL_BYTES> SealBytes(const BuildNote& note) {
    std::array<uint8_t, ZKT_SEAL_BYTES> bytes = {};
    const uint32_t count =
        static_cast<uint32_t>(std::min<size_t>(note.ranges.size(), ZKT_SEAL_RANGES));
    std::memcpy(&bytes[0], &note.seal, 4);
    std::memcpy(&bytes[4], &count, 4);
    std::memcpy(&bytes[8], note.digest.data(), note.digest.size());
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(&bytes[8 + ZKT_SEAL_DIGEST_BYTES + 16 * i], &note.ranges[i].address, 8);
        std::memcpy(&bytes[16 + ZKT_SEAL_DIGEST_BYTES + 16 * i], &note.ranges[i].size, 8);
    }
    return bytes;
}

} // namespace zktport
