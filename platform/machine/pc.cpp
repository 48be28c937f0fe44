// The emulated PC: video mode, colour registers, status port and the mouse driver with its event
// queue. Host input (host.h) moves the driver's state; the queued events reach the installed
// handler at the poll points only, one at a time.
#include <algorithm>
#include <cstring>

#include "host.h"
#include "machine_internal.h"
#include "machine_parts.h"
#include "pc.h"
#include "runtime.h"

namespace pc {
namespace {

// Holds the emulated screen and the mouse driver in file-level variables, all put back by
// ResetMachine. Host input enters through MoveHostPointer and SetButton, which update the driver's
// state first and then queue an event carrying a copy of it; DeliverMouseEvents later pops the
// events and calls the program's handler. A second path follows the screen after a key: KeyWasRead
// copies it, ScreenAboutToBeRedrawn copies it again before a redraw, and KeyboardLookedAt compares
// both with the present screen to decide whether TakeScreenAfterKey has one to give.
bool graphicsMode = false;
uint8_t colourRegisters[kPaletteBytes] = {};
uint8_t displayStatus = 0;

// ---- Mouse driver state -----------------------------------------------------------------------

struct DriverEvent {
  uint16_t events;
  uint16_t buttons;
  uint16_t column;
  uint16_t row;
};

// Pure motion merges into the event before it, so only button changes fill the queue.
constexpr int kEventQueueCapacity = 256;

bool mousePresent = true;
MouseState driverState;  // buttons and the position the driver reports
int16_t motionX = 0;
int16_t motionY = 0;
DriverCursor driverCursor;
uint16_t handlerMask = 0;
MouseEventHandler handler = nullptr;
DriverEvent eventQueue[kEventQueueCapacity];
int eventHead = 0;
int eventCount = 0;
bool delivering = false;

// The host pointer in quarter pixels (one mickey each), so relative motion keeps its remainder.
int64_t hostFineX = 160 * 4;
int64_t hostFineY = 100 * 4;

// Rounds down on both sides of zero, where plain division would cut towards it: -1 gives -1, -4
// gives -1 and -5 gives -2. Pixels left of or above the origin thus stay as wide as the others.
int64_t FloorDiv4(int64_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// The counter stops at the ends of the 16-bit range instead of wrapping: 32760 plus 20 gives
// 32767.
int16_t SaturatingAdd(int16_t counter, int64_t mickeys) {
  const int64_t sum = std::clamp<int64_t>(counter + mickeys, INT16_MIN, INT16_MAX);
  return static_cast<int16_t>(sum);
}

// The driver counts two columns to a pixel: 640 quarter pixels are pixel 160 and column 320. Only
// the reported position is clamped; the host pointer keeps its own value.
void FollowHostPointer() {
  const int64_t x = FloorDiv4(hostFineX);
  const int64_t y = FloorDiv4(hostFineY);
  driverState.column = static_cast<uint16_t>(std::clamp<int64_t>(2 * x, 0, kDriverColumns - 1));
  driverState.row = static_cast<uint16_t>(std::clamp<int64_t>(y, 0, kDriverRows - 1));
}

// The event copies driverState, so callers must update that first. The mask is tested here only
// for being empty; which events it lets through is decided at delivery.
void QueueEvent(uint16_t events) {
  if (!mousePresent || handler == nullptr || handlerMask == 0) {
    return;
  }
  const DriverEvent event{events, driverState.buttons, driverState.column, driverState.row};
  // Only the newest event may absorb motion, so a press or release keeps its place in the order
  // and its own position. This comes before the test for a full queue, so motion can still merge
  // into a full one.
  if (events == kEventMoved && eventCount > 0) {
    DriverEvent& last = eventQueue[(eventHead + eventCount - 1) % kEventQueueCapacity];
    if (last.events == kEventMoved) {
      last = event;
      return;
    }
  }
  if (eventCount == kEventQueueCapacity) {
    return;  // the program has not polled for a long time: later events are lost
  }
  eventQueue[(eventHead + eventCount) % kEventQueueCapacity] = event;
  ++eventCount;
}

void ClearEvents() {
  eventHead = 0;
  eventCount = 0;
}

// ---- The screen after a key -------------------------------------------------------------------

internal::ScreenCopy atRead;       // the screen as the key read left it
internal::ScreenCopy redrawnFrom;  // as it stood when the program began to redraw it
internal::ScreenCopy afterKey;     // handed to the backends
bool watchingForRedraw = false;    // a key was read and nothing redrawn yet
// Set while redrawnFrom holds a copy that KeyboardLookedAt has yet to judge.
bool redrawSeen = false;
bool afterKeyWaiting = false;

bool SameScreen(const internal::ScreenCopy& copy) {
  return std::memcmp(copy.picture, pictureMemory, sizeof copy.picture) == 0 &&
         std::memcmp(copy.registers, colourRegisters, sizeof copy.registers) == 0;
}

void CopyScreen(internal::ScreenCopy& copy) {
  std::memcpy(copy.picture, pictureMemory, sizeof copy.picture);
  std::memcpy(copy.registers, colourRegisters, sizeof copy.registers);
}

// Whether some byte the redraw found changed since the read has changed again since.
bool ChangedAgain(const uint8_t* read, const uint8_t* redrawn, const uint8_t* now, size_t count) {
  unsigned again = 0;  // no early exit: once a key, a loop without branches is cheapest
  // A byte read as 5, found as 9 by the redraw and now 5 again counts; one still at 9 does not,
  // since the present screen shows it.
  for (size_t i = 0; i < count; ++i) again |= static_cast<unsigned>(redrawn[i] != read[i] && now[i] != redrawn[i]);
  return again != 0;
}

}  // namespace

// ---- Video ------------------------------------------------------------------------------------

void EnterGraphicsMode() {
  std::memset(pictureMemory, 0, sizeof pictureMemory);
  std::memcpy(colourRegisters, StandardPalette(), kPaletteBytes);
  // Set before the backend is told, so InGraphicsMode already gives the new answer inside
  // ModeChanged.
  graphicsMode = true;
  host::ActiveBackend().ModeChanged();
}

void EnterTextMode() {
  graphicsMode = false;
  host::ActiveBackend().ModeChanged();
}

bool InGraphicsMode() { return graphicsMode; }

void WriteColourRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  // Registers hold six bits a colour, so higher bits are dropped: 64 becomes 0, 255 becomes 63.
  colourRegisters[3 * index] = red & 63;
  colourRegisters[3 * index + 1] = green & 63;
  colourRegisters[3 * index + 2] = blue & 63;
}

void SetAllColourRegisters(const uint8_t table[kPaletteBytes]) {
  for (int i = 0; i < kPaletteBytes; ++i) {
    colourRegisters[i] = table[i] & 63;
  }
}

void ReadAllColourRegisters(uint8_t table[kPaletteBytes]) { std::memcpy(table, colourRegisters, kPaletteBytes); }

const uint8_t* ColourRegisters() { return colourRegisters; }

// Must be called before the redraw touches the picture. While the screen still equals the one at
// the key read the watch goes on; the first call that finds a difference takes the copy and ends
// it, so at most one is taken per key.
void ScreenAboutToBeRedrawn() {
  if (!watchingForRedraw || SameScreen(atRead)) return;
  CopyScreen(redrawnFrom);
  watchingForRedraw = false;
  redrawSeen = true;
}

uint8_t ReadDisplayStatus() {
  // The blanking bit flips at each read, so a program looping until it is set or clear gets out
  // after at most two reads, whatever the time.
  displayStatus ^= kBlankingBit;
  return displayStatus;
}

// ---- Mouse driver -----------------------------------------------------------------------------

uint16_t MouseReset() {
  if (!mousePresent) {
    return 0;
  }
  // Only the driver's position is centred. The host pointer stays, so the next host movement makes
  // the reported position follow it again.
  driverState.column = kDriverColumns / 2;
  driverState.row = kDriverRows / 2;
  motionX = 0;
  motionY = 0;
  driverCursor.hideLevel = 1;
  if (handlerMask != 0) {
    host::ActiveBackend().EventMouseChanged(false);
  }
  handlerMask = 0;
  handler = nullptr;
  ClearEvents();
  return kDriverPresent;
}

void MouseShowCursor() {
  // Hides nest: after two hides it takes two shows to reach 0, and further shows leave it there.
  if (mousePresent && driverCursor.hideLevel > 0) {
    --driverCursor.hideLevel;
  }
}

void MouseHideCursor() {
  if (mousePresent) {
    ++driverCursor.hideLevel;
  }
}

MouseState MouseReadState() {
  // Polls before reading, so the answer includes input that arrives during this poll. The poll
  // happens without a mouse too.
  rt::internal::PollPoint(host::PollKind::MouseRead);
  return mousePresent ? driverState : MouseState{};
}

void MouseSetPosition(uint16_t column, uint16_t row) {
  if (!mousePresent) {
    return;
  }
  driverState.column = std::min<uint16_t>(column, kDriverColumns - 1);
  driverState.row = std::min<uint16_t>(row, kDriverRows - 1);
}

void MouseSetCursorShape(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  if (!mousePresent) {
    return;
  }
  driverCursor.hotX = hotX;
  driverCursor.hotY = hotY;
  std::memcpy(driverCursor.masks, masks, sizeof driverCursor.masks);
}

MouseMotion MouseReadMotion() {
  if (!mousePresent) {
    return {};
  }
  // Reading takes the motion: the next call counts from zero.
  const MouseMotion motion{motionX, motionY};
  motionX = 0;
  motionY = 0;
  return motion;
}

void MouseSetEventHandler(uint16_t mask, MouseEventHandler newHandler) {
  if (!mousePresent) {
    return;
  }
  // Handler and mask are set or cleared together: a null handler empties the mask, and an empty
  // mask drops the handler.
  if (newHandler == nullptr) {
    mask = 0;
  }
  const bool wasActive = handlerMask != 0;
  handlerMask = mask;
  handler = mask != 0 ? newHandler : nullptr;
  // Only removal empties the queue. When one handler replaces another, waiting events go to the
  // new one through the new mask.
  if (mask == 0) {
    ClearEvents();
  }
  if (wasActive != (mask != 0)) {
    host::ActiveBackend().EventMouseChanged(mask != 0);
  }
}

const DriverCursor& MouseDriverCursor() { return driverCursor; }
bool MousePresent() { return mousePresent; }
bool MouseHandlerInstalled() { return handler != nullptr; }

namespace internal {

void ResetMachine(bool present) {
  std::memset(pictureMemory, 0, sizeof pictureMemory);
  std::memset(colourRegisters, 0, sizeof colourRegisters);
  graphicsMode = false;
  displayStatus = 0;
  mousePresent = present;
  driverState = MouseState{};
  hostFineX = 160 * 4;
  hostFineY = 100 * 4;
  motionX = 0;
  motionY = 0;
  driverCursor = DriverCursor{};
  handlerMask = 0;
  handler = nullptr;
  ClearEvents();
  delivering = false;
  // The screen copies themselves need no clearing, as they are read only while these flags allow
  // it.
  watchingForRedraw = redrawSeen = afterKeyWaiting = false;
  driverState.column = kDriverColumns / 2;
  driverState.row = kDriverRows / 2;
}

bool DeliveringEvents() { return delivering; }

void MoveHostPointer(int64_t fineX, int64_t fineY, int64_t mickeysX, int64_t mickeysY) {
  hostFineX = fineX;
  hostFineY = fineY;
  FollowHostPointer();
  motionX = SaturatingAdd(motionX, mickeysX);
  motionY = SaturatingAdd(motionY, mickeysY);
  // A placement with no mickeys changes the reported position without queueing an event.
  if (mickeysX != 0 || mickeysY != 0) {
    QueueEvent(kEventMoved);
  }
}

void SetButton(bool left, bool down) {
  const uint16_t bit = left ? kButtonLeft : kButtonRight;
  const bool wasDown = (driverState.buttons & bit) != 0;
  // A repeated down or up changes nothing and queues nothing.
  if (wasDown == down) {
    return;
  }
  driverState.buttons = static_cast<uint16_t>(down ? driverState.buttons | bit : driverState.buttons & ~bit);
  uint16_t event = 0;
  if (left) {
    event = down ? kEventLeftPressed : kEventLeftReleased;
  } else {
    event = down ? kEventRightPressed : kEventRightReleased;
  }
  QueueEvent(event);
}

int64_t HostFineX() { return hostFineX; }
int64_t HostFineY() { return hostFineY; }

void KeyWasRead() {
  watchingForRedraw = graphicsMode;
  if (watchingForRedraw) CopyScreen(atRead);
}

void KeyboardLookedAt() {
  watchingForRedraw = false;
  if (!redrawSeen) return;
  redrawSeen = false;
  // What still stands reaches the backends with the machine's own screen.
  if (graphicsMode && (ChangedAgain(atRead.picture, redrawnFrom.picture, pictureMemory, kPictureBytes) ||
                       ChangedAgain(atRead.registers, redrawnFrom.registers, colourRegisters, kPaletteBytes))) {
    // A separate copy, because the next step's redraw may overwrite redrawnFrom.
    afterKey = redrawnFrom;
    afterKeyWaiting = true;
  }
}

const ScreenCopy* TakeScreenAfterKey() {
  if (!afterKeyWaiting) return nullptr;
  afterKeyWaiting = false;
  return &afterKey;
}

}  // namespace internal
}  // namespace pc

namespace host {

int HostPointerX() { return static_cast<int>(pc::FloorDiv4(pc::hostFineX)); }
int HostPointerY() { return static_cast<int>(pc::FloorDiv4(pc::hostFineY)); }

void DeliverMouseEvents() {
  // A handler may reach this again through its own calls; the events then wait for the outer loop.
  if (pc::delivering) {
    return;
  }
  pc::delivering = true;
  // The handler is looked up anew for each event, since a handler may remove or replace itself.
  while (pc::eventCount > 0 && pc::handler != nullptr) {
    const pc::DriverEvent event = pc::eventQueue[pc::eventHead];
    // Popped before the call, so a handler that clears the queue leaves head and count consistent.
    pc::eventHead = (pc::eventHead + 1) % pc::kEventQueueCapacity;
    --pc::eventCount;
    const uint16_t events = event.events & pc::handlerMask;
    if (events != 0) {
      pc::handler(events, event.buttons, event.column, event.row);
    }
  }
  pc::delivering = false;
}

}  // namespace host
