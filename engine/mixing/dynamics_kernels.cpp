#include "engine/mixing/dynamics_kernels.h"

// Placeholder bodies until the kernels land.
namespace rx {

void ProcessDynamics16Stereo(DynamicsSettings*, int16_t*, int32_t) { }
void ProcessDynamics16Mono(DynamicsSettings*, int16_t*, int32_t) { }
void ProcessDynamicsFloat(DynamicsSettings*, float*, int32_t) { }
void ProcessDistortion16(DynamicsSettings*, int16_t*, int32_t, int) { }
void ProcessDistortionFloat(DynamicsSettings*, float*, int32_t, int) { }
int DistortionActive(const DynamicsSettings*) { return 0; }
int DynamicsAudible(const DynamicsSettings*, int) { return 0; }
void SetDynamicsAnalyserOpen(bool) { }
void SetDistortionAnalyserOpen(bool) { }

}  // namespace rx
