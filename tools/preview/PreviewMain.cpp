// truckload-preview: pictures of prefabs, lit and shadowed as in the game, drawn offscreen.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/SdlWindow.h"
#include "runtime/gl/Stage.h"

namespace {

constexpr const char* kUsage =
    "usage: truckload-preview [options] PREFAB|FOLDER\n"
    "  PREFAB   a prefab asset path, e.g. Prefabs/Cubes/Sofa or Prefabs/Cars/Peterbilt\n"
    "  FOLDER   an asset folder, e.g. Prefabs/Cubes: every prefab in it, in a labelled grid\n"
    "options:\n"
    "  --assets DIR     asset root (default: the shipped assets/)\n"
    "  --out FILE       PNG to write (default: preview.png)\n"
    "  --size WxH       picture size in pixels (default: 720x720, a grid 1440x1440)\n"
    "  --yaw DEG        turn about the vertical, 0 looks along +z (default: -35)\n"
    "  --pitch DEG      look down by DEG (default: 28)\n"
    "  --columns N      grid columns (default: about the square root of the count)\n"
    "  --help           this text\n";

// Zero in width, height or columns means not given; Run then picks a value that depends on how
// many prefabs there are. Parse rejects a zero from the command line, so the two cannot be
// confused.
struct Options {
    std::string assets = TRUCKLOAD_DEFAULT_ASSETS;
    std::string out = "preview.png";
    std::string target;
    int width = 0, height = 0;
    int columns = 0;
    rt::StageView view;
};

// Ends the process with exit code 2. Being noreturn, it lets Degrees finish without a return and
// lets Parse go on as if the value were good.
[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "truckload-preview: " << problem << "\n" << kUsage;
    std::exit(2);
}

// stof stops at the first character it cannot use, so the used length must match: "30deg" uses 2
// of 5 characters and is refused. The finite test refuses "nan" and "inf". Text that is no number
// or is out of range throws, and falls through to the same message.
float Degrees(const std::string& flag, const std::string& text) {
    try {
        std::size_t used = 0;
        const float value = std::stof(text, &used);
        if (used == text.size() && std::isfinite(value)) return value;
    } catch (const std::exception&) {
    }
    Usage(flag + " wants a number of degrees, not \"" + text + "\"");
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        // Only a double dash marks an option, so any other word is taken as the target, and a
        // second one is an error.
        if (arg.rfind("--", 0) != 0) {
            if (!o.target.empty()) Usage("one prefab or folder at a time (\"" + arg + "\" is extra)");
            o.target = arg;
            continue;
        }
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            // Splits at the first '=', so later ones stay in the value: --out=a=b.png writes
            // a=b.png.
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (i + 1 < argc) {
            // The next word is taken whatever it starts with, which lets --yaw -35 pass a negative
            // number.
            value = argv[++i];
        } else {
            Usage(arg + " needs a value");
        }
        if (arg == "--assets") {
            o.assets = value;
        } else if (arg == "--out") {
            o.out = value;
        } else if (arg == "--size") {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The fourth conversion is there to catch trailing text: "640x480" converts 3 items
            // and passes, "640x480p" converts 4 and "640" only 1.
            if (std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 16 ||
                h < 16 || w > 8192 || h > 8192)
                Usage("--size wants WxH with each side 16 to 8192, not \"" + value + "\"");
            o.width = w;
            o.height = h;
        } else if (arg == "--yaw") {
            o.view.yaw = Degrees(arg, value);
        } else if (arg == "--pitch") {
            o.view.pitch = Degrees(arg, value);
        } else if (arg == "--columns") {
            // atoi gives 0 for text without a leading number, and the range test below refuses it.
            o.columns = std::atoi(value.c_str());
            if (o.columns < 1 || o.columns > 64) Usage("--columns wants 1 to 64, not \"" + value + "\"");
        } else {
            Usage("unknown option " + arg);
        }
    }
    if (o.target.empty()) Usage("which prefab or folder?");
    return o;
}

// The prefab paths to show: the one given, or every prefab of the folder in name order.
std::vector<std::string> PrefabPaths(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(rt::Assets::Root()) / target;
    std::error_code error;
    // A path that does not exist is no directory either, so it is returned as a single prefab
    // path. The error code keeps the test from throwing.
    if (!std::filesystem::is_directory(folder, error)) return {target};
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".json") paths.push_back(target + "/" + entry.path().stem().string());
    // Directory order is unspecified; sorting gives the same grid from run to run.
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) throw rt::AssetError("no prefabs in the folder \"" + target + "\"");
    return paths;
}

std::string LastSegment(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Draws one picture for a single path and a labelled grid for more, all in one scene with one
// camera for each prefab. Returns 1 when the PNG cannot be written.
int Run(const Options& options) {
    rt::Assets::SetRoot(options.assets);
    const std::vector<std::string> paths = PrefabPaths(options.target);
    const bool grid = paths.size() > 1;
    // Ten prefabs give a root of about 3.16, hence 4 columns, and (10 + 3) / 4 makes 3 rows.
    const int columns = options.columns > 0
                            ? options.columns
                            : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(paths.size()))));
    const int rows = static_cast<int>((paths.size() + columns - 1) / columns);
    rt::WindowOptions windowOptions;
    windowOptions.width = options.width > 0 ? options.width : (grid ? 1440 : 720);
    // The default grid height follows the rows so that cells come out about square: 1440 * 3 / 4
    // is 1080 for 4 columns and 3 rows.
    windowOptions.height = options.height > 0 ? options.height : (grid ? 1440 * rows / columns : 720);
    windowOptions.resizable = false;
    // Created before the renderer, which needs its GL context. Its size is the size of the
    // picture, since the screen is what gets saved.
    rt::SdlWindow window(windowOptions);
    rt::GlRenderer renderer;

    rt::Scene scene("Preview");
    const float labelHeight = grid ? 34.0f : 0.0f;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        rt::Node* prefab = rt::PlaceOnStage(scene, paths[i]);
        // Far apart, so each camera sees only its own.
        prefab->SetPosition(prefab->Position() + rt::Vec3(60.0f * static_cast<float>(i), 0.0f, 0.0f));
        rt::Camera* camera = rt::AddStageCamera(scene);
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // The viewport is in fractions with y measured from the bottom, so rows are flipped to put
        // the first at the top: with 3 rows, row 0 starts at 2/3 and row 2 at 0.
        camera->viewport = {static_cast<float>(column) / columns, 1.0f - static_cast<float>(row + 1) / rows,
                            1.0f / columns, 1.0f / rows};
        // A prefab without meshes only brings a warning; its cell stays in the grid and the exit
        // code is unaffected.
        if (!rt::FrameNode(*camera, *prefab, options.view))
            std::cerr << "truckload-preview: " << paths[i] << " has no meshes to show\n";
        if (grid) {
            const rt::Vec4 cell = camera->PixelRect();
            rt::TextStyle style;
            style.size = 24.0f;
            style.color = rt::Vec4(0.2f, 0.16f, 0.12f, 1.0f);
            style.anchor = rt::TextAnchor::Bottom;
            renderer.GetOverlay().DrawPanel({cell.x + 6, cell.y + 6, cell.z - 12, labelHeight},
                                            {1, 1, 1, 0.8f}, 12);
            renderer.GetOverlay().DrawText(LastSegment(paths[i]), {cell.x + 0.5f * cell.z, cell.y + 10},
                                           style);
        }
    }
    window.PollEvents();
    renderer.RenderScene(scene);
    renderer.FinishFrame();
    std::string error;
    // Read after FinishFrame, so that the saved picture is the completed frame.
    if (!renderer.ReadScreen().WritePng(options.out, &error)) {
        std::cerr << "truckload-preview: " << error << "\n";
        return 1;
    }
    const rt::RenderStats& stats = renderer.LastStats();
    std::cout << options.out << ": " << paths.size() << (paths.size() == 1 ? " prefab, " : " prefabs, ")
              << window.DrawableWidth() << "x" << window.DrawableHeight() << ", " << stats.drawCalls
              << " draw calls\n";
    return 0;
}

}  // namespace

// Parse stands outside the try because it ends the process itself on a wrong line. Errors thrown
// while drawing exit 1, apart from the 2 of a usage error.
int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    // Pictures need no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
        return Run(options);
    } catch (const rt::AssetError& error) {
        std::cerr << "truckload-preview: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "truckload-preview: " << error.what() << "\n";
        return 1;
    }
}
