// The off-screen blitter against a plain per-pixel reference: pictures with transparent and
// half-transparent edges, at their own size, scaled and mirrored, over what was drawn before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/SoftBlitter.h"

using namespace engine;

namespace {

// Divides by 255 with rounding to nearest, for products of two bytes (up to 65025). For 128 × 128
// = 16384: adding 128 gives 16512, adding its 64 gives 16576, and the shift leaves 64, as 16384 /
// 255 = 64.25.
uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// A premultiplied picture: an opaque middle, a half-transparent ring and clear corners.
BlitImage Picture(int w, int h) {
    BlitImage img;
    img.w = w;
    img.h = h;
    img.opaque = false;
    for (int y = 0; y < h; ++y) {
        // Both pairs are half-open column ranges for this row: first..last covers pixels that are
        // not fully clear, of..ol the opaque ones. In a 24×16 picture row 2 gives {1, 23} and {2,
        // 22}. A fully clear row keeps {w, 0}, which is empty because its start lies past its end.
        int first = w, last = 0, of = 0, ol = 0;
        for (int x = 0; x < w; ++x) {
            // Distance to the nearest border: 0 is clear, 1 is half-transparent and anything
            // deeper is opaque.
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const uint32_t a = edge == 0 ? 0 : edge == 1 ? 128 : 255;
            // Red changes with the column and green with the row, so sampling a neighbouring texel
            // by mistake changes the result.
            const uint32_t r = (x * 40) % 256, g = (y * 70) % 256, b = 200;
            img.px.push_back((a << 24) | (Div255(r * a) << 16) | (Div255(g * a) << 8) | Div255(b * a));
            if (a) {
                first = std::min(first, x);
                last = x + 1;
            }
            if (a == 255) {
                // True just for the first opaque pixel of the row; after that ol lies beyond of,
                // and the start stays put.
                if (ol <= of) of = x;
                ol = x + 1;
            }
        }
        img.spans.push_back({first, last});
        img.solid.push_back({of, ol});
    }
    return img;
}

// What one upright, untinted draw does to each pixel, the slow way.
void Reference(std::vector<uint32_t>& px, int width, const BlitImage& img, float x0, float y0, float x1,
               float y1, float uL, float uR) {
    const int height = static_cast<int>(px.size()) / width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            // A pixel belongs to the draw if its centre lies inside, with left and top edges
            // included and right and bottom excluded, so two draws sharing an edge never both
            // cover a pixel.
            if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) continue;
            // When uL is greater than uR, du is negative and the picture is read from right to
            // left, which mirrors it.
            const float du = (uR - uL) / (x1 - x0), dv = 1.0f / (y1 - y0);
            const float u = uL + (cx - x0) * du, v = (cy - y0) * dv;
            // Clamped because u can reach exactly 1: a mirrored draw with a pixel centre on x0
            // gives texel 24 of 24, which becomes 23.
            const int tx = std::clamp(static_cast<int>(std::floor(u * img.w)), 0, img.w - 1);
            const int ty = std::clamp(static_cast<int>(std::floor(v * img.h)), 0, img.h - 1);
            const uint32_t s = img.px[static_cast<size_t>(ty) * img.w + tx],
                           d = px[static_cast<size_t>(y) * width + x];
            // Source over destination with premultiplied colour: the source is added as it is, and
            // the destination keeps the share that the source alpha leaves.
            const uint32_t keep = 255 - (s >> 24);
            uint32_t out = 0;
            // Handles the four bytes alike, alpha included. A premultiplied channel is at most its
            // alpha and the kept part at most 255 minus that alpha, so the sum fits a byte and
            // cannot carry into the next.
            for (int c = 0; c < 32; c += 8)
                out |= (((s >> c) & 255) + Div255(((d >> c) & 255) * keep)) << c;
            px[static_cast<size_t>(y) * width + x] = out;
        }
}

}  // namespace

TEST(SoftBlitter, UprightPicturesMatchThePlainReference) {
    struct Draw {
        const char* name;
        float x0, y0, x1, y1, uL, uR;
    };
    // The enlarged draw starts at x = -6, so it is also cut off by the target's left edge. The
    // fractional positions test which pixel centres count as covered.
    const Draw draws[] = {
        {"own size", 10, 5, 34, 21, 0, 1},
        {"own size, mirrored", 40.2f, 3.7f, 64.2f, 19.7f, 1, 0},
        {"enlarged", -6, 20, 50, 57, 0, 1},
        {"shrunk and mirrored", 50, 30, 63, 38.5f, 1, 0},
        {"part of the picture", 2, 40, 30, 60, 0.25f, 0.75f},
    };
    const BlitImage img = Picture(24, 16);
    const int w = 70, h = 64;
    // The result has to be identical for one thread and for three, to the last bit.
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        std::vector<uint32_t> got(static_cast<size_t>(w) * h), want;
        SoftBlitter b;
        b.SetThreads(threads);
        b.SetTarget(got.data(), w, w, h);
        b.Fill({0, 0, w, h}, 0xFF204060u);
        want.assign(got.size(), 0xFF204060u);
        for (const Draw& d : draws) {
            // The blitter gets the picture by pointer and is flushed after the loop, so the
            // picture and the target buffer have to stay alive until then.
            b.Upright(&img, d.x0, d.y0, d.x1, d.y1, d.uL, d.uR, 0, 1, {}, BlitMode::Over, {0, 0, w, h});
            Reference(want, w, img, d.x0, d.y0, d.x1, d.y1, d.uL, d.uR);
        }
        b.Flush();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(got[static_cast<size_t>(y) * w + x], want[static_cast<size_t>(y) * w + x])
                    << "pixel " << x << "," << y;
    }
}

TEST(SoftBlitter, AnOpaqueCoverHidesWhatCameBeforeAndReadingFlipsToRgba) {
    const int w = 40, h = 30;
    BlitImage cover;
    cover.w = 20;
    cover.h = 15;
    cover.opaque = true;
    // Multiplying by a large odd number, with unsigned wrap-around, scatters the index over the
    // colour bits, so a misplaced texel shows up; the top byte is set to full alpha.
    for (int i = 0; i < cover.w * cover.h; ++i)
        cover.px.push_back(0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
    // Every row is opaque over its full width, so the drawn and solid ranges are the same. These
    // have to agree with the pixels and the opaque flag.
    cover.spans.assign(static_cast<size_t>(cover.h), {0, cover.w});
    cover.solid = cover.spans;

    // The first buffer gets the cover alone and serves as the expected picture; the second has a
    // fill and a colour drawn under the same cover.
    std::vector<uint32_t> alone(static_cast<size_t>(w) * h, 0xFF000000u), over(alone.size(), 0xFF000000u);
    SoftBlitter b;
    b.SetTarget(alone.data(), w, w, h);
    b.Upright(&cover, 0, 0, w, h, 0, 1, 0, 1, {}, BlitMode::Over, {0, 0, w, h});
    // Finish the draws for the first buffer before pointing the blitter at the second.
    b.Flush();
    b.SetTarget(over.data(), w, w, h);
    b.Fill({0, 0, w, h}, 0xFFFF0000u);
    // A null picture draws a plain colour over the rectangle, here a partly transparent green that
    // the cover must hide completely.
    b.Upright(nullptr, 3, 3, 30, 20, 0, 1, 0, 1, {0, 255, 0, 200}, BlitMode::Over, {0, 0, w, h});
    b.Upright(&cover, 0, 0, w, h, 0, 1, 0, 1, {}, BlitMode::Over, {0, 0, w, h});
    // A half-covering colour after the cover still shows.
    b.Upright(nullptr, 0, 0, 10, 10, 0, 1, 0, 1, {0, 0, 255, 255}, BlitMode::Over, {0, 0, w, h});
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    // Carries out the waiting draws before copying, so no separate Flush is needed and the second
    // buffer can be read afterwards as well.
    b.FlushAndRead(rgba.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = over[static_cast<size_t>(y) * w + x];
            EXPECT_EQ(p, x < 10 && y < 10 ? 0xFF0000FFu : alone[static_cast<size_t>(y) * w + x])
                << x << "," << y;
            // Bottom row first, bytes R, G, B, A.
            const uint8_t* q = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            // A target pixel is one word with alpha in the top byte, then red, green and blue, so
            // red is taken from bits 16 to 23.
            EXPECT_EQ(q[0], (p >> 16) & 255);
            EXPECT_EQ(q[1], (p >> 8) & 255);
            EXPECT_EQ(q[2], p & 255);
            EXPECT_EQ(q[3], p >> 24);
        }
}
