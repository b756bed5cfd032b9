// truckload-furnipics: draws the furniture pictures of the catalogue from the pieces' prefabs
// into their atlas, and checks the shipped one.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "FurnitureSheet.h"
#include "FileBytes.h"
#include "ToolArguments.h"
#include "runtime/Assets.h"
#include "runtime/gl/DriverLeaks.h"
#include "runtime/gl/SdlWindow.h"

namespace {

// Renderers may round a shade differently; anything further apart is another picture.
constexpr int kChannelTolerance = 6;
// With zero allowed, a single pixel counted as beyond kChannelTolerance makes Check fail.
constexpr int kPixelsOverAllowed = 0;

void PrintUsage(std::ostream& out) {
    out << "usage: truckload-furnipics write [--assets DIR] [--out DIR]\n"
           "       truckload-furnipics check [--assets DIR] [--out DIR]\n"
           "\n"
           "  write   draws every piece of GameData/Furniture from Prefabs/Cubes/NAME, with its\n"
           "          silhouette, into DIR/Furniture.png and writes the atlas DIR/Furniture.json\n"
           "  check   fails when either file is missing or differs from what it draws\n"
           "  --assets DIR   the asset root (default " TRUCKLOAD_DEFAULT_ASSETS
           ")\n"
           "  --out DIR      the UI asset folder (default: UI under the asset root)\n";
}

// The stem is a path without its extension, so picture and atlas lie side by side under one name.
// The first failure ends the run with the content fault code.
int Write(const furnipics::Sheet& sheet, const std::string& stem) {
    std::string error;
    if (!sheet.page.WritePng(stem + ".png", &error)) {
        std::cerr << "error: " << error << "\n";
        return tools::kContentFault;
    }
    // Binary mode keeps the line ends as they are in atlasJson, which Check later compares byte
    // for byte.
    std::ofstream json(stem + ".json", std::ios::binary);
    json << sheet.atlasJson;
    // A stream that failed to open ignores the output and stays failed, so this one test covers a
    // failed open as well as a failed write.
    if (!json) {
        std::cerr << "error: cannot write " << stem << ".json\n";
        return tools::kContentFault;
    }
    std::cout << stem << ".png: " << sheet.names.size() << " pieces, " << sheet.page.width << "x"
              << sheet.page.height << "\n";
    return 0;
}

// Counts faults instead of returning at the first, so one run reports on both the atlas and the
// picture.
int Check(const furnipics::Sheet& sheet, const std::string& stem) {
    int faults = 0;
    const auto json = tools::ReadBytes(stem + ".json");
    // An empty optional is unequal to any string, so an unreadable file takes this branch too, and
    // the message then tells the two cases apart.
    if (json != sheet.atlasJson) {
        std::cerr << "error: " << stem << ".json "
                  << (json ? "differs from the atlas drawn\n" : "is missing\n");
        ++faults;
    }
    std::string error;
    const rt::Picture shipped = rt::Picture::ReadPng(stem + ".png", &error);
    // An empty picture stands for a PNG that could not be read; the reason is then in `error`.
    if (shipped.Empty()) {
        std::cerr << "error: " << error << "\n";
        ++faults;
    } else {
        const rt::PictureDifference d = rt::Compare(shipped, sheet.page, kChannelTolerance);
        // The size is tested first, and the pixel figures are printed only when both pictures have
        // the same size.
        if (!d.sameSize || d.pixelsOver > kPixelsOverAllowed) {
            std::cerr << "error: " << stem << ".png differs from the pictures drawn ("
                      << (d.sameSize ? std::to_string(d.pixelsOver) + " pixels apart, by up to " +
                                           std::to_string(d.maxChannelDelta)
                                     : std::string("another size"))
                      << ")\n";
            ++faults;
        }
    }
    if (faults) {
        std::cerr << "draw the furniture pictures again with: truckload-furnipics write\n";
        return tools::kContentFault;
    }
    std::cout << "the furniture pictures match their prefabs (" << sheet.names.size() << " pieces)\n";
    return 0;
}

int Run(const tools::ToolArguments& args) {
    // The root is set before the next line, because the default output folder is built from it.
    rt::Assets::SetRoot(tools::OptionOr(args, "--assets", TRUCKLOAD_DEFAULT_ASSETS));
    const std::string folder = tools::OptionOr(args, "--out", rt::Assets::Root() + "/UI");
    // Pictures need no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rt::WindowOptions options;
    options.width = 64;
    options.height = 64;
    options.resizable = false;
    // The window supplies the GL context that DrawFurnitureSheet needs, so it must exist first and
    // live until the sheet is drawn. The setenv above comes earlier still, since SDL chooses its
    // video driver when it starts; its last argument 0 lets a value already in the environment
    // win. The 64 by 64 size does not limit the pictures, which are drawn into a render texture.
    rt::SdlWindow window(options);
    rt::KeepDriverLoaded();
    const furnipics::Sheet sheet = furnipics::DrawFurnitureSheet();
    const std::string stem = folder + "/" + furnipics::kAtlasName;
    // RunTool has already refused commands outside the syntax table, so anything but "write" here
    // is "check".
    return args.command == "write" ? Write(sheet, stem) : Check(sheet, stem);
}

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolSyntax syntax{{{"write", 0}, {"check", 0}},
                                   {{"--assets", "a directory"}, {"--out", "a directory"}}};
    return tools::RunTool(argc, argv, syntax, PrintUsage, Run);
}
