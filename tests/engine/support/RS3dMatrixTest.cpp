/*
 * Pins down the conventions of the 3x3 and 4x4 float matrices. A point stands on the left of a
 * product, yet each result component is its dot product with one matrix row, and a 4x4 keeps its
 * translation in the fourth word of rows 0 to 2. Results are compared through two tolerance
 * helpers. Tests of singular input create a log capture first, so that the engine log goes to a
 * temporary file they can read back.
 */
#include "support/RS3dMatrix.h"

#include "support/CLogger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace zkt;

namespace {

// Takes the expected matrix first, while ExpectP3 takes the actual point first. Neither compares
// pad, so tests that care about it check it separately.
void ExpectMatrix(const m33f& expected, const m33f& actual, float eps = 1e-6f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(expected[i][j], actual[i][j], eps) << "element " << i << ", " << j;
}

void ExpectP3(const p3f& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(x, v.x, eps);
    EXPECT_NEAR(y, v.y, eps);
    EXPECT_NEAR(z, v.z, eps);
}

// Captures what the engine log receives while it lives.
class LogCapture {
public:
    LogCapture() : fPath(::testing::TempDir() + "zkt_matrix_log.txt") {
        CLogger::FileRedirect(fPath.c_str());
    }
    ~LogCapture() {
        CLogger::EndFileRedirect();
        CLogger::fOut = nullptr;
        std::remove(fPath.c_str());
    }
    std::string Text() const {
        // Log text may still sit in the stdio buffer; without the flush the separate ifstream
        // could miss the newest lines.
        std::fflush(CLogger::fOut);
        std::ifstream in(fPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string fPath;
};

TEST(RS3dMatrix, Construction) {
    ExpectMatrix(m33f(1, 0, 0, 0, 1, 0, 0, 0, 1), m33f());
    const float p[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    m33f s;
    // The marker in pad shows that set() leaves that word alone. From the sixteen floats it takes
    // indices 0-2, 4-6 and 8-10.
    s.row[1].pad = 9;
    s.set(p);
    ExpectMatrix(m33f(1, 2, 3, 5, 6, 7, 9, 10, 11), s);
    EXPECT_EQ(9u, s.row[1].pad);

    const m44f f(p);
    EXPECT_EQ(4.0f, f[0].w);
    EXPECT_EQ(13.0f, f[3].x);
    ExpectMatrix(m33f(1, 2, 3, 5, 6, 7, 9, 10, 11), m33f(f));
    const m44f rows(p3f(1.0f, 2.0f, 3.0f), p3f(4.0f, 5.0f, 6.0f), p3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(0.0f, rows[0].w);
    EXPECT_EQ(0.0f, rows[2].w);
    EXPECT_EQ(1.0f, rows[3].w);
    EXPECT_EQ(0.0f, rows[3].x);

    EXPECT_EQ(0.0f, m33f::scale(2.0f, 3.0f, 4.0f)[0][1]);
    ExpectP3(m33f::scale(2.0f, 3.0f, 4.0f).diagonal(), 2, 3, 4);
    ExpectP3(m33f::scale(p3f(5.0f, 6.0f, 7.0f)).diagonal(), 5, 6, 7);
    ExpectP3(m33f::scale(1.5).diagonal(), 1.5f, 1.5f, 1.5f);
    ExpectMatrix(m33f(1, 4, 7, 2, 5, 8, 3, 6, 9), m33f(1, 2, 3, 4, 5, 6, 7, 8, 9).transpose());
}

TEST(RS3dMatrix, ProductsApplyTheRightFactorFirst) {
    const m33f a(0, -1, 0, 1, 0, 0, 0, 0, 1); // quarter turn about z
    const m33f b = m33f::scale(2.0f, 3.0f, 4.0f);
    const p3f v(1.0f, 1.0f, 1.0f);
    // v * b is (2, 3, 4), and a turns that into (-3, 2, 4). The single matrix a * b must give the
    // same, so its right factor b acts first.
    ExpectP3(v * (a * b), -3, 2, 4);
    ExpectP3((v * b) * a, -3, 2, 4);
    m33f c = a;
    c *= b;
    ExpectMatrix(a * b, c);
    EXPECT_EQ(0u, (a * b)[2].pad);

    p3f w(1.0f, 2.0f, 3.0f);
    w.pad = 5;
    w *= b;
    ExpectP3(w, 2, 6, 12);
    EXPECT_EQ(0u, w.pad);
}

TEST(RS3dMatrix, Inverse) {
    ExpectMatrix(m33f(), m33f().inverse());
    // The leading element is 0, so elimination cannot start without a row exchange.
    const m33f swap(0, 1, 0, 1, 0, 0, 0, 0, 1);
    ExpectMatrix(swap, swap.inverse());
    // First column 1, 3, 2: the last later row exceeding the moved row
    // becomes the pivot; the inverse comes out all the same.
    const m33f m(1, 2, 0, 3, 1, 1, 2, 0, 1);
    ExpectMatrix(m33f(-1, 2, -2, 1, -1, 1, 2, -4, 5), m.inverse(), 1e-5f);
    ExpectMatrix(m33f(), m * m.inverse(), 1e-5f);
    const m33f r = m33f::angle(30.0f, 40.0f, 50.0f, 0);
    ExpectMatrix(r.transpose(), r.inverse(), 1e-5f);
}

TEST(RS3dMatrix, SingularInverseIsLoggedAndAnsweredUnchanged) {
    LogCapture log;
    const m33f zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
    ExpectMatrix(zero, zero.inverse());
    EXPECT_EQ("uninvertable matrix\n", log.Text());

    // A zero pivot in the second column; the rows keep their fourth words.
    m33f dependent(1, 2, 3, 2, 4, 6, 0, 0, 1);
    // Row 1 is twice row 0, so elimination leaves it all zero. The answer is then a copy of the
    // input, pad included, and the log gains one line per failed call.
    dependent.row[1].pad = 7;
    const m33f same = dependent.inverse();
    ExpectMatrix(dependent, same);
    EXPECT_EQ(7u, same.row[1].pad);
    EXPECT_EQ("uninvertable matrix\nuninvertable matrix\n", log.Text());
}

TEST(RS3dMatrix, RotationAndTranslation) {
    const m44f t(m33f(), p3f(10.0f, 20.0f, 30.0f));
    ExpectP3(p3f(1.0f, 2.0f, 3.0f) * t, 11, 22, 33);
    const m33f quarter(0, -1, 0, 1, 0, 0, 0, 0, 1);
    const m44f rt(quarter, p3f(10.0f, 20.0f, 30.0f));
    // The quarter turn maps (1, 2, 3) to (-2, 1, 3); adding (10, 20, 30) gives (8, 21, 33).
    ExpectP3(p3f(1.0f, 2.0f, 3.0f) * rt, 8, 21, 33);
    // Row 3 is ignored: no perspective division.
    m44f persp = rt;
    persp[3] = p4f(1.0f, 1.0f, 1.0f, 5.0f);
    ExpectP3(p3f(1.0f, 2.0f, 3.0f) * persp, 8, 21, 33);

    // Turning (10, 20, 30) back gives (20, -10, 30); its negation is the translation column
    // expected below.
    const m44f inv = rt.inverse();
    ExpectP3(p3f(8.0f, 21.0f, 33.0f) * inv, 1, 2, 3);
    EXPECT_NEAR(-20, inv[0].w, 1e-5);
    EXPECT_NEAR(10, inv[1].w, 1e-5);
    EXPECT_NEAR(-30, inv[2].w, 1e-5);

    // Times the identity 3x3: unchanged, translation column included.
    const m44f same = rt * m33f();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(((const float*)rt)[4 * i + j], ((const float*)same)[4 * i + j]);
    const m44f scaled = rt * m33f::scale(2.0f, 3.0f, 4.0f);
    EXPECT_EQ(-3.0f, scaled[0].y);
    EXPECT_EQ(10.0f, scaled[0].w);

    p3f v(1.0f, 2.0f, 3.0f);
    v.pad = 1;
    v *= t;
    EXPECT_EQ(0u, v.pad);
    ExpectP3(v, 11, 22, 33);
}

// Unlike the 3x3 inverse, the 4x4 one does not log an all-zero matrix or hand it back: the result
// holds infinity or NaN, which a caller has to test for.
TEST(RS3dMatrix, SingularM44fGivesNonFiniteEntries) {
    LogCapture log;
    const m44f zero(p4f(0.0f, 0.0f, 0.0f, 0.0f), p4f(0.0f, 0.0f, 0.0f, 0.0f),
                    p4f(0.0f, 0.0f, 0.0f, 0.0f), p4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(std::isfinite(zero.inverse()[0].x));
    EXPECT_EQ("", log.Text());
}

TEST(RS3dMatrix, FloatViews) {
    const m44f t(m33f(), p3f(10.0f, 20.0f, 30.0f));
    const float* columns = t.transposef();
    EXPECT_EQ(10.0f, columns[12]);
    EXPECT_EQ(20.0f, columns[13]);
    EXPECT_EQ(30.0f, columns[14]);
    EXPECT_EQ(0.0f, columns[3]);
    const float* rows = t;
    EXPECT_EQ(10.0f, rows[3]);
    EXPECT_EQ(20.0f, rows[7]);
    EXPECT_EQ(30.0f, rows[11]);
    EXPECT_EQ(0.0f, rows[12]);
    EXPECT_EQ(t.view, rows);

    m33f m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // These bits would read as NaN in a float. The conversion must write 0 in place of pad and add
    // 0, 0, 0, 1 as the fourth row.
    m.row[0].pad = 0xFFFFFFFF;
    const float* e = m;
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], e[i]) << i;
    // The translation of a column-major matrix, as p3f::set reads it.
    p3f tr;
    tr.set(t.transposef());
    ExpectP3(tr, 10, 20, 30);
}

} // namespace
