// PNG encoding of our own: screenshots of a headless run are written by the dozen, and a
// general encoder spends most of a run's time compressing. Each row takes whichever of the
// None, Sub and Up filters leaves the smallest residue, and the run deflater packs the
// result; flat art compresses well that way. Opaque pictures are written as RGB.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/Deflate.h"
#include "engine/render/Image.h"

namespace engine {

namespace {

void PutU32BE(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutChunk(std::string& out, const char type[4], const std::string& data) {
    PutU32BE(out, static_cast<uint32_t>(data.size()));
    const size_t at = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + at), static_cast<uInt>(data.size() + 4));
    PutU32BE(out, static_cast<uint32_t>(crc));
}

// A filtered byte taken as signed: summed over a row, the usual estimate of how well the row
// compresses.
inline unsigned Residue(uint8_t v) {
    return static_cast<unsigned>(std::abs(static_cast<int8_t>(v)));
}

}  // namespace

bool EncodePNG(const Color32* pixels, int width, int height, std::string& out, std::string& error) {
    if (width <= 0 || height <= 0 || !pixels) {
        error = "no pixels";
        return false;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint32_t all = 0xFFFFFFFFu;  // every pixel's bytes ANDed: opaque when all alphas are 255
    for (size_t i = 0; i < n; ++i) {
        uint32_t w;
        std::memcpy(&w, static_cast<const void*>(pixels + i), 4);
        all &= w;
    }
    Color32 allBytes;
    std::memcpy(static_cast<void*>(&allBytes), &all, 4);
    const bool opaque = allBytes.a == 255;
    const size_t bpp = opaque ? 3 : 4, stride = static_cast<size_t>(width) * bpp;

    // Rows go to the compressor one at a time, top first (the pixels are bottom row first),
    // each behind its filter byte; only the compressed picture is held whole.
    RunDeflater deflater;
    // A row holds one byte more than it needs: pixels are copied four bytes at a time.
    std::vector<uint8_t> prevRow(stride + 1, 0), row(stride + 1, 0), filtered(stride + 1, 0);
    for (int y = 0; y < height; ++y) {
        const Color32* src = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
        uint8_t* r = row.data();
        if (opaque) {
            // R, G, B, A copied whole; the next pixel's red covers this one's alpha.
            for (int x = 0; x < width; ++x)
                std::memcpy(r + 3 * x, static_cast<const void*>(src + x), 4);
        } else {
            std::memcpy(r, static_cast<const void*>(src), stride);
        }
        const uint8_t* up = prevRow.data();
        // The residues of the three filters in one pass; then only the chosen one is made.
        unsigned none = 0, sub = 0, upr = 0;
        for (size_t i = 0; i < bpp; ++i) {
            none += Residue(r[i]);
            sub += Residue(r[i]);
            upr += Residue(static_cast<uint8_t>(r[i] - up[i]));
        }
        for (size_t i = bpp; i < stride; ++i) {
            none += Residue(r[i]);
            sub += Residue(static_cast<uint8_t>(r[i] - r[i - bpp]));
            upr += Residue(static_cast<uint8_t>(r[i] - up[i]));
        }
        uint8_t* f = filtered.data() + 1;
        if (none <= sub && none <= upr) {
            filtered[0] = 0;
            std::memcpy(f, r, stride);
        } else if (sub <= upr) {
            filtered[0] = 1;
            std::memcpy(f, r, bpp);
            for (size_t i = bpp; i < stride; ++i)
                f[i] = static_cast<uint8_t>(r[i] - r[i - bpp]);
        } else {
            filtered[0] = 2;
            for (size_t i = 0; i < stride; ++i)
                f[i] = static_cast<uint8_t>(r[i] - up[i]);
        }
        deflater.Add(filtered.data(), filtered.size());
        std::swap(prevRow, row);
    }
    const std::string idat = deflater.Finish();

    out.assign("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    PutU32BE(ihdr, static_cast<uint32_t>(width));
    PutU32BE(ihdr, static_cast<uint32_t>(height));
    ihdr.push_back(8);                                  // bits per channel
    ihdr.push_back(static_cast<char>(opaque ? 2 : 6));  // RGB or RGBA
    ihdr.append(3, '\0');                               // deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", idat);
    PutChunk(out, "IEND", "");
    return true;
}

bool SavePixelsPNG(const std::string& file, const Color32* pixels, int width, int height,
                   std::string& error) {
    std::string png;
    if (!EncodePNG(pixels, width, height, png, error)) {
        error = "nothing to write to " + file + " (" + error + ")";
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!o.flush()) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace engine
