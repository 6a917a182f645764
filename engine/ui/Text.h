#pragma once
// Text: UTF-8 strings drawn with TrueType fonts (DejaVu Sans for the built-in names), with
// alignment, wrapping, truncation, best fit and a little rich text: <b>, <i>, <size=n> and
// <color=#rrggbb(aa)> or <color=name>. A missing glyph shows as a box (or "?"), never fails.
// Rendered text is cached per world as a texture keyed by its content and size, so a text that
// does not change costs nothing to draw again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// A TrueType font: the files of its faces (empty bold or italic faces are synthesised).
class Font : public Resource {
public:
    std::string regularFile, boldFile, italicFile, boldItalicFile;
    int fontSize = 0;  // the size asked for by CreateDynamicFontFromOSFont (informative)

    // DejaVu Sans, regular and bold.
    static std::shared_ptr<Font> Default();
    // The built-in names ("Arial", "Arial.ttf", "LegacyRuntime.ttf"), then fonts of the resource
    // folder; the default font with a warning when there is no such font.
    static std::shared_ptr<Font> Named(const std::string& name);
    static std::shared_ptr<Font> CreateDynamicFontFromOSFont(const std::string& name, int size);
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A run of text with one style, as parsed from rich text.
struct RichTextSpan {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;
    Color color;
    int size = 0;  // 0: the text's own size
};
// Splits text at its tags; tags that are not understood (or closers without an opener) stay
// as text. Without `rich` the whole string is one span.
std::vector<RichTextSpan> ParseRichText(const std::string& text, bool rich = true);
// A colour by name ("red", "orange"…) or "#rrggbb" / "#rrggbbaa"; false when not a colour.
bool ParseHtmlColor(const std::string& s, Color& out);

// Everything that decides how a text looks.
struct TextSettings {
    std::shared_ptr<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int minSize = 10, maxSize = 40;
    Vector2 extents;     // the box, in UI units
    float scale = 1.0f;  // screen pixels per UI unit
};

// A text rendered to textures: `texture` holds the glyphs of the text's own colour in white
// (drawn tinted with the text colour), `colored` the glyphs of <color> spans in their colours;
// either is null when it would be empty.
struct RenderedText {
    std::shared_ptr<Texture2D> texture, colored;
    Rect pixels;  // where the textures go, in pixels from the box's top-left corner (y down)
    int fontSize = 0;
    int lineCount = 0;   // lines drawn
    int totalLines = 0;  // lines before truncation
    float scale = 1.0f;
};

struct TextMetrics {
    float width = 0, height = 0;  // UI units
    int lineCount = 0;
    int fontSize = 0;  // the size used (best fit picks one)
};
// Lays out without drawing; `wrapWidth` < 0 lays out without wrapping.
TextMetrics MeasureText(const std::string& text, const TextSettings& s, float wrapWidth);
// Renders (or finds in the world's cache) the text for these settings.
std::shared_ptr<RenderedText> RenderText(const std::string& text, const TextSettings& s);

class Text : public Graphic, public ILayoutElement {
public:
    Text() { color = Color::Bytes(50, 50, 50); }
    std::string text;
    std::shared_ptr<Font> font;  // null: the default font
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10, resizeTextMaxSize = 40;

    std::string fontName() const;
    void SetFontName(std::string name);
    TextSettings Settings() const;

    // Sizes of the whole text at fontSize: unwrapped width, height wrapped at the current width.
    float preferredWidth() const;
    float preferredHeight() const;
    float LayoutPreferred(int axis) const override {
        return axis == 0 ? preferredWidth() : preferredHeight();
    }
    float LayoutMin(int axis) const override { return 0; }

    const Texture2D* mainTexture() const override;
    void PopulateMesh(UiMesh& mesh) override;
    // The current rendering (made on first use), e.g. to read the size best fit chose.
    const RenderedText* Rendered();
    int resolvedFontSize() { return Rendered() ? Rendered()->fontSize : fontSize; }

private:
    // Layout groups ask for sizes several times a frame; the last answers are kept.
    TextMetrics Measure(float wrapWidth) const;
    struct Memo {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        FontStyle style = FontStyle::Normal;
        float lineSpacing = 0, wrap = 0;
        bool rich = false, valid = false;
        TextMetrics metrics;
    };
    mutable Memo memo_[2];
    std::shared_ptr<RenderedText> rendered_;
};

}  // namespace engine::ui
