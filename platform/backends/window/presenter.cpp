// presenter.cpp - the window's two ways to present: SDL's renderer, or the surface scaled here on
// the presenter's own thread.
#include "presenter.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "register_colours.h"

namespace host::windowparts {
namespace {

// Draws frames into an SDL window along one of two paths that Open picks: a renderer that scales
// on the GPU, or the window's surface filled here. On the renderer path Present draws at once on
// the caller's thread. On the surface path it copies the frame under the mutex and wakes the
// thread in Run, which swaps the two frame buffers and draws unlocked. Both paths meet in Draw,
// which refreshes stale layout and colours first. While the thread runs, the drawing state belongs
// to it, so layout changes reach it through the handover and the pointer's mapping is kept
// separately.
SDL_Rect Sdl(const Rect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// Renderer names whose work runs on the CPU.
bool RendersInSoftware(SDL_Renderer* renderer) {
  // Each unanswered question counts as software: no renderer info here, and further down no
  // glGetString or no name from it. The caller then falls back to the surface path. A renderer
  // whose name does not begin with "opengl" and that lacks the software flag is taken as hardware
  // without asking further.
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
  // A substring search, because the driver's name usually carries more than the bare word, such as
  // a version after "llvmpipe".
  for (const std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (who.find(software) != std::string_view::npos) return true;
  }
  return false;
}

// An environment variable the user has not set, set for the object's lifetime.
class EnvironmentDefault {
 public:
  // A value the user set, even an empty one, is left alone, and set_ then stays false so the
  // destructor does not remove it either.
  EnvironmentDefault(const char* name, const char* value) : name_(name), set_(SDL_getenv(name) == nullptr) {
    if (set_) setenv(name, value, 1);
  }
  ~EnvironmentDefault() {
    if (set_) unsetenv(name_);
  }
  // A copy would unset the variable when it died, while the first object still counts on it.
  EnvironmentDefault(const EnvironmentDefault&) = delete;
  EnvironmentDefault& operator=(const EnvironmentDefault&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used in
  // Open do.
  const char* name_;
  bool set_;
};

}  // namespace

bool Presenter::Open(SDL_Window* window, bool squarePixels, std::string* error) {
  window_ = window;
  squarePixels_ = squarePixels;
  // Starts stale and with no valid colours, so the first Draw lays out, rebuilds the colours and
  // redraws everything, also when the presenter is opened a second time.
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
    // A forced path settles the matter without asking the driver. Unforced, a renderer that could
    // not be created counts as software. With "renderer" forced and creation failed this stays
    // false, but the null renderer still leads to the surface below.
    software = path == "surface" || (path != "renderer" && (renderer_ == nullptr || RendersInSoftware(renderer_)));
  }
  if (renderer_ != nullptr && software) {
    // Must go before the window surface is asked for: SDL does not let a window use a renderer and
    // its surface together.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // Four bytes a pixel are required because the scaler writes the 32-bit values of the colour
    // table straight into the surface.
    if (surface != nullptr && surface->format->BytesPerPixel == 4) {
      // Reset before the thread exists, so no lock is needed. A stop flag left over from an
      // earlier Close would make the new thread return at once.
      handover_ = Handover{};
      thread_ = std::thread([this] { Run(); });
      return true;
    }
    // A surface of another depth: SDL's own renderer, whatever it costs.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
  }
  if (renderer_ == nullptr) {
    *error = "cannot open a window (no renderer)";
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                               pc::kScreenHeight);
  if (texture_ == nullptr) {
    *error = "cannot open a window (no texture)";
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  consoleTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      kConsoleTextureWidth, kConsoleTextureHeight);
  // No font matches null, so the first console drawn fills the texture whatever version number was
  // remembered. The help texture below works the same way.
  consoleTextureFont_ = nullptr;
  // The console and help textures may be missing without failing Open; drawing then leaves out
  // what they would show.
  if (consoleTexture_ != nullptr) {
    SDL_SetTextureBlendMode(consoleTexture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(consoleTexture_, SDL_ScaleModeNearest);
  }
  helpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kHelpTextureWidth,
                                   kHelpTextureHeight);
  helpTextureFont_ = nullptr;
  if (helpTexture_ != nullptr) SDL_SetTextureScaleMode(helpTexture_, SDL_ScaleModeNearest);
  return true;
}

void Presenter::Close() {
  if (thread_.joinable()) {
    {
      // The flag is set under the mutex so that it cannot fall between the thread's check of its
      // condition and its going to sleep, where the wake-up would be lost.
      const std::lock_guard<std::mutex> lock(mutex_);
      handover_.stop = true;
    }
    wake_.notify_one();
    // The thread draws with window_ and the surface, so it has to end before they are let go. A
    // draw in progress is finished; a frame still waiting is dropped.
    thread_.join();
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (consoleTexture_ != nullptr) SDL_DestroyTexture(consoleTexture_);
  if (helpTexture_ != nullptr) SDL_DestroyTexture(helpTexture_);
  helpTexture_ = nullptr;
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  consoleTexture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Presenter::LayoutChanged() {
  mappingStale_ = true;
  // Without a thread the drawing state is the caller's own and can be marked directly. With one,
  // the mark waits in the handover and takes effect with the next frame, as nothing is woken here.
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
    // The range grows to cover both frames: rows 10 to 20 still waiting and 50 to 60 now give 10
    // to 60. The flags below are likewise only added to, since the thread sees just the newest
    // frame and must make up for those it skipped.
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
  // Both flags are needed: waiting covers a frame not yet taken, drawing one being drawn. Run
  // changes from one to the other under a single lock, so there is no moment between them when
  // this could return early.
  done_.wait(lock, [&] { return !handover_.waiting && !handover_.drawing; });
}

void Presenter::Run() {
  pthread_setname_np(pthread_self(), "presenter");  // seen in top -H, and by the tests
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return handover_.waiting || handover_.stop; });
    if (handover_.stop) return;
    // Swapping pointers under the lock gives the thread the new frame without a second copy. From
    // here until the next swap the program writes only to the other buffer, which is why Draw can
    // run unlocked.
    std::swap(pending_, work_);
    const int first = handover_.first, last = handover_.last;
    const bool registersChanged = handover_.registersChanged, whole = handover_.whole;
    drawing_.stale = drawing_.stale || handover_.layoutStale;
    // Back to the empty range, first beyond last, so that the next frame's min and max yield just
    // its own rows.
    handover_.first = pc::kScreenHeight;
    handover_.last = -1;
    handover_.registersChanged = handover_.whole = handover_.layoutStale = handover_.waiting = false;
    handover_.drawing = true;
    // Released while drawing, so the program can hand over further frames meanwhile instead of
    // waiting for the scaling.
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
    // The old surface pointer is invalid after a resize, so it is fetched anew at each layout and
    // not kept across one.
    d.surface = SDL_GetWindowSurface(window_);  // a new one after every resize
    if (d.surface != nullptr) {
      outW = d.surface->w;
      outH = d.surface->h;
    }
  }
  SDL_GetWindowSize(window_, &winW, &winH);
  d.placement = Place(outW, outH, winW, winH, squarePixels_);
  if (renderer_ != nullptr) return;
  d.scaler.Layout(d.placement.picture);
  d.colourOfValid = false;  // the surface's pixel format may differ
}

void Presenter::RebuildColours(const uint8_t registers[pc::kPaletteBytes]) {
  Drawing& d = drawing_;
  // Kept so that Draw can compare a later frame's registers with those the table was built from.
  std::memcpy(d.colourOfRegisters, registers, sizeof d.colourOfRegisters);
  if (d.surface != nullptr) {
    const SDL_PixelFormat* format = d.surface->format;
    ColoursOfRegisters(registers, d.colourOf,
                       [format](uint8_t r, uint8_t g, uint8_t b) { return SDL_MapRGB(format, r, g, b); });
  } else {
    ColoursOfRegisters(registers, d.colourOf, PackArgb);
  }
  d.colourOfValid = true;
}

void Presenter::Draw(const Frame& frame, int first, int last, bool registersChanged, bool whole) {
  Drawing& d = drawing_;
  // Comes before the colour check, because a new layout on the surface path invalidates the
  // colours and supplies the surface whose format they are mapped to.
  if (d.stale) UpdateDrawing();
  // The comparison catches registers that differ though the caller's flag is false, as
  // PresentFrame reports no register change in text mode. New colours force a whole redraw: pixels
  // with unchanged numbers may still look different.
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
  const SDL_Rect picture = Sdl(drawing_.placement.picture);
  if (frame.graphics) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      PictureThroughColours(frame.picture, pc::kScreenWidth, pc::kScreenHeight, drawing_.colourOf,
                            static_cast<uint8_t*>(pixels), pitch);
      SDL_UnlockTexture(texture_);
    }
  }
  // The renderer path repaints everything each time and ignores the changed rows, since SDL does
  // not promise that the back buffer survives a present. The clear also blackens the border around
  // the picture.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (frame.graphics) SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  // The console's cells at the font's own size in a texture of their own, unwritten cells
  // transparent over the picture, scaled like it.
  const ConsoleFont* font = frame.graphics ? GraphicsFont() : TextScreenFont();
  if (font != nullptr && !frame.console.empty && consoleTexture_ != nullptr) {
    // An 80-column text screen with a font 16 high gives 640 x 400, which just fills the texture;
    // larger cells are not drawn into it.
    const SDL_Rect cells{0, 0, frame.console.columns * 8, ConsoleScreen::kRows * font->Height()};
    void* pixels = nullptr;
    int pitch = 0;
    if ((consoleTextureVersion_ != frame.console.version || consoleTextureFont_ != font) &&
        cells.w <= kConsoleTextureWidth && cells.h <= kConsoleTextureHeight &&
        SDL_LockTexture(consoleTexture_, &cells, &pixels, &pitch) == 0) {
      constexpr uint32_t kTransparent = 0;
      DrawConsoleCells(frame.console, *font, !frame.graphics, static_cast<uint8_t*>(pixels), pitch,
                       Rect{0, 0, cells.w, cells.h}, 0xFFAAAAAAu, 0xFF000000u, &kTransparent);
      SDL_UnlockTexture(consoleTexture_);
      consoleTextureVersion_ = frame.console.version;
      consoleTextureFont_ = font;
    }
    // If the texture could not be refilled for this font, its cells were laid out for another one
    // and are left out.
    if (consoleTextureFont_ == font) SDL_RenderCopy(renderer_, consoleTexture_, &cells, &picture);
  }
  DrawHelpOnRenderer(frame.help);
  SDL_RenderPresent(renderer_);
}

void Presenter::DrawOnSurface(const Frame& frame, int first, int last, bool whole) {
  Drawing& d = drawing_;
  if (d.surface == nullptr) return;
  // The text screen is repainted in full each time, with the clear removing characters that are
  // gone. After a new layout the clear also covers the border, which the scaler's rows do not
  // reach.
  if (d.mustRedrawAll || !frame.graphics) {
    SDL_FillRect(d.surface, nullptr, SDL_MapRGB(d.surface->format, 0, 0, 0));
    whole = true;
  }
  if (whole) {
    first = 0;
    last = pc::kScreenHeight - 1;
  }
  Rect written;
  if (frame.graphics && first <= last) {
    written =
        d.scaler.ScaleRows(frame.picture, d.colourOf,
                           Drawable{static_cast<uint8_t*>(d.surface->pixels), d.surface->pitch}, first, last, whole);
  }
  if (!frame.graphics) {
    DrawConsole(frame.console, TextScreenFont(), true);
  } else if (!frame.console.empty && written.h > 0) {
    // The lines over the picture again, on what was just written under them.
    DrawConsole(frame.console, GraphicsFont(), false);
    // The console may have drawn outside the rows just scaled, so the area sent grows to the whole
    // picture.
    written = d.placement.picture;
  }
  if (frame.help.open) {
    const SDL_PixelFormat* format = d.surface->format;
    const ConsoleFont* font = HelpFont(frame.help, d.placement.picture);
    if (font != nullptr) {
      DrawHelp(frame.help, *font, static_cast<uint8_t*>(d.surface->pixels), d.surface->pitch,
               HelpBox(frame.help, d.placement.picture, font->Height()), SDL_MapRGB(format, 255, 255, 255),
               SDL_MapRGB(format, 0, 0, 96));
      if (written.h > 0) written = d.placement.picture;
    }
  }
  if (d.mustRedrawAll || !frame.graphics) {
    SDL_UpdateWindowSurface(window_);
  } else if (written.w > 0 && written.h > 0) {
    // Only what was written goes to the display server.
    const SDL_Rect rect = Sdl(written);
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  // Cleared only here, because the flag also decides above whether the entire surface is sent.
  d.mustRedrawAll = false;
}

// The help at the font's own size in a texture of its own, scaled like the picture.
void Presenter::DrawHelpOnRenderer(const HelpScreen& help) {
  if (!help.open || helpTexture_ == nullptr) return;
  const ConsoleFont* font = HelpFont(help, drawing_.placement.picture);
  if (font == nullptr) return;
  const SDL_Rect cells{0, 0, help.columns * 8, help.rows * font->Height()};
  if (cells.w > kHelpTextureWidth || cells.h > kHelpTextureHeight) return;
  void* pixels = nullptr;
  int pitch = 0;
  // The cells are drawn again only for another help version or font; otherwise the texture is
  // reused and just scaled into its box.
  if ((helpTextureVersion_ != help.version || helpTextureFont_ != font) &&
      SDL_LockTexture(helpTexture_, &cells, &pixels, &pitch) == 0) {
    DrawHelp(help, *font, static_cast<uint8_t*>(pixels), pitch, Rect{0, 0, cells.w, cells.h}, 0xFFFFFFFFu, 0xFF000060u);
    SDL_UnlockTexture(helpTexture_);
    helpTextureVersion_ = help.version;
    helpTextureFont_ = font;
  }
  const SDL_Rect box = Sdl(HelpBox(help, drawing_.placement.picture, font->Height()));
  if (helpTextureFont_ == font) SDL_RenderCopy(renderer_, helpTexture_, &cells, &box);
}

// The console's characters in the picture's place on the surface.
void Presenter::DrawConsole(const ConsoleScreen& screen, const ConsoleFont* font, bool textMode) {
  if (font == nullptr || screen.empty) return;
  const SDL_Surface* surface = drawing_.surface;
  DrawConsoleCells(screen, *font, textMode, static_cast<uint8_t*>(surface->pixels), surface->pitch,
                   drawing_.placement.picture, SDL_MapRGB(surface->format, 170, 170, 170),
                   SDL_MapRGB(surface->format, 0, 0, 0), nullptr);
}

const Placement& Presenter::Mapping() {
  if (mappingStale_) {
    // Worked out only when asked for after a layout change, so a run of resizes costs one
    // calculation at the next pointer use.
    mappingStale_ = false;
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (renderer_ != nullptr) {
      SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    } else {
      // The size is asked of the window and not read from the surface, which the drawing thread
      // may be replacing at that moment.
      SDL_GetWindowSizeInPixels(window_, &outW, &outH);
    }
    mapping_ = Place(outW, outH, winW, winH, squarePixels_);
  }
  return mapping_;
}

}  // namespace host::windowparts
