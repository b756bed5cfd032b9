/*
 * Turns one line of script text into a command, and writes a slide command back as text.
 * ParseScriptLine cuts off the comment, LineParser splits the rest into words and picks a method
 * by the first one, and that method checks the arguments before it fills and returns the command.
 * The words are views into the caller's line, so that line must outlive the parser; the command
 * gets its own copies of the strings. A blank line gives nothing, while a line that cannot be read
 * throws ScriptError with its number.
 */
#include "app/ScenarioScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace {

// A fixed set of characters, so splitting does not depend on the C locale, and a negative char
// needs no cast as it would for std::isspace.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A '#' inside a word is kept: "set a b#1" stays whole, while "set a #1" becomes "set a " and is
// then malformed for want of a value.
std::string_view StripComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
    return line;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The words point into `text` and own nothing. A run of spaces separates two words just as one
// space does.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        // After trailing spaces `start` is already at the end, and this test keeps an empty last
        // word out.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Reads a decimal number as std::from_chars does (no spaces, '+' or hex; overflow and underflow
// out of range) with the "C" locale's strtod, for standard libraries whose from_chars reads only
// integers (libc++ 13, used by the web build).
template <class T>
std::from_chars_result DecimalFromChars(const char* begin, const char* end, T& value) {
    // strtod would also take leading spaces, '+', "inf" and "nan", so the first character after an
    // optional '-' is checked before it is called.
    const char* digits = begin != end && *begin == '-' ? begin + 1 : begin;
    const bool decimal =
        digits != end && (std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.');
    // strtod would read "0x10" as 16, so an 'x' anywhere refuses the text.
    if (!decimal || std::find_if(begin, end, [](char c) { return c == 'x' || c == 'X'; }) != end)
        return {begin, std::errc::invalid_argument};
    // strtod needs a terminating null, which the range may not have. `stop` then points into this
    // copy and is carried over to the caller's range as an offset.
    const std::string text(begin, end);
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would look like a failure of this number.
    errno = 0;
    // A float goes through strtof so that the range is that of float: "1e39" is out of range here,
    // though a double could hold it.
    const T parsed =
        std::is_same_v<T, float> ? std::strtof(text.c_str(), &stop) : std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return {begin, std::errc::invalid_argument};
    const char* ptr = begin + (stop - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* begin, const char* end, T& value) {
#if !defined(__cpp_lib_to_chars)
    // Without the library macro the floating-point from_chars may not exist, so this branch must
    // be chosen at compile time. Integers go to std::from_chars either way.
    if constexpr (std::is_floating_point_v<T>) {
        return DecimalFromChars(begin, end, value);
    } else
#endif
    {
        return std::from_chars(begin, end, value);
    }
}

// The whole word has to be the number: "12px", "1.5" read as an int, an empty word and an
// overflowing value all give nothing.
template <class T>
std::optional<T> Number(std::string_view word) {
    T value{};
    const char* begin = word.data();
    const char* end = begin + word.size();
    // from_chars does not accept a leading '+', so it is skipped here to let "+5" read as 5.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = FromChars(begin, end, value);
    if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floating-point values; neither is usable as a
        // time or a position.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

class LineParser {
public:
    LineParser(std::string_view body, int line) : body_(body), words_(Words(body)), line_(line) {}

    // Verbs are compared exactly, so "Start" is an unknown command. The line number is stored
    // before the choice, so every command returned carries it.
    std::optional<ScriptCommand> Parse() {
        if (words_.empty()) return std::nullopt;
        command_.line = line_;
        const std::string_view verb = words_[0];
        if (verb == "set") return Set();
        if (verb == "start") return Bare(ScriptVerb::Start, "start");
        if (verb == "frames") return FramesCommand();
        if (verb == "wait") return Wait();
        if (verb == "settle") return Bare(ScriptVerb::Settle, "settle");
        if (verb == "slide") return Slide();
        if (verb == "pointer") return Pointer();
        if (verb == "press") return Press();
        if (verb == "drag") return Drag();
        if (verb == "undo") return Bare(ScriptVerb::Undo, "undo");
        if (verb == "reset") return Bare(ScriptVerb::Reset, "reset");
        if (verb == "door") return Bare(ScriptVerb::Door, "door");
        if (verb == "next") return Bare(ScriptVerb::Next, "next");
        if (verb == "solve") return Bare(ScriptVerb::Solve, "solve");
        if (verb == "dump") return Bare(ScriptVerb::Dump, "dump");
        if (verb == "screenshot") return Screenshot();
        throw ScriptError(line_, "unknown command '" + std::string(verb) + "'");
    }

private:
    // Does not return, which is what lets the methods below dereference their optionals right
    // after the check that calls it.
    [[noreturn]] void Malformed(const std::string& usage) const {
        throw ScriptError(line_, "malformed '" + std::string(Trim(body_)) + "' (expected '" + usage + "')");
    }

    ScriptCommand Bare(ScriptVerb verb, const char* usage) {
        if (words_.size() != 1) Malformed(usage);
        command_.verb = verb;
        return command_;
    }

    // The file is the rest of the line after the word, as written.
    std::string RestAfter(std::string_view word) const {
        // `word` must be one of words_, because its offset is taken by subtracting pointers into
        // body_. In "set title A  B" the key starts at 4 and is 5 long, so the rest starts at 9
        // and trims to "A  B" with both inner spaces kept.
        const std::size_t end = static_cast<std::size_t>(word.data() - body_.data()) + word.size();
        return std::string(Trim(body_.substr(end)));
    }

    ScriptCommand Screenshot() {
        // More than two words are fine, since a file name may hold spaces: "screenshot my
        // file.png" names "my file.png".
        if (words_.size() < 2) Malformed("screenshot FILE");
        command_.verb = ScriptVerb::Screenshot;
        command_.text = RestAfter(words_[0]);
        return command_;
    }

    ScriptCommand Set() {
        constexpr const char* kUsage = "set KEY VALUE";
        if (words_.size() < 3) Malformed(kUsage);
        command_.verb = ScriptVerb::Set;
        command_.key = std::string(words_[1]);
        // The value is the rest of the line after the key, as written.
        command_.text = RestAfter(words_[1]);
        // A value that is no 32-bit integer is not an error; `integer` just stays empty. "007"
        // gives 7 here while `text` keeps "007".
        command_.integer = Number<std::int32_t>(command_.text);
        return command_;
    }

    ScriptCommand FramesCommand() {
        constexpr const char* kUsage = "frames N";
        if (words_.size() != 2) Malformed(kUsage);
        const auto frames = Number<int>(words_[1]);
        // Zero frames are accepted here, unlike in a drag, which needs at least one.
        if (!frames || *frames < 0) Malformed(kUsage);
        command_.verb = ScriptVerb::Frames;
        command_.frames = *frames;
        return command_;
    }

    ScriptCommand Wait() {
        constexpr const char* kUsage = "wait SECONDS";
        if (words_.size() != 2) Malformed(kUsage);
        // Longer than the most frames a step can count is no wait the runner can do.
        constexpr double kMaxSeconds =
            static_cast<double>(std::numeric_limits<int>::max()) / kScriptFrameRate;
        const auto seconds = Number<double>(words_[1]);
        // The limit is 2147483647 / 30, about 71582788.2, so 71582788 seconds pass and 71582789 do
        // not.
        if (!seconds || *seconds < 0.0 || *seconds > kMaxSeconds) Malformed(kUsage);
        command_.verb = ScriptVerb::Wait;
        command_.seconds = *seconds;
        return command_;
    }

    ScriptCommand Slide() {
        constexpr const char* kUsage = "slide ROW COL left|right|up|down";
        if (words_.size() != 4) Malformed(kUsage);
        const auto row = Number<int>(words_[1]);
        const auto col = Number<int>(words_[2]);
        const auto direction = DirectionNamed(words_[3]);
        // Row and column need only be integers at this point; whether the board has such a cell is
        // not checked here.
        if (!row || !col || !direction) Malformed(kUsage);
        command_.verb = ScriptVerb::Slide;
        command_.cell = RowColModel(*row, *col);
        command_.direction = *direction;
        return command_;
    }

    ScriptCommand Pointer() {
        constexpr const char* kUsage = "pointer down X Y | pointer move X Y | pointer up";
        // Lifting the pointer takes no position, so x and y keep their defaults. "pointer up 1 2"
        // misses this case and is refused by the next check.
        if (words_.size() == 2 && words_[1] == "up") {
            command_.verb = ScriptVerb::PointerUp;
            return command_;
        }
        if (words_.size() != 4 || (words_[1] != "down" && words_[1] != "move")) Malformed(kUsage);
        const auto x = Number<float>(words_[2]);
        const auto y = Number<float>(words_[3]);
        if (!x || !y) Malformed(kUsage);
        command_.verb = words_[1] == "down" ? ScriptVerb::PointerDown : ScriptVerb::PointerMove;
        command_.x = *x;
        command_.y = *y;
        return command_;
    }

    ScriptCommand Press() {
        if (words_.size() != 2) Malformed("press NAME");
        command_.verb = ScriptVerb::Press;
        command_.name = std::string(words_[1]);
        return command_;
    }

    ScriptCommand Drag() {
        constexpr const char* kUsage = "drag X1 Y1 X2 Y2 FRAMES";
        if (words_.size() != 6) Malformed(kUsage);
        const auto x1 = Number<float>(words_[1]), y1 = Number<float>(words_[2]);
        const auto x2 = Number<float>(words_[3]), y2 = Number<float>(words_[4]);
        const auto frames = Number<int>(words_[5]);
        if (!x1 || !y1 || !x2 || !y2 || !frames || *frames < 1) Malformed(kUsage);
        command_.verb = ScriptVerb::Drag;
        command_.x = *x1;
        command_.y = *y1;
        command_.toX = *x2;
        command_.toY = *y2;
        command_.frames = *frames;
        return command_;
    }

    std::string_view body_;
    std::vector<std::string_view> words_;
    int line_;
    ScriptCommand command_;
};

}  // namespace

std::optional<ScriptCommand> ParseScriptLine(std::string_view line, int lineNumber) {
    return LineParser(StripComment(line), lineNumber).Parse();
}

// The order of the words must match what Slide() reads: row, column, direction.
std::string SlideLine(const RowColModel& cell, GAMEDIRECT direction) {
    return "slide " + std::to_string(cell.Row()) + " " + std::to_string(cell.Col()) + " " +
           DirectionName(direction);
}
