// truckload-levels: checks the shipped levels and converts level source text into level files.
#include <iostream>

#include "LevelCheck.h"
#include "LevelParse.h"
#include "ToolArguments.h"
#include "runtime/Assets.h"

namespace {

void PrintUsage(std::ostream& out) {
    out << "usage: truckload-levels check [--assets DIR]\n"
           "       truckload-levels parse DATAPATH SAVEPATH [--assets DIR]\n"
           "\n"
           "  check   proves every level of GameData/Level and GameData/BonusLevel solvable (levels\n"
           "          1 to 5 of GameData/Level under the tutorial's take-back rule) and prints its\n"
           "          figures, one line per level\n"
           "  parse   converts the level source text asset DATAPATH (e.g. GameData/LevelSource)\n"
           "          into the level file SAVEPATH\n"
           "  --assets DIR   asset root (default " TRUCKLOAD_DEFAULT_ASSETS ")\n";
}

}  // namespace

// The lambda is called only for an understood line without --help. Exceptions that leave it are
// printed by RunTool and exit 1, and a wrong line exits 2.
int main(int argc, char** argv) {
    // "parse" must come with exactly 2 operands, which is why operands[0] and operands[1] can be
    // read below without a test.
    const tools::ToolSyntax syntax{{{"check", 0}, {"parse", 2}}, {{"--assets", "a directory"}}};
    return tools::RunTool(argc, argv, syntax, PrintUsage, [](const tools::ToolArguments& args) {
        // Set before either command runs, as both read their input as text assets. SAVEPATH is an
        // ordinary file path and does not go through the root.
        rt::Assets::SetRoot(tools::OptionOr(args, "--assets", TRUCKLOAD_DEFAULT_ASSETS));
        bool ok = args.command == "check"
                      ? levels::CheckLevelFiles({{"GameData/Level", LEVELTYPE::NORMAL},
                                                 {"GameData/BonusLevel", LEVELTYPE::BONUS}},
                                                std::cout, std::cerr)
                      : levels::ConvertLevelSource(args.operands[0], args.operands[1], std::cout, std::cerr);
        // The commands have already printed their faults, so only the exit code is left to give.
        return ok ? 0 : tools::kContentFault;
    });
}
