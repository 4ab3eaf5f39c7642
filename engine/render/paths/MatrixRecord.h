// The path library's 3x3 transform, used with row vectors: p' = [x y 1] x M.
// Rows are input x, input y and translation; columns output x, output y and
// weight. Columns 0 and 1 hold 16.16 fixed point, column 2 holds 2.30
// (0x40000000 is 1.0).
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct MatrixRecord {
    SInt32 matrix[3][3];
};

static_assert(sizeof(MatrixRecord) == 36, "nine 32-bit values");

ZKT_END_NAMESPACE
