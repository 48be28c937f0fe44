// diffvar.h - the diffvar bench: one held source diffused on four byte lattices, one for each
// rounding rule, beside a real lattice; five panels across the top and a step counter.
//
// Owns: its lattice set, stepCount, the last key. Calls: the diffusion kernels, the screen
// library, MousePoll (only to check for the driver and hide its cursor), the runtime.
#pragma once

#include <cstdint>

#include "lattices.h"

namespace diffvar {

// Byte pairs of the set, in the order they are stepped.
inline constexpr int kRandomRoundPair = 0;
inline constexpr int kRoundDownPair = 1;
inline constexpr int kRoundHalfUpPair = 2;
inline constexpr int kMeanPlusOnePair = 3;
inline constexpr RoundingRule kPairRules[4] = {RoundingRule::RandomRound, RoundingRule::RoundDown,
                                               RoundingRule::RoundHalfUp, RoundingRule::MeanPlusOne};

inline constexpr int kSourceX = 30;
inline constexpr int kSourceY = 30;
inline constexpr uint8_t kSourceByte = 255;
inline constexpr float kSourceReal = 255.0f;

// Panel lefts; every panel has top 0 and shows cell (x, y) at column left + y, row x.
inline constexpr int16_t kRealPanelLeft = 0;
inline constexpr int16_t kRoundDownPanelLeft = 64;
inline constexpr int16_t kRoundHalfUpPanelLeft = 128;
inline constexpr int16_t kMeanPlusOnePanelLeft = 192;
inline constexpr int16_t kRandomRoundPanelLeft = 256;

inline constexpr int kCounterX = 40;
inline constexpr int kCounterY = 180;
inline constexpr uint8_t kTextForeground = 10;
inline constexpr uint8_t kTextBackground = 1;

inline LatticeSet lattices{4, false};
inline int16_t stepCount = 0;  // wraps from 32767 to -32768
inline uint8_t lastKey = 0;

// Module start-up: no lattices held, counter and last key 0.
void StartDiffvar();

// Model.
void PlaceHeldCell();
// The four byte steps (RandomRound, RoundDown, RoundHalfUp, MeanPlusOne), then the real step.
void StepLattices();

// Drawing.
void DrawPanels();
void ShowStepCount();

// One pass of the main loop without the key: steps, counter, panels.
void RunStep();
// Until Escape is read.
void RunMainLoop();
// Start-up, main loop, shut-down; ends the program with exit code 0.
void DiffvarMain();

}  // namespace diffvar
