// presenter.h - puts frames in the window. Where a real GPU renders, through an SDL renderer (it
// scales the picture), on the program's thread. Where the renderer is software (Mesa's llvmpipe,
// softpipe or swrast, SDL's own), its threads would spend far more than the program on every
// present, so the picture is scaled here, by whole pixels, into the window's surface, which the
// display server takes from shared memory: that runs on a thread of the presenter's own (named
// "presenter"); the program hands over the frame (a copy of 64 kB) and goes on while the picture
// is scaled and the display server copies it. Owns the renderer or the surface's drawing, that
// thread, and the picture's place in the window.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "frame.h"
#include "pc.h"
#include "placement.h"
#include "row_scaler.h"
#include "window_console.h"

namespace host::windowparts {

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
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
  // The picture's place as the program's thread sees it, for the pointer: the surface is the
  // window's size in pixels, the renderer's output its own.
  const Placement& Mapping();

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
    RowScaler scaler;  // the surface path's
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
  void DrawConsole(const ConsoleScreen& screen, const ConsoleFont* font, bool textMode);
  void DrawHelpOnRenderer(const HelpScreen& help);
  void UpdateDrawing();
  void RebuildColours(const uint8_t registers[pc::kPaletteBytes]);
  void Run();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The console on the renderer path: room for the text screen's 80 x 25 cells of 8 x 16.
  static constexpr int kConsoleTextureWidth = 640;
  static constexpr int kConsoleTextureHeight = 400;
  SDL_Texture* consoleTexture_ = nullptr;
  uint64_t consoleTextureVersion_ = 0;
  const ConsoleFont* consoleTextureFont_ = nullptr;  // that drew it, none yet
  // The help on the renderer path: room for its cells of 8 x 16.
  static constexpr int kHelpTextureWidth = HelpScreen::kColumns * 8;
  static constexpr int kHelpTextureHeight = HelpScreen::kRows * 16;
  SDL_Texture* helpTexture_ = nullptr;
  uint64_t helpTextureVersion_ = 0;
  const ConsoleFont* helpTextureFont_ = nullptr;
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

}  // namespace host::windowparts
