/*
 * Checks the parser that turns one script line into a command, with no runner or game behind it.
 * ParseScriptLine gives nothing for a line without a command, a command whose verb tells which
 * fields matter, or a ScriptError that carries the line number it was called with. Good lines are
 * checked field by field, and bad ones go through ErrorOf, which turns the exception into text to
 * search.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ScenarioScript.h"

namespace {

// Returns an empty string when nothing is thrown, so a bad line that is accepted fails the
// caller's search. The default of 7 would expose a parser that reports a fixed number such as 1.
std::string ErrorOf(const std::string& line, int lineNumber = 7) {
    try {
        ParseScriptLine(line, lineNumber);
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Line(), lineNumber);
        return e.what();
    }
    return "";
}

TEST(ScenarioScriptTest, BlankAndCommentLinesAreSkipped) {
    // A lone "\r" is what an empty line with Windows line ends leaves after splitting at "\n".
    for (const char* line : {"", "   \t", "# a comment", "   # indented comment", "\r"})
        EXPECT_FALSE(ParseScriptLine(line, 1)) << "'" << line << "'";
}

TEST(ScenarioScriptTest, ParsesEveryCommand) {
    // The trailing comment is dropped, and the row comes before the column: "2 1" is row 2, column
    // 1.
    auto slide = ParseScriptLine("slide 2 1 left  # onto the cover", 4);
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->verb, ScriptVerb::Slide);
    EXPECT_EQ(slide->line, 4);
    EXPECT_EQ(slide->cell, RowColModel(2, 1));
    EXPECT_EQ(slide->direction, GAMEDIRECT::LEFT);

    EXPECT_EQ(ParseScriptLine("frames 12", 1)->frames, 12);
    EXPECT_DOUBLE_EQ(ParseScriptLine("wait 0.25", 1)->seconds, 0.25);
    auto down = ParseScriptLine("pointer down 360.5 640", 1);
    EXPECT_EQ(down->verb, ScriptVerb::PointerDown);
    EXPECT_FLOAT_EQ(down->x, 360.5f);
    EXPECT_FLOAT_EQ(down->y, 640.0f);
    EXPECT_EQ(ParseScriptLine("pointer move 1 2", 1)->verb, ScriptVerb::PointerMove);
    EXPECT_EQ(ParseScriptLine("pointer up", 1)->verb, ScriptVerb::PointerUp);
    auto press = ParseScriptLine("press SettingBtn", 1);
    EXPECT_EQ(press->verb, ScriptVerb::Press);
    EXPECT_EQ(press->name, "SettingBtn");
    // The order is start x and y, end x and y, then the number of frames.
    auto drag = ParseScriptLine("drag 10 20.5 300 40 8", 1);
    EXPECT_EQ(drag->verb, ScriptVerb::Drag);
    EXPECT_FLOAT_EQ(drag->y, 20.5f);
    EXPECT_FLOAT_EQ(drag->toX, 300.0f);
    EXPECT_FLOAT_EQ(drag->toY, 40.0f);
    EXPECT_EQ(drag->frames, 8);

    const std::pair<const char*, ScriptVerb> bare[] = {
        {"start", ScriptVerb::Start}, {"settle", ScriptVerb::Settle}, {"undo", ScriptVerb::Undo},
        {"reset", ScriptVerb::Reset}, {"door", ScriptVerb::Door},     {"next", ScriptVerb::Next},
        {"solve", ScriptVerb::Solve}, {"dump", ScriptVerb::Dump}};
    for (const auto& [text, verb] : bare) EXPECT_EQ(ParseScriptLine(text, 1)->verb, verb) << text;

    // The path is the rest of the line, so the space inside it stays, while the spaces around it
    // and the comment go.
    auto shot = ParseScriptLine("screenshot  /tmp/my shots/level 1.png  # after the drop", 1);
    EXPECT_EQ(shot->verb, ScriptVerb::Screenshot);
    EXPECT_EQ(shot->text, "/tmp/my shots/level 1.png");
}

TEST(ScenarioScriptTest, SetValueIsTheRestOfTheLineAndIntegerWhenItIsOne) {
    auto number = ParseScriptLine("set userNormalPassLevel 5", 1);
    EXPECT_EQ(number->key, "userNormalPassLevel");
    // value_or turns a missing integer into 0, which fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(number->integer.value_or(0), 5);

    auto negative = ParseScriptLine("set userBonusPassLevel -1", 1);
    EXPECT_EQ(negative->integer.value_or(0), -1);

    auto text = ParseScriptLine("set userUnlockFurnitureList  [0, 1, 2]   # owned", 1);
    EXPECT_FALSE(text->integer);
    EXPECT_EQ(text->text, "[0, 1, 2]");

    auto words = ParseScriptLine("set isOpenSound False", 1);
    EXPECT_FALSE(words->integer);
    EXPECT_EQ(words->text, "False");

    // Too large for a 32-bit integer, and mixed text: stored as strings.
    EXPECT_FALSE(ParseScriptLine("set big 99999999999", 1)->integer);
    // The whole value must be a number; leading digits are not enough.
    EXPECT_FALSE(ParseScriptLine("set mixed 12ab", 1)->integer);
    // A "#" inside a word belongs to the value, unlike the one after spaces in "[0, 1, 2]   #
    // owned".
    EXPECT_EQ(ParseScriptLine("set tag a#b", 1)->text, "a#b");
}

TEST(ScenarioScriptTest, BadLinesNameTheProblemAndKeepTheLineNumber) {
    EXPECT_NE(ErrorOf("jump 1 2").find("unknown command 'jump'"), std::string::npos);
    // Commands are matched with their case, so "Start" is unknown.
    EXPECT_NE(ErrorOf("Start").find("unknown command"), std::string::npos);
    // Too few, too many and wrong arguments all count as malformed. "screenshot # none" has no
    // path once the comment is cut, a drag over 0 frames is refused, and so are nan, inf and a
    // wait as long as 1e9 seconds, though all three can be read as floating-point numbers.
    const char* malformed[] = {"set onlykey",
                               "start now",
                               "frames",
                               "frames -1",
                               "frames 1.5",
                               "wait",
                               "wait -0.1",
                               "wait soon",
                               "slide 1 2",
                               "slide 1 2 sideways",
                               "slide a 2 up",
                               "slide 1 2 up 3",
                               "pointer",
                               "pointer down 1",
                               "pointer left 1 2",
                               "pointer up 3 4",
                               "dump all",
                               "screenshot",
                               "screenshot # none",
                               "wait nan",
                               "pointer down inf 2",
                               "wait 1e9",
                               "press",
                               "press a b",
                               "drag 1 2 3 4",
                               "drag 1 2 3 4 0",
                               "drag 1 2 3 x 5"};
    for (const char* line : malformed) EXPECT_NE(ErrorOf(line).find("malformed"), std::string::npos) << line;
}

}  // namespace
