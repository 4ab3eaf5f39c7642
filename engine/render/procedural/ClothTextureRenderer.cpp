/*
 * Draws a woven cloth from two one-dimensional noises, one across and one down the frame, which
 * are cut off by the spacing and added into a thread height. That height then pushes a base colour
 * towards or away from the thread colour and raises or lowers the alpha. The per-frame values are
 * worked out first; DrawFrameRows then calls a row function, which fixes the base colour and
 * returns the function that computes the pixels. The key and the parameter declarations go with
 * the drawing: a new parameter has to be added in all three places.
 */
#include "ClothTextureRenderer.h"

#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

void ClothTextureRenderer::DrawTexture() {
    // The pixel function calls Noise3, so the tables must be ready before any row is drawn.
    InitNoiseTables();
    const EnginePixel cloth = GetParamColor(kColor);
    const EnginePixel thread = GetParamColor(kThreadColor);
    const float alpha = GetParam(kColorAlpha) / 255.0f;
    const float depth = GetParam(kThreadDepth);
    const float sx = GetParam(kSpacingX) / 200.0f;
    const float sy = GetParam(kSpacingY) / 200.0f;
    const uint32_t type = GetOption(kThreadType);
    const bool fromDestination = GetOption(kRowColorFromDestination) != 0;
    const float z = Mutation();

    // The folded types take the absolute noise, so both its signs make threads. The thin types
    // keep the sign, and the cut-off below then drops the negative half, leaving fewer threads.
    const bool folded = type != kThinLight && type != kThinDark;
    const bool lightOnly = type == kLightOnly || type == kThinLight;
    const bool darkOnly = type == kDarkOnly || type == kThinDark;

    const float tc[3] = {ChannelFraction(thread.red), ChannelFraction(thread.green),
                         ChannelFraction(thread.blue)};
    const float cc[3] = {ChannelFraction(cloth.red), ChannelFraction(cloth.green),
                         ChannelFraction(cloth.blue)};
    float base0[3], tint[3];
    for (int i = 0; i < 3; ++i) {
        // As the colour alpha falls the base moves to the thread colour, reaching it at alpha 0.
        base0[i] = cc[i] + (tc[i] - cc[i]) * (1.0f - alpha);
        float dB = 1.0f - base0[i];
        // A white base channel would otherwise divide by zero in the tint.
        if (dB == 0.0f)
            dB = 0.0001f;
        // Scaled so that the channel reaches the thread colour where height times depth equals dB.
        // With base 0.5 and thread 0.8 the tint is 0.6, and a product of 0.5 adds 0.3.
        tint[i] = (tc[i] - base0[i]) / dB;
    }
    // Spacing widens the gaps without flattening the threads: kx stretches what is left above the
    // cut-off tx. At spacing 100, sx is 0.5, kx is 2 and tx is 0.25, so a noise of 0.4 becomes 0.3
    // and one of 0.5 stays 0.5. The floor of 0.001 prevents a division by zero at spacing 200.
    const float gx = std::max(1.0f - sx, 0.001f), kx = 1.0f / gx;
    const float gy = std::max(1.0f - sy, 0.001f), ky = 1.0f / gy;
    const float tx = sx / 2.0f, ty = sy / 2.0f;
    // A depth above 1 strengthens the colour but not the alpha.
    const float alphaHeightScale = depth <= 1.0f ? depth : 1.0f;

    // A row's base colour: the cloth's, or the mean of the destination row
    // it is drawn over.
    const auto rowBase = [&](const EnginePixel* line, SInt32 width, float* base) {
        for (int i = 0; i < 3; ++i)
            base[i] = base0[i];
        if (!fromDestination)
            return;
        double sum[3] = {0, 0, 0};
        for (SInt32 x = 0; x < width; ++x) {
            sum[0] += line[x].red;
            sum[1] += line[x].green;
            sum[2] += line[x].blue;
        }
        for (int i = 0; i < 3; ++i) {
            base[i] = float(sum[i] / width) / float(kEngineChannelMax);
            // The same pull towards the thread colour that base0 got. The tint isn't recomputed
            // for the row; it stays the one derived from base0.
            if (alpha < 1.0f)
                base[i] += (tc[i] - base[i]) * (1.0f - alpha);
        }
    };
    DrawFrameRows(10000.0f / ScaleX(), 10000.0f / ScaleY(),
                  [&](const EnginePixel* line, SInt32 width) {
                      struct Row {
                          float base[3];
                      } row;
                      rowBase(line, width, row.base);
                      // row is captured by copy because it is a local of the row function and is
                      // gone once that returns. The rest is captured by reference and lives in
                      // DrawTexture until DrawFrameRows is done.
                      return [&, row](float x, float y, float, float) {
                          const float* base = row.base;
                          // The other two coordinates are fixed, so this noise varies along x
                          // alone and its threads run straight along y. The next line does the
                          // same the other way round.
                          const float nx = Noise3(x, z, z) * 0.5f;
                          const float ny = Noise3(z, y, z) * 0.5f;
                          const float ax = folded ? std::fabs(nx) : nx;
                          const float ay = folded ? std::fabs(ny) : ny;
                          float hx = kx * std::max(ax - tx, 0.0f);
                          float hy = ky * std::max(ay - ty, 0.0f);
                          // Negative heights darken. The light types keep theirs positive, and the
                          // mixed type gets back the sign that folding removed.
                          if (darkOnly) {
                              hx = -hx;
                              hy = -hy;
                          } else if (!lightOnly) {
                              hx = nx < 0.0f ? -hx : hx;
                              hy = ny < 0.0f ? -hy : hy;
                          }
                          const float h = hx + hy;
                          const float hD = h * depth;
                          const float hA = h * alphaHeightScale;
                          // The height closes part of the gap to full alpha: 0.5 with hA 0.4 gives
                          // 0.7. An opaque cloth stays opaque.
                          return EnginePixel(ToChannel(Clamp01(alpha + (1.0f - alpha) * hA)),
                                             ToChannel(Clamp01(base[0] + tint[0] * hD)),
                                             ToChannel(Clamp01(base[1] + tint[1] * hD)),
                                             ToChannel(Clamp01(base[2] + tint[2] * hD)));
                      };
                  });
}

void ClothTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    // The list must hold every parameter the drawing depends on, since a change to one left out
    // would not alter the key.
    static constexpr uint32_t kIds[] = {kOffsetX,     kOffsetY,
                                        kMutation,    kScaleX,
                                        kScaleY,      kRotation,
                                        kColor,       kColorAlpha,
                                        kThreadColor, kThreadDepth,
                                        kSpacingX,    kSpacingY,
                                        kThreadType,  kRowColorFromDestination};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void ClothTextureRenderer::InitParameterMap(ParamDescription& d, bool limited) {
    // The colour stands for the whole set: if it is declared, the rest is taken as declared too.
    if (d.exists(kColor))
        return;
    d[kColor] = ParamDescriptor(Pix32(255, 197, 194, 171), 12, 0);
    d[kColorAlpha] = ParamDescriptor(0.0f, 1000.0f, 0.0f, 255.0f, 255.0f, 0, 0);
    d[kThreadColor] = ParamDescriptor(Pix32(255, 255, 255, 255), 12, 0);
    d[kThreadDepth] = ParamDescriptor(0.0f, 10.0f, 0.0f, limited ? 10.0f : 2.0f, 0.5f, 0, 0);
    d[kSpacingX] = ParamDescriptor(0.0f, 200.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kSpacingY] = ParamDescriptor(0.0f, 200.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kThreadType] = ParamDescriptor(0u, 18, false);
    d[kRowColorFromDestination] = ParamDescriptor(0u, 17, false);
}

ZKT_END_NAMESPACE
