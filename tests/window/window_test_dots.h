// window_test_dots.h - the pixels the window test program's d key sets: single pixels and short
// runs a few columns apart, at both edges, in rows at both ends; shared by the program and its
// test, so the two agree on where they are.
#pragma once

namespace windowtest {

inline constexpr int kDotRows[] = {0, 57, 58, 199};
inline constexpr int kDotColumns[] = {0, 9, 17, 33, 34, 35, 100, 159, 160, 318, 319};

}  // namespace windowtest
