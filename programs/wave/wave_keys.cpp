// The wave tank's parameter keys.
#include "wave_keys.h"

#include "runtime.h"
#include "wave_model.h"

namespace wave {

namespace {

// The pulsation's step and lower limit are 64-bit-mantissa constants; each sum is formed in that
// precision and stored as a double, so the value drifts off exact hundredths (fifty raises from
// 0.5 give 1.0000000000000004, which wraps at the next raise).
constexpr long double kPulsationStep = 0.01L;
constexpr long double kPulsationLow = 0.02L;

}  // namespace

void HandleKey(uint8_t key, int16_t& methodIndex) {
  switch (key) {
    case rt::kSpace:
      while (!rt::KeyPressed()) {
      }
      break;
    case 'a':
      tank.dampingDivisor = static_cast<int16_t>(tank.dampingDivisor == 64 ? 2 : tank.dampingDivisor * 2);
      break;
    case 'A':
      tank.dampingDivisor = static_cast<int16_t>(tank.dampingDivisor == 2 ? 64 : tank.dampingDivisor / 2);
      break;
    case 'm':
      tank.amplitude = tank.amplitude > 127.0 ? 0.0 : tank.amplitude + 1.0;
      break;
    case 'M':
      tank.amplitude = tank.amplitude < 1.0 ? 127.0 : tank.amplitude - 1.0;
      break;
    case 'P':
      tank.pulsation = tank.pulsation > 1.0 ? 0.02 : static_cast<double>(tank.pulsation + kPulsationStep);
      break;
    case 'p':
      tank.pulsation = tank.pulsation < kPulsationLow ? 1.0 : static_cast<double>(tank.pulsation - kPulsationStep);
      break;
    case 'r':
      tank.radius = tank.radius > 30 ? 1 : static_cast<int16_t>(tank.radius + 1);
      break;
    case 'R':
      tank.radius = tank.radius < 2 ? 30 : static_cast<int16_t>(tank.radius - 1);
      break;
    case 'b':
      tank.shieldMode = tank.shieldMode == 2 ? 0 : static_cast<int16_t>(tank.shieldMode + 1);
      break;
    case 'B':
      tank.shieldMode = tank.shieldMode == 0 ? 2 : static_cast<int16_t>(tank.shieldMode - 1);
      break;
    case 'c':
    case 'C':
      methodIndex = static_cast<int16_t>((methodIndex + 1) % kMethodCount);
      tank.method = methodTable[methodIndex].step;
      break;
    default:
      break;
  }
}

}  // namespace wave
