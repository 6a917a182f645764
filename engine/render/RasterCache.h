#pragma once
// Ready-made pixels of SVG art. Rasterising vector art is by far the slowest part of loading a
// scene, so the content build keeps each SVG's pixels beside it as "<name>.svg.raster", keyed
// by a hash of the SVG's bytes and the raster scale: a changed picture or scale is simply a
// miss, and the loader draws the SVG as before. The pixels are stored losslessly with a small
// run-and-difference code that suits flat art and decodes in a few milliseconds.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Image.h"

namespace engine::raster_cache {

std::string PathFor(const std::string& svgFile);
uint64_t SourceHash(std::string_view svgBytes);

enum class ReadResult { Hit, Missing, Stale, Damaged };
// Hit fills `out`; Damaged says what is wrong in `error`; Missing and Stale leave both alone.
ReadResult Read(const std::string& file, uint64_t sourceHash, float scale, Image& out, std::string& error);
// Writes through a temporary file and a rename, so a reader never sees half a raster.
bool Write(const std::string& file, uint64_t sourceHash, float scale, const Image& image, std::string& error);

// The codec alone (for the tests and the benchmark).
std::string Encode(const Image& image);
bool Decode(std::string_view bytes, int width, int height, Image& out, std::string& error);

}  // namespace engine::raster_cache
