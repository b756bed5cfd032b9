// Per-frame cost of a 500-node scene whose nodes each turn and bob a little every Update.
#include <benchmark/benchmark.h>

#include <cmath>

#include "runtime/Component.h"
#include "runtime/Node.h"
#include "runtime/Routine.h"
#include "runtime/Scene.h"

namespace {

// Times scene updates in two ways: over a standing tree of spinning nodes, with or without a
// routine on each child, and over a group of 50 that is built, updated, destroyed and updated
// again in every iteration. Both use the same fixed step, so the simulated time per update does
// not depend on the machine's speed.
constexpr float kStep = 1.0f / 30.0f;

struct Spinner : rt::Component {
    float phase = 0.0f;
    void Update(float dt) override {
        phase += dt;
        rt::Node& n = GetNode();
        n.SetLocalEulerAngles({0.0f, phase * 90.0f, 0.0f});
        // Replaces y outright, so a child's starting height from BuildScene lasts only until its
        // first Update.
        n.SetLocalPosition({n.LocalPosition().x, std::sin(phase), n.LocalPosition().z});
        benchmark::DoNotOptimize(n.Position());
    }
};

rt::Routine Blink(rt::Node* node) {
    while (true) {
        co_await rt::WaitSeconds{0.2f};
        // Flips the lowest bit, so every second blink restores the original layer.
        node->SetLayer(node->Layer() ^ 1);
    }
}

// 500 nodes in total: 50 groups of 1 parent and 9 children, plus the root's own count.
void BuildScene(rt::Scene& scene, bool withRoutines) {
    for (int g = 0; g < 50; ++g) {
        rt::Node* group = scene.CreateNode("Group");
        group->SetLocalPosition({static_cast<float>(g), 0.0f, 0.0f});
        group->AddComponent<Spinner>();
        for (int c = 0; c < 9; ++c) {
            rt::Node* child = scene.CreateNode("Item", group);
            child->SetLocalPosition({0.0f, static_cast<float>(c) * 0.5f, 1.0f});
            auto* spinner = child->AddComponent<Spinner>();
            if (withRoutines) spinner->StartRoutine(Blink(child));
        }
    }
}

void BM_SceneUpdate500Nodes(benchmark::State& state) {
    rt::Scene scene("Bench");
    BuildScene(scene, state.range(0) != 0);
    // One update runs untimed, so work done only on the first one stays out of the figure.
    scene.Update(kStep);
    for (auto _ : state) scene.Update(kStep);
    state.counters["nodes"] = static_cast<double>(scene.NodeCount() - 1);
}
BENCHMARK(BM_SceneUpdate500Nodes)->Arg(0)->Arg(1)->ArgName("routines");

void BM_DestroyAndRebuild50Nodes(benchmark::State& state) {
    rt::Scene scene("Bench");
    for (auto _ : state) {
        rt::Node* group = scene.CreateNode("Group");
        for (int c = 0; c < 49; ++c) scene.CreateNode("Item", group)->AddComponent<Spinner>();
        // Runs each new Spinner once before the group is destroyed; this update and the one after
        // Destroy are both timed.
        scene.Update(kStep);
        group->Destroy();
        scene.Update(kStep);
    }
}
BENCHMARK(BM_DestroyAndRebuild50Nodes);

}  // namespace
