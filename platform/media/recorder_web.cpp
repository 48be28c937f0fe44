// The recorder of the page: the same grid and frames as the native recorder, on the program's one
// thread. Each frame goes to the page (web/page/record.js), which encodes it in a worker and
// downloads the file when the recording stops.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "frames.h"
#include "machine_internal.h"
#include "recorder.h"
#include "shown_shape.h"

// The JavaScript inside these macros is not C++: clang-format must leave it alone.
// clang-format off
// A new file named `name`, at most `maxBytes` long, `scale` times the picture's width and
// `height` rows high, shown row y being picture row rows[y]; 0 when the page cannot record.
EM_JS(int, JsRecordStart, (const char* name, double maxBytes, int scale, const uint16_t* rows, int height), {
  const calls = Module.lattice;
  if (!calls.recordStart) return 0;
  return calls.recordStart(UTF8ToString(name), maxBytes, scale, HEAPU16.slice(rows >> 1, (rows >> 1) + height));
});
// The global colour table from the first screen's registers.
EM_JS(void, JsRecordBegin, (const uint8_t* registers), {
  Module.lattice.recordBegin(HEAPU8.subarray(registers, registers + 768));
});
EM_JS(void, JsRecordFrame, (const uint8_t* pixels, const uint8_t* registers, int delay), {
  Module.lattice.recordFrame(HEAPU8.subarray(pixels, pixels + 64000), HEAPU8.subarray(registers, registers + 768),
                             delay);
});
// 0 once the file has reached its size cap.
EM_JS(int, JsRecordGoesOn, (), { return Module.lattice.recordGoesOn() ? 1 : 0; });
// The file ends (`shown` 0: no picture came, nothing to write).
EM_JS(void, JsRecordEnd, (int shown), { Module.lattice.recordEnd(shown !== 0); });
// clang-format on

namespace recorder {
namespace {

class PageEncoder final : public FrameEncoder {
 public:
  bool Begin(const Screen& first) override {
    JsRecordBegin(first.registers);
    return true;
  }
  bool Add(const Screen& screen, const Screen*, int delay) override {
    JsRecordFrame(screen.pixels, screen.registers, delay);
    return true;
  }
  bool Added() override { return JsRecordGoesOn() != 0; }
};

bool recording = false;
bool over = false;  // ended by itself at the size cap
std::string path;
Grid grid;
Frames frames;
PageEncoder encoder;
std::unique_ptr<Screen> scratch;
uint16_t shownRows[media::ShownHeight(kLargestScale, false)];

void Take(uint64_t index, const uint8_t* picture, const uint8_t* registers) {
  if (over) return;
  CopyScreen(scratch.get(), picture, registers);
  if (!frames.Take(*scratch, index, encoder)) over = true;
}

void Close() {
  if (!over && frames.Started()) frames.Finish(grid.Next(), encoder);
  JsRecordEnd(grid.Begun() ? 1 : 0);
  recording = false;
}

}  // namespace

bool Start(const std::string& target, const Settings& settings) {
  if (recording) return true;
  // The page's worker spreads the frames; the rows come from the window's rule.
  const int scale = std::clamp(settings.scale, 1, kLargestScale);
  const int height = scale == 1 ? pc::kScreenHeight : media::ShownHeight(scale, false);
  for (int y = 0; y < height; ++y) shownRows[y] = static_cast<uint16_t>(media::PictureRowOf(y, height));
  if (JsRecordStart(target.c_str(), static_cast<double>(settings.maxBytes), scale, shownRows, height) == 0) {
    std::fprintf(stderr, "%s: cannot record %s: this page cannot encode a GIF\n", rt::internal::ProgramName(),
                 target.c_str());
    return false;
  }
  if (!scratch) scratch = std::make_unique<Screen>();
  path = target;
  grid.Start(settings.framesPerSecond, settings.ticksPerSecond);
  frames.Start(settings.framesPerSecond);
  over = false;
  recording = true;
  return true;
}

bool Recording() { return recording; }
const std::string& Path() { return path; }

Change Show(uint64_t from, uint64_t until, const uint8_t* picture, const uint8_t* registers, bool onAGridMoment) {
  if (!recording) return Change::kNone;
  if (over) {
    Close();
    return Change::kEnded;
  }
  grid.Show(from, until, picture, registers, onAGridMoment, Take);
  return Change::kNone;
}

bool Stop(uint64_t now) {
  if (!recording) return true;
  if (!over) grid.Stop(now, Take);
  Close();
  return true;
}

}  // namespace recorder
