// PNG encoding of our own on zlib: screenshots of a headless run are written by the dozen, and
// a general encoder at its default effort spends most of a run's time compressing. Each row
// takes whichever of the None, Sub and Up filters leaves the smallest residue, and the data is
// deflated at the fastest level; flat art compresses well that way. Opaque pictures are
// written as RGB.
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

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

// Sum of the filtered bytes taken as signed: the usual estimate of how well a row compresses.
unsigned Residue(const uint8_t* row, size_t n) {
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<unsigned>(std::abs(static_cast<int8_t>(row[i])));
    return s;
}

}  // namespace

bool EncodePNG(const Color32* pixels, int width, int height, std::string& out, std::string& error) {
    if (width <= 0 || height <= 0 || !pixels) {
        error = "no pixels";
        return false;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    bool opaque = true;
    for (size_t i = 0; i < n && opaque; ++i)
        opaque = pixels[i].a == 255;
    const size_t bpp = opaque ? 3 : 4, stride = static_cast<size_t>(width) * bpp;

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = "cannot start the compressor";
        return false;
    }
    // Rows go through the compressor one at a time, top first (the pixels are bottom row
    // first), each behind its filter byte; only the compressed picture is held whole.
    std::string idat;
    std::array<uint8_t, 1 << 16> chunk;
    auto pump = [&](const uint8_t* data, size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(n);
        int rc = Z_OK;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            rc = deflate(&z, flush);
            idat.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc == Z_OK));
        return flush == Z_FINISH ? rc == Z_STREAM_END : rc != Z_STREAM_ERROR;
    };
    std::vector<uint8_t> prevRow(stride, 0), row(stride, 0);
    std::array<std::vector<uint8_t>, 3> cand;
    for (auto& c : cand)
        c.assign(stride + 1, 0);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const Color32* src = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
        uint8_t* r = row.data();
        if (opaque) {
            for (int x = 0; x < width; ++x) {
                r[x * 3] = src[x].r;
                r[x * 3 + 1] = src[x].g;
                r[x * 3 + 2] = src[x].b;
            }
        } else {
            std::memcpy(r, src, stride);
        }
        const uint8_t* up = prevRow.data();
        uint8_t *none = cand[0].data() + 1, *sub = cand[1].data() + 1, *upf = cand[2].data() + 1;
        std::memcpy(none, r, stride);
        for (size_t i = 0; i < stride; ++i) {
            sub[i] = static_cast<uint8_t>(r[i] - (i >= bpp ? r[i - bpp] : 0));
            upf[i] = static_cast<uint8_t>(r[i] - up[i]);
        }
        int best = 0;
        unsigned bestResidue = Residue(none, stride);
        for (int f = 1; f < 3; ++f)
            if (unsigned res = Residue(cand[f].data() + 1, stride); res < bestResidue) {
                best = f;
                bestResidue = res;
            }
        cand[best][0] = static_cast<uint8_t>(best);  // 0 None, 1 Sub, 2 Up
        ok = pump(cand[best].data(), stride + 1, Z_NO_FLUSH);
        std::swap(prevRow, row);
    }
    ok = ok && pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    if (!ok) {
        error = "cannot compress the pixels";
        return false;
    }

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
