// Big-endian parameter streams: parameter records of every layout, read one
// after another, and the stream's own value readers. The first two bytes
// pick the stream version and the parameter IDs.
#include "params/BigEndian.h"
#include "params/ParameterRecord.h"
#include "params/StreamInHandle.h"
#include "params/StreamInPointer.h"
#include "platform/Handles.h"

#include <cstring>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int16_t version = static_cast<int16_t>(data[0] % 17);
    const uint32_t idBase = data[1];
    data += 2;
    size -= 2;

    StreamInPointer<BigEndian> stream(data, static_cast<int32_t>(size));
    stream.SetStreamVersion(version);
    ParameterRecord record;
    for (uint32_t i = 0; i < 64 && stream.GetPosition() < stream.GetLength(); ++i) {
        const int32_t before = stream.GetPosition();
        record.Read(stream, idBase + i * 7);
        if (stream.GetError() != 0 || stream.GetPosition() == before)
            break;
        record.GetControlRelative(0);
        record.GetFloat();
    }

    // The same bytes through a handle, as the value readers see them.
    HandleStruct* handle = NewHandleStruct(static_cast<SInt32>(size));
    if (handle && handle->data && size > 0)
        std::memcpy(handle->data, data, size);
    {
        StreamInHandle<BigEndian> in(handle);
        int16_t s16 = 0;
        int32_t s32 = 0;
        float f = 0;
        unsigned char name[256];
        in >> s16 >> s32 >> f;
        ReadLengthPrefixed(in, name);
        ParameterRecord other;
        other.Read(in, idBase);
    }
    DisposeHandleStruct(handle);
    return 0;
}
