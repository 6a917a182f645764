// Textures, sprites and materials: CPU pixels, image files and the resource loaders.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Image.h"
#include "engine/render/RasterCache.h"
#include "engine/render/Render.h"

namespace engine {

namespace {
// Longest side accepted for a file's picture and for Resize. A full 8192 x 8192 picture at four
// bytes a pixel takes 256 MiB, so the loaders check the size before the pixels are allocated.
constexpr int kMaxImageSide = 8192;

// Binary mode keeps the bytes as stored, which the PNG header offsets and the source hash depend
// on. Only a file that can't be opened gives false; an empty one gives true with an empty string,
// so callers test for that themselves.
bool ReadWholeFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Compares from the last character backwards and lowers only s, so the suffix must be given in
// lower case: "A.SVG" matches ".svg".
bool EndsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Copies a surface (any format) into bottom-row-first RGBA pixels.
bool SurfaceToImage(SDL_Surface* surface, Image& out, std::string& error) {
    // Zero sides must not get past here: the row copy below takes the address of an element in the
    // pixel array, which would then be empty.
    if (surface->w <= 0 || surface->h <= 0 || surface->w > kMaxImageSide || surface->h > kMaxImageSide) {
        error = "image size " + std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                " is out of range";
        return false;
    }
    // RGBA32 names the order of bytes in memory (R first) on either endianness, so whole rows can
    // be copied without touching single channels.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y) {
        // The pitch can be larger than width x 4 because of padding, so rows are located by pitch
        // and copied one by one.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        // Turns the picture over: with a height of 4, surface row 0 (the top) lands in image row
        // 3, and row 3 in image row 0.
        std::memcpy(&out.pixels[static_cast<size_t>(out.height - 1 - y) * out.width], row,
                    static_cast<size_t>(out.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// A length of the <svg> element in pixels (96 per inch); 0 for a share of a viewport or an
// unknown unit, which leaves the size to the viewBox.
double SvgLength(std::string_view v) {
    // strtod needs a terminated string, which a view into the middle of the file is not; hence the
    // copy.
    std::string text(v);
    char* end = nullptr;
    const double n = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return 0;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back())))
        unit.pop_back();
    // Factors to pixels at 96 per inch: "72pt" is 72 x 96 / 72 = 96 and "10mm" is about 37.8. "%"
    // and "em" are not in the table and fall through to 0.
    static const std::pair<const char*, double> units[] = {
        {"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
    for (auto& [name, factor] : units)
        if (unit == name) return n * factor;
    return 0;
}

// A PNG's size from its header, before the decoder allocates its pixels.
bool CheckPngSize(const std::string& file, const std::string& bytes, std::string& error) {
    // The fixed start of a PNG: 8 signature bytes, a 4-byte chunk length, "IHDR" at 12, the width
    // at 16 and the height at 20. That is why 24 bytes are the least that can be examined.
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        error = file + ": not a PNG file";
        return false;
    }
    // Reads a big-endian number: 00 00 02 80 gives 2 x 256 + 128 = 640. Without the unsigned cast,
    // a byte such as 80 could be sign-extended and overwrite the higher bits.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
        return v;
    };
    const uint32_t w = be32(16), h = be32(20);
    // The sides stay unsigned, so a declared value above the int range counts as too large instead
    // of turning negative and passing.
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = file + ": declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels; 1 to " +
                std::to_string(kMaxImageSide) + " on each side can be decoded";
        return false;
    }
    return true;
}

// The size an SVG is drawn at (its declared size, rounded up as the rasteriser does, times the
// raster scale); false with an error when that is no size a texture can hold.
bool SvgDrawSize(const std::string& file, const std::string& bytes, float svgScale, int& w, int& h,
                 std::string& error) {
    double dw = 0, dh = 0;
    if (!SvgDeclaredSize(bytes, dw, dh)) {
        error = file + ": an SVG picture must declare its size (width and height, or a viewBox)";
        return false;
    }
    double sw = std::ceil(dw), sh = std::ceil(dh);
    // A scale of zero or less, or one within 0.0001 of 1, leaves the declared size alone.
    // LoadImageFile uses the same test to choose the rasteriser call, so the two must change
    // together. Sides of 1e9 or more skip the scaling and are refused by the limit below.
    if (svgScale > 0 && sw < 1e9 && sh < 1e9 && std::fabs(svgScale - 1.0f) > 1e-4f) {
        // In float, as the sizes of the ready-made rasters were always reckoned.
        sw = std::max(1.0, static_cast<double>(std::round(static_cast<float>(sw) * svgScale)));
        sh = std::max(1.0, static_cast<double>(std::round(static_cast<float>(sh) * svgScale)));
    }
    if (sw > kMaxImageSide || sh > kMaxImageSide) {
        char size[64];
        // The cap at 1e15 bounds the text to 16 digits a side, so both numbers fit the buffer
        // whatever the file declares.
        std::snprintf(size, sizeof size, "%.0fx%.0f", std::min(sw, 1e15), std::min(sh, 1e15));
        error = file + ": declares " + size + " pixels; at most " + std::to_string(kMaxImageSide) +
                " on each side can be drawn";
        return false;
    }
    w = static_cast<int>(sw);
    h = static_cast<int>(sh);
    return true;
}

// Gets the pixels by one of three ways: a ready-made raster of an SVG, drawing the SVG, or
// decoding a PNG. With skipRaster the ready-made one is not consulted, which MakeSvgRaster needs
// when it is about to replace it. A false return comes with error filled in.
bool LoadImageFile(const std::string& file, float svgScale, Image& out, std::string& error, bool skipRaster) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) {
        error = "cannot read " + file;
        return false;
    }
    if (bytes.empty()) {
        error = file + ": empty file";
        return false;
    }
    SDL_Surface* surface = nullptr;
    if (EndsWith(file, ".svg")) {
        if (!skipRaster) {
            std::string why;
            // The lookup carries the hash of the SVG's bytes and the scale, so a raster is matched
            // against the source as it is now. Anything but a hit goes on to drawing; a damaged
            // raster costs a warning, not the picture.
            switch (raster_cache::Read(raster_cache::PathFor(file), raster_cache::SourceHash(bytes), svgScale,
                                       out, why)) {
                case raster_cache::ReadResult::Hit:
                    return true;
                case raster_cache::ReadResult::Damaged:
                    Debug::LogWarning(why + "; drawing " + file + " instead");
                    break;
                default:
                    break;  // none made yet, or made from an older picture
            }
        }
        int w = 0, h = 0;
        // Must come before the rasteriser runs, which would otherwise allocate whatever size the
        // file declares.
        if (!SvgDrawSize(file, bytes, svgScale, w, h, error)) return false;
        // The rasteriser draws whatever a cut file still holds, without a word.
        const size_t last = bytes.find_last_not_of(" \t\r\n");
        // A root element closed in itself ("<svg ... />") has no closing tag, so a file ending in
        // "/>" counts as whole. The test for last < 1 keeps last - 1 from wrapping round.
        if (bytes.rfind("</svg") == std::string::npos &&
            (last == std::string::npos || last < 1 || bytes.compare(last - 1, 2, "/>") != 0))
            Debug::LogWarning(file + ": cut short (no closing </svg>); drawing what is there");
        // The stream reads straight from bytes without copying, so bytes must stay alive and
        // unchanged until the surface has been made.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // At another scale the picture is drawn once, at the size it ends up with.
        surface = svgScale > 0 && std::fabs(svgScale - 1.0f) > 1e-4f ? IMG_LoadSizedSVG_RW(rw, w, h)
                                                                     : IMG_LoadSVG_RW(rw);
        // The SVG calls leave the stream open, so it is closed here. The PNG branch passes 1 to
        // IMG_Load_RW, which closes it itself; closing it there again would be a double free.
        SDL_RWclose(rw);
    } else {
        if (!CheckPngSize(file, bytes, error)) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        surface = IMG_Load_RW(rw, 1);
    }
    if (!surface) {
        error = file + ": not a readable image (" + std::string(IMG_GetError()) + ")";
        return false;
    }
    bool ok = SurfaceToImage(surface, out, error);
    SDL_FreeSurface(surface);
    // SurfaceToImage doesn't know the file, so its message gets the name here.
    if (!ok) error = file + ": " + error;
    return ok;
}
}  // namespace

// As the rasteriser does, every <svg> element's width, height and viewBox replace the ones
// before; the width and height win over the viewBox.
bool SvgDeclaredSize(std::string_view text, double& width, double& height) {
    double w = 0, h = 0, viewW = 0, viewH = 0;
    bool found = false;
    // The next search starts behind the attributes already read, so a "<svg" inside a quoted value
    // is not taken for another element.
    for (size_t at = text.find("<svg"), i = 0; at != std::string_view::npos;
         at = text.find("<svg", std::max(at + 4, i))) {
        i = at + 4;
        // The name must end right after "<svg"; a longer element name that merely begins that way
        // is passed over.
        if (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '>' &&
            text[i] != '/')
            continue;
        // name="value" pairs up to the end of the tag.
        while (i < text.size() && text[i] != '>') {
            while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '/'))
                ++i;
            const size_t nameStart = i;
            while (i < text.size() && text[i] != '=' && text[i] != '>' &&
                   !std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            const std::string_view name = text.substr(nameStart, i - nameStart);
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            // An attribute without a value is dropped, and the next round starts at the name that
            // follows it.
            if (i >= text.size() || text[i] != '=') {
                if (i == nameStart && i < text.size() && text[i] != '>') ++i;
                continue;
            }
            ++i;
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            // Only quoted values are taken. An unquoted one is read as a name in the next round
            // and so has no effect.
            if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
            const char quote = text[i++];
            const size_t valueEnd = text.find(quote, i);
            // The quote is never closed: reading of this tag stops, but sizes found before it
            // still count.
            if (valueEnd == std::string_view::npos) break;
            const std::string_view value = text.substr(i, valueEnd - i);
            i = valueEnd + 1;
            if (name == "width")
                w = SvgLength(value);
            else if (name == "height")
                h = SvgLength(value);
            else if (name == "viewBox") {
                // Commas and spaces both separate the numbers, so commas become spaces for strtod:
                // "0,0,24,16" gives a width of 24 and a height of 16.
                std::string box(value);
                for (char& c : box)
                    if (c == ',') c = ' ';
                double n[4] = {0, 0, 0, 0};
                const char* p = box.c_str();
                int got = 0;
                for (char* end = nullptr; got < 4; ++got, p = end) {
                    n[got] = std::strtod(p, &end);
                    // Leaves before got is raised, so got counts only numbers really read. With
                    // fewer than four, the sizes from an earlier viewBox stay.
                    if (end == p) break;
                }
                if (got == 4) {
                    viewW = n[2];
                    viewH = n[3];
                }
            }
        }
        found = true;
    }
    // A zero (or a share of the viewport) leaves the side to the viewBox; a negative one is
    // no size.
    width = w != 0 ? w : viewW;
    height = h != 0 ? h : viewH;
    // strtod also accepts "inf" and "nan", hence the finite test; callers can rely on two positive
    // finite sides after true.
    return found && std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// The ordinary way in: ready-made rasters may be used.
bool LoadImageFile(const std::string& file, float svgScale, Image& out, std::string& error) {
    return LoadImageFile(file, svgScale, out, error, false);
}

// ---- colours and textures -------------------------------------------------------------

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
    // Without the clamp a channel could leave 0..255, and converting such a float to uint8_t is
    // undefined. The fraction is cut off, not rounded: halfway from 0 to 255 is 127.
    t = Mathf::Clamp01(t);
    auto ch = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(static_cast<float>(a) +
                                    (static_cast<float>(b) - static_cast<float>(a)) * t);
    };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
}

Texture2D::Texture2D(int width, int height, Color32 fill) {
    Resize(width, height, fill);
}

Texture2D::~Texture2D() {
    detail::ForgetTexture(this);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // An empty texture has a side of 0, which would give the clamps below an upper bound of -1,
    // under their lower one.
    if (pixels_.empty()) return {};
    // Reads outside the texture take the nearest edge pixel, so x = -1 reads column 0. Writes in
    // SetPixel32 are dropped instead.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

Color Texture2D::GetPixel(int x, int y) const {
    return GetPixel32(x, y);
}

// Leaves version_ alone, as SetPixels32 and ReadPixels do; Apply marks the change once after a
// series of writes.
void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Texture2D::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, Color32(c));
}

void Texture2D::SetPixels32(const std::vector<Color32>& px) {
    // The list must hold exactly width x height pixels. Any other length changes nothing, so
    // pixels_ keeps agreeing with width_ and height_, on which every index here relies.
    if (px.size() != pixels_.size()) {
        Debug::LogError("Texture2D '" + name + "': SetPixels32 needs " + std::to_string(pixels_.size()) +
                        " pixels, got " + std::to_string(px.size()));
        return;
    }
    pixels_ = px;
}

// Old contents are not kept: all pixels become fill. Sizes are limited silently, so -5 gives an
// empty texture and 10000 gives 8192; callers should read the size back.
void Texture2D::Resize(int width, int height, Color32 fill) {
    width_ = std::clamp(width, 0, kMaxImageSide);
    height_ = std::clamp(height, 0, kMaxImageSide);
    pixels_.assign(static_cast<size_t>(width_) * height_, fill);
    ++version_;
}

void Texture2D::Apply() {
    ++version_;
}

// Fetches the whole frame from the backend, however small the source, then copies the wanted part.
// Rows are taken in the order the backend gives them, without turning over. Version_ is not
// raised, so Apply has to follow.
bool Texture2D::ReadPixels(Rect source, int destX, int destY) {
    RenderBackend* b = Graphics::backend();
    std::vector<Color32> px;
    int w = 0, h = 0;
    if (!b || !b->ReadPixels(px, w, h)) {
        Debug::LogError("Texture2D.ReadPixels: nothing has been drawn to read from");
        return false;
    }
    // The corner is rounded down and the size to the nearest: x = 10.7 with width 3.6 reads
    // columns 10 to 13.
    int sx = Mathf::FloorToInt(source.x), sy = Mathf::FloorToInt(source.y);
    int sw = Mathf::RoundToInt(source.width), sh = Mathf::RoundToInt(source.height);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            int fx = sx + x, fy = sy + y;
            // Source pixels outside the frame are skipped, so the texture keeps what it had there;
            // SetPixel32 drops those that fall outside the texture.
            if (fx < 0 || fy < 0 || fx >= w || fy >= h) continue;
            SetPixel32(destX + x, destY + y, px[static_cast<size_t>(fy) * w + fx]);
        }
    return true;
}

bool Texture2D::SavePNG(const std::string& file) const {
    std::string error;
    if (!SavePixelsPNG(file, pixels_.data(), width_, height_, error)) {
        Debug::LogError("Texture2D '" + name + "': " + error);
        return false;
    }
    return true;
}

// Null means failure, already logged here. The scale affects SVG files only. The name is the file
// name without its last extension.
std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& file, float svgScale) {
    Image img;
    std::string error;
    if (!LoadImageFile(file, svgScale, img, error)) {
        Debug::LogError(error);
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>();
    t->width_ = img.width;
    t->height_ = img.height;
    t->pixels_ = std::move(img.pixels);
    t->name = std::filesystem::path(file).stem().string();
    return t;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> tex, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    // The name has to be read before the pointer is moved away on the next line. A null texture is
    // accepted and leaves the name as it was.
    if (tex) s->name = tex->name;
    s->texture = std::move(tex);
    s->rect = rect;
    s->pivot = pivot;
    // Written as "> 0" so that NaN also falls back to 100, along with zero and negative values.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

// ---- loaders --------------------------------------------------------------------------

namespace {

// Import settings of an image: "<stem>.sprite.json" beside it.
struct SpriteSettings {
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // In the order left, bottom, right, top, in pixels before the raster scale; LoadSprite
    // multiplies it.
    Vector4 border;
    float scale = 1.0f;
};

// For "hero.png" this looks for "hero.sprite.json". No such file is normal and gives the defaults
// without a message. Keys it doesn't know are ignored, unlike in LoadMaterial.
SpriteSettings ReadSidecar(const std::filesystem::path& image) {
    SpriteSettings s;
    auto sidecar = image.parent_path() / (image.stem().string() + ".sprite.json");
    std::error_code ec;
    // The overload with an error code reports trouble as "not a file" instead of throwing, which
    // matters because this is outside the try.
    if (!std::filesystem::is_regular_file(sidecar, ec)) return s;
    std::ifstream in(sidecar);
    try {
        auto j = nlohmann::json::parse(in);
        auto num = [](const nlohmann::json& v, const char* what) {
            float f = 0;
            if (!AsFloat(v, f))
                throw std::runtime_error(std::string(what) + " must be a number within range");
            return f;
        };
        if (j.contains("pivot")) {
            auto& p = j.at("pivot");
            if (!p.is_array() || p.size() != 2) throw std::runtime_error("pivot must be [x, y]");
            s.pivot = {num(p[0], "pivot"), num(p[1], "pivot")};
        }
        if (j.contains("pixelsPerUnit")) {
            s.pixelsPerUnit = num(j.at("pixelsPerUnit"), "pixelsPerUnit");
            if (s.pixelsPerUnit <= 0) throw std::runtime_error("pixelsPerUnit must be positive");
        }
        if (j.contains("border")) {
            auto& b = j.at("border");
            if (!b.is_array() || b.size() != 4)
                throw std::runtime_error("border must be [left, bottom, right, top]");
            s.border = {num(b[0], "border"), num(b[1], "border"), num(b[2], "border"), num(b[3], "border")};
        }
        if (j.contains("scale")) {
            s.scale = num(j.at("scale"), "scale");
            // The scale multiplies the raster's sides, so memory grows with its square: 16 means
            // 256 times the pixels.
            if (s.scale <= 0 || s.scale > 16) throw std::runtime_error("scale must be in (0, 16]");
        }
    } catch (const std::exception& e) {
        Debug::LogError(sidecar.string() + ": " + e.what() + "; using default sprite settings");
        // A fresh object, not s, because s may already hold the values read before the bad one.
        return SpriteSettings{};
    }
    return s;
}

// Of the sidecar only the scale concerns a texture; pivot, border and pixels per unit are applied
// by LoadSprite.
std::shared_ptr<Resource> LoadTexture(const std::filesystem::path& file, const std::string&) {
    SpriteSettings s = ReadSidecar(file);
    return Texture2D::FromFile(file.string(), s.scale);
}

std::shared_ptr<Resource> LoadSprite(const std::filesystem::path& file, const std::string& path) {
    SpriteSettings s = ReadSidecar(file);
    // The texture is the store's own, so a texture and a sprite of one file share pixels.
    auto tex = std::dynamic_pointer_cast<Texture2D>(Resources::Store().Load(typeid(Texture2D), path, false));
    if (!tex) return nullptr;
    // A raster scale changes resolution, not the size in the world.
    auto sprite =
        Sprite::Create(tex, Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                       s.pivot, s.pixelsPerUnit * s.scale);
    sprite->border = {s.border.x * s.scale, s.border.y * s.scale, s.border.z * s.scale, s.border.w * s.scale};
    return sprite;
}

// Stricter than the sidecar: a wrong type or an unknown key rejects the whole material, with one
// logged message and a null result, so no half-read material gets out. A file that can't be opened
// ends the same way, as parsing its stream throws.
std::shared_ptr<Resource> LoadMaterial(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file);
    auto m = std::make_shared<Material>();
    auto texture = [&](const nlohmann::json& v, const char* what) -> std::shared_ptr<Texture2D> {
        if (!v.is_string()) throw std::runtime_error(std::string(what) + " must be a resource path");
        // When the store gives back no texture the field stays null and the material still loads;
        // only a value that is not a string is an error here.
        auto t = std::dynamic_pointer_cast<Texture2D>(
            Resources::Store().Load(typeid(Texture2D), v.get<std::string>()));
        return t;
    };
    try {
        auto j = nlohmann::json::parse(in);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "mainTexture") {
                m->mainTexture = texture(*it, "mainTexture");
            } else if (k == "eraseMask") {
                m->eraseMask = texture(*it, "eraseMask");
            } else if (k == "color") {
                auto& c = *it;
                if (!c.is_array() || (c.size() != 3 && c.size() != 4))
                    throw std::runtime_error("color must be [r, g, b] or [r, g, b, a]");
                // Alpha starts at 1, so [1, 0.5, 0] gives an opaque colour and a fourth number
                // replaces it.
                float v[4] = {0, 0, 0, 1};
                for (size_t i = 0; i < c.size(); ++i)
                    if (!AsFloat(c[i], v[i])) throw std::runtime_error("color must be numbers");
                m->color = Color(v[0], v[1], v[2], v[3]);
            } else if (k == "floats") {
                if (!it->is_object()) throw std::runtime_error("floats must be an object of numbers");
                for (auto f = it->begin(); f != it->end(); ++f) {
                    float v = 0;
                    if (!AsFloat(*f, v))
                        throw std::runtime_error("floats." + f.key() + " must be a number within range");
                    m->SetFloat(f.key(), v);
                }
            } else {
                throw std::runtime_error("unknown key \"" + k + "\"");
            }
        }
    } catch (const std::exception& e) {
        Debug::LogError(file.string() + ": " + e.what());
        return nullptr;
    }
    (void)path;
    return m;
}

}  // namespace

// Images are registered for two types, so the type asked for decides whether a file becomes a
// texture or a sprite. Until this has run, the store has none of these loaders.
void RegisterTexture() {
    ResourceStore::RegisterLoader(typeid(Texture2D), {".png", ".svg"}, LoadTexture);
    ResourceStore::RegisterLoader(typeid(Sprite), {".png", ".svg"}, LoadSprite);
    ResourceStore::RegisterLoader(typeid(Material), {".mat.json"}, LoadMaterial);
}

// Brings the ready-made raster of one SVG up to date: reads the source, returns early if the
// stored raster matches, otherwise draws and writes it. On Failed, error says why.
RasterMade MakeSvgRaster(const std::filesystem::path& svg, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(svg.string(), bytes)) {
        error = "cannot read " + svg.string();
        return RasterMade::Failed;
    }
    // The scale comes from the same sidecar that LoadTexture reads, so the raster is stored under
    // the scale that loading will ask for.
    const float scale = ReadSidecar(svg).scale;
    const uint64_t hash = raster_cache::SourceHash(bytes);
    const std::string target = raster_cache::PathFor(svg.string());
    Image img;
    std::string why;
    // The reason for a miss or damage is dropped, since either way the raster is made anew.
    if (raster_cache::Read(target, hash, scale, img, why) == raster_cache::ReadResult::Hit)
        return RasterMade::UpToDate;
    // Passing true forces a drawing from the SVG itself.
    if (!LoadImageFile(svg.string(), scale, img, error, true)) return RasterMade::Failed;
    return raster_cache::Write(target, hash, scale, img, error) ? RasterMade::Made : RasterMade::Failed;
}

}  // namespace engine
