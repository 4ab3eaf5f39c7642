// Particles as a stream carries them, both classes: the input is read as a
// run of records, each read one written back and compared with the bytes it
// came from. Hostile vertex counts must end in the stream's error, never in
// a large allocation.
#include "BigEndianBytes.h"
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"
#include "render/particles/Object3DParticle.h"
#include "render/particles/PixelParticle.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StreamInPointer<BigEndian> in(data, static_cast<int32_t>(size));
    for (int i = 0; i < 8 && in.GetError() == 0; ++i) {
        PixelParticle pixel;
        Object3DParticle object;
        const bool isObject = i % 2 == 1;
        GenerationParticle& p = isObject ? static_cast<GenerationParticle&>(object)
                                         : static_cast<GenerationParticle&>(pixel);
        const int32_t at = in.GetPosition();
        p.Read(in);
        if (isObject && object.vertexCount > Object3DParticle::kMaxStreamVertices)
            std::abort();
        if (in.GetError() != 0)
            break;
        // A record of no vertices writes 0 polygons whatever it said.
        if (isObject && object.verticesPerPolygon == 0)
            continue;
        int16_t error = 0;
        const std::vector<uint8_t> bytes = betest::Written([&](Stream& out) {
            p.Write(out);
            error = out.GetError();
        });
        const size_t used = size_t(in.GetPosition() - at);
        if (error != 0 || bytes.size() != used || std::memcmp(bytes.data(), data + at, used) != 0)
            std::abort();
    }
    return 0;
}
