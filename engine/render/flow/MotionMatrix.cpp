/*
 * Sets both matrices to the fixed-point identity: 0x10000 is 1.0 in 16.16, and 0x40000000 is 1.0
 * in 2.30.
 */
#include "MotionMatrix.h"

ZKT_BEGIN_NAMESPACE

namespace {

void SetIdentity(SInt32 m[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = 0;
    m[0][0] = 0x10000;
    m[1][1] = 0x10000;
    m[2][2] = 0x40000000;
}

} // namespace

MotionMatrix::MotionMatrix() : values{0, 0, 0} {
    SetIdentity(first);
    SetIdentity(second);
}

MotionMatrix::~MotionMatrix() = default;

ZKT_END_NAMESPACE
