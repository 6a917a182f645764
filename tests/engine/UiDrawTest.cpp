// What the canvas pass draws: order, group alpha, masks, image fills and text.
#include <gtest/gtest.h>

#include "tests/engine/UiTestSupport.h"

using namespace ui_test;
using testing_support::TestWorld;

namespace {
// Each triangle adds half the absolute cross product of two of its edges, so winding does not
// matter. Overlapping triangles are counted twice, so the sum equals the covered area only for a
// mesh without overlaps.
float Area(const UiMesh& mesh) {
    float a = 0;
    for (auto& b : mesh.batches)
        for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
            Vector2 p = b.vertices[b.indices[i]].position, q = b.vertices[b.indices[i + 1]].position,
                    r = b.vertices[b.indices[i + 2]].position;
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
        }
    return a;
}
// Averages the triangle centroids weighted by area, so the way a shape is cut into triangles does
// not change the answer. A mesh with no area skips the division and returns the untouched start
// value.
Vector2 Centroid(const UiMesh& mesh) {
    Vector2 c;
    float total = 0;
    for (auto& b : mesh.batches)
        for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
            Vector2 p = b.vertices[b.indices[i]].position, q = b.vertices[b.indices[i + 1]].position,
                    r = b.vertices[b.indices[i + 2]].position;
            float a = std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
            // A triangle's centroid is the mean of its corners; its area is the weight that the
            // final division by the total takes out again.
            c += (p + q + r) / 3 * a;
            total += a;
        }
    return total > 0 ? c / total : c;
}
// The colour a draw call gave its first vertex.
Color FirstColor(const TestBackend& b, size_t i) {
    // The checked at() throws when the draw or its vertices are missing, so the test fails instead
    // of reading past the end.
    return b.draws.at(i).vertices.at(0).color;
}
}  // namespace

TEST(UiDraw, CanvasesInSortOrderGraphicsInHierarchyOrder) {
    TestWorld w;
    GameObject* top = MakeCanvas("Top", 10);
    GameObject* bottom = MakeCanvas("Bottom", -3);
    AddAt<Image>("T", top, Rect(0, 0, 10, 10))->color = Color::red();
    auto* parent = AddAt<Image>("P", bottom, Rect(0, 0, 10, 10));
    parent->color = Color::green();
    AddAt<Image>("C", parent->gameObject(), Rect(0, 0, 10, 10))->color = Color::blue();
    AddAt<Image>("S", bottom, Rect(0, 0, 10, 10))->color = Color::white();
    // A nested canvas with its own sort order draws on its own.
    GameObject* nested = MakeRect("Nested", top, Rect(0, 0, 10, 10))->gameObject();
    auto* nc = nested->AddComponent<Canvas>();
    // With its own order of -10 the nested canvas goes below Bottom at -3, although its parent Top
    // is drawn last at 10.
    nc->overrideSorting = true;
    nc->sortingOrder = -10;
    AddAt<Image>("N", nested, Rect(0, 0, 10, 10))->color = Color::yellow();

    TestBackend b;
    UiSystem::Draw(b);
    ASSERT_EQ(b.draws.size(), 5u);
    // By sorting order: Nested (-10), then Bottom (-3), then Top (10). Within Bottom the parent
    // comes first, then its child, then the later sibling: green, blue, white.
    std::vector<Color> want = {Color::yellow(), Color::green(), Color::blue(), Color::white(), Color::red()};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(FirstColor(b, i), want[i]) << i;
    // UI world space is screen pixels: the image covers pixels 0..9.
    EXPECT_EQ(b.At(5, 5), Color32(255, 0, 0, 255));
    // The far edge is exclusive: a 10 pixel wide image starting at 0 ends at pixel 9, so pixel 10
    // keeps the background.
    EXPECT_EQ(b.At(10, 10), Color32(0, 0, 0, 255));
}

TEST(UiDraw, CanvasGroupAlphaReachesEveryGraphicUnderIt) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto* panel = AddAt<Image>("Panel", canvas, Rect(0, 0, 100, 100));
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* inner = AddAt<Image>("Inner", panel->gameObject(), Rect(0, 0, 50, 50));
    inner->color = Color(1, 1, 1, 0.8f);
    inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* label = AddAt<Text>("Label", inner->gameObject(), Rect(0, 0, 50, 50));
    label->text = "A";
    auto* loose = AddAt<Image>("Loose", inner->gameObject(), Rect(0, 0, 50, 50));
    auto* own = loose->gameObject()->AddComponent<CanvasGroup>();
    own->alpha = 0.9f;
    // Ignoring the parents cuts the chain here: Loose gets 0.9 alone, not 0.9 * 0.5 * 0.5. That is
    // also why it is still drawn once the panel's alpha is 0.
    own->ignoreParentGroups = true;

    TestBackend b;
    UiSystem::Draw(b);
    ASSERT_EQ(b.draws.size(), 4u);
    EXPECT_NEAR(FirstColor(b, 0).a, 0.5f, 1e-5);
    // The graphic's own alpha is multiplied by each group above it: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(FirstColor(b, 1).a, 0.2f, 1e-5);
    // The label has no group of its own and inherits both: 0.5 * 0.5 = 0.25 of its colour's alpha.
    EXPECT_NEAR(FirstColor(b, 2).a, label->color.a * 0.25f, 1e-5);
    EXPECT_NEAR(FirstColor(b, 3).a, 0.9f, 1e-5);
    // Alpha 0 draws nothing at all.
    panel->GetComponent<CanvasGroup>()->alpha = 0;
    UiSystem::Draw(b);
    EXPECT_EQ(b.draws.size(), 5u);  // only the loose image (the earlier draws were kept)
}

TEST(UiDraw, MasksClipTheirChildren) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto* maskImage = AddAt<Image>("Mask", canvas, Rect(100, 100, 50, 50));
    maskImage->color = Color::red();
    auto* mask = maskImage->gameObject()->AddComponent<Mask>();
    // Child rects are relative to the parent, so this one spans 0 to 400 on screen and sticks out
    // of the mask on each side. What survives must be exactly the mask's 50x50, or 2500 pixels.
    AddAt<Image>("Child", maskImage->gameObject(), Rect(-100, -100, 400, 400))->color = Color::white();
    AddAt<Image>("After", canvas, Rect(0, 0, 20, 20))->color = Color::green();

    TestBackend b;
    b.Begin(Color::black(), nullptr);
    UiSystem::Draw(b);
    Color32 black(0, 0, 0, 255);
    EXPECT_EQ(b.CountNot(black, Rect(100, 100, 50, 50)), 2500);
    EXPECT_EQ(b.CountNot(black, Rect(0, 0, 1280, 720)), 2500 + 400);  // nothing outside but the green square
    // White, not red: the child is painted over the mask's own graphic.
    EXPECT_EQ(b.At(120, 120), Color32(255, 255, 255, 255));
    EXPECT_FALSE(b.draws.back().clip.has_value());  // the clip ends with its mask

    mask->showMaskGraphic = false;
    b.Begin(Color::black(), nullptr);
    UiSystem::Draw(b);
    // Begin dropped the earlier draws, so the two left are the child and After. Hiding the mask
    // graphic removes the mask's own draw and leaves its children.
    EXPECT_EQ(b.draws.size(), 2u);
}

TEST(UiDraw, ImageFillsTheRequestedPart) {
    using F = Image::FillMethod;
    struct Case {
        F method;
        int origin;
        float amount;
        bool clockwise;
        float area;  // share of the 100x100 square
        // A negative x means the centroid is not checked for that row. Y grows upward here: the
        // upper half of the square has its centroid at y 75.
        Vector2 centroid;
    } cases[] = {
        {F::Horizontal, 0, 0.3f, true, 0.3f, {15, 50}},
        {F::Horizontal, 1, 0.3f, true, 0.3f, {85, 50}},
        {F::Vertical, 1, 0.5f, true, 0.5f, {50, 75}},
        {F::Radial360, 2, 0.25f, true, 0.25f, {75, 75}},  // from the top, clockwise: top-right quarter
        {F::Radial360, 2, 0.25f, false, 0.25f, {25, 75}},
        {F::Radial360, 0, 0.5f, true, 0.5f, {25, 50}},  // from the bottom, clockwise: the left half
        {F::Radial360, 1, 0.875f, true, 0.875f, {-1, -1}},
        {F::Radial180, 0, 0.5f, true, 0.5f, {25, 50}},
        {F::Radial90, 0, 0.5f, true, 0.5f, {100.0f / 3, 200.0f / 3}},
        {F::Radial360, 0, 0.0f, true, 0.0f, {-1, -1}},
        {F::Radial360, 0, 1.0f, true, 1.0f, {50, 50}},
    };
    for (auto& c : cases) {
        UiMesh mesh;
        // The mesh is built directly, with no canvas or world. For example, a horizontal fill of
        // 0.3 from origin 1 covers x 70 to 100, so its centroid is at x 85. The Radial90 row at
        // 0.5 leaves the triangle (0,0), (0,100), (100,100), whose corners average to (33.3,
        // 66.7).
        FillRect(mesh, nullptr, Rect(0, 0, 100, 100), Rect(0, 0, 1, 1), Color::white(), c.method, c.origin,
                 c.amount, c.clockwise);
        // Names the failing row by method, origin, amount and direction; to_string writes the
        // amount with six decimals, as in 0.300000cw.
        std::string what = std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin) + "/" +
                           std::to_string(c.amount) + (c.clockwise ? "cw" : "ccw");
        // The share is scaled to the 100x100 square, so 0.3 means 3000 square units.
        EXPECT_NEAR(Area(mesh), c.area * 10000, 1.0) << what;
        if (c.centroid.x >= 0) {
            Vector2 g = Centroid(mesh);
            EXPECT_NEAR(g.x, c.centroid.x, 0.5) << what;
            EXPECT_NEAR(g.y, c.centroid.y, 0.5) << what;
        }
    }
}

TEST(UiDraw, SlicedImageKeepsItsCorners) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto tex = std::make_shared<Texture2D>(30, 30, Color32(255, 255, 255, 255));
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = tex;
    sprite->rect = Rect(0, 0, 30, 30);
    sprite->pixelsPerUnit = 100;
    // A border of 10 on each side cuts the 30x30 sprite into three columns and three rows of 10.
    sprite->border = {10, 10, 10, 10};
    auto* img = AddAt<Image>("Panel", canvas, Rect(0, 0, 200, 100));
    img->sprite = sprite;
    img->type = Image::Type::Sliced;
    UiMesh mesh;
    img->PopulateMesh(mesh);
    ASSERT_EQ(mesh.batches.size(), 1u);
    EXPECT_EQ(mesh.batches[0].vertices.size(), 36u);  // nine quads
    // The bottom-left corner quad stays 10x10 and maps the sprite's corner.
    const auto& v = mesh.batches[0].vertices;
    // Vertex 2 is the first quad's inner corner, diagonally opposite the rect's origin. Its uv is
    // 10/30 = 1/3, although the image is far larger than the sprite.
    EXPECT_EQ(v[2].position, Vector2(10, 10));
    EXPECT_NEAR(v[2].uv.x, 1.0f / 3, 1e-5);
    // The nine quads add up to the full 200x100 rect, so the middle parts stretch to fill what the
    // fixed corners leave.
    EXPECT_NEAR(Area(mesh), 200 * 100, 0.5);
}

TEST(UiDraw, RichTextSpans) {
    struct Case {
        std::string in;
        // The expected text shows which tags count: a closing tag with no opener and a colour with
        // an unknown name stay as plain text, an unclosed tag runs to the end, and tag names
        // ignore case.
        std::vector<std::string> texts;
        std::vector<int> bold;  // 1 where the span is bold
    } cases[] = {
        {"Hello <b>big</b> world", {"Hello ", "big", " world"}, {0, 1, 0}},
        {"<b>open", {"open"}, {1}},
        {"a</b>b", {"a</b>b"}, {0}},
        {"<color=nope>x</color>", {"<color=nope>x</color>"}, {0}},
        {"1 < 2 > 0", {"1 < 2 > 0"}, {0}},
        {"<B>Ура</B>!", {"Ура", "!"}, {1, 0}},
    };
    for (auto& c : cases) {
        auto spans = ParseRichText(c.in);
        // Fatal on purpose: the loop below indexes the expected lists by span number, so the
        // counts must match first.
        ASSERT_EQ(spans.size(), c.texts.size()) << c.in;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.texts[i]) << c.in;
            EXPECT_EQ(spans[i].bold, c.bold[i] == 1) << c.in;
        }
    }
    auto spans = ParseRichText("<color=#ff000080>r<color=orange>o</color></color><size=30>s</size>");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_TRUE(spans[0].hasColor);
    // The last two hex digits are alpha: 80 is 128, giving 128/255.
    EXPECT_EQ(spans[0].color, Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(spans[1].color, Color::Bytes(255, 165, 0));
    // Both colour tags are closed by then, so the size span must not inherit either colour.
    EXPECT_FALSE(spans[2].hasColor);
    EXPECT_EQ(spans[2].size, 30);
    // With false as the second argument tags are not parsed, and the whole string comes back as
    // one literal span.
    EXPECT_EQ(ParseRichText("<b>x</b>", false).at(0).text, "<b>x</b>");
}

TEST(UiDraw, TextBestFitFitsTheBox) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto* t = AddAt<Text>("Label", canvas, Rect(0, 0, 300, 60));
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 10;
    t->resizeTextMaxSize = 40;
    t->text = "Once upon a time a little dragon lived in a big green forest";
    const RenderedText* r = t->Rendered();
    ASSERT_TRUE(r && r->texture);
    // Strictly between the limits, so the size was found by fitting and not just clamped to 10 or
    // 40.
    EXPECT_GT(r->fontSize, 10);
    EXPECT_LT(r->fontSize, 40);
    EXPECT_EQ(r->lineCount, r->totalLines);  // nothing cut
    EXPECT_GE(r->pixels.y, 0);
    // One pixel of slack over the 60 high box, and likewise over its 300 width below.
    EXPECT_LE(r->pixels.yMax(), 61);
    EXPECT_LE(r->pixels.xMax(), 301);
    // Kept by value, because r is reassigned below while this size is still compared against.
    int chosen = r->fontSize;
    // One size up would not fit.
    t->resizeTextForBestFit = false;
    t->fontSize = chosen + 1;
    r = t->Rendered();
    // Fewer lines drawn than the text needs means some were cut, which proves that the chosen size
    // was the largest that fits.
    EXPECT_LT(r->lineCount, r->totalLines);

    t->resizeTextForBestFit = true;
    t->text = "Hi";
    // Short text fits at any allowed size, so the upper limit is what decides.
    EXPECT_EQ(t->resolvedFontSize(), 40);
    // Larger on a 2x canvas: pixels double, the chosen size stays in UI units.
    canvas->GetComponent<Canvas>()->scaleFactor = 2;
    Canvas::ForceUpdateCanvases();
    t->text = "Once upon a time a little dragon lived in a big green forest";
    r = t->Rendered();
    EXPECT_NEAR(r->fontSize, chosen, 1);
    // The box is 60 units high, or 120 pixels at scale 2, so a block taller than 60 shows that the
    // text was rendered at the doubled resolution.
    EXPECT_GT(r->pixels.height, 60);
}

TEST(UiDraw, TextDrawsAnyScriptAndCachesItsTexture) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto* t = AddAt<Text>("Label", canvas, Rect(0, 0, 400, 200));
    t->fontSize = 30;
    t->color = Color::white();
    for (std::string s :
         std::vector<std::string>{"Dragon", "Дракон", "中文 🙂", "bad \xff\xfe utf8", "\t\n\n"}) {
        t->text = s;
        const RenderedText* r = t->Rendered();
        ASSERT_NE(r, nullptr) << s;
        // Whitespace alone must still give a result, but it has nothing to paint, so no texture or
        // width is demanded of it.
        if (s != "\t\n\n") {
            EXPECT_TRUE(r->texture && r->pixels.width > 10) << s;
        }
    }
    // Alignment places the block inside the box.
    t->text = "X";
    t->alignment = TextAnchor::LowerRight;
    const RenderedText* r = t->Rendered();
    // The box is 400x200 and pixel y grows downward, so LowerRight puts the block's far edges near
    // 400 and 200. The tolerances leave room for glyph and line spacing.
    EXPECT_NEAR(r->pixels.xMax(), 398, 4);
    EXPECT_NEAR(r->pixels.yMax(), 200, 10);
    t->alignment = TextAnchor::UpperLeft;
    r = t->Rendered();
    EXPECT_LT(r->pixels.x, 4);
    EXPECT_LT(r->pixels.y, 10);

    // The same text in the same box is the same texture; a change makes a new one.
    TestBackend b;
    UiSystem::Draw(b);
    const Texture2D* first = b.draws.at(0).texture;
    // A frame passes between the two draws, so the texture has to outlive the frame that made it.
    w.Frames(1);
    UiSystem::Draw(b);
    // Begin is not called in between, so draws keep piling up and back() is the newest one.
    EXPECT_EQ(b.draws.back().texture, first);
    t->text = "Y";
    UiSystem::Draw(b);
    EXPECT_NE(b.draws.back().texture, first);
    // It paints: white glyphs on black.
    b.Begin(Color::black(), nullptr);
    t->fontSize = 60;
    t->text = "■■";
    UiSystem::Draw(b);
    // A loose lower bound, since the exact number of painted pixels depends on the font.
    EXPECT_GT(b.CountNot(Color32(0, 0, 0, 255), Rect(0, 0, 400, 200)), 500);

    // Rich colour spans keep their colour whatever the text colour is.
    t->color = Color::black();
    t->text = "<color=#00ff00>■</color>";
    b.Begin(Color::black(), nullptr);
    UiSystem::Draw(b);
    ASSERT_EQ(b.draws.size(), 1u);  // only the coloured layer: no glyph has the text's colour
    EXPECT_GT(b.CountNot(Color32(0, 0, 0, 255), Rect(0, 0, 400, 200)), 500);
}

TEST(UiDraw, WidePunctuationTheFontLacksShowsItsNarrowTwinNotABox) {
    TestWorld w;
    GameObject* canvas = MakeCanvas();
    auto* t = AddAt<Text>("Label", canvas, Rect(0, 0, 600, 100));
    t->fontSize = 30;
    // Without wrapping, the measured width follows the text and not the box.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    // Sets the text and measures it at once; a missing result gives -1, which no real width can
    // equal.
    auto widthOf = [t](const std::string& s) {
        t->text = s;
        const RenderedText* r = t->Rendered();
        return r ? r->pixels.width : -1.0f;
    };
    // The built-in font has no CJK brackets or full-width letters.
    EXPECT_EQ(widthOf("\u3010LOG\u3011: \uFF21"), widthOf("[LOG]: A"));
    EXPECT_EQ(widthOf("\u300Chi\u300D\u3001"), widthOf("\"hi\","));
    // Without a twin the box stays.
    EXPECT_EQ(widthOf("\u4E2D"), widthOf("\u25A1"));
}

TEST(UiDraw, SampleCanvasLaysOutItsWidgetsOnScreen) {
    TestWorld w;
    GameObject* root = BuildSampleCanvas(50);
    TestBackend b;
    UiSystem::Draw(b);
    // A lower bound, because a widget may be made of more than one graphic.
    EXPECT_GE(b.draws.size(), 50u);
    int widgets = 0;
    root->Walk(false, [&](const GameObject* g) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (g->name().rfind("Widget", 0) != 0) return true;
        ++widgets;
        Rect r = ScreenRect(g->rectTransform());
        EXPECT_GT(r.width, 10) << g->name();
        EXPECT_GT(r.height, 10) << g->name();
        // The whole widget must lie inside the 1280x720 screen; edges that touch the border are
        // allowed.
        EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= 1280 && r.yMax() <= 720) << g->name();
        return true;
    });
    // Without this count the test would pass even if no name matched and none of the checks above
    // ran.
    EXPECT_EQ(widgets, 50);
    // The test creates no event system itself, so the sample canvas has to bring one.
    EXPECT_NE(EventSystem::current(), nullptr);
}
