/*
 * Measures text and lays it out in lines. A request goes through FaceOf, which opens or reuses a
 * face at a whole point size, then RunWidth, which answers from that face's cache or asks SDL_ttf;
 * the result is scaled by the exact size over the point size. Layout splits the text at newlines,
 * lets Wrapper break each paragraph, then places the lines in the rectangle. Faces, widths, icon
 * names and reported errors share one static state, which nothing here locks, so callers must not
 * use it from two threads at once.
 */
#include "runtime/ui/FontLibrary.h"

#include <SDL_ttf.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "runtime/Assets.h"
#include "runtime/Log.h"
#include "runtime/Utf8.h"

namespace rt::ui {

namespace {

// Past this many cached runs per face the cache starts over (texts that keep changing, such
// as counters, would otherwise grow it without end).
constexpr std::size_t kMaxRunsPerFace = 4096;
constexpr const char* kIconCodepoints = "Fonts/MaterialIcons-Regular.codepoints";

// One opened font at one point size. The widths in `runs` are in that point size, before scaling,
// so sizes 17.2 and 17.4 share the face opened at 17 and its cache.
struct Face {
    TTF_Font* font = nullptr;
    int pointSize = 0;
    std::unordered_map<std::string, int> runs;
};

struct FontState {
    ~FontState() {
        // Faces must close while the font engine still runs, so this comes before TTF_Quit.
        CloseFaces();
        if (TTF_WasInit() > 0) TTF_Quit();
    }
    // Leaves every Face pointer handed out by FaceOf dangling, so none may be held across this
    // call.
    void CloseFaces() {
        for (auto& [key, face] : faces)
            if (face.font) TTF_CloseFont(face.font);
        faces.clear();
    }
    std::map<std::pair<std::string, int>, Face> faces;
    std::set<std::string> reported;
    // The transparent comparator lets Icon look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> icons;
    bool iconsLoaded = false;
    std::size_t hits = 0;
    std::size_t misses = 0;
};

FontState& State() {
    static FontState state;
    return state;
}

// The set insert succeeds just the first time a key is seen, so a text laid out each frame with a
// bad font logs one error until ClearCache empties the set.
void ReportOnce(const std::string& key, const std::string& message) {
    if (State().reported.insert(key).second) Log::Error(message);
}

bool EnsureTtf() {
    // TTF_Init counts its calls, so it is skipped when the engine is already running; the
    // destructor calls TTF_Quit once.
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() == 0) return true;
    ReportOnce("#ttf", std::string("the font engine did not start: ") + TTF_GetError());
    return false;
}

TTF_Font* OpenFont(const std::string& font, int pointSize) {
    std::string file;
    try {
        file = Assets::ResolveText(font);
    } catch (const AssetError& e) {
        ReportOnce(font, std::string("font: ") + e.what());
        return nullptr;
    }
    if (file.empty()) {
        ReportOnce(font, "font \"" + font + "\" not found under the asset root " + Assets::Root());
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), pointSize);
    // The key is the font path without the size, so a font that fails at several sizes is still
    // reported once.
    if (!f) ReportOnce(font, "font \"" + font + "\" cannot be opened: " + TTF_GetError());
    return f;
}

Face* FaceOf(const std::string& font, float size) {
    // Written as !(size > 0) so that NaN is refused along with zero and negative sizes.
    if (font.empty() || !(size > 0.0f) || !EnsureTtf()) return nullptr;
    // Size 17.4 opens at 17 and callers scale by 17.4 / 17; size 0.3 rounds to 0 and is raised to
    // 1, which also keeps the divisor in the scale above zero.
    const int pointSize = std::max(1, static_cast<int>(std::lround(size)));
    auto& faces = State().faces;
    auto key = std::make_pair(font, pointSize);
    // An entry with a null font records an earlier failure, so the file is not tried again before
    // ClearCache.
    if (auto it = faces.find(key); it != faces.end()) return it->second.font ? &it->second : nullptr;
    Face face;
    face.font = OpenFont(font, pointSize);
    face.pointSize = pointSize;
    // Stored even when opening failed. Map nodes do not move, so the returned pointer survives
    // later insertions.
    Face& stored = faces.emplace(std::move(key), std::move(face)).first->second;
    return stored.font ? &stored : nullptr;
}

// Width in the face's point size; the caller scales it. Empty text is answered at once and counts
// as neither hit nor miss.
int RunWidth(Face& face, const std::string& text) {
    if (text.empty()) return 0;
    if (auto it = face.runs.find(text); it != face.runs.end()) {
        ++State().hits;
        return it->second;
    }
    ++State().misses;
    int w = 0, h = 0;
    // A run that cannot be measured is cached with width 0, so it is not measured again while it
    // stays in the cache.
    if (TTF_SizeUTF8(face.font, text.c_str(), &w, &h) != 0) w = 0;
    // Cleared before the insert, so the new run survives the reset.
    if (face.runs.size() >= kMaxRunsPerFace) face.runs.clear();
    face.runs.emplace(text, w);
    return w;
}

// Steps over the byte at `i` and the UTF-8 continuation bytes (10xxxxxx) after it. For "é", bytes
// C3 A9, index 0 gives 2. `i` must be below the size.
std::size_t NextCodepoint(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Lays a paragraph (no '\n') out into lines no wider than `width` (0 or less: one line).
class Wrapper {
public:
    Wrapper(Face& face, float scale, float width, std::vector<std::string>& out)
        : face_(face), scale_(scale), width_(width), out_(out) {}

    // Pushes at least one line, even for an empty paragraph, so blank lines keep their height.
    // Text that fits is kept as it is; wrapped text is rebuilt from its words, which turns each
    // run of whitespace into one space.
    void Paragraph(const std::string& text) {
        if (width_ <= 0.0f || Fits(text)) {
            out_.push_back(text);
            return;
        }
        std::string current;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            std::string candidate = current.empty() ? word : current + " " + word;
            if (Fits(candidate)) {
                current = std::move(candidate);
                continue;
            }
            // `current` is empty when the very first word is already too wide; pushing it then
            // would add a blank line on top.
            if (!current.empty()) out_.push_back(current);
            current = Fits(word) ? word : BreakLongWord(word);
        }
        out_.push_back(current);
    }

private:
    // The half unit of slack absorbs rounding: at width 100 a line of 100.4 still fits.
    bool Fits(const std::string& s) { return RunWidth(face_, s) * scale_ <= width_ + 0.5f; }

    // Pushes the pieces of a word wider than the line, each at least one character; returns
    // the last piece, which the next word may join.
    std::string BreakLongWord(const std::string& word) {
        std::string_view rest = word;
        while (true) {
            // The first character is taken without measuring, so each round consumes something and
            // the loop ends even when the line is narrower than one character.
            std::size_t cut = NextCodepoint(rest, 0);
            while (cut < rest.size()) {
                const std::size_t next = NextCodepoint(rest, cut);
                // The whole prefix is measured rather than adding up characters, since kerning can
                // make the two differ.
                if (!Fits(std::string(rest.substr(0, next)))) break;
                cut = next;
            }
            if (cut >= rest.size()) return std::string(rest);
            out_.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
        }
    }

    Face& face_;
    float scale_;
    float width_;
    std::vector<std::string>& out_;
};

// Left edge of a line of the given width; the three centre anchors fall to the default case.
float AlignedX(TextAnchor a, const Rect& rect, float width) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return rect.min.x;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return rect.Max().x - width;
        default:
            return rect.Center().x - width * 0.5f;
    }
}

// Top edge of the whole block, with y up. For a block 100 high in a rectangle from -60 to 60, the
// middle anchors give 50, the lower ones 40 and the upper ones 60.
float BlockTop(TextAnchor a, const Rect& rect, float height) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            return rect.Max().y;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return rect.min.y + height;
        default:
            return rect.Center().y + height * 0.5f;
    }
}

void LoadIcons() {
    FontState& s = State();
    // Set before loading, so a missing file is not read again on each lookup.
    s.iconsLoaded = true;
    std::string text;
    try {
        text = Assets::LoadText(kIconCodepoints);
    } catch (const AssetError& e) {
        ReportOnce(kIconCodepoints, std::string("icon names: ") + e.what());
        return;
    }
    std::istringstream in(text);
    std::string name, hex;
    while (in >> name >> hex) {
        const unsigned long cp = std::strtoul(hex.c_str(), nullptr, 16);
        // Zero is also what strtoul returns for text that is not a number; 0x10FFFF is the last
        // Unicode code point.
        if (cp == 0 || cp > 0x10FFFF) continue;
        // emplace keeps the first entry when a name appears twice.
        s.icons.emplace(name, Utf8(static_cast<std::uint32_t>(cp)));
    }
}

}  // namespace

FontMetrics FontLibrary::Metrics(const std::string& font, float size) {
    Face* face = FaceOf(font, size);
    if (!face) return {};
    const float scale = size / static_cast<float>(face->pointSize);
    FontMetrics m;
    m.ascent = static_cast<float>(TTF_FontAscent(face->font)) * scale;
    // SDL_ttf gives the descent as a negative number below the baseline; the sign is turned so
    // that callers get a positive distance.
    m.descent = static_cast<float>(-TTF_FontDescent(face->font)) * scale;
    m.lineHeight = static_cast<float>(TTF_FontLineSkip(face->font)) * scale;
    m.valid = true;
    return m;
}

float FontLibrary::Measure(const std::string& font, float size, std::string_view text) {
    Face* face = FaceOf(font, size);
    if (!face) return 0.0f;
    return static_cast<float>(RunWidth(*face, std::string(text))) * size /
           static_cast<float>(face->pointSize);
}

TextLayout FontLibrary::Layout(const std::string& text, const TextSettings& settings) {
    TextLayout layout;
    Face* face = FaceOf(settings.font, settings.fontSize);
    if (!face) return layout;
    const FontMetrics m = Metrics(settings.font, settings.fontSize);
    const float scale = settings.fontSize / static_cast<float>(face->pointSize);
    layout.ascent = m.ascent;
    layout.descent = m.descent;
    layout.lineHeight = m.lineHeight * settings.lineSpacing;

    std::vector<std::string> lines;
    // Width 0 tells the wrapper not to wrap, so lines then end just at newlines.
    Wrapper wrapper(*face, scale, settings.wrap ? settings.rect.size.x : 0.0f, lines);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // Text after the last newline is a paragraph too: "A\n" gives two lines, the second empty,
        // and an empty text gives one.
        wrapper.Paragraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }

    const float height = static_cast<float>(lines.size()) * layout.lineHeight;
    // With line height 50, ascent 40 and two lines centred on y = 0, the top is 50, the first
    // baseline 10 and the second -40.
    float baseline = BlockTop(settings.alignment, settings.rect, height) - layout.ascent;
    for (std::string& line : lines) {
        // Measured before the text is moved into the layout, which leaves `line` unspecified.
        const float width = static_cast<float>(RunWidth(*face, line)) * scale;
        layout.size.x = std::max(layout.size.x, width);
        layout.lines.push_back(
            {std::move(line), {AlignedX(settings.alignment, settings.rect, width), baseline}, width});
        baseline -= layout.lineHeight;
    }
    layout.size.y = height;
    return layout;
}

std::string FontLibrary::Icon(std::string_view name) {
    FontState& s = State();
    if (!s.iconsLoaded) LoadIcons();
    if (auto it = s.icons.find(name); it != s.icons.end()) return it->second;
    // The "#icon " prefix keeps icon names from colliding with font paths in the set of reported
    // keys.
    ReportOnce("#icon " + std::string(name),
               "icon \"" + std::string(name) + "\" not found in " + kIconCodepoints);
    return {};
}

// Also forgets reported errors and failed opens, so a font or icon file that was missing is tried,
// and if need be reported, again. The font engine itself stays running.
void FontLibrary::ClearCache() {
    FontState& s = State();
    s.CloseFaces();
    s.reported.clear();
    s.icons.clear();
    s.iconsLoaded = false;
    s.hits = s.misses = 0;
}

std::size_t FontLibrary::CacheHits() {
    return State().hits;
}

std::size_t FontLibrary::CacheMisses() {
    return State().misses;
}

}  // namespace rt::ui
