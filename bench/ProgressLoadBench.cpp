// Start-up cost of the content and progress layer: LoadOrInit over a 1,000-level file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "progress/ApplicationModel.h"
#include "progress/LevelDataModel.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Log.h"
#include "runtime/Random.h"
#include "runtime/Routine.h"

namespace {

namespace fs = std::filesystem;

// Writes a set of level files once, then times two things over them: the full LoadOrInit routine
// in a fresh application, and the parse of the level text alone. Both benchmarks reach the files
// through Assets(), so they share one directory and one copy of the text. The load is driven by
// hand, frame by frame, with asset updates and routine ticks in place of a running game loop.
constexpr int kLevels = 1000;

// Each level is 6 rows of 4 cells drawn from the shared random generator, so the text depends on
// the seed set beforehand and on the order of calls.
std::string LevelFileText(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "") + std::string("{\"lvId\":") + std::to_string(i) + ",\"arrange2DList\":[";
        for (int row = 0; row < 6; ++row) {
            text += row ? "," : "";
            text += "[";
            for (int col = 0; col < 4; ++col)
                text += (col ? "," : "") + std::to_string(rt::Random::Range(-1, 3));
            text += "]";
        }
        text += "]}";
    }
    return text + "]";
}

// A temporary asset root holding the three start-up files; removed at exit.
class GeneratedAssets {
public:
    GeneratedAssets()
        : root_(fs::temp_directory_path() / ("truckload-progress-bench-" + std::to_string(::getpid()))) {
        // Seeded before any text is built, so every run gets the same levels.
        rt::Random::Seed(1);
        fs::create_directories(root_ / "GameData");
        levelText_ = LevelFileText(kLevels);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(root_ / "GameData" / "Level.json") << levelText_;
        std::ofstream(root_ / "GameData" / "BonusLevel.json") << LevelFileText(kLevels / 8);
        std::ofstream(root_ / "GameData" / "Furniture.json")
            << R"(["Sofa","Chair","Table","Lamp","Bed","Shelf","Desk","Clock","Piano","Vase"])";
    }
    ~GeneratedAssets() { fs::remove_all(root_); }

    std::string Root() const { return root_.string(); }
    const std::string& LevelText() const { return levelText_; }

private:
    fs::path root_;
    std::string levelText_;
};

const GeneratedAssets& Assets() {
    static GeneratedAssets assets;
    return assets;
}

void BM_LoadOrInit(benchmark::State& state) {
    const std::string root = Assets().Root();
    std::unique_ptr<rt::Application> app;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each start-up in an application of its own: an empty store, nothing cached.
        app.reset();
        ApplicationModel::ResetForTests();
        app = std::make_unique<rt::Application>();
        rt::Assets::SetRoot(root);
        state.ResumeTiming();

        bool done = false;
        rt::RoutineSet routines;
        double time = 0.0;
        routines.Start(ApplicationModel::LoadOrInit([&] { done = true; }), time);
        // The clock is virtual: each pass moves it on by 1/30 s without sleeping. If the routine
        // finishes in the third pass, frames ends at 3; one that is still not done after 100
        // passes is reported as an error.
        for (frames = 0; !done && frames < 100; ++frames) {
            time += 1.0 / 30.0;
            rt::Assets::UpdateAsync();
            routines.Tick(time);
        }
        if (!done) state.SkipWithError(ApplicationModel::LoadError().c_str());
        benchmark::DoNotOptimize(ApplicationModel::levelDataList.data());
    }
    app.reset();
    rt::Log::SetEnabled(true);
    state.counters["levels"] = static_cast<double>(ApplicationModel::levelDataList.size());
    state.counters["frames"] = frames;
    // Counts the 1,000 main levels only, not the 125 (1000 / 8) bonus ones.
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_LoadOrInit)->Unit(benchmark::kMillisecond);

void BM_ParseLevelList(benchmark::State& state) {
    // Fetched before the loop, so neither generating nor reading files is timed.
    const std::string& text = Assets().LevelText();
    for (auto _ : state) benchmark::DoNotOptimize(LevelDataModel::ParseList(text, "GameData/Level"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_ParseLevelList)->Unit(benchmark::kMillisecond);

}  // namespace
