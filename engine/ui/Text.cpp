/*
 * Turns strings into textures with SDL_ttf and shows them through the Text component. Text is
 * parsed into styled spans, flattened to characters, laid out into lines of positioned glyphs, and
 * then drawn into at most two layers: white glyphs that take the component's colour, and glyphs
 * coloured by tags. Layout works in pixels with y growing downward, while settings and
 * measurements are in UI units, and the scale converts between them. Faces are cached for the
 * whole process and rendered texts per world, so unchanged text is not drawn again each frame.
 */
#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiState.h"

namespace engine {
using ui::FontStyle;
using ui::HorizontalWrapMode;
using ui::VerticalWrapMode;
template <>
struct EnumNames<FontStyle> {
    static constexpr std::array<std::pair<FontStyle, std::string_view>, 4> values{
        {{FontStyle::Normal, "Normal"},
         {FontStyle::Bold, "Bold"},
         {FontStyle::Italic, "Italic"},
         {FontStyle::BoldAndItalic, "BoldAndItalic"}}};
};
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr std::array<std::pair<HorizontalWrapMode, std::string_view>, 2> values{
        {{HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"}}};
};
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr std::array<std::pair<VerticalWrapMode, std::string_view>, 2> values{
        {{VerticalWrapMode::Truncate, "Truncate"}, {VerticalWrapMode::Overflow, "Overflow"}}};
};
}  // namespace engine

namespace engine::ui {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which plain
// char can give for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// ---- faces ------------------------------------------------------------------------------

struct Face {
    // Null marks a file that failed to open; the entry stays in the cache as a record of the
    // failure.
    TTF_Font* font = nullptr;
    int ascent = 0, lineSkip = 0;
};

// The check runs once and its result is kept, so a failed start is logged a single time and not
// retried. TTF_WasInit covers a library that other code has already started.
bool TtfReady() {
    static const bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Debug::LogError(std::string("text: the font library did not start: ") + TTF_GetError());
        return false;
    }();
    return ok;
}

// Open faces by file, pixel size and synthesised style; shared by every world (fonts are files).
struct FaceCache {
    // Glyphs and layouts keep pointers to these faces. A std::map does not move its elements on
    // insertion, so the pointers stay valid as more faces are opened.
    std::map<std::tuple<std::string, int, int>, Face> faces;
    ~FaceCache() {
        for (auto& [key, f] : faces)
            if (f.font) TTF_CloseFont(f.font);
    }
};
std::map<std::tuple<std::string, int, int>, Face>& Faces() {
    static FaceCache cache;
    return cache.faces;
}

// Returns null for an empty name, a library that did not start or a file that cannot be opened.
// Sizes are clamped before the key is built, so requests for 600 and 512 pixels share one face.
const Face* OpenFace(const std::string& file, int px, int synth) {
    if (file.empty() || !TtfReady()) return nullptr;
    px = std::clamp(px, 1, 512);
    auto key = std::make_tuple(file, px, synth);
    auto& faces = Faces();
    if (auto it = faces.find(key); it != faces.end()) return it->second.font ? &it->second : nullptr;
    Face f;
    f.font = TTF_OpenFont(file.c_str(), px);
    if (!f.font) {
        // Reported by file name rather than by key, so a bad file requested at many sizes is
        // logged once.
        static std::set<std::string> reported;
        if (reported.insert(file).second)
            Debug::LogError("text: cannot open font '" + file + "': " + TTF_GetError());
    } else {
        if (synth) TTF_SetFontStyle(f.font, synth);
        f.ascent = TTF_FontAscent(f.font);
        // Takes the larger value, so that lines do not overlap when a font reports a skip smaller
        // than its height.
        f.lineSkip = std::max(TTF_FontLineSkip(f.font), TTF_FontHeight(f.font));
    }
    auto& slot = faces[key];
    slot = f;
    return slot.font ? &slot : nullptr;
}

// Prefers the font's own file for the style and otherwise synthesises the style from the regular
// file. A font with only regular and bold files draws bold italic from the regular one with both
// styles synthesised; the bold file is not used for it.
const Face* FaceFor(const Font& font, bool bold, bool italic, int px) {
    const std::string& file = bold && italic ? font.boldItalicFile
                              : bold         ? font.boldFile
                              : italic       ? font.italicFile
                                             : font.regularFile;
    if (!file.empty())
        if (const Face* f = OpenFace(file, px, 0)) return f;
    int synth = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    return OpenFace(font.regularFile, px, synth);
}

bool Provided(const Face* f, char32_t c) {
    return f && TTF_GlyphIsProvided32(f->font, static_cast<Uint32>(c));
}

// Punctuation of the wide scripts has a narrow twin that reads the same; a font without the
// wide form shows the twin rather than a box ("【LOG】" as "[LOG]"). 0: no twin.
char32_t NarrowTwin(char32_t c) {
    // The full-width block mirrors ASCII at a fixed distance: U+FF21 minus 0xFEE0 is 0x41, the
    // letter A.
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;  // full-width ASCII
    // clang-format off
    static constexpr std::pair<char32_t, char32_t> kTwins[] = {
        {0x3001, U','}, {0x3002, U'.'}, {0x3008, U'<'}, {0x3009, U'>'}, {0x300A, U'<'}, {0x300B, U'>'},
        {0x300C, U'"'}, {0x300D, U'"'}, {0x300E, U'"'}, {0x300F, U'"'}, {0x3010, U'['}, {0x3011, U']'},
        {0x3014, U'['}, {0x3015, U']'}, {0x3016, U'['}, {0x3017, U']'}, {0x3018, U'['}, {0x3019, U']'},
        {0x301A, U'['}, {0x301B, U']'},
    };
    // clang-format on
    for (auto [wide, narrow] : kTwins)
        if (wide == c) return narrow;
    return 0;
}

// What a face shows for `c`: the character, its narrow twin, or a box.
char32_t Shown(const Face* f, char32_t c) {
    if (Provided(f, c)) return c;
    if (char32_t twin = NarrowTwin(c); twin && Provided(f, twin)) return twin;
    // The question mark is the last resort and is returned without checking that the face has it.
    return Provided(f, 0x25A1) ? 0x25A1 : U'?';
}

// A missing face or failed metrics gives 0, so the character takes up no room instead of stopping
// the layout.
int Advance(const Face* f, char32_t c) {
    int minx, maxx, miny, maxy, adv = 0;
    if (!f || TTF_GlyphMetrics32(f->font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0)
        return 0;
    return adv;
}

// ---- layout -----------------------------------------------------------------------------

struct StyledChar {
    char32_t ch;
    // The colour has meaning only when hasColor is set.
    bool bold, italic, hasColor;
    Color color;
    int size;  // UI units; 0 the base size
};

// Flattens the spans to one entry per code point, so a line can break inside a span and a word can
// run across several.
std::vector<StyledChar> StyledChars(const std::string& text, bool rich) {
    std::vector<StyledChar> out;
    for (const RichTextSpan& span : ParseRichText(text, rich))
        for (char32_t c : DecodeUtf8(span.text))
            out.push_back({c, span.bold, span.italic, span.hasColor, span.color, span.size});
    return out;
}

struct Glyph {
    // The character actually drawn, after any substitution by Shown. The position is in pixels
    // from the start of the line, and face may be null when no font could be opened.
    char32_t ch;
    const Face* face;
    float x;
    float advance;
    bool space;
    bool hasColor;
    Color color;
};

struct Line {
    // A range of indices into Layout::glyphs.
    size_t first = 0, count = 0;
    // In pixels: y is the top of the line measured down from the top of the block, and ascent is
    // the distance from there to the baseline, set by the tallest face on the line.
    float width = 0, ascent = 0, height = 0, y = 0;
};

struct Layout {
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    float width = 0, height = 0;
    // Set when a word had to be split between letters; best fit rejects such a size.
    bool forcedBreak = false;
};

// Places characters greedily from left to right and breaks a line when the next one would pass
// wrapPx. A negative wrapPx turns wrapping off, so only newlines end a line. Each glyph keeps its
// own face, because tags can change style and size within a line.
Layout LayOut(const std::vector<StyledChar>& chars, const Font& font, FontStyle style, int basePx,
              float pxPerUnit, float wrapPx, float lineSpacing) {
    Layout out;
    bool baseBold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    bool baseItalic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    const Face* baseFace = FaceFor(font, baseBold, baseItalic, basePx);
    size_t lineStart = 0;
    long breakAt = -1;  // first glyph after the last space of the line
    float pen = 0;
    // Ends the line at glyph index end, which is not included, and resets the state for the next
    // one.
    auto closeLine = [&](size_t end) {
        Line l;
        l.first = lineStart;
        l.count = end - lineStart;
        for (size_t i = lineStart; i < end; ++i) {
            const Glyph& g = out.glyphs[i];
            // Trailing spaces do not count, so they do not shift centred or right-aligned text.
            if (!g.space) l.width = std::max(l.width, g.x + g.advance);
            if (g.face) {
                l.ascent = std::max(l.ascent, static_cast<float>(g.face->ascent));
                l.height = std::max(l.height, static_cast<float>(g.face->lineSkip));
            }
        }
        // A line without glyphs still takes the height of the base face, so "a\n\nb" has a visible
        // gap.
        if (l.height == 0 && baseFace) {
            l.ascent = static_cast<float>(baseFace->ascent);
            l.height = static_cast<float>(baseFace->lineSkip);
        }
        out.lines.push_back(l);
        lineStart = end;
        breakAt = -1;
        pen = 0;
    };
    for (const StyledChar& sc : chars) {
        if (sc.ch == '\n') {
            closeLine(out.glyphs.size());
            continue;
        }
        // Dropping the carriage return makes a CR LF pair count as one line break.
        if (sc.ch == '\r' || (sc.ch < 0x20 && sc.ch != '\t') || sc.ch == 0x7F) continue;
        // Tag sizes are in UI units and need the scale applied; basePx already has it.
        int px = sc.size > 0 ? std::max(1, static_cast<int>(std::lround(sc.size * pxPerUnit))) : basePx;
        const Face* face = FaceFor(font, sc.bold || baseBold, sc.italic || baseItalic, px);
        bool space = sc.ch == ' ' || sc.ch == '\t' || sc.ch == 0x3000 || sc.ch == 0xA0;
        char32_t ch = sc.ch == '\t' ? U' ' : sc.ch;
        // Spaces are not replaced, or a font lacking one of them would show a box in its place.
        if (!space && face) ch = Shown(face, ch);
        // A tab is laid out as a space four times as wide; it does not align to tab stops.
        float adv = static_cast<float>(Advance(face, ch)) * (sc.ch == '\t' ? 4.0f : 1.0f);
        size_t count = out.glyphs.size();
        // Kerning is defined within one face, so it is applied only between neighbours on the same
        // line that share one.
        if (count > lineStart && face && out.glyphs.back().face == face && !space)
            pen += static_cast<float>(
                TTF_GetFontKerningSizeGlyphs32(face->font, static_cast<Uint32>(out.glyphs.back().ch), ch));
        // Spaces may hang past the edge, and the first glyph of a line is placed even if it is too
        // wide, which would otherwise leave empty lines. The small margin absorbs float rounding.
        if (wrapPx >= 0 && !space && pen + adv > wrapPx + 0.01f && count > lineStart) {
            // With 10-pixel glyphs and a wrap of 45, "aa bb" overflows at the second b (40 + 10).
            // breakAt is 3, so the first line keeps "aa" and the space. The first b moves from x
            // 30 to 0, and the second is placed at 10.
            if (breakAt > static_cast<long>(lineStart) && breakAt < static_cast<long>(count)) {
                // The last word moves to a new line.
                auto from = static_cast<size_t>(breakAt);
                float shift = out.glyphs[from].x;
                closeLine(from);
                for (size_t i = from; i < count; ++i)
                    out.glyphs[i].x -= shift;
                // closeLine set the pen to 0, but the moved glyphs already occupy the start of the
                // new line.
                pen = out.glyphs.back().x + out.glyphs.back().advance;
                lineStart = from;
            } else if (breakAt == static_cast<long>(count)) {
                // The glyph that does not fit directly follows a space, so there is nothing to
                // carry over and it starts the new line itself.
                closeLine(count);
            } else {
                out.forcedBreak = true;  // a word longer than the line breaks between letters
                closeLine(count);
            }
        }
        out.glyphs.push_back({ch, face, pen, adv, space, sc.hasColor, sc.color});
        pen += adv;
        // Points past the space, so the space stays on the line that ends there.
        if (space) breakAt = static_cast<long>(out.glyphs.size());
    }
    // Runs even when there are no characters, so a layout has at least one line.
    closeLine(out.glyphs.size());
    float y = 0;
    for (size_t i = 0; i < out.lines.size(); ++i) {
        Line& l = out.lines[i];
        l.y = y;
        out.width = std::max(out.width, l.width);
        // Spacing is applied between lines but not after the last: two lines of 20 pixels at
        // spacing 1.5 start at 0 and 30, for a height of 50.
        out.height = y + l.height;
        y += l.height * lineSpacing;
    }
    return out;
}

std::shared_ptr<Font> FontOf(const TextSettings& s) {
    return s.font ? s.font : Font::Default();
}

int PixelSize(int units, float scale) {
    // At least one pixel, with halves rounded away from zero: 14 units at scale 1.25 is 17.5,
    // giving 18.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(units) * scale)));
}

// The size best fit chooses: the largest in [min, max] at which everything fits the box.
int BestFitSize(const std::vector<StyledChar>& chars, const TextSettings& s, const Font& font) {
    float bw = s.extents.x * s.scale, bh = s.extents.y * s.scale;
    bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    auto fits = [&](int size) {
        Layout l = LayOut(chars, font, s.fontStyle, PixelSize(size, s.scale), s.scale, wrap ? bw : -1.0f,
                          s.lineSpacing);
        // Width is tested only without wrapping, since wrapped lines are already held to the box.
        // Half a pixel of overshoot is accepted.
        return !l.forcedBreak && l.height <= bh + 0.5f && (wrap || l.width <= bw + 0.5f);
    };
    // The limits may come in either order. If no size fits, the smaller one is returned, but not
    // less than 1.
    int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(s.minSize, s.maxSize), best = lo;
    // Binary search, which assumes that a size above one that fails will fail too. For limits 10
    // and 40 it tries 25 first, then 33 if that fits or 17 if it does not.
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// Builds the key under which RenderText stores a result. A setting that changes the picture has to
// be part of it, or a text would be shown with an image made for other settings.
std::string CacheKey(const std::string& text, const TextSettings& s, const Font& font) {
    std::string k;
    k.reserve(text.size() + 96);
    k += font.regularFile;
    k += '|';
    k += font.boldFile;
    for (float f : {s.extents.x, s.extents.y, s.scale, s.lineSpacing}) {
        k += '|';
        // Rounded to thousandths, so tiny float differences such as 1.0 and 1.0004 share an entry.
        k += std::to_string(std::lround(f * 1000.0f));
    }
    for (int i : {s.fontSize, static_cast<int>(s.fontStyle), static_cast<int>(s.alignment),
                  static_cast<int>(s.horizontalOverflow), static_cast<int>(s.verticalOverflow),
                  s.bestFit ? 1 : 0, s.minSize, s.maxSize, s.richText ? 1 : 0}) {
        k += '|';
        k += std::to_string(i);
    }
    k += '|';
    // The text goes last, so a separator character inside it cannot run into the fields after it.
    k += text;
    return k;
}

// Lays out the text, places the visible glyphs and draws them into textures just large enough to
// hold them. When nothing can be drawn the textures stay null, but the scale, font size and line
// counts are still filled in for the caller.
std::shared_ptr<RenderedText> Rasterize(const std::string& text, const TextSettings& s, const Font& font) {
    auto out = std::make_shared<RenderedText>();
    out->scale = s.scale;
    std::vector<StyledChar> chars = StyledChars(text, s.richText);
    int size = s.bestFit ? BestFitSize(chars, s, font) : s.fontSize;
    out->fontSize = size;
    float bw = s.extents.x * s.scale, bh = s.extents.y * s.scale;
    bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    Layout l =
        LayOut(chars, font, s.fontStyle, PixelSize(size, s.scale), s.scale, wrap ? bw : -1.0f, s.lineSpacing);
    out->totalLines = static_cast<int>(l.lines.size());
    size_t visible = l.lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        // Only whole lines are kept. With 20-pixel lines at spacing 1 and a box of 50, the lines
        // end at 20, 40 and 60, so two remain.
        visible = 0;
        while (visible < l.lines.size() && l.lines[visible].y + l.lines[visible].height <= bh + 0.5f)
            ++visible;
    }
    out->lineCount = static_cast<int>(visible);
    if (visible == 0) return out;
    float blockH = l.lines[visible - 1].y + l.lines[visible - 1].height;
    // The alignment decides what share of the free height goes above the block. When text
    // overflows, the free height is negative and the block can start above the box.
    float yOff = (bh - blockH) * AnchorRow(s.alignment);
    float col = AnchorColumn(s.alignment);

    struct Placed {
        SDL_Surface* surface;  // owned by the glyph map
        int x, y;
        bool hasColor;
        Color color;
    };
    std::vector<Placed> placed;
    // Each distinct glyph is rendered once per text.
    std::map<std::pair<const Face*, char32_t>, SDL_Surface*> glyphs;
    // A failed render is stored as null, so it is not attempted again for the same glyph.
    auto glyph = [&glyphs](const Face* face, char32_t ch) {
        auto [it, fresh] = glyphs.try_emplace({face, ch}, nullptr);
        if (!fresh) return it->second;
        SDL_Surface* surf =
            TTF_RenderGlyph32_Blended(face->font, static_cast<Uint32>(ch), SDL_Color{255, 255, 255, 255});
        // The copy loop below reads the alpha from the top byte of 32-bit pixels, so other formats
        // are converted first.
        if (surf && surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surf);
            surf = conv;
        }
        it->second = surf;
        return surf;
    };
    // Frees the surfaces on each way out of the function, including the early returns below. The
    // entries in placed only borrow them, so they must not be freed there.
    struct FreeGlyphs {
        std::map<std::pair<const Face*, char32_t>, SDL_Surface*>& map;
        ~FreeGlyphs() {
            for (auto& [key, surf] : map)
                if (surf) SDL_FreeSurface(surf);
        }
    } freeGlyphs{glyphs};
    // Starts inverted, so the first glyph sets all four bounds.
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (size_t li = 0; li < visible; ++li) {
        const Line& line = l.lines[li];
        float xOff = (bw - line.width) * col;
        for (size_t gi = line.first; gi < line.first + line.count; ++gi) {
            const Glyph& g = l.glyphs[gi];
            if (g.space || !g.face) continue;
            SDL_Surface* surf = glyph(g.face, g.ch);
            if (!surf) continue;
            // Positions are rounded to whole pixels here, once the alignment offset is added, so
            // rounding errors do not build up along the line.
            int x = static_cast<int>(std::lround(xOff + g.x));
            // A glyph surface starts one face ascent above the baseline. Taking that from the
            // line's ascent puts mixed sizes on a common baseline: with a line ascent of 30, a
            // face with ascent 12 starts 18 pixels lower.
            int y = static_cast<int>(
                std::lround(yOff + line.y + line.ascent - static_cast<float>(g.face->ascent)));
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x + surf->w);
            maxY = std::max(maxY, y + surf->h);
            placed.push_back({surf, x, y, g.hasColor, g.color});
        }
    }
    if (placed.empty()) return out;
    // Very long texts are cut rather than allocating without bound.
    const int kMaxSide = 4096;
    int w = std::min(maxX - minX, kMaxSide), h = std::min(maxY - minY, kMaxSide);
    if (w <= 0 || h <= 0) return out;
    // A layer is created only if some glyph needs it. The loop below picks the layer by the same
    // flag, so the one it uses exists.
    bool anyColor = std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.hasColor; });
    bool anyPlain = std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return !p.hasColor; });
    auto layer = [w, h](bool needed) {
        // The background is white with zero alpha, so filtering at the edges of white glyphs does
        // not mix in a darker colour.
        return needed ? std::make_shared<Texture2D>(w, h, Color32(255, 255, 255, 0)) : nullptr;
    };
    std::shared_ptr<Texture2D> base = layer(anyPlain), colored = layer(anyColor);
    for (const Placed& p : placed) {
        // Plain glyphs are drawn white so that the component's colour can tint them later;
        // coloured ones carry the colour of their tag in the pixels.
        std::vector<Color32>& px = p.hasColor ? colored->MutablePixels() : base->MutablePixels();
        Color32 tint = p.hasColor ? Color32(p.color) : Color32(255, 255, 255, 255);
        SDL_LockSurface(p.surface);
        for (int sy = 0; sy < p.surface->h; ++sy) {
            int ty = p.y - minY + sy;
            if (ty < 0 || ty >= h) continue;
            // Rows are found through the pitch in bytes, because a surface may pad its rows beyond
            // the width.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(p.surface->pixels) +
                                                              static_cast<size_t>(sy) *
                                                                  static_cast<size_t>(p.surface->pitch));
            for (int sx = 0; sx < p.surface->w; ++sx) {
                int tx = p.x - minX + sx;
                if (tx < 0 || tx >= w) continue;
                auto a = static_cast<uint8_t>(row[sx] >> 24);
                if (!a) continue;
                // Texture rows run bottom-up.
                Color32& d =
                    px[static_cast<size_t>(h - 1 - ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
                // The glyph's coverage scaled by the tag's alpha: 128 under an alpha of 128 gives
                // 64.
                auto na = static_cast<uint8_t>(a * tint.a / 255);
                // Where glyph boxes overlap, as with kerning or slanted letters, the stronger
                // pixel wins, so a faint edge does not erase the neighbour's ink.
                if (na >= d.a) d = Color32(tint.r, tint.g, tint.b, na);
            }
        }
        SDL_UnlockSurface(p.surface);
    }
    if (base) base->Apply();
    if (colored) colored->Apply();
    out->texture = base;
    out->colored = colored;
    // Measured in pixels from the top left of the text box with y downward; PopulateMesh converts
    // this to UI space.
    out->pixels = Rect(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(w),
                       static_cast<float>(h));
    return out;
}

}  // namespace

// ---- rich text --------------------------------------------------------------------------

bool ParseHtmlColor(const std::string& raw, Color& out) {
    // Accepts the names below or a number sign followed by 3, 4, 6 or 8 hex digits, in either
    // case. On failure it returns false and leaves out untouched.
    std::string s = Lower(raw);
    static const std::map<std::string, std::string> names = {
        {"aqua", "00ffff"},    {"black", "000000"},    {"blue", "0000ff"},      {"brown", "a52a2a"},
        {"cyan", "00ffff"},    {"darkblue", "0000a0"}, {"fuchsia", "ff00ff"},   {"green", "008000"},
        {"grey", "808080"},    {"gray", "808080"},     {"lightblue", "add8e6"}, {"lime", "00ff00"},
        {"magenta", "ff00ff"}, {"maroon", "800000"},   {"navy", "000080"},      {"olive", "808000"},
        {"orange", "ffa500"},  {"purple", "800080"},   {"red", "ff0000"},       {"silver", "c0c0c0"},
        {"teal", "008080"},    {"white", "ffffff"},    {"yellow", "ffff00"}};
    std::string hex;
    if (!s.empty() && s[0] == '#')
        hex = s.substr(1);
    else if (auto it = names.find(s); it != names.end())
        hex = it->second;
    else
        return false;
    // The short form doubles each digit: "#f80" becomes ff8800, which is 255, 136, 0.
    if (hex.size() == 3 || hex.size() == 4) {
        std::string wide;
        for (char c : hex)
            wide += std::string(2, c);
        hex = wide;
    }
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha stays at 255 when only six digits are given.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        // Digits are checked first because std::stoi throws on a character it cannot convert.
        int hi = std::isxdigit(static_cast<unsigned char>(hex[i * 2]))
                     ? std::stoi(hex.substr(i * 2, 1), nullptr, 16)
                     : -1;
        int lo = std::isxdigit(static_cast<unsigned char>(hex[i * 2 + 1]))
                     ? std::stoi(hex.substr(i * 2 + 1, 1), nullptr, 16)
                     : -1;
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    out = Color::Bytes(v[0], v[1], v[2], v[3]);
    return true;
}

// Splits text into runs of equal style. Bold and italic are counters, while colours and sizes are
// stacks, so a closing tag returns to the enclosing value. Different kinds of tag may overlap
// without nesting properly. With rich off, the whole text is one plain span.
std::vector<RichTextSpan> ParseRichText(const std::string& text, bool rich) {
    std::vector<RichTextSpan> out;
    if (!rich) {
        if (!text.empty()) {
            out.emplace_back();
            out.back().text = text;
        }
        return out;
    }
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
    RichTextSpan cur;
    // Ends the current span and starts one with the style now in force. Spans without text are
    // dropped, so adjacent tags add no empty entries.
    auto restyle = [&] {
        if (!cur.text.empty()) out.push_back(cur);
        cur = RichTextSpan{};
        cur.bold = bold > 0;
        cur.italic = italic > 0;
        cur.hasColor = !colors.empty();
        if (cur.hasColor) cur.color = colors.back();
        cur.size = sizes.empty() ? 0 : sizes.back();
    };
    // Removes one pair of matching quotes, so a value may be written with or without them.
    auto value = [](std::string v) {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                std::string lt = Lower(tag);
                bool handled = true;
                if (lt == "b") {
                    ++bold;
                } else if (lt == "/b" && bold > 0) {
                    --bold;
                } else if (lt == "i") {
                    ++italic;
                } else if (lt == "/i" && italic > 0) {
                    --italic;
                } else if (lt.rfind("color=", 0) == 0) {
                    // An unknown colour leaves handled false, so the tag is shown as typed and
                    // nothing is pushed.
                    Color c;
                    handled = ParseHtmlColor(value(tag.substr(6)), c);
                    if (handled) colors.push_back(c);
                } else if (lt == "/color" && !colors.empty()) {
                    colors.pop_back();
                } else if (lt.rfind("size=", 0) == 0) {
                    std::string v = value(tag.substr(5));
                    // Digits only, and at most four of them, so std::stoi can neither throw nor
                    // overflow.
                    handled =
                        !v.empty() && v.size() < 5 &&
                        std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
                    // At least 1, because a size of 0 in a span means the base size.
                    if (handled) sizes.push_back(std::max(1, std::stoi(v)));
                } else if (lt == "/size" && !sizes.empty()) {
                    sizes.pop_back();
                } else {
                    // Unknown tags, and closing tags with nothing open, fall through to here and
                    // stay in the text as written.
                    handled = false;
                }
                if (handled) {
                    restyle();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies single bytes. Multi-byte characters stay intact, since '<' and '>' do not occur
        // inside a UTF-8 sequence.
        cur.text += text[i];
        ++i;
    }
    if (!cur.text.empty()) out.push_back(cur);
    return out;
}

// ---- fonts ------------------------------------------------------------------------------

std::shared_ptr<Font> Font::Default() {
    // Built on first use and shared by its callers, so changing the returned object would affect
    // every text that uses the default font.
    static const std::shared_ptr<Font> f = [] {
        auto font = std::make_shared<Font>();
        std::string dir = ZB_FONT_DIR;
        font->name = "DejaVuSans";
        font->regularFile = dir + "/DejaVuSans.ttf";
        font->boldFile = dir + "/DejaVuSans-Bold.ttf";
        font->italicFile = dir + "/DejaVuSans-Oblique.ttf";
        font->boldItalicFile = dir + "/DejaVuSans-BoldOblique.ttf";
        return font;
    }();
    return f;
}

// Does not return null: a name that is neither built in nor found as a resource gives the default
// font and a warning. The resource lookup needs a current engine and is skipped without one.
std::shared_ptr<Font> Font::Named(const std::string& name) {
    static const std::set<std::string> builtIn = {
        "",           "arial",       "arial.ttf",     "legacyruntime", "legacyruntime.ttf",
        "dejavusans", "dejavu sans", "dejavusans.ttf"};
    if (builtIn.count(Lower(name))) return Default();
    if (Engine::Current())
        if (auto f = std::dynamic_pointer_cast<Font>(Resources::Store().Load(typeid(Font), name, false)))
            return f;
    Debug::LogWarning("font '" + name + "' not found; using DejaVu Sans");
    return Default();
}

std::shared_ptr<Font> Font::CreateDynamicFontFromOSFont(const std::string& name, int size) {
    // Copies the font, so setting the size does not alter the shared object that Named returned.
    auto f = std::make_shared<Font>(*Named(name));
    f->fontSize = size;
    return f;
}

// ---- measuring and rendering ------------------------------------------------------------

TextMetrics MeasureText(const std::string& text, const TextSettings& s, float wrapWidth) {
    TextMetrics m;
    auto font = FontOf(s);
    std::vector<StyledChar> chars = StyledChars(text, s.richText);
    // A scale of zero or less would make the divisions below meaningless, so 1 is used.
    float scale = s.scale > 0 ? s.scale : 1.0f;
    int size = s.bestFit ? BestFitSize(chars, s, *font) : s.fontSize;
    Layout l = LayOut(chars, *font, s.fontStyle, PixelSize(size, scale), scale,
                      wrapWidth < 0 ? -1.0f : wrapWidth * scale, s.lineSpacing);
    m.width = l.width / scale;
    m.height = l.height / scale;
    m.lineCount = static_cast<int>(l.lines.size());
    m.fontSize = size;
    return m;
}

std::shared_ptr<RenderedText> RenderText(const std::string& text, const TextSettings& settings) {
    TextSettings s = settings;
    // Corrected in the copy before the key is built, so the key and the picture agree on the
    // scale.
    if (s.scale <= 0) s.scale = 1.0f;
    auto font = FontOf(s);
    Engine* e = Engine::Current();
    // The cache belongs to the world's UI state, so without an engine the text is drawn afresh on
    // each call.
    if (!e) return Rasterize(text, s, *font);
    std::string key = CacheKey(text, s, *font);
    auto& cache = World().textCache;
    long long frame = e->time.frameCount;
    if (auto it = cache.find(key); it != cache.end()) {
        it->second.lastUsedFrame = frame;
        return it->second.text;
    }
    // Trimming starts only above 256 entries and removes those not used lately: in frame 100 an
    // entry last used in 98 stays and one from 97 goes. Texts in current use survive, so the cache
    // can stay above that number. Components still holding a removed result keep it alive through
    // their shared pointer.
    if (cache.size() > 256)
        std::erase_if(cache, [frame](const auto& kv) { return kv.second.lastUsedFrame < frame - 2; });
    auto r = Rasterize(text, s, *font);
    cache[key] = {r, frame};
    return r;
}

// ---- the component ------------------------------------------------------------------------

std::string Text::fontName() const {
    // Named maps this name to the default font, so an unset font survives being written out and
    // set again by name.
    if (!font) return "Arial";
    return font->path.empty() ? font->name : font->path;
}

void Text::SetFontName(std::string name) {
    font = Font::Named(name);
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.bestFit = resizeTextForBestFit;
    s.minSize = resizeTextMinSize;
    s.maxSize = resizeTextMaxSize;
    // Without a RectTransform the extents keep their default.
    if (RectTransform* rt = rectTransform()) s.extents = rt->rect().size();
    s.scale = CanvasScale();
    return s;
}

// Measures at scale 1 without best fit, so the result depends neither on the canvas scale nor on
// the box. That is why neither appears in the comparison below; a new setting that affects
// measuring has to be added both there and to the stored values.
TextMetrics Text::Measure(float wrapWidth) const {
    // Unwrapped and wrapped measurements have separate slots, so asking for the preferred width
    // and then the height does not evict the other result.
    Memo& m = memo_[wrapWidth < 0 ? 0 : 1];
    const Font* f = font ? font.get() : Font::Default().get();
    if (m.valid && m.text == text && m.font == f && m.fontSize == fontSize && m.style == fontStyle &&
        m.lineSpacing == lineSpacing && m.wrap == wrapWidth && m.rich == supportRichText)
        return m.metrics;
    TextSettings s = Settings();
    s.bestFit = false;
    s.scale = 1.0f;
    m.metrics = MeasureText(text, s, wrapWidth);
    m.text = text;
    m.font = f;
    m.fontSize = fontSize;
    m.style = fontStyle;
    m.lineSpacing = lineSpacing;
    m.wrap = wrapWidth;
    m.rich = supportRichText;
    m.valid = true;
    return m.metrics;
}

float Text::preferredWidth() const {
    return Measure(-1).width;
}

// With wrapping on, the height depends on the current width of the rectangle, so the width must be
// settled before this is read.
float Text::preferredHeight() const {
    float wrap = -1;
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (RectTransform* rt = rectTransform()) wrap = std::max(0.0f, rt->rect().width);
    return Measure(wrap).height;
}

const RenderedText* Text::Rendered() {
    // Kept in a member so that the returned pointer stays valid until the text is next rendered or
    // cleared.
    rendered_ = RenderText(text, Settings());
    return rendered_.get();
}

const Texture2D* Text::mainTexture() const {
    if (!rendered_) return nullptr;
    // The plain layer comes first; the coloured one is returned only when every drawn glyph has a
    // tag colour.
    return rendered_->texture ? rendered_->texture.get() : rendered_->colored.get();
}

void Text::PopulateMesh(UiMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (text.empty()) {
        // Drops the old picture, so mainTexture does not go on returning it for an empty text.
        rendered_.reset();
        return;
    }
    rendered_ = RenderText(text, Settings());
    if (!rendered_ || (!rendered_->texture && !rendered_->colored)) return;
    Rect r = rt->rect();
    float s = rendered_->scale;
    const Rect& p = rendered_->pixels;
    // Pixel rows count down from the top of the box, while UI y grows upward. With yMax 50, scale
    // 2, p.y 10 and a height of 40, the quad's top is 45 and its bottom 25.
    float top = r.yMax() - p.y / s;
    Rect quad(r.xMin() + p.x / s, top - p.height / s, p.width / s, p.height / s);
    if (rendered_->texture) {
        mesh.AddQuad(rendered_->texture.get(), quad, Rect(0, 0, 1, 1), color);
        mesh.batches.back().pixelSnap = true;
    }
    if (rendered_->colored) {
        // Only the component's alpha is applied: the glyphs already hold their tag colours, and
        // white leaves those unchanged. Both layers share one quad because they were drawn with
        // the same bounds.
        mesh.AddQuad(rendered_->colored.get(), quad, Rect(0, 0, 1, 1), Color(1, 1, 1, color.a));
        mesh.batches.back().pixelSnap = true;
    }
}

void RegisterText() {
    // A loaded font file fills in only the regular face, so FaceFor synthesises bold and italic
    // for it.
    ResourceStore::RegisterLoader(
        typeid(Font), {".ttf", ".otf"},
        [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Resource> {
            auto f = std::make_shared<Font>();
            f->regularFile = file.string();
            return f;
        });
    // The font is exposed by name through its getter and setter, so setting it runs the lookup in
    // Font::Named; the other entries bind directly to members.
    RegisterComponent<Text, Graphic>("Text", [](FieldTable<Text>& t) {
        t.Field("text", &Text::text)
            .Property("font", &Text::fontName, &Text::SetFontName)
            .Field("fontSize", &Text::fontSize)
            .Field("fontStyle", &Text::fontStyle)
            .Field("lineSpacing", &Text::lineSpacing)
            .Field("supportRichText", &Text::supportRichText)
            .Field("alignment", &Text::alignment)
            .Field("alignByGeometry", &Text::alignByGeometry)
            .Field("horizontalOverflow", &Text::horizontalOverflow)
            .Field("verticalOverflow", &Text::verticalOverflow)
            .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
            .Field("resizeTextMinSize", &Text::resizeTextMinSize)
            .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
    });
}

}  // namespace engine::ui
