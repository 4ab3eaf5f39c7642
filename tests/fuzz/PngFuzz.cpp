// PNG input of zkt-host, within a small memory budget, and the worlds made
// from what was read.
#include "FuzzScratch.h"
#include "HostMemory.h"
#include "PngImage.h"

using zkthost::HostMemory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Home() + "/input.png";
    fuzz::WriteFile(path, data, size);
    HostMemory::Instance().SetBudget(int64_t(HostMemory::Instance().BytesInUse()) + (64 << 20));
    zkthost::PngFrame frame;
    std::string error;
    if (frame.Read(path, error)) {
        frame.World(false);
        frame.World(true);
    }
    return 0;
}
