#include "engine/mixing/mix_curves.h"

// Placeholder bodies until the kernels land.
namespace rx {

void TrackVolumeSlot(TrackFxBlock*, int) { }
int TrackPanSlot(TrackFxBlock*) { return 0; }
void ApplyVolumeCurve(ProjektInfo*, SampleInfo*, void*, int32_t, int32_t, int64_t, int64_t, uint32_t, int, TrackFxBlock*, int) { }
void ApplyPanCurve(ProjektInfo*, SampleInfo*, const void*, int32_t, void*, int32_t, int64_t, int64_t, int, int, int, TrackFxBlock*) { }
void ApplyObjectFadeCurve(void*, int32_t, int32_t, int64_t, int64_t, int64_t, SampleInfo*, PlayListEntry*, int, int) { }
void RampGain(void*, int32_t, int32_t, int32_t, int32_t, uint32_t, int) { }
void RampPanLeft(void*, int32_t, const void*, int32_t, int32_t, int32_t, int32_t, int) { }
void RampPanRight(void*, int32_t, const void*, int32_t, int32_t, int32_t, int32_t, int) { }
void RampGainFloat(float*, int32_t, int32_t, int32_t, uint32_t, int) { }
void RampPanLeftFloat(float*, const float*, int32_t, int32_t, int32_t, int) { }
void RampPanRightFloat(float*, const float*, int32_t, int32_t, int32_t, int) { }

}  // namespace rx
