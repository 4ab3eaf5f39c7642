/*
 * Reads 64-bit little-endian ELF files through an open descriptor, finds the build note in them,
 * and works out and digests the bytes its seal covers. ReadProgramHeaders comes first: the
 * ElfImage it fills is what the note, range and digest functions work from. ReadBuildNote then
 * gives the note, SealedRanges takes the note's own address out of the mapped bytes, and DigestOf
 * turns each range back into a file offset and hashes it. SealBytes lays the result out at the
 * offsets ReadBuildNote reads. Sizes and offsets from the file are compared by subtraction, so
 * that large values do not wrap past a check.
 */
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

// The largest 64-bit value. An address is compared with this less the size to be added, so the sum
// is known to fit before it is made.
constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();

// The ELF header of a 64-bit little-endian ELF file of size bytes.
bool ReadElfHeader(int fd, uint64_t size, Elf64_Ehdr& eh) {
    // The read stands first: where the file is shorter than the header, the tests after it do not
    // run on an unfilled eh.
    return ReadAt(fd, size, 0, &eh, sizeof eh) && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
           eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_ident[EI_DATA] == ELFDATA2LSB;
}

// Where [offset, offset + size) of the file lies in memory by a PT_LOAD; 0
// where none maps it.
uint64_t AddressOf(const ElfImage& image, uint64_t offset, uint64_t size) {
    // With p_offset 0x1000, p_vaddr 0x401000 and p_filesz 0x500, offset 0x1200 and size 0x100 give
    // 0x401200. Size 0x400 does not match, as only 0x300 bytes of the segment follow that offset.
    for (const Elf64_Phdr& p : image.segments)
        if (p.p_type == PT_LOAD && offset >= p.p_offset && offset - p.p_offset <= p.p_filesz &&
            size <= p.p_filesz - (offset - p.p_offset))
            return p.p_vaddr + (offset - p.p_offset);
    return 0;
}

uint32_t Word(const uint8_t* at) {
    // Copied, not read through a cast pointer, because a note's fields may lie at any alignment in
    // the byte buffer.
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
    // Each range leaves none, one or two pieces. {100, 50} less [110, 120) leaves {100, 10} and
    // {120, 30}. The caller must pass ranges whose address plus size does not wrap, as the end is
    // summed here unchecked.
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

bool ReadAt(int fd, uint64_t fileSize, uint64_t offset, void* out, uint64_t size) {
    if (offset > fileSize || size > fileSize - offset)
        return false;
    auto* bytes = static_cast<uint8_t*>(out);
    // pread may give fewer bytes than asked, so the rest is asked for again from where it stopped.
    // An error or an early end fails the whole call, and out may by then be partly written. The
    // descriptor's own position does not move.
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

bool ReadProgramHeaders(int fd, ElfImage& image) {
    // Emptied before anything can fail, so a caller that reuses an image is not left with the last
    // file's segments.
    image = ElfImage();
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return false;
    image.size = static_cast<uint64_t>(st.st_size);
    Elf64_Ehdr eh;
    // The table is read straight into an array of Elf64_Phdr, which is right only where the file's
    // entries have that very size.
    if (!ReadElfHeader(fd, image.size, eh) || eh.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    // The count has 16 bits, so the product is at most 65535 * 56 bytes and cannot overflow. It is
    // held to the file before the vector is sized by it.
    const uint64_t bytes = uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr);
    if (eh.e_phoff > image.size || bytes > image.size - eh.e_phoff)
        return false;
    image.segments.resize(eh.e_phnum);
    return ReadAt(fd, image.size, eh.e_phoff, image.segments.data(), bytes);
}

bool ReadSectionHeaders(int fd, uint64_t size, std::vector<Elf64_Shdr>& sections,
                        uint64_t& namesIndex) {
    sections.clear();
    Elf64_Ehdr eh;
    if (!ReadElfHeader(fd, size, eh) || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff == 0)
        return false;
    // Very many sections keep their count and the name-table index in
    // section 0.
    Elf64_Shdr first;
    if (!ReadAt(fd, size, eh.e_shoff, &first, sizeof first))
        return false;
    const uint64_t count = eh.e_shnum ? eh.e_shnum : first.sh_size;
    namesIndex = eh.e_shstrndx == SHN_XINDEX ? first.sh_link : eh.e_shstrndx;
    // The count may be a 64-bit number from section 0, so it is bounded by what the file could
    // hold before memory is taken: a file of 6400 bytes can have no more than 100 headers of 64.
    // Callers index sections by namesIndex without a check of their own and rely on the last test.
    if (count == 0 || count > size / sizeof(Elf64_Shdr) || namesIndex >= count)
        return false;
    sections.resize(count);
    return ReadAt(fd, size, eh.e_shoff, sections.data(), count * sizeof(Elf64_Shdr));
}

bool FindAllocatedSection(int fd, const ElfImage& image, const char* name, SealRange& range) {
    std::vector<Elf64_Shdr> sections;
    uint64_t namesIndex = 0;
    if (!ReadSectionHeaders(fd, image.size, sections, namesIndex))
        return false;
    const Elf64_Shdr& names = sections[namesIndex];
    // The terminator counts, so that the comparison takes the whole name and not just the start of
    // a longer one.
    const size_t length = std::strlen(name) + 1;
    std::vector<char> there(length);
    // The name's offset is tested against the table's size before it is subtracted from it. A name
    // that cannot be read only passes over its section, and the search goes on.
    for (const Elf64_Shdr& s : sections)
        if ((s.sh_flags & SHF_ALLOC) && s.sh_type == SHT_PROGBITS && s.sh_name < names.sh_size &&
            length <= names.sh_size - s.sh_name &&
            ReadAt(fd, image.size, names.sh_offset + s.sh_name, there.data(), length) &&
            std::memcmp(there.data(), name, length) == 0) {
            range = {s.sh_addr, s.sh_size};
            return true;
        }
    return false;
}

bool FileOffsetOf(const ElfImage& image, const SealRange& range, uint64_t& offset) {
    for (const Elf64_Phdr& p : image.segments) {
        if (p.p_type != PT_LOAD || range.address < p.p_vaddr ||
            range.address - p.p_vaddr > p.p_filesz ||
            range.size > p.p_filesz - (range.address - p.p_vaddr) ||
            p.p_offset > kNoEnd - (range.address - p.p_vaddr))
            continue;
        offset = p.p_offset + (range.address - p.p_vaddr);
        // The first segment that maps the range decides. Its p_filesz is only what the header
        // claims, so the offset is also held to the file's real size: in a file cut short the
        // headers still promise the lost bytes.
        return offset <= image.size && range.size <= image.size - offset;
    }
    return false;
}

bool ReadBuildNote(int fd, const ElfImage& image, BuildNote& note) {
    note = BuildNote();
    std::vector<uint8_t> bytes;
    for (const Elf64_Phdr& p : image.segments) {
        // 12 bytes are a note's three leading words. A segment of the wrong size, or one that does
        // not read, is passed over, as another PT_NOTE may hold the note.
        if (p.p_type != PT_NOTE || p.p_filesz < 12 || p.p_filesz > kMaxNoteSegment)
            continue;
        bytes.resize(p.p_filesz);
        if (!ReadAt(fd, image.size, p.p_offset, bytes.data(), bytes.size()))
            continue;
        // Each note: its name's and description's sizes and its type, then
        // its name, its description where the segment's alignment puts it,
        // and the next note after that.
        const uint64_t align = p.p_align == 8 ? 8 : 4;
        // Rounds up to the alignment: 20 stays 20 at 4 and becomes 24 at 8. The sizes come from
        // 32-bit fields, so these 64-bit sums do not overflow.
        const auto padded = [align](uint64_t n) { return (n + align - 1) / align * align; };
        for (uint64_t at = 0; at + 12 <= bytes.size();) {
            const uint64_t nameSize = Word(&bytes[at]), descSize = Word(&bytes[at + 4]);
            const uint32_t type = Word(&bytes[at + 8]);
            const uint64_t name = at + 12, desc = padded(name + nameSize);
            // This also covers the name, which ends at or before desc, so the comparison below
            // stays inside the buffer.
            if (desc > bytes.size() || descSize > bytes.size() - desc)
                break;
            if (nameSize == 4 && std::memcmp(&bytes[name], "ZKT", 4) == 0 &&
                type == ZKT_BUILD_NOTE_TYPE && descSize == ZKT_BUILD_NOTE_BYTES) {
                const uint8_t* d = &bytes[desc];
                // The identity ends at its first NUL, or takes all 32 characters where there is
                // none.
                note.identity.assign(reinterpret_cast<const char*>(d),
                                     std::find(d, d + ZKT_IDENTITY_BYTES, 0) - d);
                const uint8_t* seal = d + ZKT_IDENTITY_BYTES;
                note.seal = Word(seal);
                // A count of 200 becomes 9: eight ranges are read and one empty range is added
                // below, which makes HoldsSeal refuse the note for both its number of ranges and
                // the empty one.
                const uint32_t count = std::min<uint32_t>(Word(seal + 4), ZKT_SEAL_RANGES + 1);
                std::memcpy(note.digest.data(), seal + 8, note.digest.size());
                const uint8_t* ranges = seal + 8 + ZKT_SEAL_DIGEST_BYTES;
                for (uint32_t i = 0; i < count && i < ZKT_SEAL_RANGES; ++i)
                    note.ranges.push_back(
                        {Doubleword(ranges + 16 * i), Doubleword(ranges + 16 * i + 8)});
                // One more than it holds is no seal.
                if (count > ZKT_SEAL_RANGES)
                    note.ranges.push_back({});
                const uint8_t* resources = ranges + 16 * ZKT_SEAL_RANGES;
                note.resources = {Doubleword(resources), Doubleword(resources + 8)};
                note.offset = p.p_offset + desc;
                note.address = AddressOf(image, note.offset, ZKT_BUILD_NOTE_BYTES);
                return true;
            }
            if (padded(descSize) > bytes.size() - desc)
                break;
            // desc lies at least 12 bytes past at, so the walk moves on even over notes with empty
            // names and descriptions.
            at = desc + padded(descSize);
        }
    }
    return false;
}

bool HoldsSeal(const BuildNote& note) {
    // Only the form is judged here. Whether the bytes still match takes DigestOf and a comparison
    // with note.digest.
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
    // The seal is stored inside the note, so a digest that covered the note would change as soon
    // as it was written there.
    if (note.address != 0)
        ranges = Without(ranges, note.address, note.address + ZKT_BUILD_NOTE_BYTES);
    // Sorted by address, so that the digest does not hang on the order of the program headers. A
    // segment with the dynamic section in its middle counts as two ranges against the limit.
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
        uint64_t offset = 0;
        if (!FileOffsetOf(image, r, offset))
            return false;
        // With address and size hashed ahead of the bytes, the same bytes at another address, or
        // divided into other ranges, give another digest.
        const uint64_t head[2] = {r.address, r.size};
        XXH3_128bits_update(&state, head, sizeof head);
        // The buffer grows to the largest range so far but not past 1 MiB. A 300 KiB range is read
        // in one go, and a 5 MiB range after it in five.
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
    // The canonical form has a fixed byte order, so the stored digest does not depend on how the
    // machine keeps its integers.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return true;
}

std::array<uint8_t, ZKT_SEAL_BYTES> SealBytes(const BuildNote& note) {
    // Zeroed, so that range slots not in use are stored as zeros. The offsets must stay those of
    // ReadBuildNote: version at 0, count at 4, digest at 8, ranges at 24, resources at 152, 168
    // bytes in all.
    std::array<uint8_t, ZKT_SEAL_BYTES> bytes = {};
    const uint32_t count =
        static_cast<uint32_t>(std::min<size_t>(note.ranges.size(), ZKT_SEAL_RANGES));
    std::memcpy(&bytes[0], &note.seal, 4);
    std::memcpy(&bytes[4], &count, 4);
    std::memcpy(&bytes[8], note.digest.data(), note.digest.size());
    uint8_t* ranges = &bytes[8 + ZKT_SEAL_DIGEST_BYTES];
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(ranges + 16 * i, &note.ranges[i].address, 8);
        std::memcpy(ranges + 16 * i + 8, &note.ranges[i].size, 8);
    }
    std::memcpy(ranges + 16 * ZKT_SEAL_RANGES, &note.resources.address, 8);
    std::memcpy(ranges + 16 * ZKT_SEAL_RANGES + 8, &note.resources.size, 8);
    return bytes;
}

} // namespace zktport
