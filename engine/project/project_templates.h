#pragma once
// The track templates new arrangements are built from and the time unit new
// projects start with, as the object editor keeps them.
#include <cstdint>

namespace rx {

inline constexpr int32_t kTrackTemplateCount = 11;  // numbers 0..10
inline constexpr int32_t kTemplateTracks = 2;

// One template: per track its sample-mode flags (0: the request's) and its
// mix value (the track's pan, 1/32768 units).
struct TrackTemplate {
  uint32_t flags[kTemplateTracks] = {0, 0};
  int32_t values[kTemplateTracks] = {0, 0};
};

// The time unit new projects take (the settings' choice).
int32_t GetDefaultTimeUnit();
// The sample-mode flags of a template's track; 0 for an unknown template
// (numbers above 10) or track.
uint32_t GetTemplateTrackFlags(int32_t templateIndex, int32_t track);
// The mix value of a template's track; 0 for an unknown template or track.
int32_t GetTemplateTrackValue(int32_t templateIndex, int32_t track);
// The object editor installs its templates here; every template starts
// empty (flags 0, values 0).
void SetTrackTemplate(int32_t templateIndex, const TrackTemplate& entry);
void ResetTrackTemplates();

}  // namespace rx
