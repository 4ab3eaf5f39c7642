// Match Grain's grain data as it comes from outside: the input is read as a
// ".zgs" grain preset file's body and as the grain data of a flattened
// sequence stream or an effect preset block (a name, then three records),
// amplitudes no sample measures refused where the user's files give them.
#include "GrainPresets.h"
#include "GrainRecord.h"
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zkt;
    const int32_t length =
        int32_t(std::min<size_t>(size, size_t(std::numeric_limits<int32_t>::max())));
    GrainRecord records[3];
    for (GrainRecord& r : records)
        r.SetFlat();
    std::string why;
    {
        StreamInPointer<BigEndian> in(data, length);
        ReadGrainFile(in, records, &why);
    }
    // A preset block's grain as the header's load checks it, then as the
    // sequence stream reads it, which takes any float.
    {
        StreamInPointer<BigEndian> in(data, length);
        uint32_t magic = 0;
        in >> magic;
        unsigned char name[256] = {0};
        ReadLengthPrefixed(in, name);
        ReadMeasuredRecords(in, records, why);
    }
    {
        StreamInPointer<BigEndian> in(data, length);
        uint32_t magic = 0;
        in >> magic;
        unsigned char name[256] = {0};
        ReadLengthPrefixed(in, name);
        for (GrainRecord& r : records)
            r.Read(in);
    }
    // The records then shape a spectrum as a render would.
    volatile float sum = 0.0f;
    for (GrainRecord& r : records) {
        r.ApplyFilter(0.1f);
        r.SetScale(16, 9, 1.5f);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                sum = sum + r.AmplitudeAt(x, y);
    }
    return 0;
}
