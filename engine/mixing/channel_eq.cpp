#include "engine/mixing/channel_eq.h"

// Placeholder bodies until the kernels land.
namespace rx {

void ProcessChannelEqFloat(FilterSectionState*, const EqBand*, int, float*, int32_t, int, float, int) { }
void ProcessChannelEq16(FilterSectionState*, const EqBand*, int, int16_t*, int32_t, int, float, int) { }
void ProcessTrackEqFloat(ChannelEq*, float*, int32_t, int, int) { }
void ProcessTrackEq16(ChannelEq*, int16_t*, int32_t, int, int) { }
void ProcessMasterEqFloat(ChannelEq*, float*, int32_t) { }
void ProcessMasterEq16(ChannelEq*, int16_t*, int32_t) { }
void LowShelfSection(FilterSectionState*, float*, int32_t, int, int) { }
void LowShelfSection(FilterSectionState*, int16_t*, int32_t, int, int) { }
void HighShelfSection(FilterSectionState*, float*, int32_t, int, int) { }
void HighShelfSection(FilterSectionState*, int16_t*, int32_t, int, int) { }
void PeakSection(FilterSectionState*, float*, int32_t, int, int) { }
void PeakSection(FilterSectionState*, int16_t*, int32_t, int, int) { }
void BiquadSection(FilterSectionState*, float*, int32_t, int, int) { }
void BiquadSection(FilterSectionState*, int16_t*, int32_t, int, int) { }

}  // namespace rx
