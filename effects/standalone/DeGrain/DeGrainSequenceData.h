// The record each DeGrain instance keeps in the host's sequence data: the
// three grain profiles, the flag that asks for a new sample, the host's
// parameter state of the last supervision and the frame-sized transform,
// whose plans and buffers so survive from render to render. The 16-bit
// build creates it and its 8-bit twin renders with it: one layout in both.
#pragma once

#include "DeGrainSample.h"
#include "FFT2D.h"
#include "params/Stream.h"

#include <cstddef>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

struct DeGrainSequenceData {
    static constexpr int32_t kTag = 2;
    static constexpr int kFlatFloats = 3 * DeGrainSample::kBins;

    int32_t tag;
    int32_t size;
    DeGrainSample samples[3]; // red, green, blue
    uint8_t needsSample;
    uint8_t hostState[16]; // the host's parameter state, byte for byte
    // The transform lives in raw storage so that the record keeps a plain
    // layout; Create constructs it and Destroy destroys it.
    alignas(alignof(FFT2D)) unsigned char filterStorage[sizeof(FFT2D)];

    // A heap record with default profiles and a sample due; throws
    // std::bad_alloc.
    static DeGrainSequenceData* Create();
    static void Destroy(DeGrainSequenceData* record);
    // The pointer is a record only with its tag and this build's size.
    static bool IsValid(const void* pointer);

    FFT2D& FilterFFT() { return *reinterpret_cast<FFT2D*>(filterStorage); }
    void ResetSamples();
    // 192 floats: red, green, blue, 64 bins each.
    void WriteSamples(Stream& out) const;
    void ReadSamples(Stream& in);
    // The flat form of a host that kept no record.
    static void WriteDefaultSamples(Stream& out);
};

static_assert(sizeof(DeGrainSample) * 3 == 1596, "three profiles are 1596 bytes");
static_assert(offsetof(DeGrainSequenceData, samples) == 8, "profiles follow tag and size");
static_assert(offsetof(DeGrainSequenceData, needsSample) == 1604, "the flag follows the profiles");
static_assert(offsetof(DeGrainSequenceData, hostState) == 1605, "the state follows the flag");
static_assert(offsetof(DeGrainSequenceData, filterStorage) == 1624, "the transform is aligned");
static_assert(sizeof(DeGrainSequenceData) == 1624 + sizeof(FFT2D), "nothing after the transform");

ZKT_END_NAMESPACE
