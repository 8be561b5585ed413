// The benchmarks: every case for the project and its peers, then the
// scaling table. Run through scripts/bench.
//
//   retrovga_bench [--quick] [--filter TEXT] [--no-scaling]
//
// --quick times each side briefly (a smoke run; the figures are rough),
// --filter keeps the cases whose name contains TEXT.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cases.h"

namespace {

struct Options {
  bool Quick = false;
  bool Scaling = true;
  std::string Filter;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick") {
      options.Quick = true;
    } else if (arg == "--no-scaling") {
      options.Scaling = false;
    } else if (arg == "--filter" && i + 1 < argc) {
      options.Filter = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--quick] [--filter TEXT] [--no-scaling]\n", argv[0]);
      return false;
    }
  }
  return true;
}

std::vector<bench::Case> AllCases() {
  std::vector<bench::Case> cases;
  bench::AddShapeCases(cases);
  bench::AddSpriteCases(cases);
  bench::AddTriangleCases(cases);
  bench::AddOffscreenCases(cases);
  bench::AddImageCases(cases);
  bench::AddGameCases(cases);
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  const bench::Timing timing = options.Quick ? bench::Timing{0.005, 2} : bench::Timing{};

  std::vector<bench::Case> cases;
  for (bench::Case& c : AllCases()) {
    if (c.Name.find(options.Filter) != std::string::npos) cases.push_back(std::move(c));
  }
  std::printf("# case project-ops/s peer peer-ops/s ratio (best of %d rounds of %.2f s per side)\n",
              timing.Rounds, timing.RepeatSeconds);
  const int failed = bench::RunCases(cases, timing);
  if (options.Scaling) {
    bench::PrintScalingTable(bench::Timing{timing.RepeatSeconds, std::max(2, timing.Rounds / 4)});
  }
  if (failed > 0) std::fprintf(stderr, "# %d case(s) failed their check\n", failed);
  return failed > 0 ? 1 : 0;
}
