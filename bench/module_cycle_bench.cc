// One load cycle of the module as the host drives it: Activate, the runtime
// creator, the runtime's Activate (providers and the business model made),
// Deactivate with the host's unregistration. Over 1000 cycles the heap must
// not grow at all: whatever a cycle keeps, every later cycle keeps again.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>

#include "advertisements/module/advertisements_module.h"
#include "bench/ratio_main.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/qtkit/qtkit_control.h"
#include "host/testing/fake_host.h"

namespace {

constexpr int kWarmCycles = 10;
constexpr int kCycles = 1000;

const bool kLimit = bench::AddLimit("heap_growth_bytes", 0, "bytes");

void ForgetHostRecords() {
  host::ResetModuleService();
  host::ResetExtensionService();
  host::ResetManifests();
  host::qtkit::ResetQtKit();
}

void OneCycle(host::testing::FakeHost& fake) {
  fake.SetModuleManifest(host::testing::FakeHost::DefaultManifest());
  Activate();
  host::CreateAndActivateRuntime("advertisements");
  Deactivate();
}

void BM_ModuleCycle(benchmark::State& state) {
  host::testing::FakeHost fake;
  base::log::SetLogLevel(0);
  for (auto _ : state) {
    OneCycle(fake);
    state.PauseTiming();
    ForgetHostRecords();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModuleCycle)->Unit(benchmark::kMicrosecond);

// Heap in use after 1000 cycles against after the first 10, with the
// stand-in's own records dropped after every cycle.
void BM_ModuleMemoryOver1000Cycles(benchmark::State& state) {
  host::testing::FakeHost fake;
  base::log::SetLogLevel(0);
  for (auto _ : state) {
    for (int i = 0; i < kWarmCycles; ++i) {
      OneCycle(fake);
      ForgetHostRecords();
    }
    const size_t before = mallinfo2().uordblks;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) {
      OneCycle(fake);
      ForgetHostRecords();
    }
    const std::chrono::duration<double, std::micro> took =
        std::chrono::steady_clock::now() - start;
    const size_t after = mallinfo2().uordblks;
    const double growth = after > before ? static_cast<double>(after - before) : 0;
    std::printf("heap in use after cycle %d: %zu bytes; after cycle %d: %zu bytes; "
                "one cycle with the records dropped: %.1f us\n",
                kWarmCycles, before, kWarmCycles + kCycles, after, took.count() / kCycles);
    state.counters["heap_growth_bytes"] = growth;
    bench::SetFigure("heap_growth_bytes", growth);
  }
}
BENCHMARK(BM_ModuleMemoryOver1000Cycles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Its measure is its own, over a fixed number of plays.
BENCH_ROUNDS(1);
