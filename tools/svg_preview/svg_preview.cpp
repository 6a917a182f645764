// svg_preview: rasterises SVG art the way the game does (SDL2_image) and writes PNGs, so an
// artist can see what the built-in rasteriser makes of a drawing.
//
//   svg_preview IN.svg OUT.png [--scale S] [--bg RRGGBB|checker]
//   svg_preview --sheet OUT.png [--bg RRGGBB|checker] [--cell PX] [--cols N] IN.svg...
//   svg_preview --bounds IN.svg...
//
// A sheet lays the images out in a grid, each scaled down (never up) to fit its cell, in the
// order given; the index of every cell is printed so a file can be found on the sheet.
// --bounds prints, per file, the box (x y w h, top-left origin) of the pixels that are not
// fully transparent, so a part can be cropped to what it draws.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Plain white unless set otherwise. When checker is true, Fill ignores the colour.
struct Background {
    bool checker = false;
    Uint8 r = 255, g = 255, b = 255;
};

// Accepts "checker" or exactly six hex digits; on false, bg is left as it was. The digits are
// checked first because strtoul alone would also take signs, leading spaces and a 0x prefix.
// FF8000 gives r 255, g 128, b 0, as each cast keeps only the low eight bits.
bool ParseBackground(const std::string& s, Background& bg) {
    if (s == "checker") {
        bg.checker = true;
        return true;
    }
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    bg.r = Uint8(v >> 16);
    bg.g = Uint8(v >> 8);
    bg.b = Uint8(v);
    return true;
}

void Fill(SDL_Surface* s, const Background& bg) {
    if (!bg.checker) {
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, bg.r, bg.g, bg.b, 255));
        return;
    }
    const int tile = 16;
    for (int y = 0; y < s->h; y += tile)
        for (int x = 0; x < s->w; x += tile) {
            SDL_Rect r{x, y, tile, tile};
            // Neighbouring tiles differ in the parity of column plus row: the tile at x 16, y 0
            // gives 1 and the darker 200, the one at 16, 16 gives 2 and 240. SDL clips tiles that
            // stick out past the right or bottom edge.
            Uint8 c = ((x / tile + y / tile) % 2) ? 200 : 240;
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c, c, c, 255));
        }
}

// Returns a new surface the caller must free, or null when loading or conversion fails. Any scale
// other than 1 goes through the SVG-only loader, so it works for SVG files alone.
SDL_Surface* LoadRgba(const std::string& file, float scale) {
    SDL_Surface* img = nullptr;
    if (scale != 1.0f) {
        // Natural size first, then rasterise again at the scaled size.
        SDL_Surface* probe = IMG_Load(file.c_str());
        if (!probe) return nullptr;
        // Adding a half rounds to the nearest pixel: 100x51 at scale 0.5 becomes 50x26.
        int w = int(probe->w * scale + 0.5f), h = int(probe->h * scale + 0.5f);
        SDL_FreeSurface(probe);
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        if (!rw) return nullptr;
        img = IMG_LoadSizedSVG_RW(rw, w, h);
        // The sized loader does not close the stream it reads, so it is closed here whether or not
        // loading worked.
        SDL_RWclose(rw);
    } else {
        img = IMG_Load(file.c_str());
    }
    if (!img) return nullptr;
    // RGBA32 puts the bytes in the order R, G, B, A on any machine. OpaqueBounds relies on this
    // when it reads alpha as the fourth byte of a pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    return rgba;
}

SDL_Surface* NewCanvas(int w, int h, const Background& bg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) Fill(s, bg);
    return s;
}

// Box of the pixels with alpha above zero; false when nothing is drawn.
bool OpaqueBounds(SDL_Surface* s, SDL_Rect& box) {
    // The minimums start past the far edges and the maximums at -1, so the first visible pixel
    // sets all four. A maxX still below zero afterwards means that no pixel was visible.
    int minX = s->w, minY = s->h, maxX = -1, maxY = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond its w * 4 bytes
        // of pixels.
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    SDL_UnlockSurface(s);
    if (maxX < 0) return false;
    // Both ends are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    box = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    return true;
}

// A file that fails to load is reported and the rest still run, with exit code 1 at the end. A
// drawing with no visible pixel is not a failure; it prints "empty" in place of a box.
int Bounds(const std::vector<std::string>& inputs) {
    int failed = 0;
    for (const auto& in : inputs) {
        SDL_Surface* img = LoadRgba(in, 1.0f);
        SDL_Rect box{};
        if (!img) {
            std::fprintf(stderr, "svg_preview: cannot load %s: %s\n", in.c_str(), IMG_GetError());
            ++failed;
        } else if (OpaqueBounds(img, box)) {
            std::printf("%d %d %d %d %s\n", box.x, box.y, box.w, box.h, in.c_str());
        } else {
            std::printf("empty %s\n", in.c_str());
        }
        if (img) SDL_FreeSurface(img);
    }
    return failed ? 1 : 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: svg_preview IN.svg OUT.png [--scale S] [--bg RRGGBB|checker]\n"
                 "       svg_preview --sheet OUT.png [--bg RRGGBB|checker] [--cell PX] [--cols N] IN.svg...\n"
                 "       svg_preview --bounds IN.svg...\n");
    return 2;
}

// A null bg keeps the picture's transparency in the PNG; otherwise it is drawn over an opaque
// canvas of the same size.
int Single(const std::string& in, const std::string& out, float scale, const Background* bg) {
    SDL_Surface* img = LoadRgba(in, scale);
    if (!img) {
        std::fprintf(stderr, "svg_preview: cannot load %s: %s\n", in.c_str(), IMG_GetError());
        return 1;
    }
    SDL_Surface* result = img;
    if (bg) {
        result = NewCanvas(img->w, img->h, *bg);
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(img, nullptr, result, nullptr);
        // From here result is the canvas and img is done with. Without a background result is img
        // itself, so the single free at the end covers both cases.
        SDL_FreeSurface(img);
    }
    std::printf("%s: %dx%d\n", in.c_str(), result->w, result->h);
    int rc = IMG_SavePNG(result, out.c_str()) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "svg_preview: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    SDL_FreeSurface(result);
    return rc;
}

int Sheet(const std::string& out, const std::vector<std::string>& inputs, int cell, int cols,
          const Background& bg) {
    if (inputs.empty()) return Usage();
    // No more columns than pictures, and at least one, so a --cols of 0 or less still gives a
    // valid grid: 3 pictures with the default 8 columns make 3.
    cols = std::max(1, std::min(cols, int(inputs.size())));
    const int pad = 8;
    // Division rounded up: 10 pictures in 8 columns need (10 + 7) / 8 = 2 rows.
    int rows = (int(inputs.size()) + cols - 1) / cols;
    // Each cell brings its own padding and one more closes the far edge. With 200-pixel cells, 8
    // columns and 2 rows make 1672x424.
    SDL_Surface* sheet = NewCanvas(cols * (cell + pad) + pad, rows * (cell + pad) + pad, bg);
    if (!sheet) {
        std::fprintf(stderr, "svg_preview: %s\n", SDL_GetError());
        return 1;
    }
    int failed = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SDL_Surface* img = LoadRgba(inputs[i], 1.0f);
        if (!img) {
            std::fprintf(stderr, "svg_preview: cannot load %s: %s\n", inputs[i].c_str(), IMG_GetError());
            ++failed;
            // The cell stays blank, but the index still advances, so later pictures keep the
            // positions their numbers give.
            continue;
        }
        // The tighter side decides, and 1 is the upper limit: a 400x100 picture in a 200 cell gets
        // min(0.5, 2) = 0.5 and becomes 200x50, while a 100x100 one keeps its size.
        float k = std::min(1.0f, std::min(float(cell) / img->w, float(cell) / img->h));
        // A very long, thin picture could truncate to zero on its short side; one pixel is the
        // least.
        int w = std::max(1, int(img->w * k)), h = std::max(1, int(img->h * k));
        if (k < 1.0f) {
            // Rasterise again at the cell's size rather than shrinking pixels, as the game would.
            SDL_Surface* sized = LoadRgba(inputs[i], k);
            if (sized) {
                SDL_FreeSurface(img);
                img = sized;
                // The size is read back from the new surface, because LoadRgba rounds to nearest
                // while the estimate above truncates. Setting k to 1 selects the plain blit below.
                // If the second load fails, the first surface and k stay, and the blit scales the
                // pixels instead.
                w = img->w;
                h = img->h;
                k = 1.0f;
            }
        }
        // With 200-pixel cells and 8 columns, index 9 is row 1, column 1, with its corner at 8 +
        // 208 = 216 both ways. The next line centres the picture in the cell, so a 200x50 one
        // starts 75 pixels lower.
        int cx = pad + int(i % cols) * (cell + pad), cy = pad + int(i / cols) * (cell + pad);
        SDL_Rect dst{cx + (cell - w) / 2, cy + (cell - h) / 2, w, h};
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        if (k < 1.0f)
            SDL_BlitScaled(img, nullptr, sheet, &dst);
        else
            SDL_BlitSurface(img, nullptr, sheet, &dst);
        std::printf("%3zu (row %zu, col %zu) %s\n", i, i / cols, i % cols, inputs[i].c_str());
        SDL_FreeSurface(img);
    }
    int rc = IMG_SavePNG(sheet, out.c_str()) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "svg_preview: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    SDL_FreeSurface(sheet);
    return rc || failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool sheet = false, bounds = false;
    float scale = 1.0f;
    int cell = 200, cols = 8;
    Background bg;
    bool haveBg = false;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last without its value matches none of the value branches and falls
        // through to the "--" case, which prints the usage.
        bool hasValue = i + 1 < args.size();
        if (a == "--sheet") {
            sheet = true;
        } else if (a == "--bounds") {
            bounds = true;
        } else if (a == "--scale" && hasValue) {
            scale = std::strtof(args[++i].c_str(), nullptr);
            // Text that is not a number parses as 0 and is refused here; the negated test also
            // refuses NaN.
            if (!(scale > 0.0f)) return Usage();
        } else if (a == "--cell" && hasValue) {
            cell = std::atoi(args[++i].c_str());
            if (cell < 8) return Usage();
        } else if (a == "--cols" && hasValue) {
            cols = std::atoi(args[++i].c_str());
        } else if (a == "--bg" && hasValue) {
            if (!ParseBackground(args[++i], bg)) return Usage();
            haveBg = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    // No SDL subsystem is asked for, since surfaces and image files need no display.
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "svg_preview: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int rc;
    // --bounds wins if --sheet is given too. The scale reaches only the single-picture mode.
    if (bounds) {
        rc = positional.empty() ? Usage() : Bounds(positional);
    } else if (sheet) {
        if (positional.empty()) return Usage();
        std::string out = positional.front();
        positional.erase(positional.begin());
        // The first name was the output; the remaining ones are the pictures, in grid order.
        // Without --bg a sheet gets the checker, whereas a single picture stays transparent.
        rc = Sheet(out, positional, cell, cols, haveBg ? bg : Background{true});
    } else {
        if (positional.size() != 2) return Usage();
        rc = Single(positional[0], positional[1], scale, haveBg ? &bg : nullptr);
    }
    IMG_Quit();
    SDL_Quit();
    return rc;
}
