// window_backend.cpp - the emulated PC in an SDL2 window: shows the picture through the colour
// registers, turns host keys and the pointer into the PC's keystrokes and mouse, paces the steps.
// The only file of the project that includes SDL.
//
// Everything runs on the program's thread, from its poll points: events are taken, the picture is
// presented at the display's rate at most, the steps are paced, and a program that only waits
// sleeps on the event queue instead of spinning.
#include <SDL.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends.h"
#include "colour.h"
#include "speed.h"
#include "host.h"
#include "pc.h"
#include "pc_keys.h"
#include "platform_internal.h"
#include "recorder.h"
#include "runtime.h"
#include "script.h"
#include "start.h"
#include "window_console.h"

namespace host {
namespace {

constexpr double kIdleAfterSeconds = 0.050;  // quiet this long: polls wait on the event queue
constexpr int kIdleWaitMilliseconds = 2;
constexpr int kQuietWaitMilliseconds = 50;  // a mouse loop with nothing new sleeps in such slices
// A program that made a key test this recently steps (a loaded machine may hold one step long).
constexpr double kSteppingWithinSeconds = 0.5;
constexpr double kPumpIntervalSeconds = 0.004;  // taking events costs some microseconds
constexpr int kTitleBarAllowance = 40;          // room left for the window manager's decorations
// A busy program loses at most this share of its time to presenting: where a present is dear
// (a software renderer) a program stepping flat out is shown less often than the display's rate.
constexpr double kPresentShare = 0.01;

// ---- The screen as the window shows it ------------------------------------------------------

// The PC's console screen (text mode, or the BIOS's lines over the graphics picture).
windowparts::ConsoleScreen console;

// The machine's screen at one moment: what a present shows.
struct Frame {
  uint8_t picture[pc::kPictureBytes];
  uint8_t registers[pc::kPaletteBytes];
  bool graphics = false;
  windowparts::ConsoleScreen console;

  void TakeFromMachine() { TakeFrom(pc::Picture(), pc::ColourRegisters(), pc::InGraphicsMode()); }
  void TakeFrom(const uint8_t* fromPicture, const uint8_t* fromRegisters, bool fromGraphics) {
    graphics = fromGraphics;
    std::memcpy(picture, fromPicture, sizeof picture);
    std::memcpy(registers, fromRegisters, sizeof registers);
    if (console.version != host::console.version) console = host::console;
  }
  bool SameAsMachine() const {
    const bool machineGraphics = pc::InGraphicsMode();
    if (machineGraphics != graphics || console.version != host::console.version) return false;
    return !graphics || (std::memcmp(registers, pc::ColourRegisters(), sizeof registers) == 0 &&
                         std::memcmp(picture, pc::Picture(), sizeof picture) == 0);
  }
};

// Renderer names whose work runs on the CPU.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string_view(info.name) == "software") return true;
  if (!std::string_view(info.name).starts_with("opengl")) return false;
  // The renderer made its context current: ask it who draws.
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return true;
  const std::string_view who(reinterpret_cast<const char*>(name));
  for (const std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (who.find(software) != std::string_view::npos) return true;
  }
  return false;
}

// An environment variable the user has not set, set for the object's lifetime.
class EnvironmentDefault {
 public:
  EnvironmentDefault(const char* name, const char* value) : name_(name), set_(SDL_getenv(name) == nullptr) {
    if (set_) setenv(name, value, 1);
  }
  ~EnvironmentDefault() {
    if (set_) unsetenv(name_);
  }
  EnvironmentDefault(const EnvironmentDefault&) = delete;
  EnvironmentDefault& operator=(const EnvironmentDefault&) = delete;

 private:
  const char* name_;
  bool set_;
};

// `count` picture pixels in drawable colours, each kScale wide.
template <int kScale>
void Widen(uint32_t* to, const uint8_t* from, int count, const uint32_t* colours) {
  for (int x = 0; x < count; ++x) {
    const uint32_t c = colours[from[x]];
    for (int k = 0; k < kScale; ++k) to[kScale * x + k] = c;
  }
}

// A run of picture columns [begin, end) of one row.
struct ColumnRun {
  int begin = 0;
  int end = 0;
};

// `run` widened into `built` (a drawable row) when the scale is one of kScales, each with the
// scale known to the compiler; false otherwise.
template <int... kScales>
bool WidenWhole(int scale, uint32_t* built, const uint8_t* from, ColumnRun run, const uint32_t* colours) {
  return ((scale == kScales &&
           (Widen<kScales>(built + kScales * run.begin, from + run.begin, run.end - run.begin, colours), true)) ||
          ...);
}

constexpr int kRunWord = 8;  // columns compared at a time
constexpr int kMaxRuns = pc::kScreenWidth / kRunWord / 2 + 1;

// The columns of a picture row that differ from `before`, eight at a time, in at most kMaxRuns
// runs; runs apart by one unchanged word are joined (writing it costs less than a second copy).
int ChangedRuns(const uint8_t* now, const uint8_t* before, ColumnRun* runs) {
  int count = 0;
  int lastChanged = -2;
  for (int w = 0; w < pc::kScreenWidth / kRunWord; ++w) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, now + kRunWord * w, sizeof a);
    std::memcpy(&b, before + kRunWord * w, sizeof b);
    if (a == b) continue;
    if (w - lastChanged <= 2 && count > 0) {
      runs[count - 1].end = kRunWord * (w + 1);
    } else {
      runs[count++] = ColumnRun{kRunWord * w, kRunWord * (w + 1)};
    }
    lastChanged = w;
  }
  return count;
}

// The console's characters scaled into `r` of a drawable of 32-bit pixels, `on` on `off` (the
// BIOS's light grey on black): the whole text screen, or over the graphics picture only the cells
// written, the others left as they are or, given `unwritten`, filled with it.
void DrawConsoleCells(const windowparts::ConsoleScreen& screen, const windowparts::ConsoleFont& font, bool textMode,
                      uint8_t* base, int pitch, const SDL_Rect& r, uint32_t on, uint32_t off,
                      const uint32_t* unwritten) {
  const int height = font.Height();
  const int columns = screen.columns;
  for (int y = 0; y < r.h; ++y) {
    const int down = y * windowparts::ConsoleScreen::kRows * height / r.h;
    const int row = down / height, line = down % height;
    auto* to = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(r.y + y) * pitch) + r.x;
    for (int x = 0; x < r.w; ++x) {
      const int across = x * columns * 8 / r.w;
      const char32_t c = screen.cells[row][across / 8];
      if (c == 0 && !textMode) {
        if (unwritten != nullptr) to[x] = *unwritten;
        continue;
      }
      to[x] = (font.Glyph(c)[line] & (0x80 >> (across % 8))) != 0 ? on : off;
    }
  }
}

// The picture's place in a drawable: the largest integer multiple of the shown shape that fits,
// centred; a smaller fitting size in the shape when not even one fits. Also the drawable's
// pixels per window point.
struct Placement {
  SDL_Rect picture{0, 0, pc::kScreenWidth, pc::kScreenHeight};
  double pixelsPerPointX = 1.0;
  double pixelsPerPointY = 1.0;
};

Placement Place(int outW, int outH, int winW, int winH, bool squarePixels) {
  Placement placement;
  placement.pixelsPerPointX = winW > 0 && outW > 0 ? static_cast<double>(outW) / winW : 1.0;
  placement.pixelsPerPointY = winH > 0 && outH > 0 ? static_cast<double>(outH) / winH : 1.0;
  const int unitW = pc::kScreenWidth;
  const int unitH = squarePixels ? pc::kScreenHeight : pc::kScreenHeight * 6 / 5;
  int w = 0, h = 0;
  const int scale = std::min(outW / unitW, outH / unitH);
  if (scale >= 1) {
    w = unitW * scale;
    h = unitH * scale;
  } else if (static_cast<int64_t>(outW) * unitH <= static_cast<int64_t>(outH) * unitW) {
    w = outW;
    h = static_cast<int>(static_cast<int64_t>(outW) * unitH / unitW);
  } else {
    h = outH;
    w = static_cast<int>(static_cast<int64_t>(outH) * unitW / unitH);
  }
  placement.picture = SDL_Rect{(outW - w) / 2, (outH - h) / 2, std::max(w, 1), std::max(h, 1)};
  return placement;
}

// Puts frames in the window. Where a real GPU renders, through an SDL renderer (it scales the
// picture). Where the renderer is software (Mesa's llvmpipe, softpipe or swrast, SDL's own), its
// threads would spend far more than the program on every present, so the picture is scaled here,
// by whole pixels, into the window's surface, which the display server takes from shared memory.
// That is done on a thread of the presenter's own: the program hands over the frame (a copy of
// 64 kB) and goes on while the picture is scaled and the display server copies it.
class Presenter {
 public:
  ~Presenter() { Close(); }
  // Chooses the path; false with `error` set when the window cannot show anything.
  bool Open(SDL_Window* window, bool squarePixels, std::string* error);
  void Close();
  bool Software() const { return renderer_ == nullptr; }
  // The window changed size (or fullscreen): the next present lays the picture out again.
  void LayoutChanged();
  // Shows `frame`; rows first..last are those that differ from the last present. `whole`: draw
  // all of it, though most pixels are as they were (the console or the mode changed).
  void Present(const Frame& frame, int firstChangedRow, int lastChangedRow, bool registersChanged, bool whole);
  // Waits until the last frame handed over is in the window.
  void Flush();
  // Window points to picture pixels, for the pointer (may lie off the picture).
  double PictureX(int windowX);
  double PictureY(int windowY);
  // Picture pixels to window points.
  int WindowX(double pictureX);
  int WindowY(double pictureY);
  // Window points per picture pixel.
  double PointsPerPixelX();
  double PointsPerPixelY();

 private:
  // What the window shows, as drawn on the drawing side (the presenter's thread, or the
  // program's on the renderer path).
  struct Drawing {
    Placement placement;
    bool stale = true;
    bool mustRedrawAll = true;
    SDL_Surface* surface = nullptr;
    uint32_t colourOf[256] = {};  // drawable colours of the registers
    uint8_t colourOfRegisters[pc::kPaletteBytes] = {};
    bool colourOfValid = false;
    // The picture column and row of each drawable column and row of the picture.
    std::vector<uint16_t> sourceColumn;
    std::vector<uint16_t> sourceRow;
    // The first drawable column of each picture column, and one past the last.
    std::vector<uint16_t> columnStart;
    std::vector<uint32_t> rowBuffer;  // one drawable row, built once per picture row
    int wholeScaleX = 0;              // drawable columns a picture column when whole, else 0
    // The picture the surface holds (where drawn from a picture): only what differs from it is
    // written, as writing the surface, which the display server has just read, is a present's cost.
    uint8_t drawn[pc::kPictureBytes] = {};
  };
  // A frame handed over to the thread (in pending_).
  struct Handover {
    int first = pc::kScreenHeight;
    int last = -1;
    bool registersChanged = false;
    bool whole = false;
    bool waiting = false;
    bool drawing = false;
    bool stop = false;
    bool layoutStale = false;
  };

  void Draw(const Frame& frame, int first, int last, bool registersChanged, bool whole);
  void DrawOnRenderer(const Frame& frame);
  void DrawOnSurface(const Frame& frame, int first, int last, bool whole);
  void DrawConsole(const windowparts::ConsoleScreen& screen, const windowparts::ConsoleFont* font, bool textMode);
  void UpdateDrawing();
  void RebuildColours(const uint8_t registers[pc::kPaletteBytes]);
  SDL_Rect ScaleRows(const Frame& frame, int firstRow, int lastRow, bool whole);
  void Run();
  const Placement& Mapping();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The console on the renderer path: room for the text screen's 80 x 25 cells of 8 x 16.
  static constexpr int kConsoleTextureWidth = 640;
  static constexpr int kConsoleTextureHeight = 400;
  SDL_Texture* consoleTexture_ = nullptr;
  uint64_t consoleTextureVersion_ = 0;
  const windowparts::ConsoleFont* consoleTextureFont_ = nullptr;  // that drew it, none yet
  bool squarePixels_ = false;
  Drawing drawing_;
  Placement mapping_;  // the program's thread's copy, for the pointer
  bool mappingStale_ = true;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Handover handover_;
  // Two frames that change places: the program fills the pending one, the thread draws the other.
  Frame frames_[2];
  Frame* pending_ = &frames_[0];
  Frame* work_ = &frames_[1];
};

bool Presenter::Open(SDL_Window* window, bool squarePixels, std::string* error) {
  window_ = window;
  squarePixels_ = squarePixels;
  drawing_ = Drawing{};
  mappingStale_ = true;
  // LATTICE_PRESENT=renderer or surface forces a path (to test both on one machine).
  const char* forced = SDL_getenv("LATTICE_PRESENT");
  const std::string_view path = forced != nullptr ? forced : "";
  bool software = false;
  {
    // Mesa's software rasterizer starts a thread a core with its first context, and its shader
    // disk cache threads of its own that outlive the renderer, unless told not to: while the
    // renderer is only asked who draws, they start none.
    const EnvironmentDefault rasterizerThreads("LP_NUM_THREADS", "0");
    const EnvironmentDefault shaderCache("MESA_SHADER_CACHE_DISABLE", "true");
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    software = path == "surface" || (path != "renderer" && (renderer_ == nullptr || RendersInSoftware(renderer_)));
  }
  if (renderer_ != nullptr && software) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr && surface->format->BytesPerPixel == 4) {
      handover_ = Handover{};
      thread_ = std::thread([this] { Run(); });
      return true;
    }
    // A surface of another depth: SDL's own renderer, whatever it costs.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
  }
  if (renderer_ == nullptr) {
    *error = "cannot open a window (no renderer): run with --headless";
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                               pc::kScreenHeight);
  if (texture_ == nullptr) {
    *error = "cannot open a window (no texture): run with --headless";
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  consoleTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      kConsoleTextureWidth, kConsoleTextureHeight);
  consoleTextureFont_ = nullptr;
  if (consoleTexture_ != nullptr) {
    SDL_SetTextureBlendMode(consoleTexture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(consoleTexture_, SDL_ScaleModeNearest);
  }
  return true;
}

void Presenter::Close() {
  if (thread_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      handover_.stop = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (consoleTexture_ != nullptr) SDL_DestroyTexture(consoleTexture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  consoleTexture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Presenter::LayoutChanged() {
  mappingStale_ = true;
  if (!thread_.joinable()) {
    drawing_.stale = true;
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  handover_.layoutStale = true;
}

void Presenter::Present(const Frame& frame, int firstChangedRow, int lastChangedRow, bool registersChanged,
                        bool whole) {
  if (!thread_.joinable()) {
    Draw(frame, firstChangedRow, lastChangedRow, registersChanged, whole);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    *pending_ = frame;
    // Frames the thread has not drawn yet fold into this one.
    handover_.first = std::min(handover_.first, firstChangedRow);
    handover_.last = std::max(handover_.last, lastChangedRow);
    handover_.registersChanged = handover_.registersChanged || registersChanged;
    handover_.whole = handover_.whole || whole;
    handover_.waiting = true;
  }
  wake_.notify_one();
}

void Presenter::Flush() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return !handover_.waiting && !handover_.drawing; });
}

void Presenter::Run() {
  pthread_setname_np(pthread_self(), "presenter");  // seen in top -H, and by the tests
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return handover_.waiting || handover_.stop; });
    if (handover_.stop) return;
    std::swap(pending_, work_);
    const int first = handover_.first, last = handover_.last;
    const bool registersChanged = handover_.registersChanged, whole = handover_.whole;
    drawing_.stale = drawing_.stale || handover_.layoutStale;
    handover_.first = pc::kScreenHeight;
    handover_.last = -1;
    handover_.registersChanged = handover_.whole = handover_.layoutStale = handover_.waiting = false;
    handover_.drawing = true;
    lock.unlock();
    Draw(*work_, first, last, registersChanged, whole);
    lock.lock();
    handover_.drawing = false;
    done_.notify_all();
  }
}

void Presenter::UpdateDrawing() {
  Drawing& d = drawing_;
  d.stale = false;
  d.mustRedrawAll = true;
  int outW = 0, outH = 0, winW = 0, winH = 0;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  } else {
    d.surface = SDL_GetWindowSurface(window_);  // a new one after every resize
    if (d.surface != nullptr) {
      outW = d.surface->w;
      outH = d.surface->h;
    }
  }
  SDL_GetWindowSize(window_, &winW, &winH);
  d.placement = Place(outW, outH, winW, winH, squarePixels_);
  if (renderer_ != nullptr) return;
  const SDL_Rect& r = d.placement.picture;
  d.sourceColumn.resize(static_cast<size_t>(r.w));
  d.sourceRow.resize(static_cast<size_t>(r.h));
  d.rowBuffer.resize(static_cast<size_t>(r.w));
  d.columnStart.assign(pc::kScreenWidth + 1, static_cast<uint16_t>(r.w));
  for (int x = r.w - 1; x >= 0; --x) {
    const int column = x * pc::kScreenWidth / r.w;
    d.sourceColumn[static_cast<size_t>(x)] = static_cast<uint16_t>(column);
    d.columnStart[static_cast<size_t>(column)] = static_cast<uint16_t>(x);
  }
  for (int y = 0; y < r.h; ++y)
    d.sourceRow[static_cast<size_t>(y)] = static_cast<uint16_t>(y * pc::kScreenHeight / r.h);
  d.wholeScaleX = r.w % pc::kScreenWidth == 0 ? r.w / pc::kScreenWidth : 0;
  d.colourOfValid = false;  // the surface's pixel format may differ
}

void Presenter::RebuildColours(const uint8_t registers[pc::kPaletteBytes]) {
  Drawing& d = drawing_;
  std::memcpy(d.colourOfRegisters, registers, sizeof d.colourOfRegisters);
  for (int i = 0; i < 256; ++i) {
    const uint8_t r = EightBitComponent(registers[3 * i]), g = EightBitComponent(registers[3 * i + 1]),
                  b = EightBitComponent(registers[3 * i + 2]);
    d.colourOf[i] = d.surface != nullptr ? SDL_MapRGB(d.surface->format, r, g, b)
                                         : 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }
  d.colourOfValid = true;
}

// Scales picture rows first..last into the surface, all of them or only the runs of columns that
// differ from the picture drawn before: each run is built once per picture row and copied to the
// drawable rows that repeat it. Returns the drawable rectangle written (empty when none).
SDL_Rect Presenter::ScaleRows(const Frame& frame, int firstRow, int lastRow, bool whole) {
  Drawing& d = drawing_;
  auto* base = static_cast<uint8_t*>(d.surface->pixels);
  const int pitch = d.surface->pitch;
  const SDL_Rect r = d.placement.picture;
  uint32_t* built = d.rowBuffer.data();
  const uint32_t* colours = d.colourOf;
  const uint16_t* columns = d.sourceColumn.data();
  const uint16_t* starts = d.columnStart.data();
  ColumnRun runs[kMaxRuns];
  int runCount = 0;
  int left = r.w, right = 0, top = r.h, bottom = 0;
  int builtRow = -1;
  for (int y = 0; y < r.h; ++y) {
    const int row = d.sourceRow[static_cast<size_t>(y)];
    if (row < firstRow) continue;
    if (row > lastRow) break;
    if (row != builtRow) {
      builtRow = row;
      const uint8_t* from = frame.picture + pc::kScreenWidth * row;
      uint8_t* drawn = d.drawn + pc::kScreenWidth * row;
      if (whole) {
        runs[0] = ColumnRun{0, pc::kScreenWidth};
        runCount = 1;
      } else {
        runCount = ChangedRuns(from, drawn, runs);
      }
      for (int i = 0; i < runCount; ++i) {
        const ColumnRun run = runs[i];
        std::memcpy(drawn + run.begin, from + run.begin, static_cast<size_t>(run.end - run.begin));
        if (!WidenWhole<1, 2, 3, 4, 5, 6>(d.wholeScaleX, built, from, run, colours)) {
          for (int x = starts[run.begin]; x < starts[run.end]; ++x) built[x] = colours[from[columns[x]]];
        }
      }
      if (runCount > 0) {
        left = std::min(left, static_cast<int>(starts[runs[0].begin]));
        right = std::max(right, static_cast<int>(starts[runs[runCount - 1].end]));
      }
    }
    if (runCount == 0) continue;
    top = std::min(top, y);
    bottom = y + 1;
    // Plain stores: the surface stays in the shared cache, where the display server reads it
    // (streaming stores past the cache measured slower).
    auto* to = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(r.y + y) * pitch) + r.x;
    for (int i = 0; i < runCount; ++i) {
      const int x0 = starts[runs[i].begin], x1 = starts[runs[i].end];
      std::memcpy(to + x0, built + x0, static_cast<size_t>(x1 - x0) * 4);
    }
  }
  if (top >= bottom) return SDL_Rect{r.x, r.y, 0, 0};
  return SDL_Rect{r.x + left, r.y + top, right - left, bottom - top};
}

void Presenter::Draw(const Frame& frame, int first, int last, bool registersChanged, bool whole) {
  Drawing& d = drawing_;
  if (d.stale) UpdateDrawing();
  if (registersChanged || !d.colourOfValid ||
      std::memcmp(d.colourOfRegisters, frame.registers, sizeof d.colourOfRegisters) != 0) {
    RebuildColours(frame.registers);
    whole = true;
  }
  if (renderer_ != nullptr) {
    DrawOnRenderer(frame);
  } else {
    DrawOnSurface(frame, first, last, whole);
  }
}

void Presenter::DrawOnRenderer(const Frame& frame) {
  if (frame.graphics) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      const uint8_t* from = frame.picture;
      for (int y = 0; y < pc::kScreenHeight; ++y) {
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < pc::kScreenWidth; ++x) to[x] = drawing_.colourOf[from[x]];
        from += pc::kScreenWidth;
      }
      SDL_UnlockTexture(texture_);
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (frame.graphics) SDL_RenderCopy(renderer_, texture_, nullptr, &drawing_.placement.picture);
  // The console's cells at the font's own size in a texture of their own, unwritten cells
  // transparent over the picture, scaled like it.
  const windowparts::ConsoleFont* font = frame.graphics ? windowparts::GraphicsFont() : windowparts::TextScreenFont();
  if (font != nullptr && !frame.console.empty && consoleTexture_ != nullptr) {
    const SDL_Rect cells{0, 0, frame.console.columns * 8, windowparts::ConsoleScreen::kRows * font->Height()};
    void* pixels = nullptr;
    int pitch = 0;
    if ((consoleTextureVersion_ != frame.console.version || consoleTextureFont_ != font) &&
        cells.w <= kConsoleTextureWidth && cells.h <= kConsoleTextureHeight &&
        SDL_LockTexture(consoleTexture_, &cells, &pixels, &pitch) == 0) {
      constexpr uint32_t kTransparent = 0;
      DrawConsoleCells(frame.console, *font, !frame.graphics, static_cast<uint8_t*>(pixels), pitch,
                       SDL_Rect{0, 0, cells.w, cells.h}, 0xFFAAAAAAu, 0xFF000000u, &kTransparent);
      SDL_UnlockTexture(consoleTexture_);
      consoleTextureVersion_ = frame.console.version;
      consoleTextureFont_ = font;
    }
    if (consoleTextureFont_ == font) SDL_RenderCopy(renderer_, consoleTexture_, &cells, &drawing_.placement.picture);
  }
  SDL_RenderPresent(renderer_);
}

void Presenter::DrawOnSurface(const Frame& frame, int first, int last, bool whole) {
  Drawing& d = drawing_;
  if (d.surface == nullptr) return;
  if (d.mustRedrawAll || !frame.graphics) {
    SDL_FillRect(d.surface, nullptr, SDL_MapRGB(d.surface->format, 0, 0, 0));
    whole = true;
  }
  if (whole) {
    first = 0;
    last = pc::kScreenHeight - 1;
  }
  SDL_Rect written{0, 0, 0, 0};
  if (frame.graphics && first <= last) written = ScaleRows(frame, first, last, whole);
  if (!frame.graphics) {
    DrawConsole(frame.console, windowparts::TextScreenFont(), true);
  } else if (!frame.console.empty && written.h > 0) {
    // The lines over the picture again, on what was just written under them.
    DrawConsole(frame.console, windowparts::GraphicsFont(), false);
    written = d.placement.picture;
  }
  if (d.mustRedrawAll || !frame.graphics) {
    SDL_UpdateWindowSurface(window_);
  } else if (written.w > 0 && written.h > 0) {
    // Only what was written goes to the display server.
    SDL_UpdateWindowSurfaceRects(window_, &written, 1);
  }
  d.mustRedrawAll = false;
}

// The console's characters in the picture's place on the surface.
void Presenter::DrawConsole(const windowparts::ConsoleScreen& screen, const windowparts::ConsoleFont* font,
                            bool textMode) {
  if (font == nullptr || screen.empty) return;
  const SDL_Surface* surface = drawing_.surface;
  DrawConsoleCells(screen, *font, textMode, static_cast<uint8_t*>(surface->pixels), surface->pitch,
                   drawing_.placement.picture, SDL_MapRGB(surface->format, 170, 170, 170),
                   SDL_MapRGB(surface->format, 0, 0, 0), nullptr);
}

// The picture's place as the program's thread sees it: the surface is the window's size in
// pixels, the renderer's output its own.
const Placement& Presenter::Mapping() {
  if (mappingStale_) {
    mappingStale_ = false;
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (renderer_ != nullptr) {
      SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    } else {
      SDL_GetWindowSizeInPixels(window_, &outW, &outH);
    }
    mapping_ = Place(outW, outH, winW, winH, squarePixels_);
  }
  return mapping_;
}

double Presenter::PictureX(int windowX) {
  const Placement& m = Mapping();
  return (windowX * m.pixelsPerPointX - m.picture.x) * pc::kScreenWidth / m.picture.w;
}
double Presenter::PictureY(int windowY) {
  const Placement& m = Mapping();
  return (windowY * m.pixelsPerPointY - m.picture.y) * pc::kScreenHeight / m.picture.h;
}
int Presenter::WindowX(double pictureX) {
  const Placement& m = Mapping();
  return static_cast<int>((m.picture.x + pictureX * m.picture.w / pc::kScreenWidth) / m.pixelsPerPointX);
}
int Presenter::WindowY(double pictureY) {
  const Placement& m = Mapping();
  return static_cast<int>((m.picture.y + pictureY * m.picture.h / pc::kScreenHeight) / m.pixelsPerPointY);
}
double Presenter::PointsPerPixelX() {
  const Placement& m = Mapping();
  return static_cast<double>(m.picture.w) / pc::kScreenWidth / m.pixelsPerPointX;
}
double Presenter::PointsPerPixelY() {
  const Placement& m = Mapping();
  return static_cast<double>(m.picture.h) / pc::kScreenHeight / m.pixelsPerPointY;
}

// ---- Window state -------------------------------------------------------------------------------

SDL_Window* window = nullptr;
Presenter presenter;
bool squarePixels = false;

// The clock's rates, fixed when the window opens.
struct Timing {
  uint64_t ticksPerSecond = 1;
  uint64_t presentInterval = 0;  // one display frame
  uint64_t pumpInterval = 0;
  uint64_t idleAfter = 0;
  uint64_t steppingWithin = 0;
};
Timing timing;

// What the window shows and when it last presented.
struct Showing {
  Frame shown;
  bool mustPresent = true;     // the window needs drawing whatever the picture holds
  uint64_t presentCost = 0;    // what the last present cost the program
  uint64_t busyPresentAt = 0;  // a busy program's next present, paid for by its share of time
  uint64_t lastPresent = 0;
  uint64_t lastActivity = 0;
  uint64_t presentCount = 0;
};
Showing showing;

// The steps' pace.
struct Pacer {
  int speed = 60;  // steps a second at most, 0 for no limit
  uint64_t stepDeadline = 0;
};
Pacer pacer;

// The host mouse as the machine gets it: captured (relative) for the event mouse, or placed.
struct Capture {
  bool captured = false;                   // relative mode for the event mouse
  bool releasedByUser = false;             // Ctrl+F10 or focus loss; a click in the window captures again
  bool swallowButton[2] = {false, false};  // the click that captured, kept from the program
  bool buttonDown[2] = {false, false};     // left, right as the machine has them
  bool cursorHidden = false;
  double mickeyRestX = 0.0;
  double mickeyRestY = 0.0;
};
Capture capture;

// Host input between poll points.
struct Input {
  uint64_t nextPump = 0;
  bool dropNextText = false;  // the key just handled also typed a character
  bool inputArrived = false;
  int shotNumber = 0;
};
Input input;

recorder::Settings recordSettings;  // for Ctrl+F7 and --record

volatile std::sig_atomic_t stopRequested = 0;
struct sigaction previousInt;
struct sigaction previousTerm;

void OnStopSignal(int) { stopRequested = 1; }

uint64_t Now() { return SDL_GetPerformanceCounter(); }

uint64_t Ticks(double seconds) { return static_cast<uint64_t>(seconds * static_cast<double>(timing.ticksPerSecond)); }

// ---- Presenting ---------------------------------------------------------------------------------

int ShownHeightUnits() { return squarePixels ? pc::kScreenHeight : pc::kScreenHeight * 6 / 5; }

// Whether the machine's screen differs from what the window shows.
bool ScreenChanged() { return !showing.shown.SameAsMachine(); }

// The rows of `picture` that differ from the shown one, as (first, last); none when first > last.
std::pair<int, int> ChangedRows(const uint8_t* picture) {
  const auto rowDiffers = [&](int y) {
    const int at = pc::kScreenWidth * y;
    return std::memcmp(picture + at, showing.shown.picture + at, pc::kScreenWidth) != 0;
  };
  int first = 0;
  while (first < pc::kScreenHeight && !rowDiffers(first)) ++first;
  int last = pc::kScreenHeight - 1;
  while (last > first && !rowDiffers(last)) --last;
  return {first, last};
}

// ---- What the PC's monitor would show between two poll points ----------------------------------

// The calling thread's running time (async-signal-safe): a step measured in it is not lengthened
// by the time a loaded machine holds the program off its core.
int64_t ThreadRunningNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The PC's monitor scans picture memory out all the time, so what a program draws after reading a
// key and covers again in its next step (wave320's value panel) stands there for most of that
// step, though no poll point ever sees it. After a key read the window takes one sample of the
// screen during the step that follows, from a timer signal on the program's thread, and presents
// it next instead of the machine's screen. The moment is counted in the thread's own running time:
// a program held off its core right after the key (a loaded machine) has not drawn yet when the
// timer fires, so the timer is set again for the running time still to come.
class KeySampler {
 public:
  void Open();
  void Close();
  // Samples the screen once the program's thread has run `nanoseconds` more (unless a sample
  // waits to be shown).
  void Arm(uint64_t nanoseconds);
  void Disarm();
  // The sample taken since the last arming, if any; once.
  const Frame* Take();

 private:
  static void OnSignal(int);
  static void SetTimer(int64_t nanoseconds);

  static Frame sample_;
  static volatile std::sig_atomic_t wanted_;
  static volatile std::sig_atomic_t taken_;
  static int64_t armedAt_;  // the thread's running time at arming
  static int64_t runFor_;
  static int settings_;  // times the timer was set since arming
  static timer_t timer_;
  bool made_ = false;
  int signal_ = 0;
  struct sigaction previous_ {};
};

Frame KeySampler::sample_;
volatile std::sig_atomic_t KeySampler::wanted_ = 0;
volatile std::sig_atomic_t KeySampler::taken_ = 0;
int64_t KeySampler::armedAt_ = 0;
int64_t KeySampler::runFor_ = 0;
int KeySampler::settings_ = 0;
timer_t KeySampler::timer_{};

void KeySampler::SetTimer(int64_t nanoseconds) {
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
  when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  timer_settime(timer_, 0, &when, nullptr);
}

void KeySampler::OnSignal(int) {
  if (wanted_ == 0) return;
  // Held off its core: not there yet (a few times at most, should the clock lag).
  const int64_t toRun = runFor_ - (ThreadRunningNanoseconds() - armedAt_);
  if (toRun > 2000 && settings_ < 8) {
    ++settings_;
    SetTimer(std::max<int64_t>(toRun, 5000));
    return;
  }
  sample_.TakeFromMachine();
  wanted_ = 0;
  std::atomic_signal_fence(std::memory_order_release);
  taken_ = 1;
}

void KeySampler::Open() {
  wanted_ = 0;
  taken_ = 0;
  signal_ = SIGRTMIN + 3;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_, &action, &previous_);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = signal_;
  event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  made_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
}

void KeySampler::Close() {
  if (!made_) return;
  Disarm();
  timer_delete(timer_);
  sigaction(signal_, &previous_, nullptr);
  made_ = false;
}

void KeySampler::Arm(uint64_t nanoseconds) {
  if (!made_ || taken_ != 0) return;
  armedAt_ = ThreadRunningNanoseconds();
  runFor_ = static_cast<int64_t>(nanoseconds);
  settings_ = 0;
  std::atomic_signal_fence(std::memory_order_release);
  wanted_ = 1;
  SetTimer(runFor_);
}

void KeySampler::Disarm() {
  if (!made_ || wanted_ == 0) return;
  wanted_ = 0;
  const itimerspec never{};
  timer_settime(timer_, 0, &never, nullptr);
}

const Frame* KeySampler::Take() {
  if (taken_ == 0) return nullptr;
  std::atomic_signal_fence(std::memory_order_acquire);
  taken_ = 0;
  return &sample_;
}

KeySampler keySampler;

// Where in a step the picture is taken. A stepping loop draws its step's picture and, when it
// reads the mouse more than once a step, draws the pointer over it after a read: there the
// picture is taken at the step's second mouse read, which holds both. Elsewhere at the key test,
// after the waiting mouse events have been delivered (their handler draws the pointer). A loop
// that does not step (waiting for a click, a key) is shown from any poll.
struct StepWatch {
  uint64_t stepStart = 0;        // when the last key test returned
  int64_t stepStartRunning = 0;  // the thread's running time then
  int64_t stepRunning = 0;       // the last step's running time, key test to key test
  int readsThisStep = 0;
  int readsLastStep = 0;

  void Reached(PollKind kind) {
    if (kind == PollKind::KeyTest) {
      if (stepStart != 0) stepRunning = ThreadRunningNanoseconds() - stepStartRunning;
      readsLastStep = readsThisStep;
      readsThisStep = 0;
    } else if (kind == PollKind::MouseRead) {
      ++readsThisStep;
    }
  }
  bool Stepping(uint64_t now, uint64_t within) const { return stepStart != 0 && now - stepStart < within; }
  void Left(uint64_t now) {
    stepStart = now;
    stepStartRunning = ThreadRunningNanoseconds();
  }
  bool TakesPictureAt(PollKind kind, uint64_t now, uint64_t within) const {
    if (!Stepping(now, within)) return true;
    if (readsLastStep >= 2) return kind == PollKind::MouseRead && readsThisStep >= 2;
    return kind != PollKind::MouseRead;
  }
};

StepWatch steps;

void UpdateTitle();

// Shows `frame` if it differs from the one shown (or the window must be drawn anyway).
void PresentFrame(const uint8_t* picture, const uint8_t* registers, bool graphics, uint64_t now) {
  showing.lastPresent = now;
  const bool modeChanged = graphics != showing.shown.graphics;
  const bool registersChanged =
      graphics && std::memcmp(showing.shown.registers, registers, sizeof showing.shown.registers) != 0;
  auto [first, last] = graphics ? ChangedRows(picture) : std::pair<int, int>{0, -1};
  const bool consoleChanged = showing.shown.console.version != console.version;
  const bool changed = modeChanged || registersChanged || consoleChanged || first <= last;
  if (!changed && !showing.mustPresent) return;
  if (changed) {
    showing.shown.TakeFrom(picture, registers, graphics);
    showing.lastActivity = now;
    // A recording takes what the window shows, as it shows it.
    if (recorder::Show(now, now, picture, registers) != recorder::Change::kNone) UpdateTitle();
  }
  const bool whole = modeChanged || consoleChanged || showing.mustPresent;
  if (whole) {
    first = 0;
    last = pc::kScreenHeight - 1;
  }
  presenter.Present(showing.shown, first, last, registersChanged, whole);
  ++showing.presentCount;
  showing.mustPresent = false;
  const uint64_t end = Now();
  showing.presentCost = end - now;
  showing.busyPresentAt =
      end + static_cast<uint64_t>(static_cast<double>(showing.presentCost) * (1.0 / kPresentShare - 1.0));
}

// Presents the sample taken after a key, if one waits, else the machine's screen.
void PresentIfChanged(uint64_t now) {
  if (const Frame* sample = keySampler.Take()) {
    PresentFrame(sample->picture, sample->registers, sample->graphics, now);
  } else {
    PresentFrame(pc::Picture(), pc::ColourRegisters(), pc::InGraphicsMode(), now);
  }
}

// Due once a display frame while the program waits anyway; while it runs, no more often than its
// share of time allows.
bool PresentDue(uint64_t now, bool waiting) {
  return showing.mustPresent ||
         (now >= showing.lastPresent + timing.presentInterval && (waiting || now >= showing.busyPresentAt));
}

// A key was read: sample the screen a third into the step that follows, in the program's running
// time (what the key's handling draws comes first, and the signal takes some microseconds to
// arrive).
void SampleAfterKey() {
  keySampler.Arm(static_cast<uint64_t>(std::clamp<int64_t>(steps.stepRunning / 3, 20000, 50000000)));
}

// ---- Title, speed, fullscreen, screenshots -----------------------------------------------------

void UpdateTitle() {
  std::string title = platform::ProgramName();
  title += " - ";
  title += pacer.speed == 0 ? "max" : std::to_string(pacer.speed) + (pacer.speed == 1 ? " step/s" : " steps/s");
  if (recorder::Recording()) title += " - recording";
  SDL_SetWindowTitle(window, title.c_str());
}

void SetSpeed(int stepsPerSecond) {
  pacer.speed = stepsPerSecond;
  pacer.stepDeadline = Now();
  UpdateTitle();
}

void Slower() { SetSpeed(SlowerSpeed(pacer.speed)); }

void Faster() {
  if (pacer.speed != 0) SetSpeed(FasterSpeed(pacer.speed));
}

// The state asked for, not SDL's flags: those follow the window manager's answer, so a second
// toggle before it came would ask for the same state again.
bool fullscreen = false;

void ToggleFullscreen() {
  fullscreen = !fullscreen;
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  presenter.LayoutChanged();
  showing.mustPresent = true;
}

void ToggleRecording() {
  recorder::Toggle(recordSettings, Now());
  UpdateTitle();
}

void WriteScreenshot() {
  const std::string name = FreshName(".png", &input.shotNumber);
  std::error_code ignored;
  std::string error;
  if (WritePicturePng(name, &error, squarePixels)) {
    const std::filesystem::path where = std::filesystem::absolute(name, ignored);
    std::fprintf(stderr, "screenshot written to %s\n", where.string().c_str());
  } else {
    std::fprintf(stderr, "screenshot not written: %s\n", error.c_str());
  }
}

// ---- Mouse ---------------------------------------------------------------------------------------

// Floor division, for pointer places left of or above the picture.
int FloorDiv(double value) { return static_cast<int>(std::floor(value)); }

void PointerAt(int windowX, int windowY) {
  const double px = presenter.PictureX(windowX);
  const double py = presenter.PictureY(windowY);
  const bool over = px >= 0 && py >= 0 && px < pc::kScreenWidth && py < pc::kScreenHeight;
  if (over != capture.cursorHidden && !capture.captured) {
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    capture.cursorHidden = over;
  }
  PointerMoveTo(FloorDiv(px), FloorDiv(py));
}

// Captured motion in window points to mickeys, four a picture pixel; the fractions are kept.
void RelativeMotion(int pointsX, int pointsY) {
  capture.mickeyRestX += 4.0 * pointsX / presenter.PointsPerPixelX();
  capture.mickeyRestY += 4.0 * pointsY / presenter.PointsPerPixelY();
  const int mx = static_cast<int>(capture.mickeyRestX);
  const int my = static_cast<int>(capture.mickeyRestY);
  capture.mickeyRestX -= mx;
  capture.mickeyRestY -= my;
  if (mx != 0 || my != 0) PointerMickeys(mx, my);
}

// A press is held until the program has had a chance to see it: a polled program until a mouse
// read after it, an event-mouse program until a poll point has delivered it. Only then does a
// release that came meanwhile (a tap on a touchpad: press and release together) follow, at the
// next poll point.
struct ClickHold {
  uint64_t polls = 0;  // poll points so far
  bool unseen[2] = {false, false};
  uint64_t seenAt[2] = {0, 0};  // the poll point at which the press was seen
  bool releaseHeld[2] = {false, false};
};
ClickHold clickHold;

void SetButtonNow(int which, bool down) {
  if (capture.buttonDown[which] == down) return;
  capture.buttonDown[which] = down;
  Button(which == 0, down);
}

void SetButton(int which, bool down) {
  ClickHold& h = clickHold;
  if (down) {
    h.releaseHeld[which] = false;
    if (!capture.buttonDown[which]) h.unseen[which] = true;
  } else if (h.unseen[which] || h.seenAt[which] == h.polls) {
    h.releaseHeld[which] = true;
    return;
  }
  SetButtonNow(which, down);
}

// At a poll point: releases held back whose press has been seen go through; presses this poll
// lets the program see are marked.
void ReleaseHeldButtons() {
  ClickHold& h = clickHold;
  ++h.polls;
  for (int which = 0; which < 2; ++which) {
    if (h.releaseHeld[which] && !h.unseen[which] && h.seenAt[which] < h.polls) {
      h.releaseHeld[which] = false;
      SetButtonNow(which, false);
    }
  }
}

void MarkPressesSeen(PollKind kind) {
  ClickHold& h = clickHold;
  if (kind != PollKind::MouseRead && !pc::MouseHandlerInstalled()) return;
  for (int which = 0; which < 2; ++which) {
    if (h.unseen[which]) {
      h.unseen[which] = false;
      h.seenAt[which] = h.polls;
    }
  }
}

// The event mouse is captured while a handler is installed, the window has the focus, and the
// user has not released it.
void UpdateCapture() {
  const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  const bool want = pc::MouseHandlerInstalled() && !capture.releasedByUser && focused;
  if (want == capture.captured) return;
  capture.captured = want;
  capture.mickeyRestX = capture.mickeyRestY = 0.0;
  SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
  if (!want && !focused) {
    SDL_ShowCursor(SDL_ENABLE);
    capture.cursorHidden = false;
  } else if (!want) {
    // The host pointer comes back where the machine's screen shows its pointer (the screen
    // library's crosshair), placed there without motion so the warp's own motion event moves
    // nothing; the machine's host pointer when the screen shows none. Pointer and crosshair
    // then move together, and a recapture goes on from there.
    int x = HostPointerX();
    int y = HostPointerY();
    if (platform::internal::LocatePointer(&x, &y)) PointerPlacedAt(x, y);
    SDL_WarpMouseInWindow(window, presenter.WindowX(x + 0.5), presenter.WindowY(y + 0.5));
    SDL_ShowCursor(SDL_DISABLE);
    capture.cursorHidden = true;
  }
}

// ---- Keyboard ------------------------------------------------------------------------------------

void Key(uint8_t character, uint8_t scanCode) {
  KeyStroke(character, scanCode);
  input.inputArrived = true;
}

// The host keys that are PC keys with a name (the rest type characters through text input).
struct HostKey {
  SDL_Keycode key;
  std::string_view name;
};
// clang-format off
constexpr HostKey kHostKeys[] = {
    {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Enter"},   {SDLK_KP_ENTER, "Enter"}, {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},       {SDLK_UP, "Up"},          {SDLK_DOWN, "Down"},      {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},   {SDLK_HOME, "Home"},      {SDLK_END, "End"},        {SDLK_PAGEUP, "PgUp"},
    {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Insert"},  {SDLK_DELETE, "Delete"},  {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},         {SDLK_F3, "F3"},          {SDLK_F4, "F4"},          {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},         {SDLK_F7, "F7"},          {SDLK_F8, "F8"},          {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},       {SDLK_F11, "F11"},        {SDLK_F12, "F12"},
};
// clang-format on

std::optional<pc::KeyCode> NamedKeyOf(SDL_Keycode key) {
  for (const HostKey& host : kHostKeys) {
    if (host.key == key) return pc::KeyNamed(host.name);
  }
  return std::nullopt;
}

void Key(pc::KeyCode code) { Key(code.character, code.scanCode); }

void OnKeyDown(const SDL_KeyboardEvent& event) {
  input.dropNextText = false;
  const SDL_Keycode key = event.keysym.sym;
  const uint16_t mod = event.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // AltGr (mode, or Ctrl+Alt) types characters; only a plain Alt makes Alt codes.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0 && !ctrl;
  const bool repeat = event.repeat != 0;

  const bool shift = (mod & KMOD_SHIFT) != 0;
  // F11 toggles fullscreen; Shift+F11 still gives the PC's F11 key.
  if ((alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) || (key == SDLK_F11 && !ctrl && !alt && !shift)) {
    if (!repeat) ToggleFullscreen();
    input.dropNextText = true;
    return;
  }
  if (ctrl && (mod & KMOD_ALT) == 0) {
    switch (key) {
      case SDLK_F5:
        if (!repeat) WriteScreenshot();
        return;
      case SDLK_F7:
        if (!repeat) ToggleRecording();
        return;
      case SDLK_F10:
        capture.releasedByUser = true;
        return;
      case SDLK_F11:
        if (!repeat) Slower();
        return;
      case SDLK_F12:
        if (!repeat) Faster();
        return;
      default:
        break;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
      Key(*pc::CtrlLetter(static_cast<char>(key)));
      input.dropNextText = true;
      return;
    }
  }
  if (alt && key >= SDLK_a && key <= SDLK_z) {
    Key(*pc::AltLetter(static_cast<char>(key)));
    input.dropNextText = true;
    return;
  }
  // Space types through text input like the other characters.
  if (const std::optional<pc::KeyCode> named = NamedKeyOf(key); named && named->character != ' ') {
    Key(*named);
    input.dropNextText = true;
  }
}

void OnText(const char* text) {
  if (input.dropNextText) {
    input.dropNextText = false;
    return;
  }
  // Printable ASCII only: the PC's programs know no other characters.
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte <= 126) Key(byte, 0);
  }
}

// ---- Events --------------------------------------------------------------------------------------

void Dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      rt::Halt(0);
    case SDL_KEYDOWN:
      OnKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      OnText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (capture.captured) {
        RelativeMotion(event.motion.xrel, event.motion.yrel);
      } else {
        PointerAt(event.motion.x, event.motion.y);
      }
      input.inputArrived = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
      const int which = event.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (down && capture.releasedByUser && pc::MouseHandlerInstalled()) {
        capture.releasedByUser = false;  // this click only takes the mouse back
        capture.swallowButton[which] = true;
        break;
      }
      if (!down && capture.swallowButton[which]) {
        capture.swallowButton[which] = false;
        break;
      }
      if (!capture.captured) PointerAt(event.button.x, event.button.y);
      SetButton(which, down);
      input.inputArrived = true;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          rt::Halt(0);
        case SDL_WINDOWEVENT_FOCUS_LOST:
          capture.releasedByUser = true;
          SetButtonNow(0, false);  // the release would go to another window
          SetButtonNow(1, false);
          clickHold = ClickHold{};
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          presenter.LayoutChanged();
          showing.mustPresent = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          if (capture.cursorHidden && !capture.captured) {
            SDL_ShowCursor(SDL_ENABLE);
            capture.cursorHidden = false;
          }
          break;
        default:
          showing.mustPresent = true;  // exposed, shown, restored: draw again
          break;
      }
      break;
    default:
      return;
  }
  showing.lastActivity = Now();
}

void StopIfAsked() {
  if (stopRequested != 0) rt::Halt(0);
}

void PumpEvents(uint64_t now) {
  input.nextPump = now + timing.pumpInterval;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Dispatch(event);
  UpdateCapture();
}

// Waits up to `milliseconds` for one event and takes it with any others waiting.
void WaitForEvents(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::max(milliseconds, 1)) != 0) Dispatch(event);
  PumpEvents(Now());
}

// Sleeps about `ticks`, waking early for events.
void Sleep(uint64_t ticks) {
  const double left = static_cast<double>(ticks) / static_cast<double>(timing.ticksPerSecond);
  if (left >= 0.002) {
    WaitForEvents(static_cast<int>(left * 1000.0) - 1);
  } else {
    const timespec rest{0, static_cast<long>(left * 1e9)};
    nanosleep(&rest, nullptr);
  }
}

// Sleeps until `deadline`, taking events meanwhile, drawing the window when it asks for it
// (exposed, resized). With `showPending` what the program drew is presented once, when the
// display's rate allows (a delay); a step's pacing wait leaves that to the step's own present.
void WaitUntil(uint64_t deadline, bool showPending) {
  bool pending = showPending;
  for (;;) {
    StopIfAsked();
    const uint64_t now = Now();
    if (showing.mustPresent || (pending && PresentDue(now, true))) {
      PresentIfChanged(now);
      pending = false;
    }
    if (now >= deadline) return;
    uint64_t wake = deadline;
    if (pending) wake = std::min(wake, showing.lastPresent + timing.presentInterval);
    Sleep(wake - now);
  }
}

// One step a key test at most `speed` a second. A step that ran late is not made up for.
void PaceStep(uint64_t now) {
  if (now < pacer.stepDeadline) {
    WaitUntil(pacer.stepDeadline, false);
  } else if (now - pacer.stepDeadline > timing.ticksPerSecond / 10) {
    pacer.stepDeadline = now;
  }
  pacer.stepDeadline += timing.ticksPerSecond / static_cast<uint64_t>(pacer.speed);
}

// ---- The backend -------------------------------------------------------------------------------

class WindowBackend final : public Backend {
 public:
  void Poll(PollKind kind) override {
    StopIfAsked();
    ReleaseHeldButtons();
    uint64_t now = Now();
    steps.Reached(kind);
    if (kind == PollKind::KeyTest) keySampler.Disarm();  // the step is over
    if (now >= input.nextPump) {
      PumpEvents(now);
      now = Now();
    }
    const bool paced = kind == PollKind::KeyTest && pacer.speed != 0;
    if (paced) {
      PaceStep(now);
      now = Now();
    }
    // The handler draws the pointer before the picture is taken.
    DeliverMouseEvents();
    if (steps.TakesPictureAt(kind, now, timing.steppingWithin) && PresentDue(now, paced)) {
      PresentIfChanged(now);
      now = Now();
    }
    // A script given with the window plays as headless; when it has run out the user goes on.
    if (platform::Script* script = platform::RunScript(); script != nullptr && kind != PollKind::Delay) {
      script->CountPoll(kind);
    }
    if (kind == PollKind::KeyRead && rt::internal::KeyWaiting()) SampleAfterKey();
    if (kind == PollKind::MouseRead && !steps.Stepping(now, timing.steppingWithin)) {
      IdleInMouseLoop(now);
    } else if (now > showing.lastActivity + timing.idleAfter && !input.inputArrived) {
      // Nothing moved on screen and no input for a while: the program waits, so let it sleep.
      if (ScreenChanged()) {
        showing.lastActivity = now;  // drawing, only not presented yet
      } else {
        WaitForEvents(kIdleWaitMilliseconds);
      }
    }
    input.inputArrived = false;
    MarkPressesSeen(kind);
    if (kind == PollKind::KeyTest) steps.Left(Now());
  }

  // A loop that only reads the mouse (following the pointer, waiting for a click) reacts to a
  // motion over two reads (moved, then at rest: draw), so it runs freely for two reads after any
  // input; what it drew waits for its present asleep; two reads without news sleep until input.
  void IdleInMouseLoop(uint64_t now) {
    if (input.inputArrived) {
      quietReads_ = 0;
      return;
    }
    if (ScreenChanged()) {
      quietReads_ = 0;
      const uint64_t due = showing.lastPresent + timing.presentInterval;
      if (now < due) WaitForEvents(static_cast<int>((due - now) * 1000 / timing.ticksPerSecond) + 1);
    } else if (++quietReads_ >= 2) {
      WaitForEvents(kQuietWaitMilliseconds);
    }
    if (input.inputArrived) quietReads_ = 0;
  }

  void WaitForKey() override {
    input.inputArrived = false;
    if (platform::CountKeyTestOfEmptyRead()) return;
    bool pending = true;  // as in WaitUntil
    while (!input.inputArrived) {
      StopIfAsked();
      const uint64_t now = Now();
      if (showing.mustPresent || (pending && PresentDue(now, true))) {
        PresentIfChanged(now);
        pending = false;
      }
      WaitForEvents(pending ? 1 : 50);
    }
    if (rt::internal::KeyWaiting()) SampleAfterKey();
  }

  void Delay(uint32_t milliseconds) override {
    const uint64_t now = Now();
    WaitUntil(now + static_cast<uint64_t>(milliseconds) * timing.ticksPerSecond / 1000u, true);
    PumpEvents(Now());
  }

  void ModeChanged() override {
    console.Clear(pc::InGraphicsMode());
    showing.mustPresent = true;
  }

  void ConsoleLine(std::string_view text) override { console.Line(text); }

  int quietReads_ = 0;

  void EventMouseChanged(bool) override { UpdateCapture(); }

  void Shutdown() override {
    recorder::Stop(Now());
    if (window == nullptr) return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window, 0);
    keySampler.Close();
    presenter.Close();
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
  }
};

WindowBackend backend;

bool Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = what;
  presenter.Close();
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  SDL_Quit();
  return false;
}

constexpr const char* kNoDisplay = "cannot open a window (no display): run with --headless";

bool HasEnvironment(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

int AutomaticScale() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  const int fitW = usable.w / pc::kScreenWidth;
  const int fitH = (usable.h - kTitleBarAllowance) / ShownHeightUnits();
  return std::max(1, std::min(fitW, fitH));
}

bool Open(const platform::Options& options, std::string* error) {
  squarePixels = options.squarePixels;
  pacer.speed = options.speed;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The window's surface is plain memory the display server reads, not a renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Only a real display: without one SDL would fall back to an invisible driver (unless the user
  // names a driver in SDL_VIDEODRIVER, which wins over this hint).
  const bool x11 = HasEnvironment("DISPLAY");
  const bool wayland = HasEnvironment("WAYLAND_DISPLAY");
  if (!x11 && !wayland && !HasEnvironment("SDL_VIDEODRIVER")) return Fail(error, kNoDisplay);
  if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(error, kNoDisplay);

  const int fits = AutomaticScale();
  int scale = options.scale > 0 ? options.scale : fits;
  if (scale > fits) {
    std::fprintf(stderr, "%s: --scale %d does not fit the screen; scale %d\n", platform::ProgramName(), scale, fits);
    scale = fits;
  }
  // Hidden until the renderer is there: making one may recreate the window.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  fullscreen = options.fullscreen;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(platform::ProgramName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            pc::kScreenWidth * scale, ShownHeightUnits() * scale, flags);
  if (window == nullptr) return Fail(error, kNoDisplay);
  SDL_SetWindowMinimumSize(window, pc::kScreenWidth / 2, ShownHeightUnits() / 2);
  std::string why;
  if (!presenter.Open(window, squarePixels, &why)) return Fail(error, why.c_str());
  SDL_ShowWindow(window);

  timing.ticksPerSecond = SDL_GetPerformanceFrequency();
  SDL_DisplayMode mode;
  int refresh = 60;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 && mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  timing.presentInterval = timing.ticksPerSecond / static_cast<uint64_t>(refresh);
  timing.pumpInterval = Ticks(kPumpIntervalSeconds);
  timing.idleAfter = Ticks(kIdleAfterSeconds);
  timing.steppingWithin = Ticks(kSteppingWithinSeconds);
  const uint64_t now = Now();
  showing = Showing{};
  showing.lastPresent = showing.lastActivity = showing.busyPresentAt = now;
  capture = Capture{};
  input = Input{};
  input.nextPump = now;
  pacer.stepDeadline = now;
  clickHold = ClickHold{};
  steps = StepWatch{};
  console.Clear(false);
  keySampler.Open();
  recordSettings = recorder::SettingsFor(options, timing.ticksPerSecond, recorder::kMostFramesPerSecond, true);
  if (!options.recordPath.empty()) recorder::Start(options.recordPath, recordSettings);
  UpdateTitle();
  SDL_StartTextInput();

  stopRequested = 0;
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no restart: a blocking wait returns and sees the flag
  sigaction(SIGINT, &stop, &previousInt);
  sigaction(SIGTERM, &stop, &previousTerm);
  return true;
}

}  // namespace

Backend* CreateWindowBackend(const platform::Options& options, std::string* error) {
  if (window != nullptr) backend.Shutdown();
  if (!Open(options, error)) return nullptr;
  return &backend;
}

double WindowPresentCount() { return static_cast<double>(showing.presentCount); }

void PresentWindowNow() {
  if (window == nullptr) return;
  PresentIfChanged(Now());
  presenter.Flush();
}

}  // namespace host
