#include "engine/playback/track_meters.h"

// Placeholder bodies until the meters land.
namespace rx {

int32_t MeterSegmentThreshold(int) { return 0; }
int32_t MeterScaleLevel(int32_t) { return 0; }
void PeakMeterFeed(PeakMeter*, int32_t, int32_t) { }
void PeakMeterUpdate(PeakMeter*, int32_t, int32_t) { }
void ResetPeakMeter(PeakMeter*, ProjektInfo*, int) { }
void LayoutPeakMeter(PeakMeter*, int32_t, int32_t, int32_t, int32_t, uint32_t, bool, bool) { }
bool MeterSegmentLit(const PeakMeter*, int, bool) { return 0; }
PeakMeter* TrackMeters(SampleInfo*, int) { return nullptr; }
int32_t* TrackInputLevels(SampleInfo*, int) { return nullptr; }
int IsBusTrack(const SampleInfo*) { return 0; }
int GetTrackSubmixTarget(const void*, const SampleInfo*) { return 0; }
int GetTrackOutputPair(const SampleInfo*) { return 0; }
int TrackPlaysOnOutput(const ProjektInfo*, const SampleInfo*, int) { return 0; }
int CountTracksWithState(const ProjektInfo*, uint32_t) { return 0; }
int CountSubmixBusesAfter(const ProjektInfo*, int) { return 0; }
int NextAuxBusNumber(const ProjektInfo*, const SampleInfo*) { return 0; }
int NextSubmixBusNumber(const ProjektInfo*, const SampleInfo*) { return 0; }
int HasAuxSendTo(const SampleInfo*, const SampleInfo*) { return 0; }
int IsTrackSurround(const void*, SampleInfo*) { return 0; }
int UpdateTrackRoutingRefs(ProjektInfo*, int, int, uint32_t) { return 0; }
TrackMixSettings* GetTrackMixSettings(const void*, SampleInfo*, const void*) { return nullptr; }
int32_t GetProjectSampleRate(const ProjektInfo*) { return 0; }

}  // namespace rx
