// draw_groups.h - the lanes' draws for one kind of register (draw_lanes.h). No include guard:
// draw_lanes.h includes it in namespace rt for the plain loops, and each vector unit's kit
// (vector_kit.h) inside the unit's namespace and target region, where its vectors are native.

// One xorshift128+ step of each lane of `a`, `b` (one word each, or GCC vectors of words): the
// lanes' next outputs.
template <class V>
[[gnu::always_inline]] inline V AdvanceDrawLanes(V& a, V& b) {
  V x = a;
  const V y = b;
  a = y;
  x ^= x << 23;
  b = x ^ y ^ (x >> 17) ^ (y >> 26);
  return b + y;
}

// The draws of one step on one unit: V is uint64_t for the plain loops, else the unit's vector of
// words; register r holds lanes r * kPerRegister onwards, so that its bytes are the block's bytes
// sizeof(V) * r onwards. kUnitBits (8 or 16) is the size of the units whose bits a group takes:
// 64 draws a group in bytes, 32 in 16-bit units. The state is read when made and written back by
// Save().
template <class V, int kUnitBits = 8>
class DrawGroups {
 public:
  static_assert(kUnitBits == 8 || kUnitBits == 16);
  static constexpr std::size_t kPerRegister = sizeof(V) / sizeof(uint64_t);
  static constexpr std::size_t kRegisters = rt::kDrawLanes / kPerRegister;
  using Group = V[kRegisters];

  DrawGroups() {
    std::memcpy(a_, rt::drawLanes.a, sizeof a_);
    std::memcpy(b_, rt::drawLanes.b, sizeof b_);
  }
  DrawGroups(const DrawGroups&) = delete;
  DrawGroups& operator=(const DrawGroups&) = delete;
  void Save() const {
    std::memcpy(rt::drawLanes.a, a_, sizeof a_);
    std::memcpy(rt::drawLanes.b, b_, sizeof b_);
  }

  // The next group of draws of kBits bits, each in the low bits of its unit.
  template <int kBits>
  [[gnu::always_inline]] void Take(Group& out) {
    static_assert(kBits >= 1 && kBits <= kUnitBits);
    constexpr uint64_t kMask = kUnitMask<kBits>;
    if (left_ < kBits) {
      for (std::size_t r = 0; r < kRegisters; ++r) words_[r] = AdvanceDrawLanes(a_[r], b_[r]);
      left_ = kUnitBits;
    }
    for (std::size_t r = 0; r < kRegisters; ++r) {
      out[r] = words_[r] & kMask;
      words_[r] >>= kBits;  // a unit's bits move down within it: the ones above stay masked off
    }
    left_ -= kBits;
  }

  // The next block whole: the words of the lanes, for draws of reals (RealOfBlock), or for groups
  // laid out by the caller (GroupOfBlock).
  [[gnu::always_inline]] void TakeBlock(Group& out) {
    for (std::size_t r = 0; r < kRegisters; ++r) out[r] = AdvanceDrawLanes(a_[r], b_[r]);
    left_ = 0;
  }
  // Group kGroup of a block, as the Take<kBits> that many after the one that took the block gives it.
  template <int kBits, int kGroup>
  [[gnu::always_inline]] static void GroupOfBlock(const Group& block, Group& out) {
    static_assert(kBits >= 1 && (kGroup + 1) * kBits <= kUnitBits);
    for (std::size_t r = 0; r < kRegisters; ++r) out[r] = (block[r] >> (kGroup * kBits)) & kUnitMask<kBits>;
  }

 private:
  // The low kBits bits of each unit.
  template <int kBits>
  static constexpr uint64_t kUnitMask = (kUnitBits == 8 ? 0x0101010101010101ULL : 0x0001000100010001ULL) *
                                        ((uint64_t{1} << kBits) - 1);

  V a_[kRegisters];
  V b_[kRegisters];
  V words_[kRegisters] = {};
  int left_ = 0;
};
