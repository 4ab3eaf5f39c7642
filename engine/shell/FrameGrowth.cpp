#include "shell/FrameGrowth.h"

#include <limits>

ZKT_BEGIN_NAMESPACE

SInt32 GrowFrame(FilterShell& shell, FrameSetupData& data, double left, double top, double right,
                 double bottom, const char* advice) {
    const double width = double(data.width) + left + right;
    const double height = double(data.height) + top + bottom;
    constexpr double kMost = std::numeric_limits<SInt16>::max();
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || width > kMost || height > kMost) {
        shell.ErrorMessage(advice, SInt16(kFrameTooLarge));
        return kFrameTooLarge;
    }
    data.width = SInt32(width);
    data.height = SInt32(height);
    data.originV = SInt16(top);
    data.originH = SInt16(left);
    return 0;
}

ZKT_END_NAMESPACE
