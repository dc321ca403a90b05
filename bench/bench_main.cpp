// The main of the benchmark programs that need the toolkit: it is set up as
// the programs have it, then every benchmark asked for runs.
#include <benchmark/benchmark.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
