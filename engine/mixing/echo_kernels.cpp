#include "engine/mixing/echo_kernels.h"

// Placeholder bodies until the kernels land.
namespace rx {

void ProcessEchoFloat(EchoSettings*, float*, int32_t, int, ReverbState*, int) { }
void ProcessEcho16(EchoSettings*, int16_t*, int32_t, int, ReverbState*, int) { }
void ProcessReverbFloat(ReverbState*, int32_t, float*, int32_t, int, int, int32_t) { }
void ProcessReverb16(ReverbState*, int32_t, int16_t*, int32_t, int, int, int32_t) { }

std::mutex& EchoLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace rx
