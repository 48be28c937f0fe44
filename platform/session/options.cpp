// The platform options, the only arguments a program takes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "draw_lanes.h"
#include "machine_internal.h"
#include "numbers.h"
#include "options.h"
#include "picture_files.h"
#include "recorder.h"

namespace platform {
namespace {

// Start-up reads the command line into an Options of its own through ParseOptions(), may lay it
// over a script's options line with TakeSessionOptions(), and stores the result here with
// SetCurrentOptions(). Both parsers run the same ParseArguments() and leave this object alone, so
// CurrentOptions() shows the defaults until something is stored.
Options currentOptions;

// The options' own limits; the speed's are in options.h, the recording's come from the recorder.
constexpr int kLargestScale = 16;
constexpr uint64_t kLargestRecordMegabytes = 100000;
constexpr int kMostFiguresEvery = 1000000;

// "lowest..highest", as the usage and the errors show a range.
template <typename T>
std::string Range(T lowest, T highest) {
  // Range(1, 16) gives "1..16". Both ends must have one type, so callers that mix an int literal
  // with a 64-bit limit name the type themselves.
  return std::to_string(lowest) + ".." + std::to_string(highest);
}

// This and the functions below serve both Usage() and the refusals, so the two texts show the same
// limits. A changed limit belongs in the constant, which the parser checks against as well.
std::string Seeds() { return Range<uint64_t>(0, UINT64_MAX); }
std::string Speeds() { return Range(kLowestSpeed, kHighestSpeed); }
std::string Scales() { return Range(1, kLargestScale); }
std::string ShotScales() { return Range(1, media::kLargestShotScale); }
std::string FrameRates() { return Range(1, recorder::kMostFramesPerSecond); }
std::string RecordSizes() { return Range<uint64_t>(1, kLargestRecordMegabytes); }
std::string FiguresEvery() { return Range(1, kMostFiguresEvery); }
constexpr int kMostDrawsVersion = 999;
std::string DrawsVersions() { return Range(1, kMostDrawsVersion); }

// The units --vector-unit names in this build.
#if defined(__wasm_simd128__) || defined(__EMSCRIPTEN__)
constexpr rt::VectorUnit kNamedUnits[] = {rt::VectorUnit::Plain, rt::VectorUnit::Simd128};
// Matched to kNamedUnits by index: ReadVectorUnit() finds a name here and takes the unit at the
// same place, so both arrays need the same order and length.
constexpr const char* kUnitNames[] = {"plain", "simd128"};
#else
constexpr rt::VectorUnit kNamedUnits[] = {rt::VectorUnit::Plain, rt::VectorUnit::Sse2, rt::VectorUnit::Avx2,
                                          rt::VectorUnit::Avx512};
constexpr const char* kUnitNames[] = {"plain", "sse2", "avx2", "avx512"};
#endif

// The options a script's "# options:" line may name: those that make its replay (and the replay's
// recording) the same.
constexpr std::string_view kSessionOptions[] = {"--draws",         "--seed",  "--no-mouse",  "--shot-scale",
                                                "--square-pixels", "--speed", "--record-fps"};

// What reading the arguments found: nothing wrong, --help, or why an argument is refused (the
// usage is the place to look, unless the machine is what is missing).
struct Reading {
  // Empty means that nothing was refused; the callers test this instead of a separate flag.
  std::string why;
  bool help = false;
  // False when the value was well formed but the processor lacks the unit, where the usage would
  // not help.
  bool seeHelp = true;
};

// One line naming the program and the reason, then status 2: the usage would scroll it away.
[[noreturn]] void BadOptions(const char* programName, const Reading& reading) {
  // A typical line is "NAME: bad value '0' for --scale (1..16); see --help".
  std::fprintf(stderr, "%s: %s%s\n", programName, reading.why.c_str(), reading.seeHelp ? "; see --help" : "");
  std::fflush(stderr);
  std::exit(2);
}

// Reads `args` into `options` over what it holds, up to the first bad one or --help.
Reading ParseArguments(const std::vector<std::string_view>& args, Options* options) {
  // Fields are written as the words are read, so a refusal leaves the earlier words applied.
  // Callers must not use the options after one: ParseOptions() ends the program, and
  // TakeSessionOptions() drops its local copy. When an option is repeated, the later one wins.
  Options& o = *options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    bool hasValue = false;
    // Splits at the first '=', so "--figures=a=b" has the value "a=b". Words without two leading
    // dashes are left whole.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    const std::string name(arg);
    // A new option with a value must be named here as well as in the chain below. Left out,
    // "--name=5" would be refused as taking no value, and "--name 5" would reach its branch with
    // an empty one.
    const bool takesValue = arg == "--script" || arg == "--seed" || arg == "--speed" || arg == "--scale" ||
                            arg == "--record" || arg == "--record-fps" || arg == "--record-max" || arg == "--figures" ||
                            arg == "--save-script" || arg == "--shot-scale" || arg == "--figures-every" ||
                            arg == "--vector-unit" || arg == "--draws";
    if (takesValue && !hasValue) {
      if (i + 1 >= args.size()) return {name + " needs a value"};
      // The next word is the value whatever it looks like, which lets "--script -" work; it also
      // means that "--script --headless" names a file "--headless". Moving i past it keeps it from
      // being read as an argument of its own.
      value = args[++i];
      hasValue = true;
    } else if (!takesValue && hasValue) {
      return {name + " takes no value"};
    }
    // Appended piece by piece: GCC 12 takes "'" + std::string(value) for an overlapping copy.
    std::string shown = "'";
    shown += value;
    shown += '\'';
    if (arg == "--help" || arg == "-h") {
      // Stops at once: words after --help are not looked at, while a bad word before it has
      // already been refused.
      return {.why = "", .help = true};
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--script") {
      // An empty path in Options means no script, so an empty value, as from "--script=", would be
      // ignored silently if it were let through. The other file options refuse it for the same
      // reason.
      if (value.empty()) return {"--script needs a file name (or -)"};
      o.scriptPath = std::string(value);
    } else if (arg == "--seed") {
      uint64_t seed = 0;
      // The unsigned type takes the whole 64-bit range: 18446744073709551615 passes, one more
      // overflows and is refused, and so is "-1".
      if (!ParseWholeNumber<uint64_t>(value, 0, UINT64_MAX, &seed)) {
        return {"bad value " + shown + " for --seed (a whole number " + Seeds() + ")"};
      }
      o.seed = seed;
    } else if (arg == "--speed") {
      int speed = 0;
      // No limit is stored as 0, but it can be asked for only by this word: a typed 0 is below
      // kLowestSpeed and is refused.
      if (value == "max") {
        o.speed = 0;
      } else if (ParseWholeNumber(value, kLowestSpeed, kHighestSpeed, &speed)) {
        o.speed = speed;
      } else {
        return {"bad value " + shown + " for --speed (" + Speeds() + " or max)"};
      }
    } else if (arg == "--scale") {
      int scale = 0;
      // The default 0, the largest scale that fits, lies outside the range, so it cannot be typed;
      // leaving the option out is how to get it.
      if (!ParseWholeNumber(value, 1, kLargestScale, &scale)) {
        return {"bad value " + shown + " for --scale (" + Scales() + ")"};
      }
      o.scale = scale;
    } else if (arg == "--shot-scale") {
      // Stored as 0, which the numeric range below excludes, so the word and a number cannot be
      // confused. ParseWholeNumber() writes its result only on success, so the field can be handed
      // to it directly.
      if (value == "window") {
        o.shotScale = 0;
      } else if (!ParseWholeNumber(value, 1, media::kLargestShotScale, &o.shotScale)) {
        return {"bad value " + shown + " for --shot-scale (" + ShotScales() + " or window)"};
      }
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--square-pixels") {
      o.squarePixels = true;
    } else if (arg == "--figures") {
      if (value.empty()) return {"--figures needs a file name"};
      o.figuresPath = std::string(value);
    } else if (arg == "--figures-every") {
      if (!ParseWholeNumber(value, 1, kMostFiguresEvery, &o.figuresEvery)) {
        return {"bad value " + shown + " for --figures-every (" + FiguresEvery() + ")"};
      }
    } else if (arg == "--vector-unit") {
      std::string refusal;
      // Writes straight into the options: "widest" after an earlier "--vector-unit avx2" empties
      // the field again.
      switch (ReadVectorUnit(value, &o.vectorUnit, &refusal)) {
        case UnitName::Named:
          break;
        case UnitName::Unknown:
          return {"bad value " + shown + " for --vector-unit (" + VectorUnitChoices() + ")"};
        case UnitName::Lacking:
          // The reason comes complete from ReadVectorUnit(), and the hint at --help is turned off.
          return {.why = refusal, .help = false, .seeHelp = false};
      }
    } else if (arg == "--draws") {
      // Checks the range alone; whether the number agrees with rt::kDrawLayoutVersion is not
      // decided here.
      if (!ParseWholeNumber(value, 1, kMostDrawsVersion, &o.drawsVersion)) {
        return {"bad value " + shown + " for --draws (" + DrawsVersions() + ")"};
      }
    } else if (arg == "--save-script") {
      if (value.empty()) return {"--save-script needs a file name"};
      o.saveScriptPath = std::string(value);
    } else if (arg == "--no-mouse") {
      o.noMouse = true;
    } else if (arg == "--record") {
      if (value.empty()) return {"--record needs a file name"};
      o.recordPath = std::string(value);
    } else if (arg == "--record-fps") {
      // 0 stands for the backend's default and is refused as a typed value.
      if (!ParseWholeNumber(value, 1, recorder::kMostFramesPerSecond, &o.recordFramesPerSecond)) {
        return {"bad value " + shown + " for --record-fps (" + FrameRates() + ")"};
      }
    } else if (arg == "--record-max") {
      if (!ParseWholeNumber<uint64_t>(value, 1, kLargestRecordMegabytes, &o.recordMaxMegabytes)) {
        return {"bad value " + shown + " for --record-max (" + RecordSizes() + ")"};
      }
    } else if (arg.starts_with("-")) {
      // Must stay behind the known options, since it catches whatever else begins with a dash, a
      // lone "-" included.
      return {"unknown option '" + name + "'"};
    } else {
      return {"unexpected argument '" + name + "' (the program takes options only)"};
    }
  }
  // The empty reason reports that every word was taken.
  return {""};
}

std::vector<std::string_view> CommandLine(int argc, char** argv) {
  std::vector<std::string_view> args;
  // Skips argv[0], the program. The views point into argv without copying, so argv must outlive
  // them.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace

std::string VectorUnitChoices() {
  std::string choices;
  // Each name brings its own bar, and the last bar stands before "widest":
  // "plain|sse2|avx2|avx512|widest" in the build with four units.
  for (const char* name : kUnitNames) (choices += name) += '|';
  return choices + "widest";
}

UnitName ReadVectorUnit(std::string_view value, std::optional<rt::VectorUnit>* unit, std::string* refusal) {
  // Emptied before anything is decided, so an unknown or lacking unit also leaves no earlier
  // choice behind.
  unit->reset();
  // Counts as named although the unit stays empty: empty is how the options say that the widest
  // one is to be picked.
  if (value == "widest") return UnitName::Named;
  std::size_t named = 0;
  while (named < std::size(kUnitNames) && value != kUnitNames[named]) ++named;
  // The search ran off the end, so no name matched. This has to come before named is used as an
  // index below.
  if (named == std::size(kUnitNames)) return UnitName::Unknown;
  // A unit that the processor cannot run is refused; no narrower one is put in its place.
  if (!rt::VectorUnitRuns(kNamedUnits[named])) {
    *refusal = std::string("this processor does not run ") + rt::VectorUnitName(kNamedUnits[named]) +
               " (--vector-unit " + kUnitNames[named] + ")";
    return UnitName::Lacking;
  }
  *unit = kNamedUnits[named];
  return UnitName::Named;
}

std::string Usage(const char* programName) {
  // Limits and defaults are put in from the constants and from a fresh Options{}, so they follow a
  // change there. The line breaks and the indent are typed by hand and need a look when a number
  // grows longer.
  std::string usage = "usage: ";
  usage += programName;
  usage += " [options]\n";
  usage += "  --headless       run without a window: virtual time, input from the script\n";
  usage += "  --script FILE    play the input commands of FILE (- for standard input); its\n";
  usage += "                   \"# options:\" line, as a saved session has, gives options\n";
  usage += "                   too (those given here win)\n";
  usage += "  --seed N         start the random generator from N, " + Seeds() + "\n";
  usage += "                   (without it the programs that seed take the clock, the\n";
  usage += "                   others the same fixed state every run)\n";
  usage += "  --speed N|max    at most N steps a second in the window, " + Speeds() + "\n";
  usage += "                   (default " + std::to_string(Options{}.speed) + "); headless, the pace of a recording\n";
  usage += "  --scale N        window scale " + Scales() + " (default: the largest that fits)\n";
  usage += "  --fullscreen     start in fullscreen\n";
  usage += "  --square-pixels  show square pixels instead of the VGA monitor's 4:3 picture\n";
  usage += "  --shot-scale N|window  screenshots (Ctrl+F5, a script's shot) N times the\n";
  usage += "                   size shown, " + ShotScales() + ", square pixels of it: 320N x 240N\n";
  usage += "                   (320N x 200N with --square-pixels); window: the window's\n";
  usage += "                   own scale; default 1, the 320 x 200 picture itself\n";
  usage += "  --no-mouse       a machine without a mouse driver\n";
  usage += "  --record FILE    record the run into the animated GIF FILE (Ctrl+F7 in the\n";
  usage += "                   window)\n";
  usage += "  --record-fps N   frames a second of a recording, " + FrameRates() + " (default " +
           std::to_string(recorder::kHeadlessFramesPerSecond) + "\n";
  usage += "                   headless, " + std::to_string(recorder::kMostFramesPerSecond) + " in the window)\n";
  usage += "  --record-max MB  end a recording at this size, " + RecordSizes() + " MB of 10^6\n";
  usage += "                   bytes (default " + std::to_string(Options{}.recordMaxMegabytes) + ")\n";
  usage += "  --figures FILE   write the program's figures, one CSV row a step, into FILE\n";
  usage += "  --figures-every N  a figures row every N steps, " + FiguresEvery() + " (default 1)\n";
  usage += "  --vector-unit " + VectorUnitChoices() + "\n";
  usage += "                   the vector unit of the steps and the draws (default widest:\n";
  usage += "                   the widest this processor runs); every unit gives the same\n";
  usage += "                   pictures\n";
  usage += "  --save-script FILE  write the run's input into FILE as a script that replays\n";
  usage += "                   it headless (Ctrl+F8 in the window: PROGRAM-001.txt and on)\n";
  usage += "  --draws N        the layout of the random draws a saved script was made\n";
  usage += "                   with (its options line names it); another than this\n";
  usage += "                   build's " + std::to_string(rt::kDrawLayoutVersion) + " would replay differently\n";
  usage += "  --help, -h       show this help and stop\n";
  return usage;
}

Options ParseOptions(int argc, char** argv, const char* programName) {
  Options options;
  const Reading reading = ParseArguments(CommandLine(argc, argv), &options);
  // Does not return, so from here on the words were either all read or cut short by --help.
  if (!reading.why.empty()) BadOptions(programName, reading);
  if (reading.help) {
    // Help that was asked for is a normal result: it goes to stdout and ends with status 0, unlike
    // a refusal.
    std::fputs(Usage(programName).c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
  }
  return options;
}

bool TakeSessionOptions(const std::vector<std::string_view>& sessionWords, int argc, char** argv, Options* options,
                        std::string* error) {
  for (const std::string_view word : sessionWords) {
    // Without an '=' find() gives npos and the whole word is the name; "--seed=5" is looked up as
    // "--seed".
    const std::string_view name = word.substr(0, word.find('='));
    // Checks the names before anything is parsed. Words without two dashes pass, since they may be
    // values, as the 5 in "--seed 5"; ParseArguments() below judges them.
    if (name.starts_with("--") &&
        std::find(std::begin(kSessionOptions), std::end(kSessionOptions), name) == std::end(kSessionOptions)) {
      std::string names;
      // The comma is put before each name but the first.
      for (const std::string_view taken : kSessionOptions) (names += names.empty() ? "" : ", ") += taken;
      *error = "'" + std::string(name) + "' is none of the options a script's options line takes (" + names + ")";
      return false;
    }
  }
  // Starts from the defaults and takes the session's words, then the command line's, so the later
  // ones win: "--seed 5 --speed 30" in the script and "--seed 7" given here make seed 7 at speed
  // 30. A switch such as --no-mouse has no opposite, so one set by the script stays on. The
  // caller's options are replaced only at the end and stay untouched on failure.
  Options taken;
  // "-h" slips past the name check above, having one dash, and is turned away here through help.
  if (Reading reading = ParseArguments(sessionWords, &taken); !reading.why.empty() || reading.help) {
    *error = reading.help ? "'--help' is none of the options a script's options line takes" : std::move(reading.why);
    return false;
  }
  // The command line was read once already: it is good, and over the session's it wins.
  ParseArguments(CommandLine(argc, argv), &taken);
  *options = taken;
  return true;
}

// A reference to the stored object, not a copy: a later SetCurrentOptions() shows through it.
const Options& CurrentOptions() { return currentOptions; }
const char* ProgramName() { return rt::internal::ProgramName(); }

namespace internal {

void ResetOptionsForTest() {
  currentOptions = Options{};
  // The name is kept in the machine and not in Options, so resetting the options alone would leave
  // the old one.
  rt::internal::SetProgramName("test");
}

// Replaces every field at once; nothing is merged with what was stored before.
void SetCurrentOptions(const Options& options) { currentOptions = options; }

}  // namespace internal
}  // namespace platform
