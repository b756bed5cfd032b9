// The level checker's solver on full 4 x 6 boards, under the plain rules and under the tutorial's
// take-back rule, on a board where the two differ and on one that has no solution.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/rules/BoardRules.h"

namespace {

// Furniture everywhere but the given cells, which hold covers.
rules::Board FullBoard(const std::vector<RowColModel>& covers) {
    std::vector<std::vector<int>> rows(6, std::vector<int>(4, 1));
    for (const RowColModel& cell : covers) rows[cell.Row()][cell.Col()] = 0;
    return rules::Board::FromCompact(rules::Compact(rows));
}

// Three covers in the top row and one in the far corner: the plain solution starts with a cover
// onto a cover, which the tutorial takes back.
const std::vector<RowColModel> kCoversInARow = {{0, 0}, {0, 1}, {0, 2}, {5, 3}};
// Two covers in opposite corners with furniture between them: no solution either way.
const std::vector<RowColModel> kCoversApart = {{0, 0}, {5, 3}};

void Solve(benchmark::State& state, const std::vector<RowColModel>& covers, bool tutorial) {
    const rules::Board board = FullBoard(covers);
    rules::SolveResult result;
    for (auto _ : state) {
        result = rules::Solve(board, tutorial);
        benchmark::DoNotOptimize(result.positions);
    }
    state.counters["stacks"] = static_cast<double>(board.Stacks().size());
    state.counters["positions"] = static_cast<double>(result.positions);
    state.counters["solvable"] = result.solvable ? 1.0 : 0.0;
}

void BM_SolveFullBoard(benchmark::State& state) {
    Solve(state, kCoversInARow, false);
}
void BM_SolveFullBoardTutorial(benchmark::State& state) {
    Solve(state, kCoversInARow, true);
}
void BM_SolveFullBoardNoSolution(benchmark::State& state) {
    Solve(state, kCoversApart, false);
}
void BM_SolveFullBoardNoSolutionTutorial(benchmark::State& state) {
    Solve(state, kCoversApart, true);
}

}  // namespace

BENCHMARK(BM_SolveFullBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SolveFullBoardTutorial)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SolveFullBoardNoSolution)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SolveFullBoardNoSolutionTutorial)->Unit(benchmark::kMillisecond)->Iterations(3);
