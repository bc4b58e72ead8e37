// One load cycle of the module as the host drives it: Activate, the runtime
// creator, the runtime's Activate (providers and the business model made),
// Deactivate with the host's unregistration.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

#include "advertisements/module/advertisements_module.h"
#include "bench/ratio_main.h"
#include "host/framework/extension_control.h"
#include "host/framework/manifest_control.h"
#include "host/framework/module_service_control.h"
#include "host/testing/fake_host.h"

namespace {

void ForgetHostRecords() {
  host::ResetModuleService();
  host::ResetExtensionService();
  host::ResetManifests();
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
    for (int i = 0; i < 10; ++i) {
      OneCycle(fake);
      ForgetHostRecords();
    }
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 1000; ++i) {
      OneCycle(fake);
      ForgetHostRecords();
    }
    const size_t after = mallinfo2().uordblks;
    state.counters["heap_growth_bytes"] =
        static_cast<double>(after > before ? after - before : 0);
  }
}
BENCHMARK(BM_ModuleMemoryOver1000Cycles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
