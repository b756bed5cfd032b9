/*
 * Runs the solver over the levels of the given files and reports figures to one stream and faults
 * to another. Control goes down from file to level to analysis, and a bool comes back up that is
 * true only when nothing failed. A bad level or file does not stop the others: expected faults are
 * caught at the level or file they belong to, printed with its name, and turned into false.
 */
#include "LevelCheck.h"

#include <cstdio>
#include <exception>
#include <ostream>
#include <stdexcept>

#include "core/rules/BoardRules.h"
#include "progress/ApplicationModel.h"
#include "progress/LevelDataModel.h"
#include "runtime/Assets.h"

namespace levels {

namespace {

// What PrintFigures shows for one level. `tutorial` records the rule the solver was given, so that
// the printed line and the error text can name it.
struct LevelFigures {
    int columns = 0;
    int rows = 0;
    int pieces = 0;
    int covers = 0;
    bool tutorial = false;
    rules::SolveResult solve;
};

// A level the game cannot offer as it stands; the message completes "<file> level <n> ".
class LevelFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compacts the level, builds the board, counts and then solves it. Throws LevelFault for a level
// that cannot be analysed; an unsolvable one returns normally with solve.solvable false.
LevelFigures Analyse(const LevelDataModel& level, bool tutorial) {
    rules::CompactBoard compact;
    try {
        compact = rules::Compact(level.arrange2DList);
    } catch (const std::invalid_argument& error) {
        // Only invalid_argument is translated. CheckLevel catches nothing but LevelFault, so
        // another kind of exception would end the whole run.
        throw LevelFault(std::string("is malformed: ") + error.what());
    }
    rules::Board board = rules::Board::FromCompact(compact);
    LevelFigures figures;
    figures.columns = compact.columns;
    figures.rows = static_cast<int>(compact.rows.size());
    figures.pieces = board.TotalPieces();
    figures.tutorial = tutorial;
    // Tested before Solve is called, so an oversized board is never searched. Exactly kMaxStacks
    // pieces still pass.
    if (figures.pieces > rules::kMaxStacks) {
        throw LevelFault("holds " + std::to_string(figures.pieces) + " pieces, more than the " +
                         std::to_string(rules::kMaxStacks) + " a board holds (4 columns by 6 rows)");
    }
    for (const rules::Stack& stack : board.Stacks()) figures.covers += stack.baseIsCover ? 1 : 0;
    figures.solve = rules::Solve(board, tutorial);
    return figures;
}

std::string Difficulty(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Difficulty and solution length are printed only for a solvable level; the other counts appear
// either way.
void PrintFigures(std::ostream& out, const std::string& name, const LevelFigures& f) {
    out << name << ": " << f.columns << "x" << f.rows << ", " << f.pieces << " pieces, " << f.covers
        << " covers, " << f.solve.positions << " positions, " << f.solve.deadEnds << " dead ends, ";
    if (f.solve.solvable)
        out << "difficulty " << Difficulty(f.solve.difficulty) << ", solution " << f.solve.solution.size()
            << " moves";
    else
        out << "no solution";
    out << (f.tutorial ? " (tutorial rule)\n" : "\n");
}

bool CheckLevel(const LevelFile& file, std::size_t index, const LevelDataModel& level, std::ostream& out,
                std::ostream& err) {
    // The index counts from 0 and level numbers from 1. IsLearnLevel must get the number, or the
    // tutorial rule would shift by one level.
    const std::int32_t number = static_cast<std::int32_t>(index + 1);
    const std::string name = file.assetPath + " level " + std::to_string(number);
    LevelFigures figures;
    try {
        figures = Analyse(level, ApplicationModel::IsLearnLevel(file.type, number));
    } catch (const LevelFault& fault) {
        err << "error: " << name << " " << fault.what() << "\n";
        return false;
    }
    // Printed before the verdict, so an unsolvable level still shows its positions and dead ends
    // on `out`.
    PrintFigures(out, name, figures);
    if (figures.solve.solvable) return true;
    err << "error: " << name << " cannot be solved";
    if (figures.tutorial) {
        err << " under the tutorial's take-back rule (a cover moved onto a cover is taken back unless "
               "that passes the level), so a player would be stuck";
    }
    err << "\n";
    return false;
}

bool CheckFile(const LevelFile& file, std::ostream& out, std::ostream& err) {
    std::vector<LevelDataModel> levels;
    try {
        levels = LevelDataModel::ParseList(rt::Assets::LoadText(file.assetPath), file.assetPath);
    } catch (const std::exception& error) {
        err << "error: " << error.what() << "\n";
        return false;
    }
    // Without this test an empty list would skip the loop below and count as good.
    if (levels.empty()) {
        err << "error: " << file.assetPath << " holds no levels\n";
        return false;
    }
    // In the loop the call stands left of &&, so it runs even after a fault. The other way round,
    // the first bad level would hide the rest.
    bool allGood = true;
    for (std::size_t i = 0; i < levels.size(); ++i)
        allGood = CheckLevel(file, i, levels[i], out, err) && allGood;
    return allGood;
}

}  // namespace

bool CheckLevelFiles(const std::vector<LevelFile>& files, std::ostream& out, std::ostream& err) {
    bool allGood = true;
    // The same order of operands as in CheckFile, so a bad file does not keep later ones from
    // being checked.
    for (const LevelFile& file : files) allGood = CheckFile(file, out, err) && allGood;
    return allGood;
}

}  // namespace levels
