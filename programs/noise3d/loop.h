// loop.h - the run of noise3d: start-up, the loop of steps, shut-down. Space pauses until
// the next key, which is then read after one more step; Escape ends. No mouse.
#pragma once

namespace noise3d {

// One step and a full redraw per pass until Escape has been read.
void RunNoise();
// The program: start-up, RunNoise, shut-down, exit 0.
void NoiseMain();

}  // namespace noise3d
