// DeGrain's part of a flattened sequence stream as it comes from outside:
// three profiles of 64 big-endian floats, read into a live record, then
// weighted and turned into gains and detail limits as a render would.
#include "DeGrainSample.h"
#include "DeGrainSequenceData.h"
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zkt;
    const int32_t length =
        int32_t(std::min<size_t>(size, size_t(std::numeric_limits<int32_t>::max())));
    DeGrainSequenceData* record = DeGrainSequenceData::Create();
    {
        StreamInPointer<BigEndian> in(data, length);
        record->ReadSamples(in);
    }
    float frame[64];
    for (int i = 0; i < 64; ++i)
        frame[i] = 0.01f * float(i);
    float sum = 0.0f;
    for (const DeGrainSample& stored : record->samples) {
        for (float v : stored.profile)
            if (!(std::isfinite(v) && v >= 0.0f))
                std::abort(); // the reader lets no such value in
        DeGrainSample work = stored;
        work.ApplyHiPass(0.2f);
        work.SetTransformSize(20, 12, 1.0f);
        work.ComputeGain(frame, 10.0f);
        sum = std::max(sum, work.Sum());
    }
    const DetailLimits limits = DetailLimits::For(3.0f, sum, 32768.0f);
    volatile int64_t weight = limits.Weight(limits.lo + 7);
    (void)weight;
    DeGrainSequenceData::Destroy(record);
    return 0;
}
