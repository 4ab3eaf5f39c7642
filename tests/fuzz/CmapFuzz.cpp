// A font's 'cmap' table: its directory, every subtable and the mapper made
// from it, the encoding choices of the text drawing, and the Unicode map.
#include "render/paths/CharMapper.h"
#include "render/paths/CmapTable.h"

#include "foundation/LException.h"

using namespace zkt;

namespace {

// Every single-byte code, a spread of 16-bit ones, and a lead byte's
// follower, as text would ask.
void Exercise(CharMapper& mapper) {
    for (UInt32 code = 0; code < 0x10000; code += code < 0x300 ? 1 : 251) {
        mapper.Map(UInt16(code));
        if (code == 0x180)
            mapper.Reset();
    }
    mapper.Map(0xFFFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto directory = ReadCmapDirectory(data, size);
        for (SInt32 i = 0; i <= SInt32(directory->records.size()); ++i)
            Exercise(*MakeCharMapper(ReadCmapSubtable(data, size, *directory, i)));
        static const SInt16 kChoices[][2] = {{1, 0}, {0, 0}, {1, 1033}, {2, 0}};
        for (const auto& c : kChoices)
            Exercise(*MakeCharMapper(FindEncodingSubtable(data, size, 3, c[0], c[1])));
        Exercise(*MakeCharMapper(FindUnicodeSubtable(data, size)));
    } catch (const LException&) {
        // no usable directory
    }
    return 0;
}
