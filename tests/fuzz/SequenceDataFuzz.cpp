// Flat sequence data handed back by a host, through the entry frame: the
// input is a saved handle's bytes (after one byte that says whether the
// effect keeps data of its own), reloaded, used, saved again and set down.
#include "EffectInstance.h"
#include "ShellHarness.h"

#include <vector>

using zkthost::EffectInstance;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    harness::Reset();
    harness::gEffect.ownSequenceData = (data[0] & 1) != 0;
    {
        EffectInstance host{harness::Entry};
        host.SetSequenceBytes(std::vector<unsigned char>(data + 1, data + size));
        host.Send(PF_Cmd_SEQUENCE_RESETUP);
        host.Send(PF_Cmd_ABOUT);
        host.Send(PF_Cmd_SEQUENCE_FLATTEN);
        host.Send(PF_Cmd_SEQUENCE_RESETUP);
        host.Send(PF_Cmd_SEQUENCE_SETDOWN);
    }
    harness::Reset();
    return 0;
}
