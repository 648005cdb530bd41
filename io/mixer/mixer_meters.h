#pragma once
// The mixer's level meters: two per strip (control 220, columns 0 and 1)
// and two master meters (221) or six with the surround section (354). Each
// is a PeakMeter record laid out as 40 segments (20 when the window is
// scaled down) on a scale that matches the volume fader's, fed with peak
// levels (32767 full scale, higher values overs) and decayed on the
// mixer's 30 ms timer; the peak displays (223) show the master peak hold.
//
// Thresholds are kept on the record's 65536 scale (twice the level), as
// the playback's meter update compares them.
//
// User-interface thread (the playback's levels arrive through the main
// window's timer).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/meter_records.h"

namespace rx {

struct ProjektInfo;

inline constexpr int kMixerMeterSegments = 40;
inline constexpr int kMixerMeterSegmentsScaled = 20;
inline constexpr int kMixerMeterTickMs = 30;
inline constexpr double kMixerMeterFall = 0.9;

// Master codes of FeedMixerMeter.
inline constexpr int kMeterMasterFront = -1;
inline constexpr int kMeterMasterCentre = -2;
inline constexpr int kMeterMasterRear = -3;

// Lays out the segments (x = -1: thresholds and colours only): 40 with 7
// overs, or 20 with 3 when verticalScale is below 0.99; the top segment
// red (0x6400C8 for processing mode 2 with flag 0x10), the overs and full
// scale orange, then the fader scale down to entry 1, entry 0 at 0.
void InitMeterSegments(PeakMeter* meter, int x, int width, int top, int height, uint32_t flags,
                       double verticalScale = 1.0, int processingMode = 0);
// The level (32767 = full scale) segment `entry` needs to light.
[[nodiscard]] int32_t MixerMeterThreshold(const PeakMeter* meter, int entry);
// One level into a record at `time` (ms): taken at once when it is at or
// above the shown level, else the shown level falls (held 100 ms after a
// new peak, then e per 333 ms). The hold rises to the highest segment the
// level reaches. level -1 decays only.
void UpdateMixerMeterRecord(PeakMeter* meter, int32_t level, int32_t time);
// The peak-meter control's value for the record's level: the index of the
// highest segment reached plus the fraction towards the next, over
// count - 1; and the hold mark's value.
[[nodiscard]] double MixerMeterValue(const PeakMeter* meter);
[[nodiscard]] double MixerMeterHoldValue(const PeakMeter* meter);
// Decay factor 0.9, level 0; with full also the hold and the clip flag.
void ResetMeterRecord(PeakMeter* meter, bool full);

// A meter as the window shows it: the record and what its control shows.
struct MixerMeterChannel {
  PeakMeter record{};
  double value = 0.0;
  double hold = 0.0;
  bool clip = false;
  bool monitored = false;
  uint32_t redraws = 0;  // how often the control was drawn anew
};

struct MixerTrackMeters {
  MixerMeterChannel channel[2];
  bool shown = true;          // the strip is in view
  bool stereo = true;
  bool rightChannel = false;  // a mono track played from the right channel
  bool armed = false;
  bool monitored = false;     // armed, its input heard while the inputs are monitored
};

// Paints one segment rectangle (window coordinates, already scaled) in a
// colour; a scale below 0.5 paints one pixel (left = right, top = bottom).
using MeterSegmentPainter = std::function<void(int left, int top, int right, int bottom, uint32_t colour)>;

struct MixerMeterSet {
  std::vector<MixerTrackMeters> tracks;  // in track order
  MixerMeterChannel master[6];
  bool surroundShown = false;
  int32_t outputMode = 1;           // 1: the stereo master is metered
  bool armedOnlyMonitoring = false; // recording-monitoring shows only armed tracks
  double scaleX = 1.0, scaleY = 1.0;
  MeterSegmentPainter painter;      // the segments at smaller scales
  int32_t lastTime = 0;
  bool wasPlaying = false;          // at the last timer pass
};

// The meters of a project's mixer, made with create; null otherwise.
MixerMeterSet* GetMixerMeterSet(const ProjektInfo* project, bool create);
void ReleaseMixerMeterSet(const ProjektInfo* project);
// The console closes on an open project: the mix stops measuring the
// tracks for its strips (the arrangement's header meters ask on their own).
void ReleaseMixerMeterRequests(ProjektInfo* project);
// The track entries follow the project's tracks (count, channels, the
// right-channel flag, armed); new meters are laid out at the set's scale.
void SyncMixerMeterTracks(MixerMeterSet& set, ProjektInfo* project);
// The records of a track's meters (channel 0..1) and of the master (0..5).
[[nodiscard]] PeakMeter* GetTrackMeter(MixerMeterSet& set, int track, int channel);
[[nodiscard]] PeakMeter* GetMasterMeter(MixerMeterSet& set, int index);

// A track's levels (mono: the same level on both, the right one for a
// right-channel track), or the master's by code: with the surround
// section -1 feeds meters 1 and 5, -2 meters 0 and 2, -3 meters 3 and 4;
// without it only -1 in output mode 1, meters 0 and 1. Nothing for a
// hidden strip, or an armed track while monitoring shows armed tracks only.
void FeedMixerMeter(MixerMeterSet& set, int index, int32_t left, int32_t right, int32_t time);

// The clock of the meter timer (ms); tests put their own.
using MeterClock = std::function<int32_t()>;
void SetMixerMeterClock(MeterClock clock);
[[nodiscard]] int32_t MixerMeterNow();

// The timer's pass (time 0: the clock's). The playback group returns at
// once for active <= 0, the record group for active != 0. Decays the shown
// track meters of [firstTrack, lastTrack] in the group (playback: not
// monitored; record: armed) and, unless for the record group or skipMaster,
// the master meters; then, unless noDraw, the controls follow their
// records (at full scale) or the changed segments are painted. The number
// of meters drawn anew.
int UpdateMixerMeters(MixerMeterSet& set, int active, int firstTrack, int lastTrack, bool skipMaster, bool noDraw,
                      bool recordGroup, int32_t time);

// The text of a peak display: "%.1f" of the dB, "-100" below -99 dB.
void FormatPeakDisplay(double db, char* text, size_t size);
// The displays 223 column 0 and 1 as the master peak hold gives them.
void MasterPeakDisplayTexts(char left[16], char right[16]);

// Every meter's record and control back to 0 (with full: hold and clip).
void ResetMixerMeters(MixerMeterSet& set, bool full);
// Both meters of one track back to 0 with their hold marks and clip flags
// (its strip's clip button); false for a track the set has not.
bool ResetTrackMeters(MixerMeterSet& set, int track);
// Whether a meter of the track has seen a clip since its last reset.
[[nodiscard]] bool TrackMeterClipped(const MixerMeterSet& set, int track);
// The master peak hold back to -100 dB.
void ResetPeakDisplays();
// Both.
void ResetAllPeaks(MixerMeterSet& set);

// Installs the feed of the playback's levels into the mixers' meters.
void InstallMixerMeterFeed();

// The draw routine of a meter control (221 master, 220 strip): its
// record's segments, lit up to the level and at the hold, in the window's
// device context, laid out again where the control stands and for the
// window's vertical scale (40 segments, 20 scaled down).
struct SctrlControl;
void PaintMixerMeterControl(SctrlControl* control);
// The mixer's meter timer (every 30 ms): the meters follow the project's
// tracks; while anything plays the meters decay, and once play has stopped
// they are reset. The meters of the master and of the shown strips are
// then drawn straight into the open frame, only the segments whose state
// changed (without a frame that paints, their controls are invalidated).
// The peak displays follow the master peak hold, the strips' clip buttons
// (307) the clip flags of their track's meters. The number of meters whose
// state changed.
struct ProjectMixer;
int TickMixerMeters(ProjectMixer* mixer, bool playing, int32_t time = 0);

}  // namespace rx
