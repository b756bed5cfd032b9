/*
 * Turns the state of a running game into one JSON object covering the level, pieces, truck, hint,
 * open pages, stored values and recorded events. Build calls a small helper for each of these,
 * which reads the live objects and returns a finished value. The ordered JSON type keeps keys in
 * the order they are written, so dumps can be compared as text. A part that does not exist becomes
 * null or an empty array, so the top-level keys are the same in every dump.
 */
#include "app/ScenarioDump.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/ScenarioUi.h"
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"
#include "core/LevelModel.h"
#include "pages/BasePage.h"
#include "runtime/Graphic.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"
#include "scene/CarController.h"

using Json = nlohmann::ordered_json;

namespace {

// Four decimals keep the dump readable and stable across float noise.
double Rounded(double value) {
    const double r = std::round(value * 10000.0) / 10000.0;
    // Rounding -0.00001 gives negative zero, which would be printed with a minus sign. It compares
    // equal to 0.0, so it is replaced by plain zero.
    return r == 0.0 ? 0.0 : r;
}

Json CellJson(const RowColModel& cell) {
    return Json::array({cell.Row(), cell.Col()});
}

Json Vec3Json(const rt::Vec3& v) {
    return Json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)});
}

const char* PieceTypeName(FurnitureType type) {
    switch (type) {
        case FurnitureType::NORMAL:
            return "normal";
        case FurnitureType::BONUS:
            return "bonus";
        case FurnitureType::COVER:
            return "cover";
    }
    // A value outside the cases above ends up here and is reported as normal.
    return "normal";
}

// The largest initRowCol column plus one: a highest index of 3 gives 4, and an empty list gives 0.
// Current cells play no part, so moving a piece does not change the result.
int ColumnCount(LevelModel& level) {
    int columns = 0;
    for (const FurnitureController* piece : level.FurnitureList())
        columns = std::max(columns, piece->initRowCol.Col() + 1);
    return columns;
}

Json LevelJson(LevelModel& level) {
    Json undo = Json::array();
    // Each entry is the piece's initRowCol, the value PieceJson writes as "init", so a reader can
    // match an undo entry to its piece.
    for (const FurnitureController* moved : level.UnDoFurnitureList())
        undo.push_back(CellJson(moved->initRowCol));
    return Json{{"lvId", level.LvId()},           {"type", LevelTypeName(level.Type())},
                {"lockCnt", level.LockCnt()},     {"passGame", level.PassGame()},
                {"obtainKey", level.ObtainKey()}, {"maxHeightTotal", Rounded(level.MaxHeightTotal())},
                {"columns", ColumnCount(level)},  {"undo", std::move(undo)}};
}

Json PieceJson(const FurnitureController& piece) {
    return Json{{"init", CellJson(piece.initRowCol)},
                {"cur", CellJson(piece.currentRowCol)},
                {"parent", piece.parentRowCol ? CellJson(*piece.parentRowCol) : Json(nullptr)},
                {"type", PieceTypeName(piece.type)},
                {"name", piece.GetNode().Name()},
                {"height", Rounded(piece.height)},
                {"heightTotal", Rounded(piece.heightTotal)},
                {"heightTotalStackUp", Rounded(piece.heightTotalStackUp)},
                {"enableFip", piece.enableFip},
                {"key", piece.isKeyFurniture},
                {"newLabel", piece.isNewUnLock},
                {"pos", Vec3Json(piece.GetNode().Position())}};
}

Json PiecesJson(LevelModel& level) {
    Json pieces = Json::array();
    for (const FurnitureController* piece : level.FurnitureList()) pieces.push_back(PieceJson(*piece));
    return pieces;
}

Json CarJson(const LevelModel& level) {
    const CarController* car = level.Car();
    // The null pointer converts to JSON null.
    if (!car) return nullptr;
    return Json{{"takeStep", car->takeStep}, {"visible", car->GetNode().ActiveInHierarchy()}};
}

Json HintJson(const GameLearnController* learn) {
    if (!learn) return nullptr;
    const bool playing = learn->IsPlaying();
    // Cells are reported only while the hint plays; a piece still held in shownStart or shownEnd
    // after that is written as null.
    auto cell = [playing](const FurnitureController* piece) {
        return playing && piece ? CellJson(piece->currentRowCol) : Json(nullptr);
    };
    return Json{{"playing", playing}, {"start", cell(learn->shownStart)}, {"end", cell(learn->shownEnd)}};
}

// Length of the well-formed UTF-8 sequence at `i` (no overlong forms, surrogates or code points
// beyond U+10FFFF), or 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // allowed range of the second byte
    // 80 to BF are continuation bytes, and C0 and C1 could only begin overlong forms of ASCII, so
    // none of them is accepted as a lead byte.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After E0, a second byte below A0 would encode a code point under U+0800, which fits in
        // two bytes. After ED, one above 9F would encode a surrogate.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After F0, a second byte below 90 would encode a code point under U+10000, which fits in
        // three bytes. After F4, one above 8F would pass U+10FFFF.
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is rejected before
    // its missing bytes are read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return length;
}

// Stored keys and values are bytes: a byte that is not part of valid UTF-8 is shown as \xNN.
std::string Printable(const std::string& text) {
    // The JSON library by default throws when it serialises a string that is not valid UTF-8, so
    // stored bytes have to be made valid here.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // The pair C3 A9 is copied unchanged. A lone FF becomes the four characters \xff and the
        // scan moves on by one byte, so valid text after it is kept.
        if (const std::size_t length = Utf8SequenceAt(text, i)) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        static const char* hex = "0123456789abcdef";
        const auto b = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xf];
    }
    return out;
}

Json StoreJson(const rt::KeyValueStore& store) {
    Json values = Json::object();
    for (const auto& entry : store.All()) {
        // Indexing inserts a null under the key, and the visitor then fills it through this
        // reference.
        Json& slot = values[Printable(entry.first)];
        std::visit(
            [&slot](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Floats are rounded and strings escaped; any other stored type goes in unchanged,
                // so whole numbers stay whole.
                if constexpr (std::is_same_v<T, float>)
                    slot = Rounded(v);
                else if constexpr (std::is_same_v<T, std::string>)
                    slot = Printable(v);
                else
                    slot = v;
            },
            entry.second);
    }
    return values;
}

Json AttributesJson(const std::optional<EventAttributes>& attrs) {
    Json out = Json::object();
    // An event without attributes gives the same empty object as one whose attribute set is empty.
    if (!attrs) return out;
    for (const auto& entry : *attrs)
        std::visit([&slot = out[entry.first]](const auto& v) { slot = v; }, entry.second);
    return out;
}

Json EventsJson(const std::vector<AnalyticsEvent>& events) {
    Json out = Json::array();
    for (const AnalyticsEvent& event : events)
        out.push_back(Json{{"name", event.name}, {"attrs", AttributesJson(event.attrs)}});
    return out;
}

Json ButtonJson(const rt::Button& button) {
    const auto* rect = button.GetNode().GetComponent<rt::RectTransform>();
    // A button without a RectTransform falls back to a default rectangle, so "rect" still holds
    // four numbers.
    const rt::ui::Rect r = rect ? rect->ScreenRect() : rt::ui::Rect{};
    return Json{
        {"name", button.GetNode().Name()},
        {"interactable", button.interactable},
        {"visible", button.IsVisible()},
        {"rect", Json::array({Rounded(r.min.x), Rounded(r.min.y), Rounded(r.size.x), Rounded(r.size.y)})}};
}

Json UiJson(const PageManager& pages) {
    Json ui = Json::array();
    for (const BasePage* page : ScenarioUi::OpenPagesTopFirst(pages)) {
        Json buttons = Json::array();
        for (const rt::Button* button : ScenarioUi::Buttons(*page)) buttons.push_back(ButtonJson(*button));
        std::vector<BasePage::TextField> fields;
        page->TextFields(fields);
        // A field with no text object keeps its key with an empty string, so the keys do not
        // depend on which objects exist.
        Json texts = Json::object();
        for (const BasePage::TextField& field : fields)
            texts[field.field] = field.text ? field.text->text : "";
        ui.push_back(Json{
            {"page", page->GetTraits().name}, {"buttons", std::move(buttons)}, {"texts", std::move(texts)}});
    }
    return ui;
}

}  // namespace

Json ScenarioDump::Build(std::int64_t frame, double time, const std::string& scene, GameManager* game,
                         const PageManager* pages, const rt::KeyValueStore& store,
                         const DumpRecords& records) {
    // A borrowed pointer, null when there is no game or the game has no level; the level sections
    // below all test it.
    LevelModel* level = game ? game->level.get() : nullptr;
    Json dump;
    dump["frame"] = frame;
    dump["time"] = Rounded(time);
    dump["scene"] = scene.empty() ? Json(nullptr) : Json(scene);
    dump["level"] = level ? LevelJson(*level) : Json(nullptr);
    // Without a level this is an empty array, not null, so a reader can loop over it unchecked;
    // "ui" does the same without pages.
    dump["pieces"] = level ? PiecesJson(*level) : Json::array();
    dump["car"] = level ? CarJson(*level) : Json(nullptr);
    dump["hint"] = game ? HintJson(game->gameLearn) : Json(nullptr);
    dump["page"] = records.page.empty() ? Json(nullptr) : Json(records.page);
    dump["ui"] = pages ? UiJson(*pages) : Json::array();
    dump["store"] = StoreJson(store);
    dump["events"] = EventsJson(records.events);
    dump["sounds"] = records.sounds;
    dump["haptics"] = records.haptics;
    return dump;
}
