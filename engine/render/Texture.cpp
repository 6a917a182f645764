// Textures, sprites and materials: CPU pixels, image files and the resource loaders.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Image.h"
#include "engine/render/RasterCache.h"
#include "engine/render/Render.h"

namespace engine {

namespace {
constexpr int kMaxImageSide = 8192;

bool ReadWholeFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Copies a surface (any format) into bottom-row-first RGBA pixels.
bool SurfaceToImage(SDL_Surface* surface, Image& out, std::string& error) {
    if (surface->w <= 0 || surface->h <= 0 || surface->w > kMaxImageSide || surface->h > kMaxImageSide) {
        error = "image size " + std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                " is out of range";
        return false;
    }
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
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::memcpy(&out.pixels[static_cast<size_t>(out.height - 1 - y) * out.width], row,
                    static_cast<size_t>(out.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}
}  // namespace

namespace {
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
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        surface = IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
        if (surface && svgScale > 0 && std::fabs(svgScale - 1.0f) > 1e-4f) {
            int w = std::max(1, static_cast<int>(std::lround(surface->w * svgScale)));
            int h = std::max(1, static_cast<int>(std::lround(surface->h * svgScale)));
            SDL_FreeSurface(surface);
            surface = nullptr;
            if (w <= kMaxImageSide && h <= kMaxImageSide) {
                rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
                surface = IMG_LoadSizedSVG_RW(rw, w, h);
                SDL_RWclose(rw);
            } else {
                error = file + ": scaled size " + std::to_string(w) + "x" + std::to_string(h) +
                        " is out of range";
                return false;
            }
        }
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        surface = IMG_Load_RW(rw, 1);
    }
    if (!surface) {
        error = file + ": not a readable image (" + std::string(IMG_GetError()) + ")";
        return false;
    }
    bool ok = SurfaceToImage(surface, out, error);
    SDL_FreeSurface(surface);
    if (!ok) error = file + ": " + error;
    return ok;
}
}  // namespace

bool LoadImageFile(const std::string& file, float svgScale, Image& out, std::string& error) {
    return LoadImageFile(file, svgScale, out, error, false);
}

// ---- colours and textures -------------------------------------------------------------

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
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
    if (pixels_.empty()) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

Color Texture2D::GetPixel(int x, int y) const {
    return GetPixel32(x, y);
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Texture2D::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, Color32(c));
}

void Texture2D::SetPixels32(const std::vector<Color32>& px) {
    if (px.size() != pixels_.size()) {
        Debug::LogError("Texture2D '" + name + "': SetPixels32 needs " + std::to_string(pixels_.size()) +
                        " pixels, got " + std::to_string(px.size()));
        return;
    }
    pixels_ = px;
}

void Texture2D::Resize(int width, int height, Color32 fill) {
    width_ = std::clamp(width, 0, kMaxImageSide);
    height_ = std::clamp(height, 0, kMaxImageSide);
    pixels_.assign(static_cast<size_t>(width_) * height_, fill);
    ++version_;
}

void Texture2D::Apply() {
    ++version_;
}

bool Texture2D::ReadPixels(Rect source, int destX, int destY) {
    RenderBackend* b = Graphics::backend();
    std::vector<Color32> px;
    int w = 0, h = 0;
    if (!b || !b->ReadPixels(px, w, h)) {
        Debug::LogError("Texture2D.ReadPixels: nothing has been drawn to read from");
        return false;
    }
    int sx = Mathf::FloorToInt(source.x), sy = Mathf::FloorToInt(source.y);
    int sw = Mathf::RoundToInt(source.width), sh = Mathf::RoundToInt(source.height);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            int fx = sx + x, fy = sy + y;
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
    if (tex) s->name = tex->name;
    s->texture = std::move(tex);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

// ---- loaders --------------------------------------------------------------------------

namespace {

// Import settings of an image: "<stem>.sprite.json" beside it.
struct SpriteSettings {
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    Vector4 border;
    float scale = 1.0f;
};

SpriteSettings ReadSidecar(const std::filesystem::path& image) {
    SpriteSettings s;
    auto sidecar = image.parent_path() / (image.stem().string() + ".sprite.json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sidecar, ec)) return s;
    std::ifstream in(sidecar);
    try {
        auto j = nlohmann::json::parse(in);
        auto num = [](const nlohmann::json& v, const char* what) {
            if (!v.is_number()) throw std::runtime_error(std::string(what) + " must be a number");
            return v.get<float>();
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
            if (s.scale <= 0 || s.scale > 16) throw std::runtime_error("scale must be in (0, 16]");
        }
    } catch (const std::exception& e) {
        Debug::LogError(sidecar.string() + ": " + e.what() + "; using default sprite settings");
        return SpriteSettings{};
    }
    return s;
}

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

std::shared_ptr<Resource> LoadMaterial(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file);
    auto m = std::make_shared<Material>();
    auto texture = [&](const nlohmann::json& v, const char* what) -> std::shared_ptr<Texture2D> {
        if (!v.is_string()) throw std::runtime_error(std::string(what) + " must be a resource path");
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
                m->color = Color(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                                 c.size() == 4 ? c[3].get<float>() : 1.0f);
            } else if (k == "floats") {
                if (!it->is_object()) throw std::runtime_error("floats must be an object of numbers");
                for (auto f = it->begin(); f != it->end(); ++f) {
                    if (!f->is_number()) throw std::runtime_error("floats." + f.key() + " must be a number");
                    m->SetFloat(f.key(), f->get<float>());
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

const bool registered = [] {
    ResourceStore::RegisterLoader(typeid(Texture2D), {".png", ".svg"}, LoadTexture);
    ResourceStore::RegisterLoader(typeid(Sprite), {".png", ".svg"}, LoadSprite);
    ResourceStore::RegisterLoader(typeid(Material), {".mat.json"}, LoadMaterial);
    return true;
}();

}  // namespace

RasterMade MakeSvgRaster(const std::filesystem::path& svg, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(svg.string(), bytes)) {
        error = "cannot read " + svg.string();
        return RasterMade::Failed;
    }
    const float scale = ReadSidecar(svg).scale;
    const uint64_t hash = raster_cache::SourceHash(bytes);
    const std::string target = raster_cache::PathFor(svg.string());
    Image img;
    std::string why;
    if (raster_cache::Read(target, hash, scale, img, why) == raster_cache::ReadResult::Hit)
        return RasterMade::UpToDate;
    if (!LoadImageFile(svg.string(), scale, img, error, true)) return RasterMade::Failed;
    return raster_cache::Write(target, hash, scale, img, error) ? RasterMade::Made : RasterMade::Failed;
}

}  // namespace engine
