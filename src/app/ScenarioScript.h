#pragma once
// One line of a scenario script, parsed. A '#' at the start of a word begins a comment; blank
// lines and comment lines parse to nothing.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/vocab/RowColModel.h"

// Frames per second of virtual time a script runs at.
inline constexpr int kScriptFrameRate = 30;

enum class ScriptVerb {
    Set,
    Start,
    Frames,
    Wait,
    Settle,
    Slide,
    PointerDown,
    PointerMove,
    PointerUp,
    Press,
    Drag,
    Undo,
    Reset,
    Door,
    Next,
    Solve,
    Dump,
    Screenshot,
};

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::Dump;
    int line = 0;
    // set
    std::string key;
    std::string text;                     // the value as written; screenshot: the file
    std::optional<std::int32_t> integer;  // the value, when it is an integer
    // frames
    int frames = 0;
    // wait
    double seconds = 0.0;
    // slide: the kept cell and one of the four slide directions
    RowColModel cell{0, 0};
    GAMEDIRECT direction = GAMEDIRECT::UP;
    // pointer down / move; drag from (x, y) to (toX, toY) over `frames`
    float x = 0.0f;
    float y = 0.0f;
    float toX = 0.0f;
    float toY = 0.0f;
    // press: the button's name
    std::string name;
};

// A script line that cannot run; what() is the message without the line number.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

// Throws ScriptError for an unknown command or malformed arguments.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, int lineNumber);
// The script line that slides the stack at `cell` toward `direction`.
std::string SlideLine(const RowColModel& cell, GAMEDIRECT direction);
