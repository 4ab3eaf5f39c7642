// The tracker set's stream as saved projects carry it: the set's header,
// its trackers and their per-frame records. The first byte picks how many
// slots the set has and whether they hold trackers before the read; the
// set is then asked for positions and written again.
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"
#include "render/tracker/MotionTrackerAE.h"

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t slots = 1 + data[0] % 3;
    const bool filled = (data[0] & 0x80) != 0;
    data += 1;
    size -= 1;

    MotionTrackerState state;
    state.mtTotal = 30;
    state.trackers.resize(slots);
    if (filled) {
        for (auto& t : state.trackers) {
            t.reset(new PointTrackerState);
            t->records.resize(31);
        }
    }
    MotionTrackerAE set(state, nullptr);
    StreamInPointer<BigEndian> in(data, static_cast<int32_t>(size));
    set.Read(in);

    for (UInt32 t = 0; t < slots; ++t) {
        for (UInt32 frame : {0u, 1u, 7u, 29u, 30u, 1000u}) {
            set.GetTrackerPositionAbsolute(t, frame);
            set.GetTrackerPositionRelative(t, frame);
            set.GetDataBlock(t, frame);
        }
        set.GetTrackerIdFromXParam(0x400002);
    }
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 256);
        set.Write(out);
    }
    DisposeHandleStruct(h);
    return 0;
}
