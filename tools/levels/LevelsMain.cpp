// truckload-levels: checks the shipped levels and converts level source text into level files.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "LevelParse.h"
#include "runtime/Assets.h"

namespace {

constexpr int kContentFault = 1;
constexpr int kUsageFault = 2;

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::string assetRoot = TRUCKLOAD_DEFAULT_ASSETS;
    bool help = false;
};

void PrintUsage(std::ostream& out) {
    out << "usage: truckload-levels check [--assets DIR]\n"
           "       truckload-levels parse DATAPATH SAVEPATH [--assets DIR]\n"
           "\n"
           "  check   proves every level of GameData/Level and GameData/BonusLevel solvable and\n"
           "          prints its figures, one line per level\n"
           "  parse   converts the level source text asset DATAPATH (e.g. GameData/LevelSource)\n"
           "          into the level file SAVEPATH\n"
           "  --assets DIR   asset root (default " TRUCKLOAD_DEFAULT_ASSETS ")\n";
}

std::optional<std::size_t> OperandCount(const std::string& command) {
    if (command == "check") return 0;
    if (command == "parse") return 2;
    return std::nullopt;
}

// Nothing when the command line is not understood; the reason goes to `err`.
std::optional<Arguments> ReadArguments(const std::vector<std::string>& args, std::ostream& err) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--assets") {
            if (i + 1 >= args.size()) {
                err << "error: --assets needs a directory\n";
                return std::nullopt;
            }
            parsed.assetRoot = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            err << "error: unknown option " << arg << "\n";
            return std::nullopt;
        } else if (parsed.command.empty()) {
            parsed.command = arg;
        } else {
            parsed.operands.push_back(arg);
        }
    }
    if (parsed.help) return parsed;
    std::optional<std::size_t> wanted = OperandCount(parsed.command);
    if (!wanted) {
        err << (parsed.command.empty() ? std::string("error: no command given\n")
                                       : "error: unknown command " + parsed.command + "\n");
        return std::nullopt;
    }
    if (parsed.operands.size() != *wanted) {
        err << "error: " << parsed.command << " takes " << *wanted << " operands, not "
            << parsed.operands.size() << "\n";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Arguments> args = ReadArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!args) {
        PrintUsage(std::cerr);
        return kUsageFault;
    }
    if (args->help) {
        PrintUsage(std::cout);
        return 0;
    }
    rt::Assets::SetRoot(args->assetRoot);
    bool ok = args->command == "check"
                  ? levels::CheckLevelFiles({"GameData/Level", "GameData/BonusLevel"}, std::cout, std::cerr)
                  : levels::ConvertLevelSource(args->operands[0], args->operands[1], std::cout, std::cerr);
    return ok ? 0 : kContentFault;
}
