#pragma once
// The segment level meters of a track header (and of the master): a peak
// that rises at once, holds 100 ms after a new peak and then falls by e per
// 333 ms, a hold segment that stays lit until a full reset, and a clip flag;
// beside them the small functions over a track's routing (submix and AUX
// buses, output pair, surround) and the renumbering of routing references
// when tracks are inserted, deleted or moved.
#include <cstdint>
#include <functional>

#include "engine/core/meter_records.h"
#include "platform/ui/wintypes.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct TrackMixSettings;
struct TrackBusInput;

inline constexpr int32_t kMeterClipLevel = 32767;

// Meter flag bits.
inline constexpr uint32_t kMeterShown = 0x2;
inline constexpr uint32_t kMeterClipSeen = 0x20;
inline constexpr uint32_t kMeterFresh = 0x40;
inline constexpr uint32_t kMeterMonitored = 0x40000;

// The segment thresholds of the layout: 0 for segment 0, 65534 for 47.
[[nodiscard]] int32_t MeterSegmentThreshold(int segment);
// Levels as fed (0..32767, 16-bit magnitudes; 32767 and above clip) on the
// scale the thresholds are set on.
[[nodiscard]] int32_t MeterScaleLevel(int32_t level);

// Any thread that finishes output buffers (feed) or the user-interface
// thread (update, reset). A null meter does nothing.
void PeakMeterFeed(PeakMeter* meter, int32_t level, int32_t time);
// level -1 decays without feeding.
void PeakMeterUpdate(PeakMeter* meter, int32_t level, int32_t time);
// Only where the project's window shows meters (a meter outside a project
// window, null project, always); a shown meter is drawn afresh.
void ResetPeakMeter(PeakMeter* meter, ProjektInfo* project, int clearHold);
// Raises the hold to the greatest threshold that `level` (on the meter's own
// threshold scale) reaches above the present hold.
void RaisePeakMeterHold(PeakMeter* meter, int32_t level);
// The segment layout (48 segments), where the project's window shows
// meters (always for no project): reversed when its view runs meters right
// to left, the colour of segment 46 by the engine's sample format. The
// meter's flags become `flags`; peak and hold stay.
void LayoutPeakMeter(ProjektInfo* project, PeakMeter* meter, int32_t left, int32_t top, int32_t width, int32_t height,
                     uint32_t flags);
// Whether segment i would be drawn lit now (the hold segment always; the
// others up to the peak while playing or recording).
[[nodiscard]] bool MeterSegmentLit(const PeakMeter* meter, int segment, bool running);

// User-interface thread. The arrangement window lends a device context of
// the project's window for a paint, and the mixer window paints the meters
// it draws itself (a meter with an external drawer). Empty without those
// windows: the meters then keep their drawn-state bits only.
struct MeterPaintHooks {
  std::function<HDC(ProjektInfo*)> acquireDc;
  std::function<void(ProjektInfo*, HDC)> releaseDc;
  std::function<void(ProjektInfo*, PeakMeter*)> externalDrawer;
  // Fills one segment's rectangle with its colour (a null context paints
  // nothing); empty: nothing is painted.
  std::function<void(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour)>
      paintSegment;
};
MeterPaintHooks& GetMeterPaintHooks();
// Paints a shown meter of a project window that shows meters: each segment
// lit when its threshold is the hold threshold, or is reached by the peak
// while the transport plays, a recording runs or the inputs are ready to
// record; unlit otherwise. The segments' drawn-state bits follow.
// A paint of the window itself passes its own device context in `dc`.
void DrawPeakMeter(PeakMeter* meter, ProjektInfo* project, HDC dc = nullptr);

// Any thread that finishes output buffers: feeds meters 0 and 1 of the
// track at trackIndex (a mono track shows its one channel on both). While a
// recording runs armed tracks are left to their inputs, unless bit 0x8 of
// the settings word "Flags" asks for their playback level.
void FeedTrackMeters(ProjektInfo* project, int trackIndex, int32_t left, int32_t right, int32_t time);
// The mixer console's meters take every level FeedTrackMeters is given
// (trackIndex -1 the master), whatever the arrangement shows; installed by
// the mixer, none by default.
using MixerMeterFeedHook = void (*)(ProjektInfo* project, int trackIndex, int32_t left, int32_t right, int32_t time);
void SetMixerMeterFeedHook(MixerMeterFeedHook hook);
// User-interface thread: decays meters 0 and 1 of every track of an
// arrangement whose window shows headers and meters, and draws them unless
// noDraw.
void DecayTrackMeters(ProjektInfo* project, int noDraw, int32_t time);
// User-interface thread: meters 0 and 1 of every track back to 0.
void ResetTrackMeters(ProjektInfo* project, int clearHold);
// User-interface thread, after input monitoring stored new input levels:
// every armed track of an arrangement shows them on meters 0 and 1 and on
// the second pair 2 and 3 (a stereo track left and right, or the larger of
// the two for a summed input; a mono track its own channel). Gives `time`.
int32_t UpdateInputMeters(ProjektInfo* project, int32_t time);

// The four meters of a track (0, 1 left and right, 2, 3 a second pair) and
// its last input levels; null for a null track. Creates the track's mix
// extension when create is set (user-interface thread only).
PeakMeter* TrackMeters(SampleInfo* track, int create);
int32_t* TrackInputLevels(SampleInfo* track, int create);

// Routing (the routing word's bus bits are the mix's kBus...; targets are
// track indices).
inline constexpr uint32_t kRouteMark = 0x400;

[[nodiscard]] int IsBusTrack(const SampleInfo* track);
[[nodiscard]] int GetTrackSubmixTarget(const void* ignored, const SampleInfo* track);
[[nodiscard]] int GetTrackOutputPair(const SampleInfo* track);
[[nodiscard]] int CountTracksWithState(const ProjektInfo* project, uint32_t mask);
[[nodiscard]] int CountSubmixBusesAfter(const ProjektInfo* project, int index);
[[nodiscard]] int NextAuxBusNumber(const ProjektInfo* project, const SampleInfo* exceptTrack);
[[nodiscard]] int NextSubmixBusNumber(const ProjektInfo* project, const SampleInfo* exceptTrack);
// 1 when one of the track's aux sends targets busTrack's place in its track
// list (the index the mix sends to).
[[nodiscard]] int HasAuxSendTo(const SampleInfo* track, const SampleInfo* busTrack);
// Clears the routing mark 0x400 in any case.
int IsTrackSurround(const void* ignored, SampleInfo* track);
// flags: 1 inserted a..b, 2 deleted a..b (0x10 submix only, 0x20 AUX only),
// 4 moved a to b, 0x10000 only check. 1, or 0 when the user cancels.
int UpdateTrackRoutingRefs(ProjektInfo* project, int a, int b, uint32_t flags);
TrackMixSettings* GetTrackMixSettings(const void* ignored, SampleInfo* track, const void* other);

// User-interface thread: frees the float block of a per-track mix buffer
// and empties the record (block, size, count and cursor; its frame size
// and its block position stay).
void FreeTrackMixBuffer(TrackBusInput* buffer);
// FreeTrackMixBuffer on buffer record `slot` of every track of an
// arrangement; a track has one record here (slot 0).
void FreeTrackMixBuffers(ProjektInfo* project, int slot);

// The project's rate (1 for none).
[[nodiscard]] int32_t GetProjectSampleRate(const ProjektInfo* project);
// User-interface thread: the rate goes to the project and every track; a
// wave project's header is then saved quickly (QuickSaveHDProjekt) and its
// result returned. 1 for an arrangement, 0 for no project.
int SetProjectSampleRate(ProjektInfo* project, int32_t rate);

}  // namespace rx
