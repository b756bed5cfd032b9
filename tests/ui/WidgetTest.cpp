// Text layout and fonts, sprite atlases, images and UI animation tracks.
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "runtime/Log.h"
#include "runtime/Prefab.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Strings.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UiPrefabs.h"

namespace uitest {
namespace {

using rt::Vec2;
using rt::ui::FontLibrary;

// Collects error-level log messages while it is in scope. The sink lambda holds this object's
// address, so an instance must stay where it was built and live as long as the sink is set. Two
// alive at once would not nest: the later one replaces the sink, and the first destructor to run
// removes whichever is installed.
class LogCapture {
public:
    // Other levels are dropped, so the tests can check exact error counts without informational
    // lines upsetting them.
    LogCapture() {
        rt::Log::SetSink([this](rt::LogLevel level, std::string_view m) {
            if (level == rt::LogLevel::Error) errors.emplace_back(m);
        });
    }
    ~LogCapture() { rt::Log::SetSink(nullptr); }
    std::vector<std::string> errors;
};

// The rectangle is a corner and a size, not two corners: y runs from -400 up to 0, so its top edge
// lies at 0 and its right edge at `width`. The baseline and alignment checks below count on both.
rt::ui::TextSettings Settings(float width, rt::ui::TextAnchor anchor = rt::ui::TextAnchor::UpperLeft) {
    rt::ui::TextSettings s;
    s.font = FontLibrary::kDefaultFont;
    s.fontSize = 48.0f;
    s.alignment = anchor;
    s.rect = {{0, -400}, {width, 400}};
    return s;
}

TEST_F(UiTest, TextWrapsAtSpacesWithinItsWidthAndBreaksAtNewLines) {
    const std::string text = "Slide a stack onto its neighbour until one pile is left";
    const float oneLine = FontLibrary::Measure(FontLibrary::kDefaultFont, 48.0f, text);
    // Guards the premise: a text narrower than the 400-unit line would never wrap, and the checks
    // below would prove nothing.
    ASSERT_GT(oneLine, 600.0f);

    const rt::ui::TextLayout wrapped = FontLibrary::Layout(text, Settings(400.0f));
    ASSERT_GE(wrapped.lines.size(), 3u);
    std::string joined;
    for (const auto& line : wrapped.lines) {
        // The half unit above the limit absorbs rounding in the summed glyph widths.
        EXPECT_LE(line.width, 400.5f) << line.text;
        EXPECT_EQ(line.origin.x, 0.0f);
        // One space goes back between lines because a wrap consumes the space it breaks at. A line
        // that kept its trailing space, or a break that lost a word, would make the joined text
        // differ.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, text);
    // Y grows upwards, so the first line has the larger origin and the difference is a positive
    // line height.
    EXPECT_NEAR(wrapped.lines[0].origin.y - wrapped.lines[1].origin.y, wrapped.lineHeight, 1e-3f);
    EXPECT_NEAR(wrapped.lines[0].origin.y, -wrapped.ascent, 1e-3f);  // the top line hangs from the top

    rt::ui::TextSettings noWrap = Settings(400.0f);
    noWrap.wrap = false;
    EXPECT_EQ(FontLibrary::Layout(text, noWrap).lines.size(), 1u);

    // The line feed forces the break here, since both pieces would fit side by side. With right
    // alignment each line is placed by its own width, so the short "12" must still end exactly at
    // x = 400.
    const rt::ui::TextLayout stage =
        FontLibrary::Layout("STAGE\n12", Settings(400.0f, rt::ui::TextAnchor::MiddleRight));
    ASSERT_EQ(stage.lines.size(), 2u);
    EXPECT_EQ(stage.lines[1].text, "12");
    EXPECT_NEAR(stage.lines[1].origin.x + stage.lines[1].width, 400.0f, 1e-3f);
    EXPECT_NEAR(stage.size.y, 2 * stage.lineHeight, 1e-3f);

    // A word wider than the line is cut, never lost.
    const rt::ui::TextLayout cut = FontLibrary::Layout("WWWWWWWWWWWWWWWWWWWW", Settings(200.0f));
    std::string rejoined;
    for (const auto& line : cut.lines) {
        EXPECT_LE(line.width, 200.5f);
        rejoined += line.text;
    }
    // Joined without separators this time: a cut inside a word falls between two letters and
    // consumes no character.
    EXPECT_EQ(rejoined, "WWWWWWWWWWWWWWWWWWWW");
}

TEST_F(UiTest, MeasurementIsLinearInSizeAndCached) {
    const float small = FontLibrary::Measure(FontLibrary::kDefaultFont, 40.0f, "COINS 120");
    const float big = FontLibrary::Measure(FontLibrary::kDefaultFont, 80.0f, "COINS 120");
    // The ratio may be off by 0.05, because glyph advances at the two sizes need not scale
    // exactly.
    EXPECT_NEAR(big / small, 2.0f, 0.05f);
    // The counter belongs to the whole library, not to this test, so only its change is
    // meaningful. It is read after both sizes have been measured; repeating the first call must
    // then leave it alone.
    const std::size_t misses = FontLibrary::CacheMisses();
    FontLibrary::Measure(FontLibrary::kDefaultFont, 40.0f, "COINS 120");
    EXPECT_EQ(FontLibrary::CacheMisses(), misses);
}

TEST_F(UiTest, TheIconFontWorksAsText) {
    const std::string undo = FontLibrary::Icon("undo");
    EXPECT_EQ(undo, "\xEE\x85\xA6");  // U+E166
    EXPECT_GT(FontLibrary::Measure(FontLibrary::kIconFont, 64.0f, undo), 30.0f);
    // Capture starts after the valid lookups, so the one error counted below can only come from
    // the unknown icon name, which yields an empty string instead of throwing.
    LogCapture log;
    EXPECT_EQ(FontLibrary::Icon("no_such_icon"), "");
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(UiTest, TextComponentLaysOutInItsRectangle) {
    rt::Node* node = Box(canvasNode, "Label", {300, 200});
    auto* label = node->AddComponent<rt::Text>();
    label->text = "FURNITURE BOOK COLLECTION";
    label->fontSize = 56.0f;
    const std::size_t lines = label->Layout().lines.size();
    EXPECT_GE(lines, 2u);
    // Only the rectangle changes, not the text, so the next Layout() has to notice the new width
    // by itself. A layout cached by text alone would still return the wrapped lines.
    node->GetComponent<rt::RectTransform>()->SetWidth(1000);
    EXPECT_EQ(label->Layout().lines.size(), 1u);
    // The preferred width is that of the text on one line, the same number Measure gives.
    EXPECT_NEAR(label->PreferredSize().x, FontLibrary::Measure(label->font, 56.0f, label->text), 1e-3f);
}

TEST_F(UiTest, AMissingFontIsReportedOnceAndLaysOutNothing) {
    LogCapture log;
    rt::ui::TextSettings s = Settings(400.0f);
    s.font = "Fonts/Missing.ttf";
    EXPECT_TRUE(FontLibrary::Layout("hello", s).lines.empty());
    // A different text with the same font, so a layout cached for "hello" cannot hide a second
    // report. The font itself has to be remembered as missing.
    EXPECT_TRUE(FontLibrary::Layout("again", s).lines.empty());
    s.font = "../outside.ttf";
    EXPECT_TRUE(FontLibrary::Layout("hello", s).lines.empty());
    // Three layouts but two errors: one for the missing file, however often it is asked for, and
    // one for the path that climbs out of the asset root, which is rejected as a path before any
    // question of the file existing.
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("Fonts/Missing.ttf"), std::string::npos);
    EXPECT_NE(log.errors[1].find("invalid asset path"), std::string::npos);
}

// Every text the player reads comes from one table; a key it lacks shows itself, reported once.
TEST_F(UiTest, TextsComeFromTheStringsTableByKey) {
    LogCapture log;
    // Starts from an unread table, so that loading and the list of missing keys both begin afresh
    // inside this test.
    rt::ui::Strings::ClearCache();
    EXPECT_EQ(rt::ui::Strings::Get("hud.stage"), "STAGE\n");
    EXPECT_EQ(rt::ui::Strings::Get("loading.1"), "LOADING.");
    EXPECT_EQ(rt::ui::Strings::Get("no.such.text"), "no.such.text");
    EXPECT_EQ(rt::ui::Strings::Get("no.such.text"), "no.such.text");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("no.such.text"), std::string::npos);
    // Asked for twice above but listed once, matching the single error.
    EXPECT_EQ(rt::ui::Strings::Missing(), std::vector<std::string>{"no.such.text"});
    EXPECT_TRUE(rt::ui::Strings::Duplicates().empty()) << "a key the shipped table holds twice";

    // A key written twice is reported: two texts were meant for two places.
    const std::filesystem::path twice = std::filesystem::temp_directory_path() / "truckload-strings-twice";
    std::filesystem::create_directories(twice / "UI");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the lookup below reads it.
    std::ofstream(twice / "UI/Strings.json") << R"({"gift.title": "SURPRISE!", "hud.stage": "STAGE", "gift.title": "NEW!"})";
    rt::Assets::SetRoot(twice.string());
    // The value without a line feed shows that the temporary table is in use, as the shipped one
    // holds "STAGE\n". Changing the root was enough to drop the old table; no ClearCache call is
    // needed.
    EXPECT_EQ(rt::ui::Strings::Get("hud.stage"), "STAGE");
    EXPECT_EQ(rt::ui::Strings::Duplicates(), std::vector<std::string>{"gift.title"});
    // Looks at the last error because the capture still holds the one for "no.such.text".
    EXPECT_NE(log.errors.back().find("\"gift.title\" twice"), std::string::npos);
    std::filesystem::remove_all(twice);
    // Emptied so that the check after the next root change can only be met by a new error.
    log.errors.clear();

    // Without a table (another asset root) that is reported and every text shows its key.
    rt::Assets::SetRoot(TRUCKLOAD_TEST_DATA "/runtime");
    EXPECT_EQ(rt::ui::Strings::Get("hud.stage"), "hud.stage");
    EXPECT_FALSE(log.errors.empty());
    rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
    EXPECT_EQ(rt::ui::Strings::Get("hud.stage"), "STAGE\n") << "read again for the new root";
    // Leaves no table or list of missing keys behind for the tests that follow.
    rt::ui::Strings::ClearCache();
}

TEST_F(UiTest, SpritesComeFromAtlasesByName) {
    const rt::ui::Sprite* truck = rt::ui::SpriteAtlas::Find("UI/Common/TruckSilhouette");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->page, "UI/Common.png");
    EXPECT_EQ(truck->nativeSize, Vec2(192, 128));
    // The numbers agree with a 256 × 256 page: 192 / 256 = 0.75 of its width and 128 / 256 = 0.5
    // of its height, here from 0.25 to 0.75.
    EXPECT_EQ(truck->uvMin, Vec2(0.0f, 0.25f));
    EXPECT_EQ(truck->uvMax, Vec2(0.75f, 0.75f));
    const rt::ui::Sprite* button = rt::ui::SpriteAtlas::Find("UI/Common/Button");
    ASSERT_NE(button, nullptr);
    // A procedural sprite is described by its style, such as the outline width checked next,
    // instead of by a piece of a page.
    EXPECT_TRUE(button->Procedural());
    EXPECT_EQ(button->style.outlineWidth, 6.0f);

    rt::Node* node = Box(canvasNode, "Key", {10, 10});
    auto* image = node->AddComponent<rt::Image>();
    image->sprite = "UI/Common/TruckSilhouette";
    // Replaces the 10 × 10 the box was made with by the sprite's own size.
    image->SetNativeSize();
    EXPECT_EQ(node->GetComponent<rt::RectTransform>()->Size(), Vec2(192, 128));
    // A style set on the image itself is the one Style() returns, though the image also names a
    // sprite.
    image->style = rt::ui::ShapeStyle{.cornerRadius = 12.0f};
    EXPECT_EQ(image->Style().cornerRadius, 12.0f);

    LogCapture log;
    EXPECT_EQ(rt::ui::SpriteAtlas::Find("UI/Common/Nope"), nullptr);
    EXPECT_EQ(rt::ui::SpriteAtlas::Find("UI/Common/Nope"), nullptr);
    EXPECT_EQ(rt::ui::SpriteAtlas::Find("UI/NoAtlas/Coin"), nullptr);
    // Three failed lookups, two errors: the unknown sprite is reported on its first lookup only,
    // and the atlas that does not exist adds the other.
    EXPECT_EQ(log.errors.size(), 2u);
}

// Each text is broken in one way, and the exception must name both the atlas and the fault, so
// that an author can find the place. The rectangle [8, 8, 16, 16] is a position and a size: 8 + 16
// = 24 runs past a page of 16. The page that is not found fails even with no sprites on it.
TEST_F(UiTest, BrokenAtlasesNameTheirFault) {
    struct Case {
        const char* text;
        const char* fault;
    };
    for (const Case& c :
         {Case{"[]", "\"sprites\""}, Case{"{\"sprites\": {\"A\": {}}}", "\"size\""},
          Case{"{\"sprites\": {\"A\": {\"rect\": [0, 0, 8, 8]}}}", "no \"page\""},
          Case{"{\"page\": \"UI/Common.png\", \"pageSize\": [16, 16], \"sprites\": {\"A\": "
               "{\"rect\": [8, 8, 16, 16]}}}",
               "outside the page"},
          Case{"{\"page\": \"UI/None.png\", \"pageSize\": [16, 16], \"sprites\": {}}", "not found"},
          Case{"{\"sprites\": {\"A\": {\"size\": [1, \"x\"]}}}", "A\".size"}, Case{"{", "JSON"}}) {
        try {
            rt::ui::SpriteAtlas::FromText(c.text, "UI/Test");
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the other cases.
            ADD_FAILURE() << c.text;
        } catch (const rt::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find("UI/Test"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST_F(UiTest, AnimationTracksLoopEndAndStopWithTheComponent) {
    rt::Node* reset = Box(canvasNode, "Reset", {150, 150});
    rt::Node* cover = Box(reset, "Cover", {150, 150});
    auto* coverImage = cover->AddComponent<rt::Image>();
    coverImage->color = {1, 1, 1, 0};
    auto* anim = reset->AddComponent<rt::UIAnimation>();
    // Kept disabled until the clip and the default clip's name are in place, because enabling the
    // component is what starts the default clip; nothing here calls Play.
    anim->SetEnabled(false);
    anim->AddClip(rt::ClipFromJson(R"({"name": "attention", "length": 0.5, "loops": -1, "pingPong": true,
        "tracks": [{"path": "Cover", "property": "alpha", "keys": [[0, 0], [0.5, 0.6]]}]})",
                                   "attention"));
    anim->defaultClip = "attention";
    anim->SetEnabled(true);
    Step(15);  // half way up (0.5 s in: the top)
    // 15 frames at 30 fps are 0.5 s, the time of the last key, so the alpha is that key's 0.6.
    EXPECT_NEAR(coverImage->Alpha(), 0.6f, 1e-3f);
    Step(6);  // on the way back down
    // With pingPong the next pass runs backwards: 6 of its 15 frames take off 6/15 of 0.6, leaving
    // 0.36. A clip that restarted from the first key would show 0.24 here.
    EXPECT_NEAR(coverImage->Alpha(), 0.6f * (1.0f - 6.0f / 15.0f), 1e-3f);
    anim->SetEnabled(false);
    // Read after disabling, so the check is that nothing moves the alpha any more, whatever value
    // the stop left.
    const float stopped = coverImage->Alpha();
    Step(5);
    EXPECT_EQ(coverImage->Alpha(), stopped);

    // A page's close clip: two plays of colour and scale, then the end callback once.
    auto* page = Box(canvasNode, "Page", {500, 500});
    page->AddComponent<rt::Image>();
    page->AddComponent<rt::CanvasGroup>();
    auto* clips = page->AddComponent<rt::UIAnimation>();
    // No length is given, so it comes from the last key: 0.2 s a play, 0.4 s or 12 frames for both
    // loops.
    clips->AddClip(rt::ClipFromJson(R"({"name": "close", "loops": 2, "tracks": [
        {"property": "color", "keys": [[0, [1, 1, 1, 1]], [0.2, [1, 0, 0, 0.5]]]},
        {"property": "scale", "keys": [[0, [1, 1, 1]], [0.2, [0, 0, 1]]]}]})",
                                    "close"));
    int ended = 0;
    clips->Play("close", [&ended] { ++ended; });
    // 8 frames are past the first play (6 frames) but short of the second's end, so the callback
    // must not have run. The 5 frames after that make 13, one more than needed, which keeps the
    // test clear of rounding in the summed frame times.
    Step(8);
    EXPECT_EQ(ended, 0);
    Step(5);
    EXPECT_EQ(ended, 1);
    // A finished clip holds its last key; it does not go back to the values the page had before.
    EXPECT_EQ(page->GetComponent<rt::Image>()->color, rt::Vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(page->LocalScale(), rt::Vec3(0, 0, 1));
    EXPECT_FALSE(clips->IsPlaying());
    Step(10);
    EXPECT_EQ(ended, 1);

    EXPECT_THROW(rt::ClipFromJson(R"({"name": "x", "tracks": [{"property": "glow"}]})", "x"),
                 std::runtime_error);
    EXPECT_THROW(rt::ClipFromJson(R"({"name": "x", "loops": "many"})", "x"), std::runtime_error);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, UiTemplatesCanBePrefabs) {
    // Comes first so that the component type names in the JSON can be resolved when the prefab is
    // built.
    rt::ui::RegisterPrefabComponents();
    const rt::Prefab slot = rt::Prefab::FromText(R"({"name": "Slot", "position": [0, -40, 0],
        "components": [
          {"type": "RectTransform", "params": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                               "size": [300, 120]}},
          {"type": "Image", "params": {"sprite": "UI/Common/Button", "color": "#ff8000", "fill": 0.5}},
          {"type": "Button", "params": {"interactable": false}}],
        "children": [{"name": "Label", "components": [
          {"type": "RectTransform", "params": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Text", "params": {"text": "GO", "size": 50, "alignment": "UpperLeft"}}]}]})",
                                                 "Slot");
    rt::Node* node = slot.Instantiate(*canvasNode);
    auto* rect = node->GetComponent<rt::RectTransform>();
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(0, -40));
    // Anchor and pivot are both at the top centre. In x, half of 1080 is 540, less half the width
    // of 300, gives 390. In y, 1920 less the offset of 40 and the height of 120 gives 1760.
    EXPECT_EQ(rect->CanvasRect().min, Vec2(540 - 150, 1920 - 40 - 120));
    auto* image = node->GetComponent<rt::Image>();
    // The hex digits 80 are 128 of 255. A colour of six digits leaves alpha at 1.
    EXPECT_EQ(image->color, rt::Vec4(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(image->FillAmount(), 0.5f);
    EXPECT_FALSE(node->GetComponent<rt::Button>()->interactable);
    rt::Node* label = node->FindChild("Label");
    // Anchors stretched over the whole parent with a sizeDelta of zero give the label the slot's
    // own 300 × 120.
    EXPECT_EQ(label->GetComponent<rt::RectTransform>()->Size(), Vec2(300, 120));
    EXPECT_EQ(label->GetComponent<rt::Text>()->alignment, rt::ui::TextAnchor::UpperLeft);

    const std::string bad =
        R"({"name": "Bad", "components": [{"type": "Text", "params": {"alignment": "Sideways"}}]})";
    try {
        // Parsing and instantiating share the try block, so the test does not settle which of them
        // rejects the value, only that the error names the parameter.
        rt::Prefab::FromText(bad, "Bad").Instantiate(*canvasNode);
        ADD_FAILURE() << "a bad alignment was accepted";
    } catch (const rt::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("alignment"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace uitest
