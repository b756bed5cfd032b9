// Per-frame cost of the tween pass with many tweens running on the nodes of one scene.
#include <benchmark/benchmark.h>

#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// A third each of moves, rotations and scales, endless back and forth so they never finish.
void StartMixedTweens(rt::Scene& scene, int count) {
    for (int i = 0; i < count; ++i) {
        rt::Node* node = scene.CreateNode("piece");
        const float f = static_cast<float>(i % 17);
        rt::TweenHandle t;
        switch (i % 3) {
            case 0:
                t = rt::tween::LocalMove(*node, {f, 1.0f, -f}, 0.5f + 0.01f * f);
                break;
            case 1:
                t = rt::tween::LocalRotate(*node, {0.0f, 0.0f, 90.0f + f}, 0.15f + 0.01f * f);
                break;
            default:
                t = rt::tween::Scale(*node, 1.05f, 0.1f + 0.01f * f);
                break;
        }
        t->SetLoops(-1, rt::LoopType::Yoyo).SetEase(i % 2 ? rt::Ease::Linear : rt::Ease::InOutBack);
    }
}

void BM_TweenPass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rt::Scene scene("bench");
    StartMixedTweens(scene, count);
    scene.Update(kFrame);  // let every tween start
    for (auto _ : state) scene.Tweens().Update(kFrame);
    state.counters["tweens"] = scene.Tweens().ActiveCount();
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenPass)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same tweens nested in one sequence per ten nodes, as page and truck animations build them.
void BM_SequencePass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rt::Scene scene("bench");
    rt::Node* owner = scene.CreateNode("owner");
    rt::SequenceHandle seq;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            seq = rt::tween::NewSequence(*owner);
            seq->SetLoops(-1, rt::LoopType::Restart);
        }
        rt::Node* node = scene.CreateNode("piece");
        auto move = rt::tween::LocalMoveY(*node, 2.0f, 0.5f);
        if (i % 10 == 0)
            seq->Append(move);
        else
            seq->Join(move);
    }
    scene.Update(kFrame);
    for (auto _ : state) scene.Tweens().Update(kFrame);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequencePass)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
