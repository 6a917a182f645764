// Raster files: a fixed header (magic, version, size, scale, the source's hash, the code's
// length) and the pixels, bottom row first, as a stream of ops over a running pixel: a run of
// the previous pixel, an index into the 64 recently seen colours, a small or a medium
// difference, or a literal colour. Every read is bounds-checked; a file that does not add up
// is Damaged, never half-used.
#include "engine/render/RasterCache.h"

#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine::raster_cache {

namespace {

constexpr char kMagic[8] = {'Z', 'B', 'R', 'A', 'S', 'T', 'E', 'R'};
constexpr uint32_t kVersion = 1;
// Magic, version, width, height, scale, hash and code length: 40 bytes, in the order Write puts
// them and ParseHeader reads them.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 4 + 4 + 8 + 8;
constexpr int kMaxSide = 8192;

// The top two bits choose the op and the low six carry its data. The two literal codes lie inside
// the run range, so a run may not exceed 62: its code is 0xfd, and 63 would become 0xfe.
constexpr uint8_t kOpIndex = 0x00, kOpDiff = 0x40, kOpLuma = 0x80, kOpRun = 0xc0, kOpRgb = 0xfe,
                  kOpRgba = 0xff, kMask2 = 0xc0;

// Encode and Decode must agree on this slot. Opaque white sums to 6630, which is slot 38.
int ColourSlot(Color32 c) {
    return (c.r * 3 + c.g * 5 + c.b * 7 + c.a * 11) % 64;
}

// Lowest byte first whatever the machine's byte order, matching GetLE.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint64_t GetLE(const char* p, int n) {
    uint64_t v = 0;
    // The cast to uint8_t comes first because char may be signed, and a byte above 0x7f would then
    // set all the higher bits.
    for (int i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return v;
}

struct Header {
    uint32_t version = 0, width = 0, height = 0;
    float scale = 0;
    uint64_t hash = 0, codeLength = 0;
};

// Checks only the length and the magic; judging the values is left to Read.
bool ParseHeader(std::string_view bytes, Header& h) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    const char* p = bytes.data() + sizeof kMagic;
    h.version = static_cast<uint32_t>(GetLE(p, 4));
    h.width = static_cast<uint32_t>(GetLE(p + 4, 4));
    h.height = static_cast<uint32_t>(GetLE(p + 8, 4));
    h.scale = std::bit_cast<float>(static_cast<uint32_t>(GetLE(p + 12, 4)));
    h.hash = GetLE(p + 16, 8);
    h.codeLength = GetLE(p + 24, 8);
    return true;
}

}  // namespace

std::string PathFor(const std::string& svgFile) {
    return svgFile + ".raster";
}

// The hash is stored in each file, so changing this calculation makes Read report existing rasters
// as Stale.
uint64_t SourceHash(std::string_view svgBytes) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : svgBytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Treats the pixels as one flat sequence, so runs cross row ends and the size has to be stored
// elsewhere. The table and the running pixel must start as they do in Decode, or the two drift
// apart.
std::string Encode(const Image& image) {
    std::string out;
    const size_t n = image.pixels.size();
    out.reserve(n / 4 + 16);
    std::array<Color32, 64> seen{};
    Color32 prev(0, 0, 0, 255);
    int run = 0;
    for (size_t i = 0; i < n; ++i) {
        const Color32 px = image.pixels[i];
        if (px == prev) {
            // Sent as soon as it is full; a longer stretch simply continues with another run op.
            if (++run == 62) {
                out.push_back(static_cast<char>(kOpRun | (run - 1)));
                run = 0;
            }
            continue;
        }
        // The pending run must go out before this pixel's op, since it repeats the colour that
        // came before it.
        if (run) {
            out.push_back(static_cast<char>(kOpRun | (run - 1)));
            run = 0;
        }
        const int slot = ColourSlot(px);
        if (seen[slot] == px) {
            out.push_back(static_cast<char>(kOpIndex | slot));
        } else {
            seen[slot] = px;
            if (px.a == prev.a) {
                // Differences wrap at a byte, so 255 to 0 counts as +1; Decode wraps the same way
                // when adding.
                const int dr = static_cast<int8_t>(px.r - prev.r), dg = static_cast<int8_t>(px.g - prev.g),
                          db = static_cast<int8_t>(px.b - prev.b);
                const int drg = dr - dg, dbg = db - dg;
                if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                    // Each difference of -2 … 1 is stored as 0 … 3. Red +1, green -1 and blue 0
                    // give 3, 1 and 2, which is the byte 0x76.
                    out.push_back(static_cast<char>(kOpDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
                } else if (dg >= -32 && dg <= 31 && drg >= -8 && drg <= 7 && dbg >= -8 && dbg <= 7) {
                    // Red and blue are stored relative to green, as the channels often change
                    // together. For red +12, green +10 and blue +7 the bytes are 0xaa (10 + 32)
                    // and 0xa5 (2 + 8, then -3 + 8).
                    out.push_back(static_cast<char>(kOpLuma | (dg + 32)));
                    out.push_back(static_cast<char>((drg + 8) << 4 | (dbg + 8)));
                } else {
                    // Leaves alpha out, as it equals the previous pixel's; Decode takes it from
                    // there.
                    out.push_back(static_cast<char>(kOpRgb));
                    out.append({static_cast<char>(px.r), static_cast<char>(px.g), static_cast<char>(px.b)});
                }
            } else {
                out.push_back(static_cast<char>(kOpRgba));
                out.append({static_cast<char>(px.r), static_cast<char>(px.g), static_cast<char>(px.b),
                            static_cast<char>(px.a)});
            }
        }
        prev = px;
    }
    // A picture that ends in a run still has it pending here.
    if (run) out.push_back(static_cast<char>(kOpRun | (run - 1)));
    return out;
}

// Builds the picture in a local buffer and moves it to `out` only when everything fits, so a
// failure leaves `out` as it was. The size is checked before it decides how much to allocate.
bool Decode(std::string_view bytes, int width, int height, Image& out, std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return false;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<Color32> px(n);
    std::array<Color32, 64> seen{};
    Color32 prev(0, 0, 0, 255);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    size_t i = 0;
    while (i < n) {
        if (p == end) {
            error = "the pixels end early, at " + std::to_string(i) + " of " + std::to_string(n);
            return false;
        }
        const uint8_t op = *p++;
        // Tested before the two-bit ops, because under the mask both literal codes would look like
        // runs.
        if (op == kOpRgb || op == kOpRgba) {
            const size_t need = op == kOpRgb ? 3 : 4;
            if (static_cast<size_t>(end - p) < need) {
                error = "a colour is cut off at pixel " + std::to_string(i);
                return false;
            }
            prev = Color32(p[0], p[1], p[2], op == kOpRgba ? p[3] : prev.a);
            p += need;
        } else if ((op & kMask2) == kOpIndex) {
            // The index op's top bits are 0, so the byte itself is the slot, 0 to 63.
            prev = seen[op];
        } else if ((op & kMask2) == kOpDiff) {
            prev.r = static_cast<uint8_t>(prev.r + ((op >> 4) & 3) - 2);
            prev.g = static_cast<uint8_t>(prev.g + ((op >> 2) & 3) - 2);
            prev.b = static_cast<uint8_t>(prev.b + (op & 3) - 2);
        } else if ((op & kMask2) == kOpLuma) {
            if (p == end) {
                error = "a difference is cut off at pixel " + std::to_string(i);
                return false;
            }
            const int dg = (op & 0x3f) - 32, b2 = *p++;
            prev.r = static_cast<uint8_t>(prev.r + dg + ((b2 >> 4) & 0x0f) - 8);
            prev.g = static_cast<uint8_t>(prev.g + dg);
            prev.b = static_cast<uint8_t>(prev.b + dg + (b2 & 0x0f) - 8);
        } else {
            const size_t run = (op & 0x3f) + 1u;
            // Compared with what is left, so the fill cannot go past the buffer.
            if (run > n - i) {
                error = "a run passes the last pixel";
                return false;
            }
            std::fill_n(px.begin() + static_cast<std::ptrdiff_t>(i), run, prev);
            i += run;
            continue;
        }
        // Runs skip this, just as Encode leaves its table alone during a run.
        seen[ColourSlot(prev)] = prev;
        px[i++] = prev;
    }
    // Leftover bytes mean that the code and the stated size do not belong together.
    if (p != end) {
        error = std::to_string(end - p) + " bytes left over after the last pixel";
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels = std::move(px);
    return true;
}

// Missing and Stale are ordinary outcomes and leave `error` untouched; Damaged comes with a
// message. A file that cannot be opened for whatever reason counts as Missing.
ReadResult Read(const std::string& file, uint64_t sourceHash, float scale, Image& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ReadResult::Missing;
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    Header h;
    if (!ParseHeader(bytes, h)) {
        error = file + ": not a raster file";
        return ReadResult::Damaged;
    }
    // A raster of another version, picture or scale is simply out of date.
    if (h.version != kVersion || h.hash != sourceHash || h.scale != scale) return ReadResult::Stale;
    if (h.codeLength != bytes.size() - kHeaderSize) {
        error = file + ": the pixel code is " + std::to_string(bytes.size() - kHeaderSize) +
                " bytes, the header says " + std::to_string(h.codeLength);
        return ReadResult::Damaged;
    }
    std::string why;
    // The sides are compared while unsigned, before the casts to int. When this check fails Decode
    // never runs, so `why` is empty and the message is supplied here.
    if (h.width > kMaxSide || h.height > kMaxSide ||
        !Decode(std::string_view(bytes).substr(kHeaderSize), static_cast<int>(h.width),
                static_cast<int>(h.height), out, why)) {
        error = file + ": " + (why.empty() ? "size out of range" : why);
        return ReadResult::Damaged;
    }
    return ReadResult::Hit;
}

// Writes to a temporary file beside the target and renames it when complete, so a failed write
// does not leave a partial raster under the real name.
bool Write(const std::string& file, uint64_t sourceHash, float scale, const Image& image,
           std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        error = "no pixels to write to " + file;
        return false;
    }
    const std::string code = Encode(image);
    std::string head(kMagic, sizeof kMagic);
    PutU32(head, kVersion);
    PutU32(head, static_cast<uint32_t>(image.width));
    PutU32(head, static_cast<uint32_t>(image.height));
    PutU32(head, std::bit_cast<uint32_t>(scale));
    PutU64(head, sourceHash);
    PutU64(head, code.size());
    const std::string tmp = file + ".tmp";
    {
        // The inner block closes the stream before the rename, which some systems refuse for an
        // open file.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(head.data(), static_cast<std::streamsize>(head.size()));
        o.write(code.data(), static_cast<std::streamsize>(code.size()));
        if (!o.flush()) {
            error = "cannot write " + tmp;
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        error = "cannot rename " + tmp + " to " + file + ": " + ec.message();
        // The message is built first because remove overwrites `ec`.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::raster_cache
