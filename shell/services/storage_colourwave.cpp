#include "shell/services/storage_colourwave.h"

namespace rx {

bool IsColourWaveformOn() { return false; }
void StartSampleColourData(SampleInfo* /*sample*/) {}
void FinishSampleColourData(SampleInfo* /*sample*/) {}
void AccumulateColourWaveform(SampleInfo* /*sample*/, int64_t /*first*/, int64_t /*count*/,
                              const void* /*data*/, int /*width*/) {}
void DiscardSampleColourData(SampleInfo* /*sample*/) {}

}  // namespace rx
