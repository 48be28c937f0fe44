// figure_rows.h - laplace's figures in the vector types of one unit (included by relax_rows.h:
// they share its namespace).

// One row's share of the figures, cells `from` to `to` inclusive. Held cells never change in a
// step (the cell stood in the lattice before it as well), so only the value and the count need
// the free cells picked out.
struct RowSums {
  U8 largest{};
  U64 change{};
  U64 value{};
  U64 cells{};
  void Add(U8 now, U8 before, U8 keep) {
    const U8 d = ((now > before ? now : before) - (now < before ? now : before)) & keep;
    largest = d > largest ? d : largest;
    change += SumBytesByEight(d);
    const U8 free = (U8)((I8)now >= 0) & keep;
    value += SumBytesByEight(now & free);
    cells += SumBytesByEight(free & 1);
  }
};

// The rows top..bottom from left to right (at least a vector wide), vector by vector; the last
// vector of a row overlaps the one before, its lanes counted already masked out.
inline void AddFigureRows(int left, int right, int top, int bottom, laplace::FigureSums& all) {
  const int width = right - left + 1;
  const int lastStart = right - kVectorBytes + 1;
  const int wholeEnd = left + width / kVectorBytes * kVectorBytes;  // whole vectors end before this
  const U8 lastKeep = (U8)(LaneNumbers<I8>() >= static_cast<int8_t>(wholeEnd - lastStart));
  const U8 all8 = U8{} + 0xFF;
  RowSums sums;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* now = laplace::current + CellIndex(0, y);
    const uint8_t* before = laplace::next + CellIndex(0, y);
    for (int x = left; x < wholeEnd; x += kVectorBytes) sums.Add(Load<U8>(now + x), Load<U8>(before + x), all8);
    if (wholeEnd <= right) sums.Add(Load<U8>(now + lastStart), Load<U8>(before + lastStart), lastKeep);
  }
  for (int i = 0; i < kVectorBytes; ++i) all.largest = sums.largest[i] > all.largest ? sums.largest[i] : all.largest;
  all.change += SumOfLanes(sums.change);
  all.value += SumOfLanes(sums.value);
  all.cells += SumOfLanes(sums.cells);
}
