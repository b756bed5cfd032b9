// Cost of destroying nodes that still have tweens running: the frame that frees 1,000 nodes
// carrying 2,000 running tweens should fit well inside one frame (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
using Clock = std::chrono::steady_clock;

// Each node gets an endless move and an endless turn, so nothing ends on its own.
std::vector<rt::Node*> NodesWithTweens(rt::Scene& scene, rt::Node* parent, int count) {
    std::vector<rt::Node*> nodes;
    for (int i = 0; i < count; ++i) {
        rt::Node* node = scene.CreateNode("piece", parent);
        const float f = static_cast<float>(i % 13);
        rt::tween::LocalMove(*node, {f, 1.0f, -f}, 0.5f)->SetLoops(-1, rt::LoopType::Yoyo);
        rt::tween::LocalRotate(*node, {0.0f, 90.0f + f, 0.0f}, 0.3f)->SetLoops(-1, rt::LoopType::Yoyo);
        nodes.push_back(node);
    }
    return nodes;
}

// range(0) = 0: 1,000 nodes destroyed one by one; 1: one parent destroyed with 1,000 children.
// The timed part is the Destroy calls and the frame that tears the nodes down and frees them.
void BM_DestroyNodesWithTweens(benchmark::State& state) {
    const bool asSubtree = state.range(0) != 0;
    constexpr int kNodes = 1000;
    rt::Scene scene("bench");
    for (auto _ : state) {
        rt::Node* parent = asSubtree ? scene.CreateNode("group") : nullptr;
        const std::vector<rt::Node*> nodes = NodesWithTweens(scene, parent, kNodes);
        scene.Update(kFrame);  // every tween has started
        const auto begin = Clock::now();
        if (asSubtree) {
            parent->Destroy();
        } else {
            for (rt::Node* node : nodes) node->Destroy();
        }
        scene.Update(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (scene.Tweens().ActiveCount() != 0) state.SkipWithError("tweens outlived their nodes");
    }
    state.counters["nodes"] = kNodes;
    state.counters["tweens"] = 2 * kNodes;
}
BENCHMARK(BM_DestroyNodesWithTweens)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("subtree")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ten nodes destroyed while many other tweens keep running: the frame should cost what a frame
// without them costs (plain_frame_us, the tween pass over all the others) plus the ten nodes'
// own teardown, not a scan of every tween per node.
void BM_DestroyFewAmongManyTweens(benchmark::State& state) {
    rt::Scene scene("bench");
    NodesWithTweens(scene, nullptr, static_cast<int>(state.range(0)) / 2);
    double plainSeconds = 0.0;
    for (auto _ : state) {
        const std::vector<rt::Node*> nodes = NodesWithTweens(scene, nullptr, 10);
        scene.Update(kFrame);
        auto begin = Clock::now();
        scene.Update(kFrame);
        plainSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        begin = Clock::now();
        for (rt::Node* node : nodes) node->Destroy();
        scene.Update(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.counters["other_tweens"] = static_cast<double>(state.range(0));
    state.counters["plain_frame_us"] = plainSeconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DestroyFewAmongManyTweens)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
