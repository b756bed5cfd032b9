#include "LevelCheck.h"

#include <cstdio>
#include <exception>
#include <ostream>

#include "core/rules/BoardRules.h"
#include "progress/LevelDataModel.h"
#include "runtime/Assets.h"

namespace levels {

namespace {

struct LevelFigures {
    int columns = 0;
    int rows = 0;
    int pieces = 0;
    int covers = 0;
    rules::SolveResult solve;
};

LevelFigures Analyse(const LevelDataModel& level) {
    rules::CompactBoard compact = rules::Compact(level.arrange2DList);
    rules::Board board = rules::Board::FromCompact(compact);
    LevelFigures figures;
    figures.columns = compact.columns;
    figures.rows = static_cast<int>(compact.rows.size());
    figures.pieces = board.TotalPieces();
    for (const rules::Stack& stack : board.Stacks()) figures.covers += stack.baseIsCover ? 1 : 0;
    figures.solve = rules::Solve(board);
    return figures;
}

std::string Difficulty(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void PrintFigures(std::ostream& out, const std::string& name, const LevelFigures& f) {
    out << name << ": " << f.columns << "x" << f.rows << ", " << f.pieces << " pieces, " << f.covers
        << " covers, " << f.solve.positions << " positions, " << f.solve.deadEnds << " dead ends, ";
    if (f.solve.solvable) {
        out << "difficulty " << Difficulty(f.solve.difficulty) << ", solution " << f.solve.solution.size()
            << " moves\n";
    } else {
        out << "no solution\n";
    }
}

// Level numbers count from 1, as the game hands the levels out.
bool CheckLevel(const std::string& file, std::size_t index, const LevelDataModel& level, std::ostream& out,
                std::ostream& err) {
    const std::string name = file + " level " + std::to_string(index + 1);
    LevelFigures figures;
    try {
        figures = Analyse(level);
    } catch (const std::exception& error) {
        err << "error: " << name << " is malformed: " << error.what() << "\n";
        return false;
    }
    PrintFigures(out, name, figures);
    if (!figures.solve.solvable) err << "error: " << name << " cannot be solved\n";
    return figures.solve.solvable;
}

bool CheckFile(const std::string& file, std::ostream& out, std::ostream& err) {
    std::vector<LevelDataModel> levels;
    try {
        levels = LevelDataModel::ParseList(rt::Assets::LoadText(file), file);
    } catch (const std::exception& error) {
        err << "error: " << error.what() << "\n";
        return false;
    }
    if (levels.empty()) {
        err << "error: " << file << " holds no levels\n";
        return false;
    }
    bool allGood = true;
    for (std::size_t i = 0; i < levels.size(); ++i)
        allGood = CheckLevel(file, i, levels[i], out, err) && allGood;
    return allGood;
}

}  // namespace

bool CheckLevelFiles(const std::vector<std::string>& assetPaths, std::ostream& out, std::ostream& err) {
    bool allGood = true;
    for (const std::string& file : assetPaths) allGood = CheckFile(file, out, err) && allGood;
    return allGood;
}

}  // namespace levels
