// Ready-made rasters of SVG art and the PNG writer: pictures come back exactly, damaged files
// are refused with a reason, and the loader only trusts a raster made from the same picture.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "engine/render/Deflate.h"
#include "engine/render/Image.h"
#include "engine/render/RasterCache.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::LogRecorder;
using testing_support::TempDir;

namespace {

// Pixels are appended row by row, so (x, y) ends up at index y * w + x. The callback is called in
// that same order, which matters for one that draws from a random generator.
Image Picture(int w, int h, const std::function<Color32(int, int)>& at) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.push_back(at(x, y));
    return img;
}

struct Case {
    const char* name;
    Image image;
};

// The fixed seed repeats the noise on each run. The language does not fix the order of the four
// rng() calls within one colour, so the noise may differ between compilers; the tests therefore
// compare with the image itself and not with stored values.
std::vector<Case> Pictures() {
    std::mt19937 rng(3);
    auto noise = [&rng](int, int) {
        return Color32(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                       static_cast<uint8_t>(rng()));
    };
    // The order matters: the damaged code test takes entry 3, the picture with few colours, by its
    // index.
    return {
        {"one pixel", Picture(1, 1, [](int, int) { return Color32(1, 2, 3, 4); })},
        {"flat, long runs", Picture(300, 7, [](int, int) { return Color32(90, 200, 60, 255); })},
        {"soft gradient", Picture(64, 64,
                                  [](int x, int y) {
                                      // At 64x64 the largest values are 252, 189 and 126, so
                                      // nothing wraps and the gradient stays smooth.
                                      return Color32(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 3),
                                                     static_cast<uint8_t>(x + y), 255);
                                  })},
        {"few colours, alpha edges",
         Picture(37, 5,
                 [](int x, int y) {
                     const Color32 palette[] = {
                         {0, 0, 0, 0}, {255, 0, 0, 255}, {0, 0, 255, 128}, {10, 250, 10, 255}};
                     // A step to the right moves the index by 7, which is 3 modulo 4, so
                     // neighbours in a row always differ and no runs form. For example (1, 1)
                     // gives 10 % 4 = 2, the half transparent blue.
                     return palette[(x * 7 + y * 3) % 4];
                 })},
        {"noise", Picture(33, 17, noise)},
    };
}

// Binary mode keeps newlines untranslated, so the bytes on disk are exactly those given, which
// matters where they are hashed. The temporary stream closes at the end of the statement, so the
// file is complete before the next call reads it.
void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

constexpr const char* kRedSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="8" height="4" fill="#ff0000"/></svg>)";

}  // namespace

// Each picture makes two round trips, one through the raster code and one through a PNG file, and
// must return with every channel intact. The one pixel picture has alpha 4, so storing colours
// multiplied by alpha would lose its 1, 2, 3.
TEST(RasterCodec, PicturesComeBackExactlyAndSoDoTheirPngs) {
    TempDir dir;
    for (auto& c : Pictures()) {
        SCOPED_TRACE(c.name);
        Image back;
        std::string error;
        ASSERT_TRUE(
            raster_cache::Decode(raster_cache::Encode(c.image), c.image.width, c.image.height, back, error))
            << error;
        EXPECT_EQ(back.pixels, c.image.pixels);

        // The PNG writer, read back by the image library: opaque pictures go as RGB.
        const std::string png = (dir.path() / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(SavePixelsPNG(png, c.image.pixels.data(), c.image.width, c.image.height, error)) << error;
        Image decoded;
        ASSERT_TRUE(LoadImageFile(png, 1, decoded, error)) << error;
        EXPECT_EQ(decoded.width, c.image.width);
        EXPECT_EQ(decoded.pixels, c.image.pixels);
    }
}

// The PNG writer's deflater, read back by zlib: runs at and around the longest match, bytes
// of every value, and counts skewed enough that a plain Huffman code would be too long.
TEST(RunDeflater, StreamsInflateToWhatWentIn) {
    std::mt19937 rng(11);
    auto bytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v)
            b = static_cast<uint8_t>(rng());
        return v;
    };
    auto run = [](uint8_t b, size_t n) { return std::vector<uint8_t>(n, b); };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> v;
        for (auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    // Counts 1, 1, 2, 4, 7, 12, 20 ... (each the two before plus one) over 20 byte values,
    // dealt so that no byte follows itself (no runs), all in one block: the rarest leaves of
    // their Huffman tree sit 19 levels down, past the 15 bits deflate allows.
    std::vector<uint32_t> left = {1, 1, 2};
    // Starting from 1, 1, 2, the next counts are 2 + 1 + 1 = 4 and 4 + 2 + 1 = 7.
    while (left.size() < 20)
        left.push_back(left[left.size() - 1] + left[left.size() - 2] + 1);
    std::vector<uint8_t> skewed;
    // Each turn deals the byte value with the most copies left, other than the one just dealt.
    // Taking the largest first keeps a common value from being left over at the end with nothing
    // to separate its copies. The loop ends when no other value remains.
    for (int prev = -1;;) {
        int pick = -1;
        for (int i = 0; i < 20; ++i)
            if (i != prev && left[i] && (pick < 0 || left[i] > left[pick])) pick = i;
        if (pick < 0) break;
        --left[pick];
        // The 20 picks become the byte values 0 to 133 in steps of 7, all of which fit in a byte.
        skewed.push_back(static_cast<uint8_t>(pick * 7));
        prev = pick;
    }

    struct Stream {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Stream streams[] = {
        {"nothing", {}},
        {"one byte", {42}},
        {"runs of 2, 3, 258, 259, 260 and 1000",
         join({run(1, 2), run(2, 3), run(3, 258), run(4, 259), run(5, 260), run(6, 1000)})},
        {"noise over several blocks", bytes(200000)},
        {"skewed counts", skewed},
        {"rows of a flat picture", join({run(0, 5000), bytes(300), run(0, 70000), run(9, 3), bytes(2)})},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        // Fed in uneven pieces, so runs cross the calls.
        RunDeflater d;
        // The piece sizes go 1, 4, 13, 40, 121, 364, 96 and so on, never above 997, and the last
        // one is cut to what remains. For the empty stream the loop does not run, so Finish() is
        // tested without any Add().
        for (size_t at = 0, piece = 1; at < s.data.size(); at += piece, piece = piece * 3 % 997 + 1)
            d.Add(s.data.data() + at, std::min(piece, s.data.size() - at));
        const std::string z = d.Finish();
        // The spare byte gives the empty stream a real buffer and lets one byte too many show up
        // as a wrong size.
        std::vector<uint8_t> back(s.data.size() + 1);
        uLongf size = static_cast<uLongf>(back.size());
        // uncompress() expects a complete zlib stream and verifies its checksum, so Z_OK covers
        // the header and trailer as well as the compressed data. It also sets size to the number
        // of bytes actually written.
        ASSERT_EQ(uncompress(back.data(), &size, reinterpret_cast<const Bytef*>(z.data()),
                             static_cast<uLong>(z.size())),
                  Z_OK);
        back.resize(size);
        EXPECT_EQ(back, s.data);
    }
}

TEST(RasterCodec, DamagedCodeIsRefusedWithAReason) {
    const Image img = Pictures()[3].image;
    const std::string code = raster_cache::Encode(img);
    struct Bad {
        const char* name;
        std::string code;
        int width, height;
        const char* says;
    };
    // Some rows spoil the code and the last spoils only the dimensions: there the code is intact,
    // and the width of 100000 alone must cause the refusal.
    const Bad cases[] = {
        {"cut short", code.substr(0, code.size() / 2), img.width, img.height, "end early"},
        {"bytes left over", code + std::string(3, '\x01'), img.width, img.height, "left over"},
        {"a run past the end", std::string(1, '\xfd'), 10, 1, "run passes"},
        {"a colour cut off", std::string("\xfe\x01", 2), 1, 1, "cut off"},
        {"an absurd size", code, 100000, 1, "out of range"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.name);
        Image out;
        std::string error;
        EXPECT_FALSE(raster_cache::Decode(b.code, b.width, b.height, out, error));
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
        // A refused decode must leave no pixels behind, so a caller cannot go on with half a
        // picture.
        EXPECT_TRUE(out.pixels.empty());
    }
}

TEST(RasterCache, TheLoaderTakesOnlyARasterOfTheSamePictureAndScale) {
    TempDir dir;
    LogRecorder log;
    const auto svg = dir.path() / "Red.svg";
    WriteText(svg, kRedSvg);
    std::string error;
    // The first call finds no raster and makes one; the second sees the same SVG and leaves the
    // file alone.
    ASSERT_EQ(MakeSvgRaster(svg, error), RasterMade::Made) << error;
    EXPECT_EQ(MakeSvgRaster(svg, error), RasterMade::UpToDate);
    const std::string raster = raster_cache::PathFor(svg.string());
    ASSERT_TRUE(std::filesystem::exists(raster));

    Image img;
    ASSERT_TRUE(LoadImageFile(svg.string(), 1, img, error)) << error;
    ASSERT_EQ(img.width, 8);
    EXPECT_EQ(img.pixels[0], Color32(255, 0, 0, 255));

    // A raster of the same bytes is trusted: here it holds green, so green comes back.
    std::ifstream in(svg, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The hash covers the whole SVG file as bytes, not what it draws, which is what the added
    // newline below relies on.
    const uint64_t hash = raster_cache::SourceHash(bytes);
    Image green = Picture(8, 4, [](int, int) { return Color32(0, 255, 0, 255); });
    // The hash and scale match the SVG but the colour deliberately does not, so the colour that
    // comes back tells which of the two files the loader used.
    ASSERT_TRUE(raster_cache::Write(raster, hash, 1, green, error)) << error;
    ASSERT_TRUE(LoadImageFile(svg.string(), 1, img, error));
    EXPECT_EQ(img.pixels[0], Color32(0, 255, 0, 255));
    // Another scale, or a changed picture, draws the SVG.
    ASSERT_TRUE(LoadImageFile(svg.string(), 2, img, error));
    // The stored raster is for scale 1, so at scale 2 the SVG is drawn afresh: 8 * 2 = 16 pixels
    // wide, and red again.
    EXPECT_EQ(img.width, 16);
    EXPECT_EQ(img.pixels[0], Color32(255, 0, 0, 255));
    // A trailing newline leaves the drawing unchanged but alters the file's bytes, so the hash no
    // longer matches and the green raster is passed over.
    WriteText(svg, std::string(kRedSvg) + "\n");
    ASSERT_TRUE(LoadImageFile(svg.string(), 1, img, error));
    EXPECT_EQ(img.pixels[0], Color32(255, 0, 0, 255));
    // A raster for another scale or an older picture is an ordinary case and is passed over
    // without a warning, unlike the damaged one below.
    EXPECT_EQ(log.Count(LogType::Warning), 0);

    // A damaged raster is named in a warning and the SVG is drawn; the content build remakes it.
    ASSERT_EQ(MakeSvgRaster(svg, error), RasterMade::Made);
    std::string damaged;
    {
        // The inner scope closes the reading stream before the same file is written again.
        std::ifstream r(raster, std::ios::binary);
        damaged.assign((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
    }
    // One missing byte at the end is enough to make the raster unusable while its start stays as
    // it was written.
    damaged.resize(damaged.size() - 1);
    WriteText(raster, damaged);
    ASSERT_TRUE(LoadImageFile(svg.string(), 1, img, error));
    EXPECT_EQ(img.pixels[0], Color32(255, 0, 0, 255));
    EXPECT_TRUE(log.Contains("Red.svg.raster"));
    // The SVG has not changed since the last build, so Made instead of UpToDate shows that the
    // builder also notices a raster that is damaged.
    EXPECT_EQ(MakeSvgRaster(svg, error), RasterMade::Made);
}

TEST(ImageFiles, SizesAreCheckedFromTheHeaderBeforeAnythingIsDrawn) {
    // Each would cost gigabytes (or abort the sanitizer build) if it were drawn first.
    TempDir dir;
    auto svg = [](const std::string& attributes) {
        return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes +
               "><rect width=\"5\" height=\"5\" fill=\"red\"/></svg>";
    };
    // Builds just the start of a PNG, the signature and the IHDR chunk, with no picture data after
    // it. That is enough because the size has to be refused from the header.
    auto png = [](uint32_t w, uint32_t h) {
        std::string b = "\x89PNG\r\n\x1a\n";
        // The explicit length is needed because the literal begins with zero bytes, which would
        // otherwise end the string at once. The same holds for the closing nine bytes.
        b += std::string("\0\0\0\x0dIHDR", 8);
        // PNG stores numbers with the highest byte first, so 30000 (0x7530) is written as 00 00 75
        // 30.
        for (uint32_t v : {w, h})
            for (int s = 24; s >= 0; s -= 8)
                b += static_cast<char>((v >> s) & 0xff);
        return b + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    };
    struct Case {
        const char* name;
        std::string bytes;
        float scale;
        const char* why;  // nullptr: loads
        int width = 0;
    };
    // An inch counts as 96 pixels, so 100in becomes 9600. That row is refused although 9600x96 is
    // under a million pixels, so a long side is enough for refusal. Of the rows that load, 30000 *
    // 0.01 gives 300 and a width of 12.5 becomes 13.
    const Case cases[] = {
        {"huge.svg", svg(R"(width="30000" height="30000")"), 1, "declares 30000x30000 pixels"},
        {"vast.svg", svg(R"(width="100000" height="100000")"), 1, "declares 100000x100000"},
        {"inches.svg", svg(R"(width="100in" height="1in")"), 1, "declares 9600x96"},
        {"viewbox.svg", svg(R"(viewBox="0 0 20000 20000")"), 1, "declares 20000x20000"},
        {"nested.svg", svg(R"(width="10" height="10")") + "<svg width=\"1e30\" height=\"1\"/>", 1,
         "declares"},
        {"negative.svg", svg(R"(width="-5" height="10")"), 1, "must declare its size"},
        {"sizeless.svg", svg(""), 1, "must declare its size"},
        {"garbage.svg", "garbage\x01\x02", 1, "must declare its size"},
        // Scaled, a large picture is drawn once at the size it ends up with.
        {"scaled.svg", svg(R"(width="30000" height="20000")"), 0.01f, nullptr, 300},
        {"small.svg", svg(R"(width="12.5" height="10" viewBox="0 0 25 20")"), 1, nullptr, 13},
        {"huge.png", png(30000, 30000), 1, "declares 30000x30000 pixels"},
        {"empty.png", png(0, 10), 1, "declares 0x10"},
        {"other.png", "GIF89a" + std::string(40, '\0'), 1, "not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir.path() / c.name).string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        Image img;
        std::string error;
        const bool ok = LoadImageFile(file, c.scale, img, error);
        if (!c.why) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(img.width, c.width);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // The message must name the file as well as the reason, so that a bad picture can be found
        // among many.
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
}
