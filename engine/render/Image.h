#pragma once
// Image files: decoding PNG and SVG into pixels (SDL2_image) and encoding pixels as PNG.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Render.h"

namespace engine {

// Pixels bottom row first.
struct Image {
    int width = 0, height = 0;
    std::vector<Color32> pixels;
};

// Decodes a PNG or an SVG (rasterised at its natural size times svgScale, or taken from its
// ready-made raster when that was made from the same picture at the same scale); false with
// `error`.
bool LoadImageFile(const std::string& file, float svgScale, Image& out, std::string& error);
// The size in pixels an SVG declares, read from its <svg> element (width and height, else the
// viewBox) before anything is decoded or drawn: the rasteriser learns a picture's size only by
// allocating it. False when the text declares no size.
bool SvgDeclaredSize(std::string_view text, double& width, double& height);
// Makes (or keeps, when up to date) the ready-made raster of an SVG at its sprite settings'
// scale, for the content build.
enum class RasterMade { Made, UpToDate, Failed };
RasterMade MakeSvgRaster(const std::filesystem::path& svg, std::string& error);
// Pixels (bottom row first) as a PNG file's bytes; false with `error`.
bool EncodePNG(const Color32* pixels, int width, int height, std::string& out, std::string& error);
// Writes pixels (bottom row first) as a PNG, creating the folder; false with `error`.
bool SavePixelsPNG(const std::string& file, const Color32* pixels, int width, int height, std::string& error);

namespace detail {
// The backends forget their copies of a texture that goes away.
void ForgetTexture(const Texture2D* texture);
}  // namespace detail

}  // namespace engine
