// Each lattice kernel against its floor (a copy of the bytes it touches), on every vector unit the
// build runs: one table, the same in the native build (./run bench) and in WebAssembly (node
// build-web/bin/floors_bench.js after ./run web --build-only), so that the page's SIMD128 kernels
// compare with the native units kernel by kernel. A small harness of its own, as Google Benchmark
// is not built for WebAssembly: each time is the median of fifteen windows of at least 10 ms, and each
// ratio the median of fifteen ratios of a kernel's window to the floor's window beside it.
// Built once with wave320's tank (and the diffusion, laplace and noise3d kernels, and the lanes'
// draws, whose floor is as many words of the serial generator) and once with wave100's.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "draw_lanes.h"
#include "program_testing.h"
#include "runtime.h"
#include "testing.h"
#include "wave_model.h"
#include "../support/unit_argument.h"
#if defined(FLOORS_ALL_KERNELS)
#include "lattice.h"
#include "lattices.h"
#include "noise_model.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds a call of `run`, over one window of at least 10 ms.
template <class Run>
double TimeWindow(Run& run) {
  long calls = 0;
  const auto start = Clock::now();
  auto now = start;
  do {
    for (int k = 0; k < 16; ++k) run();
    calls += 16;
    now = Clock::now();
  } while (now - start < std::chrono::milliseconds(10));
  return std::chrono::duration<double, std::nano>(now - start).count() / static_cast<double>(calls);
}

double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

alignas(64) uint8_t copyFrom[3][65536];
alignas(64) uint8_t copyTo[3][65536];

// The floor: one copy of each block the kernel touches.
auto CopyFloor(std::vector<std::size_t> blocks) {
  return [blocks] {
    for (std::size_t b = 0; b < blocks.size(); ++b) std::memcpy(copyTo[b], copyFrom[b], blocks[b]);
    asm volatile("" : : "r"(copyTo) : "memory");
  };
}

struct Row {
  std::string kernel;
  double floor = 0;             // ns, the median of the floor's windows on all units
  std::vector<double> perUnit;  // ns, one per unit that runs, in kVectorUnits order
  std::vector<double> ratios;   // the median of the unit's ratios to the floor beside it
};

// The unit --vector-unit NAME keeps, when given.
std::optional<rt::VectorUnit> chosenUnit;

std::vector<rt::VectorUnit> Units() {
  std::vector<rt::VectorUnit> units;
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    if (rt::VectorUnitRuns(unit) && (!chosenUnit || *chosenUnit == unit)) units.push_back(unit);
  }
  return units;
}

// The kernel timed on every unit: `use` sets the unit, `run` is one call, `floor` one call of its floor.
// The floor's and the kernel's windows take turns (which goes first alternates), and each ratio is of
// two windows side by side, so that the machine's speed, which moves between seconds when it is
// shared, moves both alike.
// Only kernels whose name holds this text, when given (argument FILTER or --benchmark_filter=FILTER,
// as ./run bench passes it).
std::string filter;

template <class Floor, class Use, class Run>
Row Measure(const char* kernel, Floor floor, Use use, Run run) {
  constexpr int kPairs = 15;
  Row row{kernel, 0, {}, {}};
  if (std::string(kernel).find(filter) == std::string::npos) return row;
  std::vector<double> floors;
  for (const rt::VectorUnit unit : Units()) {
    use(unit);
    rt::SetRandomUnit(unit);
    std::vector<double> kernels;
    std::vector<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
      double floorNs = 0;
      double kernelNs = 0;
      if (pair % 2 == 0) {
        floorNs = TimeWindow(floor);
        kernelNs = TimeWindow(run);
      } else {
        kernelNs = TimeWindow(run);
        floorNs = TimeWindow(floor);
      }
      floors.push_back(floorNs);
      kernels.push_back(kernelNs);
      ratios.push_back(kernelNs / floorNs);
    }
    row.perUnit.push_back(Median(kernels));
    row.ratios.push_back(Median(ratios));
  }
  row.floor = Median(floors);
  return row;
}

#if defined(FLOORS_ALL_KERNELS)
// ---- The lanes' draws, against the serial generator's one at a time -------------------------

void DrawRows(std::vector<Row>& rows) {
  const auto oneAtATime = [] {
    uint64_t sum = 0;
    for (int k = 0; k < 248 * 8; ++k) sum += rt::NextRandom64();
    asm volatile("" : : "r"(sum));
  };
  rows.push_back(Measure(
      "248 blocks of the lanes (laplace's full-screen step), against 1984 serial words", oneAtATime,
      [](rt::VectorUnit) {},
      [] {
        rt::DrawGroups<uint64_t> draws;
        uint64_t block[rt::kDrawLanes];
        for (int b = 0; b < 248; ++b) {
          draws.TakeBlock(block);
          asm volatile("" : : "r"(block) : "memory");
        }
        draws.Save();
      }));
}

#endif

// ---- The wave tank this build has -----------------------------------------------------------

wave::WaveGrid gridA;
wave::WaveGrid gridB;

void BusyTank() {
  wave::StartWaveTank();
  wave::tank.current = &gridA;
  wave::tank.previous = &gridB;
  uint32_t seed = 1;
  for (wave::Cell& c : gridA.cells) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<wave::Cell>(static_cast<int>((seed >> 16) % 255) - 127);
  }
  std::memcpy(&gridB, &gridA, sizeof gridB);
  wave::tank.dampingDivisor = 64;
}

void WaveRows(std::vector<Row>& rows) {
  BusyTank();
  const auto floor = CopyFloor({wave::kGridBytes, wave::kGridBytes});
  for (const wave::MethodEntry& method : wave::methodTable) {
    const std::string name = std::string(wave::TankSettings::kName) + " " + method.name;
    rows.push_back(Measure(name.c_str(), floor, wave::SetWaveUnit, method.step));
  }
}

#if defined(FLOORS_ALL_KERNELS)

// ---- Diffusion, on lattices spread from held cells --------------------------------------------

ByteGrid bytesNow;
ByteGrid bytesBefore;
RealGrid realsNow;
RealGrid realsBefore;
RealGrid meanGrid;

void DiffusionRows(std::vector<Row>& rows) {
  std::memset(&bytesNow, 0, sizeof bytesNow);
  std::memset(&realsNow, 0, sizeof realsNow);
  for (auto [x, y] : {std::pair{10, 10}, {20, 40}, {40, 30}}) {
    bytesNow.At(x, y) = 255;
    realsNow.At(x, y) = 255.0f;
  }
  ByteLatticePair bytes{&bytesNow, &bytesBefore};
  RealLatticePair reals{&realsNow, &realsBefore};
  for (int step = 0; step < 200; ++step) {
    StepByteLattice(bytes, RoundingRule::RandomRound);
    StepRealLattice(reals);
  }
  const auto bytePair = CopyFloor({kByteGridBytes, kByteGridBytes});
  const struct {
    const char* name;
    RoundingRule rule;
  } rules[] = {{"diffusion RandomRound", RoundingRule::RandomRound},
               {"diffusion RoundDown", RoundingRule::RoundDown},
               {"diffusion RoundHalfUp", RoundingRule::RoundHalfUp},
               {"diffusion MeanPlusOne", RoundingRule::MeanPlusOne}};
  for (const auto& r : rules) {
    rows.push_back(Measure(r.name, bytePair, SetDiffusionUnit, [&] { StepByteLattice(bytes, r.rule); }));
  }
  rows.push_back(Measure("diffusion StepRealLattice", CopyFloor({kRealGridBytes, kRealGridBytes}), SetDiffusionUnit,
                         [&] { StepRealLattice(reals); }));
  int16_t count = 0;
  rows.push_back(Measure("diffusion UpdateMean", CopyFloor({kRealGridBytes, kByteGridBytes}), SetDiffusionUnit,
                         [&] { UpdateMean(meanGrid, count, bytesNow); }));
}

// ---- laplace, full screen from the title's letters ----------------------------------------------

alignas(64) uint8_t blockA[laplace::kLatticeBytes];
alignas(64) uint8_t blockB[laplace::kLatticeBytes];

void LaplaceRows(std::vector<Row>& rows) {
  laplace::StartLattice();
  for (int y = 96; y < 104; ++y) {
    for (int x = 108; x < 180; x += 2) blockA[laplace::CellIndex(x, y)] = 255;
  }
  laplace::current = blockA;
  laplace::next = blockB;
  laplace::frame = {0, 0, 319, 199};
  rows.push_back(Measure("laplace RelaxStep (full screen)", CopyFloor({laplace::kLatticeBytes, laplace::kLatticeBytes}),
                         laplace::SetRelaxUnit, laplace::RelaxStep));
}

// ---- noise3d ----------------------------------------------------------------------------------

void NoiseRows(std::vector<Row>& rows) {
  noise3d::InitModel();
  const auto step = [] {
    noise3d::AddNoise();
    noise3d::Smooth();
    noise3d::AccumulateAverage();
  };
  for (int k = 0; k < 50; ++k) step();
  rows.push_back(Measure("noise3d model step", CopyFloor({kRealGridBytes, kRealGridBytes, kRealGridBytes}),
                         noise3d::SetNoiseUnit, step));
  // Its parts, each against the same floor, to tell what bounds the step.
  rows.push_back(Measure("noise3d noise alone", CopyFloor({kRealGridBytes, kRealGridBytes, kRealGridBytes}),
                         noise3d::SetNoiseUnit, noise3d::AddNoise));
  rows.push_back(Measure("noise3d smoothing alone", CopyFloor({kRealGridBytes, kRealGridBytes, kRealGridBytes}),
                         noise3d::SetNoiseUnit, noise3d::Smooth));
  rows.push_back(Measure("noise3d average alone", CopyFloor({kRealGridBytes, kRealGridBytes, kRealGridBytes}),
                         noise3d::SetNoiseUnit, noise3d::AccumulateAverage));
  noise3d::FreeModel();
}

#endif

}  // namespace

int main(int argc, char** argv) {
  for (int at = 1; at < argc; ++at) {
    std::string value;
    if (const int taken = VectorUnitArgument(argc, argv, at, &value); taken > 0) {
      chosenUnit = ChosenVectorUnit("floors_bench", value);
      at += taken - 1;
      continue;
    }
    const std::string arg = argv[at];
    const std::string flag = "--benchmark_filter=";
    filter = arg.starts_with(flag) ? arg.substr(flag.size()) : arg;
  }
  StartProgramForTest();
  std::vector<Row> rows;
#if defined(FLOORS_ALL_KERNELS)
  DiffusionRows(rows);
  LaplaceRows(rows);
  NoiseRows(rows);
#endif
  WaveRows(rows);
#if defined(FLOORS_ALL_KERNELS)
  DrawRows(rows);
#endif
  std::printf("| kernel | floor (copy) |");
  for (const rt::VectorUnit unit : Units()) std::printf(" %s |", rt::VectorUnitName(unit));
  std::printf("\n|---|---:|");
  for (std::size_t k = 0; k < Units().size(); ++k) std::printf("---:|");
  std::printf("\n");
  for (const Row& row : rows) {
    if (row.perUnit.empty()) continue;
    std::printf("| %s | %.0f ns |", row.kernel.c_str(), row.floor);
    for (std::size_t u = 0; u < row.perUnit.size(); ++u) {
      std::printf(" %.0f ns (%.1f x) |", row.perUnit[u], row.ratios[u]);
    }
    std::printf("\n");
  }
  return 0;
}
