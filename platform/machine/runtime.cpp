// The runtime: seeding, number formatting, the keyboard queue, delays, checked memory blocks,
// console line and exit. The poll points (key test, key read, delay) hand control to the active
// backend first, then deliver the mouse events waiting, then answer.
#include "runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "host.h"
#include "machine_internal.h"

namespace rt {
namespace {

// ---- Random -----------------------------------------------------------------------------------

// xorshift must never hold 0; splitmix64 spreads neighbouring seeds over the whole state.
uint64_t StateFromSeed(uint64_t seed) {
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return z != 0 ? z : kInitialRandomState;
}

// Draws of kBits bits sit in the byte lanes of the generator's 64-bit output: one lane mask takes
// eight draws at once, and where kBits divides 8 the word is shifted to take 8 / kBits such sets.
template <int kBits>
void FillWithBitFields(uint8_t* out, std::size_t count) {
  constexpr int kShifts = (8 % kBits == 0) ? 8 / kBits : 1;
  constexpr uint64_t kLaneMask = 0x0101010101010101ULL * ((1u << kBits) - 1);
  constexpr std::size_t kPerWord = 8 * kShifts;
  uint8_t tail[kPerWord];
  for (std::size_t i = 0; i < count; i += kPerWord) {
    const uint64_t word = NextRandom64();
    uint8_t* target = count - i >= kPerWord ? out + i : tail;
    for (int j = 0; j < kShifts; ++j) {
      const uint64_t lanes = (word >> (kBits * j)) & kLaneMask;
      std::memcpy(target + 8 * j, &lanes, 8);
    }
    if (target == tail) {
      std::memcpy(out + i, tail, count - i);
    }
  }
}

// ---- Keyboard ---------------------------------------------------------------------------------

struct KeyStrokeEntry {
  uint8_t character;
  uint8_t scanCode;
};
KeyStrokeEntry keyQueue[kKeyQueueCapacity];
int keyHead = 0;
int keyCount = 0;
bool scanCodePending = false;  // ReadKey gave the 0 of a key without a character
uint8_t pendingScanCode = 0;

bool KeyWaitingNow() { return scanCodePending || keyCount > 0; }

StepObserver stepObserver = nullptr;
internal::PollObserver pollObserver = nullptr;
internal::HaltCheck haltCheck = nullptr;
internal::EmptyReadObserver emptyReadObserver = nullptr;
internal::InputObserver inputObserver = nullptr;
std::optional<uint64_t> seedOption;
std::optional<uint64_t> lastSeed;

// ---- Memory blocks ----------------------------------------------------------------------------

// Never destroyed, so blocks held when a program halts stay reachable for the leak checker.
std::unordered_map<void*, uint32_t>& BlockTable() {
  static auto* table = new std::unordered_map<void*, uint32_t>();
  return *table;
}
constexpr std::size_t kBlockAlignment = 4096;
std::size_t bytesHeld = 0;
std::size_t heapLimit = internal::kDefaultHeapLimit;

[[noreturn]] void RuntimeError(const char* format, unsigned long a, unsigned long b = 0) {
  std::fflush(stdout);
  std::fputs("runtime error: ", stderr);
  std::fprintf(stderr, format, a, b);
  std::fputc('\n', stderr);
  Halt(1);
}

// ---- Backend ----------------------------------------------------------------------------------

// Until a backend is started: polls do nothing, and a key read with nothing to wait on stops.
class InertBackend final : public host::Backend {
 public:
  void Poll(host::PollKind) override {}
  void WaitForKey() override {
    std::fputs("ReadKey: no key waiting and no machine started to wait on\n", stderr);
    Halt(1);
  }
  void Delay(uint32_t) override {}
};
InertBackend inertBackend;
host::Backend* activeBackend = &inertBackend;

}  // namespace

void internal::PollPoint(host::PollKind kind) {
  if (pc::internal::DeliveringEvents()) {
    return;  // a handler's own calls never poll, so delivery never nests
  }
  activeBackend->Poll(kind);
  if (pollObserver != nullptr && kind != host::PollKind::Delay) {
    pollObserver(kind);
  }
  host::DeliverMouseEvents();
}

void Randomize() {
  if (seedOption) {
    SetRandomSeed(*seedOption);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SetRandomSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void SetRandomSeed(uint64_t seed) {
  randomState = StateFromSeed(seed);
  lastSeed = seed;
}

RandomJump MakeRandomJump(uint32_t draws) {
  // Column `bit` of the matrix: where a state holding that bit alone goes.
  uint64_t column[64];
  for (int bit = 0; bit < 64; ++bit) {
    uint64_t x = uint64_t{1} << bit;
    for (uint32_t k = 0; k < draws; ++k) x = NextRandomState(x);
    column[bit] = x;
  }
  RandomJump jump{};
  for (int byte = 0; byte < 8; ++byte) {
    for (int value = 0; value < 256; ++value) {
      uint64_t sum = 0;
      for (int b = 0; b < 8; ++b) {
        if (value & (1 << b)) sum ^= column[8 * byte + b];
      }
      jump.part[byte][value] = sum;
    }
  }
  return jump;
}

void RandomFill(uint8_t* out, std::size_t count, uint16_t n) {
  switch (n) {
    case 1:
      std::fill_n(out, count, uint8_t{0});
      return;
    case 2:
      FillWithBitFields<1>(out, count);
      return;
    case 4:
      FillWithBitFields<2>(out, count);
      return;
    case 8:
      FillWithBitFields<3>(out, count);
      return;
    case 16:
      FillWithBitFields<4>(out, count);
      return;
    case 32:
      FillWithBitFields<5>(out, count);
      return;
    case 64:
      FillWithBitFields<6>(out, count);
      return;
    case 128:
      FillWithBitFields<7>(out, count);
      return;
    case 256:
      FillWithBitFields<8>(out, count);
      return;
    default:
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(Random(n));
  }
}

// ---- Formatting -------------------------------------------------------------------------------

namespace {
constexpr int kMaxText = static_cast<int>(sizeof(NumberText::text)) - 1;

NumberText Finish(const char* digits, int length, int width) {
  NumberText result;
  if (length > kMaxText) {
    length = kMaxText;
  }
  if (width > kMaxText) {
    width = kMaxText;
  }
  const int pad = width > length ? width - length : 0;
  for (int i = 0; i < pad; ++i) {
    result.text[i] = ' ';
  }
  for (int i = 0; i < length; ++i) {
    result.text[pad + i] = digits[i];
  }
  result.length = static_cast<uint8_t>(pad + length);
  result.text[result.length] = '\0';
  return result;
}
}  // namespace

NumberText FormatInt(int64_t value, int width) {
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  return Finish(digits, length, width);
}

NumberText FormatReal(double value, int width, int decimals) {
  if (decimals < 0) {
    decimals = 0;
  }
  if (decimals > 30) {
    decimals = 30;
  }
  if (value == 0.0) {
    value = 0.0;  // -0.0 prints as 0; a small negative that rounds to 0 keeps its sign
  }
  char digits[sizeof(NumberText::text)];
  int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
  if (length < 0) {
    length = 0;
  }
  return Finish(digits, length, width);
}

// ---- Keyboard ---------------------------------------------------------------------------------

void SetStepObserver(StepObserver observer) { stepObserver = observer; }

bool KeyPressed() {
  pc::internal::KeyboardLookedAt();
  if (stepObserver != nullptr) {
    stepObserver();
  }
  internal::PollPoint(host::PollKind::KeyTest);
  return KeyWaitingNow();
}

uint8_t ReadKey() {
  pc::internal::KeyboardLookedAt();
  internal::PollPoint(host::PollKind::KeyRead);
  while (!KeyWaitingNow()) {
    activeBackend->WaitForKey();
    if (emptyReadObserver != nullptr) {
      emptyReadObserver();
    }
    if (!pc::internal::DeliveringEvents()) {
      host::DeliverMouseEvents();
    }
  }
  pc::internal::KeyWasRead();
  if (scanCodePending) {
    scanCodePending = false;
    return pendingScanCode;
  }
  const KeyStrokeEntry key = keyQueue[keyHead];
  keyHead = (keyHead + 1) % kKeyQueueCapacity;
  --keyCount;
  if (key.character == 0) {
    scanCodePending = true;
    pendingScanCode = key.scanCode;
  }
  return key.character;
}

// ---- Time -------------------------------------------------------------------------------------

void Delay(uint32_t milliseconds) {
  if (pc::internal::DeliveringEvents()) {
    activeBackend->Delay(milliseconds);
    return;
  }
  activeBackend->Delay(milliseconds);
  internal::PollPoint(host::PollKind::Delay);
}

// ---- Memory blocks ----------------------------------------------------------------------------

void* GetMem(uint32_t size) {
  if (size == 0 || size > kLargestBlock) {
    RuntimeError("no block of %lu bytes can be had (1 to %lu bytes)", size, kLargestBlock);
  }
  // Blocks start on a 4096-byte boundary: a lattice copied onto its twin then never has its
  // loads stall on stores whose addresses differ from theirs by a few bytes modulo 4096.
  void* block = nullptr;
  if (bytesHeld + size <= heapLimit && posix_memalign(&block, kBlockAlignment, size) != 0) {
    block = nullptr;
  }
  if (block == nullptr) {
    RuntimeError("out of memory: no block of %lu bytes", size);
  }
  BlockTable().emplace(block, size);
  bytesHeld += size;
  return block;
}

void FreeMem(void* block, uint32_t size) {
  auto& table = BlockTable();
  const auto found = table.find(block);
  if (found == table.end()) {
    RuntimeError("block given back that is not held (%lu bytes)", size);
  }
  if (found->second != size) {
    RuntimeError("block of %lu bytes given back as %lu bytes", found->second, size);
  }
  bytesHeld -= size;
  table.erase(found);
  std::free(block);
}

std::size_t BlocksHeld() { return BlockTable().size(); }
std::size_t BytesHeld() { return bytesHeld; }
void SetHeapLimit(std::size_t bytes) { heapLimit = bytes; }

// ---- Console and exit -------------------------------------------------------------------------

void WriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  activeBackend->ConsoleLine(text);
}

void Halt(int code) {
  static bool halting = false;
  std::fflush(stdout);
  std::fflush(stderr);
  if (halting) {
    std::_Exit(code);  // a second way out while the first one shuts down
  }
  halting = true;
  if (haltCheck != nullptr && !haltCheck() && code == 0) {
    code = 1;  // the run is over, but what it wrote (its figures) is not all written
  }
  activeBackend->Shutdown();
  std::exit(code);
}

namespace internal {

void ResetRuntime() {
  keyHead = 0;
  keyCount = 0;
  scanCodePending = false;
  pendingScanCode = 0;
  randomState = kInitialRandomState;
  stepObserver = nullptr;
  pollObserver = nullptr;
  haltCheck = nullptr;
  emptyReadObserver = nullptr;
  inputObserver = nullptr;
  seedOption.reset();
  lastSeed.reset();
  for (const auto& [block, size] : BlockTable()) {
    (void)size;
    std::free(block);
  }
  BlockTable().clear();
  bytesHeld = 0;
  heapLimit = kDefaultHeapLimit;
}

bool KeyWaiting() { return KeyWaitingNow(); }

void SetSeedOption(std::optional<uint64_t> seed) { seedOption = seed; }
void SetPollObserver(PollObserver observer) { pollObserver = observer; }
void SetHaltCheck(HaltCheck check) { haltCheck = check; }
void SetEmptyReadObserver(EmptyReadObserver observer) { emptyReadObserver = observer; }
void SetInputObserver(InputObserver observer) { inputObserver = observer; }
void NoteHostInput(const HostInput& input) {
  if (inputObserver != nullptr) inputObserver(input);
}
std::optional<uint64_t> LastSeed() { return lastSeed; }

}  // namespace internal
}  // namespace rt

namespace host {

Backend& ActiveBackend() { return *rt::activeBackend; }
void SetBackend(Backend* backend) { rt::activeBackend = backend != nullptr ? backend : &rt::inertBackend; }

void KeyStroke(uint8_t character, uint8_t scanCode) {
  rt::internal::NoteHostInput({rt::internal::HostInput::Kind::Key, character, scanCode});
  if (rt::keyCount >= rt::kKeyQueueCapacity) {
    return;  // the PC's buffer is full: the keystroke is lost
  }
  rt::keyQueue[(rt::keyHead + rt::keyCount) % rt::kKeyQueueCapacity] = {character, scanCode};
  ++rt::keyCount;
}

}  // namespace host
