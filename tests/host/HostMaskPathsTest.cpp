// The host's masks: the text form of --mask, and the path suites' answers.
#include "HostMaskPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zkthost::MaskPath;
using zkthost::MaskPaths;
using zkthost::ParseMask;

// Parses mask texts into vertices, then checks a closed mask out of MaskPaths, queries it and
// checks it in again. Path queries take the pointer that Checkout hands out and work only until
// its Checkin; -50 is the answer to a bad index, ID or path.
TEST(HostMaskPaths, MasksFromText) {
    MaskPath mask;
    std::string error;
    ASSERT_TRUE(ParseMask("10,20;30.5,-4;1,2,3,4,5,6", mask, error)) << error;
    EXPECT_FALSE(mask.open);
    ASSERT_EQ(3u, mask.vertices.size());
    const PF_PathVertex& corner = mask.vertices[1];
    EXPECT_EQ(30.5, corner.x);
    EXPECT_EQ(-4, corner.y);
    EXPECT_EQ(30.5, corner.tan_in_x); // a corner's tangents are the vertex
    EXPECT_EQ(-4, corner.tan_out_y);
    const PF_PathVertex& curved = mask.vertices[2];
    // Six numbers give the vertex, then its incoming and its outgoing tangent.
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}),
              (std::vector<double>{curved.x, curved.y, curved.tan_in_x, curved.tan_in_y,
                                   curved.tan_out_x, curved.tan_out_y}));
    // The same mask object is parsed into again, so the open flag must be set anew by each call.
    ASSERT_TRUE(ParseMask("open:1,1", mask, error));
    EXPECT_TRUE(mask.open);
    // The ends of the 16.16 point range.
    ASSERT_TRUE(ParseMask("-32768,-32768;32767.99,32767.99,-32768,0,0,-32768", mask, error))
        << error;

    for (const char* bad :
         {"", "open:", "1", "1,2,3", "1,2;x,3", "1,,2", "1,2;", "1,2,", "1,2;inf,1",
          "open:1e9,0;-1e9,1", "0,32768", "-32768.5,0", "1,2,3,4,5,1e9"}) {
        SCOPED_TRACE(bad);
        // Cleared for each text, so that a message left by the one before cannot pass for its own.
        error.clear();
        EXPECT_FALSE(ParseMask(bad, mask, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostMaskPaths, TheSuitesAnswerForCheckedOutPathsOnly) {
    MaskPaths masks;
    MaskPath square;
    for (double x : {0.0, 1.0, 2.0})
        square.vertices.push_back(zkthost::Corner(x, x));
    const uint32_t id = masks.Add(square);
    int32_t count = 0;
    ASSERT_EQ(0, masks.Paths(&count));
    EXPECT_EQ(1, count);

    PF_PathOutlinePtr path = nullptr;
    // An unknown ID is no error: the status is 0 and the path stays null, so callers must test the
    // pointer.
    ASSERT_EQ(0, masks.Checkout(id + 1, 0, 100, 3000, &path)); // no such mask
    EXPECT_EQ(nullptr, path);
    ASSERT_EQ(0, masks.Checkout(id, 0, 100, 3000, &path));
    ASSERT_NE(nullptr, path);
    int32_t segments = 0;
    ASSERT_EQ(0, masks.PathSegments(path, &segments));
    EXPECT_EQ(3, segments); // closed: back to the first vertex
    PF_PathVertex v{};
    // Three vertices, yet index 3 is valid: it is the end of the closing segment and gives the
    // first vertex again.
    ASSERT_EQ(0, masks.PathVertex(path, 3, &v));
    EXPECT_EQ(0, v.x);
    EXPECT_EQ(-50, masks.PathVertex(path, 4, &v));
    EXPECT_EQ(-50, masks.PathVertex(path, -1, &v));

    // Back in only under the ID it went out with, and only once.
    EXPECT_EQ(-50, masks.Checkin(id + 1, 0, path));
    // The refused check-in must leave the path out, or the right one after it would fail.
    EXPECT_EQ(1, masks.OpenCheckouts());
    EXPECT_EQ(0, masks.Checkin(id, 0, path));
    EXPECT_EQ(0, masks.OpenCheckouts());
    EXPECT_EQ(-50, masks.Checkin(id, 0, path));
    PF_Boolean open = 1;
    EXPECT_EQ(-50, masks.PathIsOpen(path, &open));
}

} // namespace
