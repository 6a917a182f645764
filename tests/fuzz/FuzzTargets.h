#pragma once
// The readers the fuzz targets feed with random bytes. Each entry reads one input as its
// reader would read a file and must never crash, hang, leak or trip a sanitizer, whatever
// the bytes. The regression tests replay the inputs that once did.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the folder of its seed corpus and of its regression inputs
    Entry entry;
};

// Scene files and templates (each input read as both).
int SceneFile(const uint8_t* data, size_t size);
// The preferences file.
int Prefs(const uint8_t* data, size_t size);
// Text tables: JSON, XML and the comma form (each input read as all three).
int TextTable(const uint8_t* data, size_t size);
// Timed input scripts.
int InputScript(const uint8_t* data, size_t size);
// The framework settings record.
int Settings(const uint8_t* data, size_t size);
// Skeletons, animator controllers and animation clips (each input read as all three).
int AnimationFiles(const uint8_t* data, size_t size);

// Store answers: developer and application pages of both stores, the lookup answer and the
// last-page cache record (each input read as all of them).
int StorePage(const uint8_t* data, size_t size);

// The size an SVG picture declares in its header.
int SvgSize(const uint8_t* data, size_t size);

const std::vector<Target>& Targets();

}  // namespace fuzz
