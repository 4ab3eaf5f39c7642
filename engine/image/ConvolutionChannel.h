// The channel a convolution filter works on.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

enum ConvolutionChannel : int {
    kConvolutionAlpha = 0,
    kConvolutionLuminance = 1,
    kConvolutionRed = 2,
    kConvolutionGreen = 3,
    kConvolutionBlue = 4
};

ZKT_END_NAMESPACE
