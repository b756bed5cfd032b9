// truckload-uiart: paints the game's UI pictures into their atlas and checks the shipped one.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "GameArt.h"
#include "FileBytes.h"
#include "ToolArguments.h"

namespace {

// TRUCKLOAD_UI_DIR is joined to its neighbours as adjacent string literals, so the build must
// define it as a quoted string.
void PrintUsage(std::ostream& out) {
    out << "usage: truckload-uiart write [--out DIR]\n"
           "       truckload-uiart check [--out DIR]\n"
           "\n"
           "  write   paints the game's UI pictures into DIR/Game.png and writes DIR/Game.json\n"
           "  check   fails when either file is missing or differs from what the painter makes\n"
           "  --out DIR   the UI asset folder (default " TRUCKLOAD_UI_DIR ")\n";
}

// Both commands paint the whole sheet first and hold the two files' bytes in memory, so check
// compares exactly what write would store.
int Run(const tools::ToolArguments& args) {
    const std::string folder = tools::OptionOr(args, "--out", TRUCKLOAD_UI_DIR);
    const uiart::Sheet sheet = uiart::PaintGameSheet();
    const std::string stem = folder + "/" + uiart::kAtlasName;
    const std::pair<std::string, std::string> files[] = {{stem + ".png", uiart::EncodePng(sheet)},
                                                         {stem + ".json", sheet.atlasJson}};
    if (args.command == "write") {
        // Stops at the first file that cannot be written; the picture goes first, so a failure on
        // the atlas text leaves the new picture in place.
        for (const auto& [path, bytes] : files) {
            if (!tools::WriteBytes(path, bytes)) {
                std::cerr << "error: cannot write " << path << "\n";
                return tools::kContentFault;
            }
            std::cout << path << ": " << bytes.size() << " bytes\n";
        }
        return 0;
    }
    int faults = 0;
    // Goes on after a fault, so one run names both files if both are stale.
    for (const auto& [path, bytes] : files) {
        const auto shipped = tools::ReadBytes(path);
        if (shipped == bytes) continue;
        std::cerr << "error: " << path
                  << (shipped ? " differs from what the painter makes\n" : " is missing\n");
        ++faults;
    }
    if (faults) {
        std::cerr << "regenerate the UI pictures with: truckload-uiart write --out " << folder << "\n";
        return tools::kContentFault;
    }
    std::cout << "the UI pictures match their painter\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Run tests only for "write" and treats anything else as the check, so a command added here
    // needs its own branch there.
    const tools::ToolSyntax syntax{{{"write", 0}, {"check", 0}}, {{"--out", "a directory"}}};
    return tools::RunTool(argc, argv, syntax, PrintUsage, Run);
}
