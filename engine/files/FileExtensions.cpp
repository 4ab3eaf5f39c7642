/*
 * Pairs sets of four-character file type codes with the string ID of a dialog filter, and splits
 * extensions off file names. The shared lists are built during static initialization from the
 * constant tables above them, and each copies its codes to the heap. Static initializers in other
 * source files therefore cannot count on the lists being ready.
 */
#include "FileExtensions.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// The array size of 5 is four characters and the terminator, so a shorter code must be padded with
// spaces, as in "VfW ", or it does not compile.
constexpr UInt32 Code(const char (&c)[5]) {
    return ZKT_FOURCC(c[0], c[1], c[2], c[3]);
}

const UInt32 kSettings[] = {Code("Kyfe")};
// Codes are compared exactly, so "MP3 " and "Mp3 " are two different entries.
const UInt32 kMovies[] = {Code("MooV"), Code("VfW "), Code("qtif"), Code("PICT"), Code("MP3 "),
                          Code("Mp3 "), Code("MPG3"), Code("WAVE"), Code("Sd2f"), Code("AIFF"),
                          Code("AIFC"), Code("OMF "), Code("ATmf"), Code("bina"), Code("TEXT")};
const UInt32 kImages[] = {Code("qtif"), Code("PICT")};
const UInt32 kVectors[] = {Code("EPSF"), Code("TEXT")};
const UInt32 kText[] = {Code("TEXT"), Code("RTF ")};
const UInt32 kGradient[] = {Code("Vgrd")};
const UInt32 kTarga[] = {Code("TPIC")};
const UInt32 kFlash[] = {Code("SWFL")};
const UInt32 kAllImports[] = {Code("MooV"), Code("VfW "), Code("qtif"), Code("PICT"), Code("EPSF"),
                              Code("TEXT"), Code("Kyfe"), Code("MP3 "), Code("Mp3 "), Code("MPG3"),
                              Code("WAVE"), Code("sfil"), Code("Sd2f"), Code("AIFF"), Code("AIFC"),
                              Code("OMF "), Code("ATmf"), Code("bina")};
const UInt32 kAEPresets[] = {Code("zktP")};
const UInt32 kAEGrainSigPresets[] = {Code("zktG")};

template <size_t N> SInt16 CountOf(const UInt32 (&)[N]) {
    return static_cast<SInt16>(N);
}

// The filter IDs above 32767 are stored as their signed 16-bit values.
constexpr SInt16 Id(unsigned id) {
    return static_cast<SInt16>(static_cast<UInt16>(id));
}

} // namespace

#define ZKT_FILE_LIST(list, codes, id)                                                             \
    const FileExtensions FileExtensions::list(CountOf(codes), codes, Id(id))
ZKT_FILE_LIST(Settings, kSettings, 140);
ZKT_FILE_LIST(Movies, kMovies, 144);
ZKT_FILE_LIST(Images, kImages, 142);
ZKT_FILE_LIST(Vectors, kVectors, 146);
ZKT_FILE_LIST(Text, kText, 148);
ZKT_FILE_LIST(Gradient, kGradient, 150);
ZKT_FILE_LIST(Targa, kTarga, 152);
ZKT_FILE_LIST(Flash, kFlash, 155);
ZKT_FILE_LIST(AllImports, kAllImports, 154);
ZKT_FILE_LIST(AEPresets, kAEPresets, 42030);
ZKT_FILE_LIST(AEGrainSigPresets, kAEGrainSigPresets, 42032);
#undef ZKT_FILE_LIST

// The count is raised only once the copy exists. Without memory the list is empty rather than half
// built, and Contains then answers false without touching the null pointer.
FileExtensions::FileExtensions(SInt16 count, const UInt32* codes, SInt16 filterStringID)
    : fCount(0), fCodes(nullptr), fFilterStringID(filterStringID) {
    if (count > 0 && codes) {
        fCodes = new (std::nothrow) UInt32[static_cast<size_t>(count)];
        if (fCodes) {
            std::memcpy(fCodes, codes, sizeof(UInt32) * static_cast<size_t>(count));
            fCount = count;
        }
    }
}

FileExtensions::FileExtensions(SInt16 filterStringID)
    : fCount(0), fCodes(nullptr), fFilterStringID(filterStringID) {}

FileExtensions::~FileExtensions() {
    delete[] fCodes;
}

bool FileExtensions::Contains(UInt32 code) const {
    for (SInt16 i = 0; i < fCount; ++i)
        if (fCodes[i] == code)
            return true;
    return false;
}

// Cuts at the last dot: "a.tar.gz" becomes "a.tar" with ".gz" as the extension. A name without a
// usable dot stays unchanged, and the extension, if asked for, comes back empty.
bool FileExtensions::StripExtension(char* name, char* extension) {
    if (extension)
        extension[0] = 0;
    if (!name)
        return false;
    const size_t length = std::strlen(name);
    if (length >= 256)
        return false;
    // The scan stops at index 1, so a leading dot as in ".mov" counts as part of the name and the
    // name never becomes empty.
    for (size_t i = length; i-- > 1;) {
        if (name[i] != '.')
            continue;
        if (i == length - 1)
            return false;
        // The extra byte copies the terminator. With names under 256 bytes, an extension buffer of
        // 256 bytes is enough.
        if (extension)
            std::memcpy(extension, name + i, length - i + 1);
        name[i] = 0;
        return true;
    }
    return false;
}

ZKT_END_NAMESPACE
