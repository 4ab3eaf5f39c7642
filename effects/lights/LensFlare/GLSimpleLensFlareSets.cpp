// The flare's colour scheme and the three lenses' element tables, and the
// renderer's fixed rows: ring, ray stars and the glow's lighting terms.
#include "GLSimpleLensFlareRenderer.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace simplelensflare {

// Indexed by the same group number as the count tables further down. The last two entries run 7,
// then 6, so an entry can't be worked out from its index.
const UInt32 kShapeTextures[kShapeGroups] = {2, 4, 5, 7, 6};

// Scales the global value by what the mix leaves of the effect. 200 with a mix of 0 gives about
// 0.8, 100 with a mix of 50 gives about 0.2, and a mix of 100 gives 0 whatever the global value.
// The result isn't clamped, so a global value above 250 at no mix goes past 1.
float FlareIntensity(float globalIntensity, float mixWithOriginal) {
    // Kept in single precision: 100 and 0 come out just below 0.4.
    const float i = globalIntensity * (100.0f - mixWithOriginal) * 0.00004f;
    return i;
}

// Piecewise curves in the value FlareIntensity returns. Neighbouring pieces meet almost exactly:
// at 0.7 both give about 4.0, 10 and 0.95, so an animated intensity shows no jump. Change one
// piece and the ends of its neighbours must follow.
GlowTerms GlowTermsAt(float i) {
    // Below 0.4 the terms are constant, for zero and negative values too. The bound is exclusive,
    // which is why an intensity just under 0.4 matters: it still gets 30 exactly.
    if (i < 0.4f)
        return {2.66f, 30, 0.85f};
    // The cast cuts the fraction off: at 0.5 the terms are 3.105, 23 (from 23.35) and 0.883.
    if (i < 0.7f)
        return {4.47f * i + 0.87f, SInt32(56.7f - 66.7f * i), 0.33f * i + 0.718f};
    // The middle term runs out to 0 at 0.8. At 0.75 the three are 4.925, 5 and about 1.30.
    if (i < 0.8f)
        return {18.5f * i - 8.95f, SInt32(80.0f - 100.0f * i), 7.0455f * i - 3.982f};
    // The first two terms hold the values they reached at 0.8, while the third goes on along the
    // same line until it comes to about 2.5 at 0.92.
    if (i < 0.92f)
        return {5.85f, 0, 7.0455f * i - 3.982f};
    // The ceiling for 0.92 and above. A NaN fails each comparison and ends here as well.
    return {5.85f, 0, 2.5f};
}

LightElement RingOf(UInt32 lensType) {
    if (lensType == kPrime105)
        return {kRingTexture, 0.05f, 0.12f};
    return {kRingTexture, 0.3f, 0.1f};
}

// Fills the caller's array and returns how many entries are valid. With one star, stars[1] is left
// untouched, so read no further than the returned count.
int RayStarsOf(UInt32 lensType, LightElement stars[2]) {
    stars[0] = {8, 0.6f, 0.5f};
    if (lensType == kPrime35) {
        stars[1] = {9, 0.4f, 0.15f};
        return 2;
    }
    if (lensType == kPrime105) {
        stars[1] = {10, 0.4f, 0.25f};
        return 2;
    }
    return 1;
}

} // namespace simplelensflare

using namespace simplelensflare;

namespace {

// Place on the axis, half-extent, brightness and colour of one element.
struct ElementRow {
    float position, size, intensity;
    int r, g, b;
};

// Rows lie flat in group order: the first counts[0] belong to group 0, the next counts[1] to group
// 1, and so on. N comes from the table itself, and each target array needs room for that many
// elements. Entries past N keep what an earlier lens left there, so the counts alone tell which
// are current.
template <size_t N>
void Fill(const int (&counts)[kShapeGroups], const ElementRow (&rows)[N], int* shapeCount,
          float* position, float* size, float* intensity, col4f* colour) {
    for (int g = 0; g < kShapeGroups; ++g)
        shapeCount[g] = counts[g];
    for (size_t e = 0; e < N; ++e) {
        position[e] = rows[e].position;
        size[e] = rows[e].size;
        intensity[e] = rows[e].intensity;
        colour[e] = col4f(rows[e].r, rows[e].g, rows[e].b, 255);
    }
}

} // namespace

UInt32 GLSimpleLensFlareRenderer::LensType() const {
    return GetOption(kLensType);
}

// Sets the flare colour and then loads the element table of the chosen lens. A lens value outside
// the three known ones leaves the element arrays as they were.
void GLSimpleLensFlareRenderer::SetUpFlareInfo() {
    const col4f globalColor(GetParamPix32(kColor));
    const UInt32 lens = LensType();
    Pix32& flare = mFlareInfo.fFlareColor;
    // Pure white stands for no tint: the flare takes the lens's own colour, and mGlobalColor isn't
    // updated, so it means something only while mSetColor is true.
    if (globalColor.r == 1.0f && globalColor.g == 1.0f && globalColor.b == 1.0f) {
        mSetColor = false;
        if (lens == kPrime105) {
            flare.red = 80, flare.green = 80, flare.blue = 255;
        } else {
            flare.red = 255, flare.green = 50, flare.blue = 80;
        }
    } else {
        // Back from the 0 to 1 range to bytes, with the fraction cut off: 0.5 becomes 127.
        flare.red = UInt8(globalColor.r * 255.0f);
        flare.green = UInt8(globalColor.g * 255.0f);
        flare.blue = UInt8(globalColor.b * 255.0f);
        mGlobalColor = globalColor;
        mSetColor = true;
    }
    if (lens == kZoom50_300)
        SetUp50_300mmZoom();
    else if (lens == kPrime35)
        SetUp35mmPrime();
    else if (lens == kPrime105)
        SetUp105mmPrime();
}

void GLSimpleLensFlareRenderer::SetUp50_300mmZoom() {
    static const int counts[kShapeGroups] = {5, 4, 2, 2, 2};
    // By the counts, rows 0 to 4 are group 0, 5 to 8 group 1, 9 and 10 group 2, 11 and 12 group 3,
    // 13 and 14 group 4. Moving a row can therefore change its group.
    static const ElementRow rows[] = {
        {1.63f, 0.38f, 0.45f, 250, 150, 80},   {0.49f, 0.02f, 0.48f, 40, 50, 150},
        {0.41f, 0.03f, 0.78f, 30, 50, 150},    {0.19f, 0.02f, 0.85f, 200, 150, 100},
        {-0.64f, 0.03f, 0.94f, 30, 50, 255},   {0.41f, 0.08f, 0.3f, 30, 50, 150},
        {-0.41f, 0.045f, 0.4f, 250, 150, 50},  {-0.46f, 0.08f, 0.4f, 250, 150, 50},
        {-0.48f, 0.025f, 0.4f, 250, 150, 50},  {1.29f, 0.045f, 0.4f, 120, 130, 50},
        {-0.99f, 0.12f, 0.4734f, 70, 120, 50}, {0.0f, 0.01f, 1.2f, 150, 255, 200},
        {-0.27f, 0.03f, 1.2f, 150, 255, 200},  {-0.99f, 0.11f, 0.8f, 200, 200, 200},
        {-1.37f, 0.22f, 0.9f, 100, 130, 50},
    };
    // The total is written out by hand from the counts, so a change to a count has to be made here
    // too.
    static_assert(sizeof rows / sizeof rows[0] == 15, "5 + 4 + 2 + 2 + 2 elements");
    Fill(counts, rows, mShapeCount, mPosition, mSize, mIntensity, mColor);
}

void GLSimpleLensFlareRenderer::SetUp35mmPrime() {
    // The empty group 2 takes up no rows: group 3 begins at row 7, straight after group 1's single
    // row.
    static const int counts[kShapeGroups] = {6, 1, 0, 3, 1};
    static const ElementRow rows[] = {
        {2.13f, 0.035f, 0.4f, 1, 197, 254},     {2.04f, 0.04f, 0.4f, 1, 197, 254},
        {1.78f, 0.02f, 0.4f, 1, 197, 254},      {1.71f, 0.02f, 0.4f, 1, 197, 254},
        {0.32f, 0.03f, 0.3f, 88, 34, 249},      {-0.91f, 0.2f, 0.5f, 38, 251, 200},
        {0.27f, 0.05f, 0.3f, 88, 34, 249},      {-0.58f, 0.03f, 1.2f, 34, 244, 255},
        {-0.69f, 0.03f, 0.6667f, 234, 131, 55}, {-1.19f, 0.22f, 0.4118f, 249, 103, 40},
        {-0.91f, 0.18f, 0.3f, 249, 103, 40},
    };
    static_assert(sizeof rows / sizeof rows[0] == 11, "6 + 1 + 0 + 3 + 1 elements");
    Fill(counts, rows, mShapeCount, mPosition, mSize, mIntensity, mColor);
}

void GLSimpleLensFlareRenderer::SetUp105mmPrime() {
    // The longest of the three tables; its 24 rows set the least size of the member arrays that
    // Fill writes. Group 3 starts at row 18, after 10 + 2 + 6.
    static const int counts[kShapeGroups] = {10, 2, 6, 6, 0};
    static const ElementRow rows[] = {
        {2.47f, 0.008f, 1.0f, 0, 128, 255},     {1.74f, 0.38f, 0.4f, 192, 192, 192},
        {1.51f, 0.08f, 0.213f, 2, 189, 180},    {0.0687f, 0.008f, 0.2443f, 45, 255, 118},
        {-1.17f, 0.013f, 1.0f, 255, 241, 193},  {-1.21f, 0.043f, 0.2137f, 171, 179, 34},
        {-1.37f, 0.01f, 0.5389f, 0, 147, 255},  {-1.41f, 0.01f, 0.5389f, 0, 147, 255},
        {-1.43f, 0.01f, 0.5389f, 0, 147, 255},  {-1.88f, 0.08f, 0.4f, 102, 190, 22},
        {-0.48f, 0.25f, 0.1718f, 255, 192, 45}, {-0.5f, 0.1f, 0.1679f, 255, 192, 45},
        {0.76f, 0.03f, 0.1412f, 2, 189, 180},   {0.21f, 0.04f, 0.0534f, 45, 255, 118},
        {-0.49f, 0.023f, 0.1183f, 10, 243, 86}, {-0.6f, 0.023f, 0.1183f, 10, 243, 86},
        {-1.88f, 0.065f, 0.2f, 211, 22, 1},     {-1.97f, 0.045f, 0.26f, 1, 101, 211},
        {2.52f, 0.01f, 1.0f, 128, 255, 0},      {2.49f, 0.01f, 1.0f, 255, 252, 128},
        {0.34f, 0.02f, 0.7023f, 188, 128, 3},   {0.05f, 0.02f, 1.2f, 46, 124, 254},
        {-0.57f, 0.015f, 1.0f, 255, 243, 23},   {-1.2f, 0.02f, 1.0f, 255, 241, 193},
    };
    static_assert(sizeof rows / sizeof rows[0] == 24, "10 + 2 + 6 + 6 + 0 elements");
    Fill(counts, rows, mShapeCount, mPosition, mSize, mIntensity, mColor);
}

ZKT_END_NAMESPACE
