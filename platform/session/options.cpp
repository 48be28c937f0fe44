// The platform options, the only arguments a program takes.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "numbers.h"
#include "options.h"
#include "picture_files.h"
#include "recorder.h"

namespace platform {
namespace {

Options currentOptions;
const char* currentProgramName = "test";

// The options' own limits; the speed's are in options.h, the recording's come from the recorder.
constexpr int kLargestScale = 16;
constexpr uint64_t kLargestRecordMegabytes = 100000;
constexpr int kMostFiguresEvery = 1000000;

// "lowest..highest", as the usage and the errors show a range.
template <typename T>
std::string Range(T lowest, T highest) {
  return std::to_string(lowest) + ".." + std::to_string(highest);
}

std::string Seeds() { return Range<uint64_t>(0, UINT64_MAX); }
std::string Speeds() { return Range(kLowestSpeed, kHighestSpeed); }
std::string Scales() { return Range(1, kLargestScale); }
std::string ShotScales() { return Range(1, media::kLargestShotScale); }
std::string FrameRates() { return Range(1, recorder::kMostFramesPerSecond); }
std::string RecordSizes() { return Range<uint64_t>(1, kLargestRecordMegabytes); }
std::string FiguresEvery() { return Range(1, kMostFiguresEvery); }

// The units --vector-unit names in this build.
#if defined(__wasm_simd128__) || defined(__EMSCRIPTEN__)
constexpr rt::VectorUnit kNamedUnits[] = {rt::VectorUnit::Plain, rt::VectorUnit::Simd128};
constexpr const char* kUnitNames[] = {"plain", "simd128"};
#else
constexpr rt::VectorUnit kNamedUnits[] = {rt::VectorUnit::Plain, rt::VectorUnit::Sse2, rt::VectorUnit::Avx2,
                                          rt::VectorUnit::Avx512};
constexpr const char* kUnitNames[] = {"plain", "sse2", "avx2", "avx512"};
#endif

[[noreturn]] void BadOptions(const char* programName, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s", programName, what.c_str(), Usage(programName).c_str());
  std::fflush(stderr);
  std::exit(2);
}

}  // namespace

std::string VectorUnitChoices() {
  std::string choices;
  for (const char* name : kUnitNames) (choices += name) += '|';
  return choices + "widest";
}

UnitName ReadVectorUnit(std::string_view value, std::optional<rt::VectorUnit>* unit, std::string* refusal) {
  unit->reset();
  if (value == "widest") return UnitName::Named;
  std::size_t named = 0;
  while (named < std::size(kUnitNames) && value != kUnitNames[named]) ++named;
  if (named == std::size(kUnitNames)) return UnitName::Unknown;
  if (!rt::VectorUnitRuns(kNamedUnits[named])) {
    *refusal = std::string("this processor does not run ") + rt::VectorUnitName(kNamedUnits[named]) +
               " (--vector-unit " + kUnitNames[named] + ")";
    return UnitName::Lacking;
  }
  *unit = kNamedUnits[named];
  return UnitName::Named;
}

std::string Usage(const char* programName) {
  std::string usage = "usage: ";
  usage += programName;
  usage += " [options]\n";
  usage += "  --headless       run without a window: virtual time, input from the script only\n";
  usage += "  --script FILE    play the input commands of FILE (- for standard input)\n";
  usage += "  --seed N         start the random generator from N, " + Seeds() + " (without it\n";
  usage += "                   the programs that seed take the clock, the others the same fixed state\n";
  usage += "                   every run)\n";
  usage += "  --speed N|max    at most N steps a second in the window, " + Speeds() + " (default " +
           std::to_string(Options{}.speed) + ");\n";
  usage += "                   headless, the pace of a recording\n";
  usage += "  --scale N        window scale " + Scales() + " (default: the largest that fits the screen)\n";
  usage += "  --fullscreen     start in fullscreen\n";
  usage += "  --square-pixels  show square pixels instead of the VGA monitor's 4:3 picture\n";
  usage += "  --shot-scale N|window  screenshots (Ctrl+F5, a script's shot) " + ShotScales() + " times the size\n";
  usage += "                   shown, square pixels of it: 320N x 240N (320N x 200N with --square-pixels);\n";
  usage += "                   window: the window's own scale; default 1, the 320 x 200 picture itself\n";
  usage += "  --no-mouse       a machine without a mouse driver\n";
  usage += "  --record FILE    record the run into the animated GIF FILE (Ctrl+F7 in the window)\n";
  usage += "  --record-fps N   frames a second of a recording, " + FrameRates() + " (default " +
           std::to_string(recorder::kHeadlessFramesPerSecond) + " headless, " +
           std::to_string(recorder::kMostFramesPerSecond) + " in the window)\n";
  usage += "  --record-max MB  end a recording at this size, " + RecordSizes() + " MB of 10^6 bytes (default " +
           std::to_string(Options{}.recordMaxMegabytes) + ")\n";
  usage += "  --figures FILE   write the program's figures, one CSV row a step, into FILE\n";
  usage += "  --figures-every N  a figures row every N steps, " + FiguresEvery() + " (default 1)\n";
  usage += "  --vector-unit " + VectorUnitChoices() + "\n";
  usage += "                   the vector unit of the steps and the draws (default widest: the widest this\n";
  usage += "                   processor runs); every unit gives the same pictures\n";
  usage += "  --save-script FILE  write the run's input into FILE as a script that replays it\n";
  usage += "                   headless (Ctrl+F8 in the window: PROGRAM-001.txt and on)\n";
  usage += "  --help           show this help and stop\n";
  return usage;
}

Options ParseOptions(int argc, char** argv, const char* programName) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool hasValue = false;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    const std::string name(arg);
    const bool takesValue = arg == "--script" || arg == "--seed" || arg == "--speed" || arg == "--scale" ||
                            arg == "--record" || arg == "--record-fps" || arg == "--record-max" || arg == "--figures" ||
                            arg == "--save-script" || arg == "--shot-scale" || arg == "--figures-every" ||
                            arg == "--vector-unit";
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) {
        BadOptions(programName, name + " needs a value");
      }
      value = argv[++i];
      hasValue = true;
    } else if (!takesValue && hasValue) {
      BadOptions(programName, name + " takes no value");
    }
    // Appended piece by piece: GCC 12 takes "'" + std::string(value) for an overlapping copy.
    std::string shown = "'";
    shown += value;
    shown += '\'';
    if (arg == "--help") {
      std::fputs(Usage(programName).c_str(), stdout);
      std::fflush(stdout);
      std::exit(0);
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--script") {
      if (value.empty()) {
        BadOptions(programName, "--script needs a file name (or -)");
      }
      options.scriptPath = std::string(value);
    } else if (arg == "--seed") {
      uint64_t seed = 0;
      if (!ParseWholeNumber<uint64_t>(value, 0, UINT64_MAX, &seed)) {
        BadOptions(programName, "bad value " + shown + " for --seed (a whole number " + Seeds() + ")");
      }
      options.seed = seed;
    } else if (arg == "--speed") {
      int speed = 0;
      if (value == "max") {
        options.speed = 0;
      } else if (ParseWholeNumber(value, kLowestSpeed, kHighestSpeed, &speed)) {
        options.speed = speed;
      } else {
        BadOptions(programName, "bad value " + shown + " for --speed (" + Speeds() + " or max)");
      }
    } else if (arg == "--scale") {
      int scale = 0;
      if (!ParseWholeNumber(value, 1, kLargestScale, &scale)) {
        BadOptions(programName, "bad value " + shown + " for --scale (" + Scales() + ")");
      }
      options.scale = scale;
    } else if (arg == "--shot-scale") {
      if (value == "window") {
        options.shotScale = 0;
      } else if (!ParseWholeNumber(value, 1, media::kLargestShotScale, &options.shotScale)) {
        BadOptions(programName, "bad value " + shown + " for --shot-scale (" + ShotScales() + " or window)");
      }
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--square-pixels") {
      options.squarePixels = true;
    } else if (arg == "--figures") {
      if (value.empty()) {
        BadOptions(programName, "--figures needs a file name");
      }
      options.figuresPath = std::string(value);
    } else if (arg == "--figures-every") {
      if (!ParseWholeNumber(value, 1, kMostFiguresEvery, &options.figuresEvery)) {
        BadOptions(programName, "bad value " + shown + " for --figures-every (" + FiguresEvery() + ")");
      }
    } else if (arg == "--vector-unit") {
      std::string refusal;
      switch (ReadVectorUnit(value, &options.vectorUnit, &refusal)) {
        case UnitName::Named:
          break;
        case UnitName::Unknown:
          BadOptions(programName, "bad value " + shown + " for --vector-unit (" + VectorUnitChoices() + ")");
        case UnitName::Lacking:
          std::fprintf(stderr, "%s: %s\n", programName, refusal.c_str());
          std::exit(2);
      }
    } else if (arg == "--save-script") {
      if (value.empty()) {
        BadOptions(programName, "--save-script needs a file name");
      }
      options.saveScriptPath = std::string(value);
    } else if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--record") {
      if (value.empty()) {
        BadOptions(programName, "--record needs a file name");
      }
      options.recordPath = std::string(value);
    } else if (arg == "--record-fps") {
      if (!ParseWholeNumber(value, 1, recorder::kMostFramesPerSecond, &options.recordFramesPerSecond)) {
        BadOptions(programName, "bad value " + shown + " for --record-fps (" + FrameRates() + ")");
      }
    } else if (arg == "--record-max") {
      if (!ParseWholeNumber<uint64_t>(value, 1, kLargestRecordMegabytes, &options.recordMaxMegabytes)) {
        BadOptions(programName, "bad value " + shown + " for --record-max (" + RecordSizes() + ")");
      }
    } else if (arg.starts_with("-")) {
      BadOptions(programName, "unknown option '" + name + "'");
    } else {
      BadOptions(programName, "unexpected argument '" + name + "' (the program takes options only)");
    }
  }
  return options;
}

const Options& CurrentOptions() { return currentOptions; }
const char* ProgramName() { return currentProgramName; }

namespace internal {

void ResetOptionsForTest() {
  currentOptions = Options{};
  currentProgramName = "test";
}

void SetCurrentOptions(const Options& options, const char* programName) {
  currentOptions = options;
  currentProgramName = programName;
}

}  // namespace internal
}  // namespace platform
