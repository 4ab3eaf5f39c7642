// The base particle record as a stream carries it: the input is read as a
// run of 2D particles, each written back and compared. The 3D record, which
// goes on after the base one, is the particle_stream target's.
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"
#include "render/particles/PixelParticle.h"

#include <cstdlib>
#include <cstring>

using namespace zkt;

namespace {

class BufferStream : public Stream {
public:
    int16_t Skip(int32_t) override { return -1; }
    int16_t ReadBytes(void*, int32_t) override { return -39; }
    int16_t WriteBytes(const void* source, int32_t n) override {
        if (n < 0 || fUsed + size_t(n) > sizeof fBytes)
            return -36;
        std::memcpy(fBytes + fUsed, source, size_t(n));
        fUsed += size_t(n);
        return 0;
    }
    BaseEndian& GetEndian() override { return fEndian; }
    uint8_t fBytes[36];
    size_t fUsed = 0;

private:
    BigEndian fEndian;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StreamInPointer<BigEndian> in(data, static_cast<int32_t>(size));
    PixelParticle pixels[8];
    for (int i = 0; i < 8 && in.GetError() == 0; ++i) {
        GenerationParticle& p = pixels[i];
        const int32_t at = in.GetPosition();
        p.Read(in);
        if (in.GetError() != 0)
            break;
        BufferStream out;
        p.Write(out);
        if (out.GetError() != 0 || out.fUsed != 36 || std::memcmp(out.fBytes, data + at, 36) != 0)
            std::abort();
    }
    return 0;
}
