// The 3 x 3 integer convolution of process maps that edges and strokes are
// made with: nine fixed kernels, unnormalised, run on the calling thread or
// in bands of rows on the host's job queue.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"
#include "jobs/LineGroup.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ProcessMap;

class BoxConvolution : public HostDependent {
public:
    enum { kKernelTypes = 9, kNoCeiling = 999999999 };

    // Kernel types 0..8; any other type makes no kernel, and the
    // convolution then refuses to run (IsValid false). rows bounds the rows
    // of the serial path.
    BoxConvolution(Host* host, SInt32 kernelType, ShortRect rows);

    bool IsValid() const { return fValid; }
    const SInt32* Kernel() const { return fKernel; }
    // The nine weights of a type, row by row; null outside 0..8.
    static const SInt32* KernelOfType(SInt32 kernelType);

    // destination = the 3 x 3 convolution of source, edge rows and columns
    // repeated, each value lowered to ceiling when clip is set. Both maps
    // have one size. True when the user aborted; false, with nothing
    // written, when there is no kernel or the maps do not match.
    bool Convolve(ProcessMap* source, ProcessMap* destination, bool clip, SInt32 ceiling);
    // One destination row of the maps of the last Convolve.
    void ConvolveRow(SInt32 row) const;

private:
    SInt32 fKernel[9] = {};
    ProcessMap* fSource = nullptr;
    ProcessMap* fDestination = nullptr;
    ShortRect fRows;
    bool fClip = false;
    SInt32 fCeiling = kNoCeiling;
    bool fValid = false;
};

// The bands of one Convolve: two per processor on the job queue.
class ArrayConvolutionProcess : public LineGroup {
public:
    ArrayConvolutionProcess(Host* host, const BoxConvolution& convolution, SInt32 rows);
    // True when a band on this thread stopped on the user's abort.
    bool Process();

private:
    const BoxConvolution& fConvolution;
    BankQueue* fQueue = nullptr;
};

ZKT_END_NAMESPACE
