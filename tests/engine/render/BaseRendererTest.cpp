#include "render/BaseShapeRenderer.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zkt;

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Layer geometry the renderers carry: a rotation about z.
Matrix4 Turned(Host* host, float rz) {
    return Matrix4(host, 0.0f, 0.0f, rz, ShortRect(720, 486));
}

} // namespace

TEST(BaseRenderer, ReadsTheKeyframesFourBytesAsAsked) {
    TestHost host;
    StoredKeyFrame key;
    key.fValues[3] = ParameterValue(1.0f);
    key.fValues[4] = ParameterValue(5u);
    key.fValues[17] = ParameterValue(Pix32(255, 255, 255, 255));
    key.fValues[18] = ParameterValue(Pix32(128, 10, 200, 255));
    BaseRenderer r(&host, key);

    EXPECT_EQ(1065353216u, r.GetOption(3)); // the float's bit pattern, not 1
    EXPECT_EQ(5u, Bits(r.GetParam(4)));     // the integer's bits as a float
    EXPECT_EQ(0.0f, r.GetParam(99));        // the keyframe's business
    EXPECT_EQ(&key, &r.GetKeyFrame());
    EXPECT_EQ(&host, r.GetHost());
    EXPECT_EQ(3, key.fReads); // every read asks the keyframe

    const Pix32 white = r.GetParamPix32(17);
    EXPECT_EQ(255, white.alpha);
    EXPECT_EQ(255, white.blue);
    const EnginePixel colour = r.GetParamColor(17);
    const EnginePixel mixed = r.GetParamColor(18);
#if ZKT_IS_16BIT
    EXPECT_EQ(0x8000, colour.alpha);
    EXPECT_EQ(0x8000, colour.red);
    EXPECT_EQ(0x8000, colour.green);
    EXPECT_EQ(0x8000, colour.blue);
    EXPECT_EQ((128 * 257) >> 1, mixed.alpha);
    EXPECT_EQ((10 * 257) >> 1, mixed.red);
    EXPECT_EQ((200 * 257) >> 1, mixed.green);
    EXPECT_EQ(0x8000, mixed.blue);
#else
    EXPECT_EQ(255, colour.alpha);
    EXPECT_EQ(255, colour.red);
    EXPECT_EQ(128, mixed.alpha);
    EXPECT_EQ(10, mixed.red);
    EXPECT_EQ(200, mixed.green);
    EXPECT_EQ(255, mixed.blue);
#endif
    EXPECT_EQ(10, r.GetParamPix32(18).red);
}

TEST(BaseRenderer, LiveKeyframesAnswerTheirDefaults) {
    TestHost host;
    KeyFrame key(&host);
    key.SetParam(1, 250.0f);
    BaseRenderer r(&host, key);
    EXPECT_EQ(250.0f, r.GetParam(1));
    EXPECT_EQ(100.0f, r.GetParam(2));
}

TEST(BaseRenderer, AssignmentMovesOnlyTheMatrix) {
    TestHost hostA, hostB;
    StoredKeyFrame keyA, keyB;
    BaseRenderer plainA(&hostA, keyA), plainB(&hostB, keyB);
    plainA = plainB;
    EXPECT_EQ(&hostA, plainA.GetHost());
    EXPECT_EQ(&keyA, &plainA.GetKeyFrame());

    Matrix4 turned = Turned(&hostA, 30.0f);
    BaseMatrixRenderer matrixA(&hostA, keyA, turned);
    // The renderer's matrix is a copy: later changes are not seen.
    turned = Turned(&hostA, 60.0f);
    EXPECT_FLOAT_EQ(std::cos(30.0f * 3.14159265f / 180.0f), matrixA.GetMatrix().GetToWorld(0, 0));

    BaseMatrixRenderer matrixB(&hostB, keyB, turned);
    BaseMatrixRenderer& same = (matrixA = matrixB);
    EXPECT_EQ(&matrixA, &same);
    EXPECT_FLOAT_EQ(0.5f, matrixA.GetMatrix().GetToWorld(0, 0));
    EXPECT_EQ(&hostA, matrixA.GetHost());
    EXPECT_EQ(&keyA, &matrixA.GetKeyFrame());

    BaseMatrixRenderer copy(matrixB);
    EXPECT_EQ(&hostB, copy.GetHost());
    EXPECT_EQ(&keyB, &copy.GetKeyFrame());
    EXPECT_FLOAT_EQ(0.5f, copy.GetMatrix().GetToWorld(0, 0));

    PixWorld destA(8, 8), destB(4, 4);
    BaseShapeRenderer shapeA(&hostA, keyA, Turned(&hostA, 30.0f), destA);
    BaseShapeRenderer shapeB(&hostB, keyB, turned, destB);
    shapeA = shapeB;
    EXPECT_EQ(&hostA, shapeA.GetHost());
    EXPECT_FLOAT_EQ(std::cos(30.0f * 3.14159265f / 180.0f), shapeA.GetMatrix().GetToWorld(0, 0));
}
