/*
 * Reads the overview of a wave's first track into memory, walks it once as alternating quiet and
 * loud stretches, and sets a marker at the onset of sound after each pause that passes the length
 * and distance tests. MarkersOnSilence only converts units before DetectSilenceMarkers does that
 * work. Positions stay in source frames until Mapping turns them into arrangement positions at the
 * moment a marker is placed. The distance between later markers comes from the current silence
 * profile, not from the scan request. The erase functions and ShowLevelThreshold work apart from
 * the search, on the project's range record and marker counts.
 */
#include "engine/edit/silence_markers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/range_walk.h"
#include "engine/edit/silence_profiles.h"
#include "engine/edit/wizard_levels.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"

namespace rx {

namespace {

using edit_detail::KernelCursor;

int Channels(const SampleInfo* s) { return s != nullptr && s->si_Channels > 1 ? 2 : 1; }

// The magnitudes of overview values [from, to) on the 16-bit scale.
std::vector<float> OverviewValues(SampleInfo* overview, int64_t from, int64_t to) {
  // An empty result covers both an empty span and a cursor that could not be opened; the search
  // then returns 0 before it touches a marker.
  std::vector<float> out;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, overview->si_Size);
  if (from >= to) return out;
  KernelCursor cursor(overview, from, to, 0, 0, 0, 0);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return out;
  out.reserve(static_cast<size_t>(to - from));
  for (int64_t i = from; i < to; ++i) out.push_back(std::fabs(ReadVPointerSample16(vp)));
  return out;
}

// Without an object a position passes through unchanged, which is how markers in the wave itself
// are placed. With source offset 44100, stretch 2 and object start 10000, source frame 88200
// becomes (88200 - 44100) / 2 + 10000 = 32050.
struct Mapping {
  const PlayListEntry* object = nullptr;
  double stretch = 1.0;
  int64_t ToTarget(int64_t source) const {
    if (object == nullptr) return source;
    return static_cast<int64_t>(static_cast<double>(source - object->ple_SourceOffset) / stretch) +
           object->ple_StartZeit;
  }
};

}  // namespace

// Amplitude decibels, so 20 dB is a factor of ten: -40 dB gives 0.01 * 32767 = 327.67.
double SilenceLevel(double db) { return std::pow(10.0, db * 0.05) * 32767.0; }

int MarkersOnSilence(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object,
                     const SilenceScan& scan, int64_t* lastPauseStart) {
  // At 44100 Hz a pause of 2000 ms becomes 88200 frames. A null wave gets past this conversion and
  // is turned away by the search, after that has set lastPauseStart to -1.
  const int64_t rate = wave != nullptr && wave->pi_Rate > 0 ? wave->pi_Rate : 44100;
  return DetectSilenceMarkers(wave, arrangement, object, SilenceLevel(scan.thresholdDb),
                              std::max<int64_t>(1, scan.minimumPauseMs) * rate / 1000, scan, lastPauseStart);
}

int DetectSilenceMarkers(ProjektInfo* wave, ProjektInfo* arrangement, const PlayListEntry* object,
                         double threshold, int64_t minPause, const SilenceScan& scan, int64_t* lastPauseStart) {
  if (lastPauseStart != nullptr) *lastPauseStart = -1;
  SampleInfo* first = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  SampleInfo* overview = first != nullptr ? first->si_Peak : nullptr;
  if (overview == nullptr || overview->si_Size == 0) return 0;
  const int ch = Channels(first);
  // 64 frames for stereo and 128 for mono. Overview indexes and frames are converted with this
  // value throughout, so the two units must not be mixed.
  const int64_t d = 128 / ch;  // frames per overview value
  const int64_t rate = wave->pi_Rate > 0 ? wave->pi_Rate : 44100;
  ProjektInfo* target = arrangement != nullptr && object != nullptr ? arrangement : wave;
  Mapping map;
  if (target != wave) {
    map.object = object;
    map.stretch = object->ple_Stretch > 0.0f ? object->ple_Stretch : 1.0;
  }

  int64_t start = 0, end = wave->pi_Length;
  if (object != nullptr) {
    start = object->ple_SourceOffset;
    // The object's length is measured in the arrangement, so stretch brings it back to source
    // frames: 20000 samples at stretch 2 cover 40000 source frames.
    end = start + static_cast<int64_t>(static_cast<double>(object->ple_EndZeit - object->ple_StartZeit) * map.stretch);
  } else if (wave->pi_RangeInfo.ri_Left < wave->pi_RangeInfo.ri_Right) {
    start = wave->pi_RangeInfo.ri_Left;
    end = wave->pi_RangeInfo.ri_Right;
  }
  const int64_t lo = std::max<int64_t>(0, start / d);
  const int64_t hi = std::min(overview->si_Size, end / d);
  if (hi - lo < 1) {
    ShowNeedsRangeMessage();
    return 0;
  }
  const std::vector<float> v = OverviewValues(overview, lo, hi);
  if (v.empty()) return 0;

  const int64_t minPauseValues = minPause / d;
  const SilenceProfile& profile = CurrentSilenceProfile();
  const int64_t laterDistance = static_cast<int64_t>(profile.minimumMarkerDistanceMs) * 44100 / 1000 / d;
  const int64_t length = GetProjectLength(target);

  // Starting inside a pause lets silence at the head of the span count, so the first sound after
  // it can get a marker.
  bool inPause = true;
  int64_t pauseFrames = 0, pauseStart = -1, soundFrames = 0;
  double levelSum = 0.0;
  int64_t levelCount = 1;
  // Far enough back that the first onset passes the distance test, yet halved so that i -
  // lastMarkerIndex cannot overflow.
  int64_t lastMarkerIndex = INT64_MIN / 2;
  int n = 0, replaced = 0;  // replaced: first markers given up for a later one
  int64_t number = scan.startNumber;
  MarkerListEntry* lastMarker = nullptr;
  MarkerListEntry* lastPauseMarker = nullptr;

  // Clears the pointer along with the marker, so a deleted marker is not deleted or compared again
  // later.
  const auto forget = [&](MarkerListEntry** m) {
    if (*m != nullptr) DeleteMarker(target, *m, 0);
    *m = nullptr;
  };

  for (int64_t i = 0; i < static_cast<int64_t>(v.size()); ++i) {
    const double x = v[static_cast<size_t>(i)];
    // Two conditions keep a pause going. With threshold 327.67 a pause starts at or below that
    // value but tolerates peaks up to 1310.68, so a click does not end it. The running average
    // must also stay below 163.8. Since levelCount starts at 1, a steady level of 200 passes for
    // five values (200 * 4 / 5 = 160) and fails at the sixth (200 * 5 / 6 = 166.7).
    const bool quiet = x <= (inPause ? 4.0 * threshold : threshold) &&
                       threshold / 2.0 > levelSum / static_cast<double>(levelCount);
    if (quiet) {
      if (!inPause || pauseStart < 0) pauseStart = (lo + i) * d;
      inPause = true;
      pauseFrames += d;
      ++levelCount;
      levelSum += x;
      continue;
    }
    const bool longPause = inPause && pauseFrames > minPause;
    if (longPause) {
      if (lastPauseStart != nullptr) *lastPauseStart = pauseStart;
      // Less than a quarter second of sound since the last long pause is taken as a disturbance:
      // its marker goes, and the count and the running number step back so the next name reuses
      // the number.
      if (lastMarker != nullptr && soundFrames < rate / 4) {
        forget(&lastMarker);
        forget(&lastPauseMarker);
        --n;
        --number;
      }
      // The first two markers need only 88200 frames between them, 1378 values in stereo. Later
      // ones use the profile's distance: 10000 ms gives 441000 / 64 = 6890 values.
      const int64_t needed = n < 2 ? kFirstMarkersDistanceFrames / d : laterDistance;
      if (i - lastMarkerIndex > needed) {
        // The onset: back over the pause's tail while it stays below a bound
        // that follows the quiet level block by block.
        const int64_t limit = std::max<int64_t>({0, i - 4 * minPauseValues, lastMarkerIndex});
        int64_t j = i;
        double bound = x + 1.0, top = 0.0;
        int inBlock = 0;
        while (j - 1 >= limit && v[static_cast<size_t>(j - 1)] < bound) {
          --j;
          top = std::max<double>(top, v[static_cast<size_t>(j)]);
          // After each full block the walk ends if the block's peak is below the threshold.
          // Otherwise the bound drops to the mean of itself and that peak: 8001 and 1200 give
          // 4600.5. Over a clean pause the first block already ends it, 129 values or 8256 stereo
          // frames before the sound.
          if (++inBlock == kOnsetBlockValues) {
            if (top < threshold) break;
            bound = top / 2.0 + bound / 2.0;
            inBlock = 0;
            top = 0.0;
          }
        }
        char name[160];
        // The precision cuts the prefix at 127 bytes, which leaves room in the buffer for the
        // longest 64-bit number.
        std::snprintf(name, sizeof name, "%.127s%lld", scan.prefix.c_str(), static_cast<long long>(number++));
        int64_t at = (lo + j) * 128 / ch - static_cast<int64_t>(scan.leadTimeMs) * rate / 1000;
        at = std::clamp<int64_t>(at, 0, std::max<int64_t>(0, wave->pi_Length - 1));
        // The second marker replaces the first, in a wave at any distance, in an arrangement only
        // within 176400 samples. n is left alone so the later-marker rules take over; replaced
        // corrects the returned count.
        if (n < 2 && lastMarker != nullptr) {
          const bool near = map.object == nullptr || map.ToTarget((lo + i) * d) - lastMarker->ml_Position <= kNearMarkerSamples;
          if (near) {
            forget(&lastMarker);
            forget(&lastPauseMarker);
            ++replaced;
          }
        }
        const int64_t placed = std::clamp<int64_t>(map.ToTarget(at), 0, std::max<int64_t>(0, length - 1));
        MarkerListEntry* m = nullptr;
        MarkerListEntry* pm = nullptr;
        if (scan.cdMarkers) {
          m = AddCdMarker(target, AlignToCdFrame(target, placed, false), 0, name);
          // In an arrangement the start of the pause gets its own flagged marker. It is remembered
          // with the track marker so that forget removes both.
          if (m != nullptr && map.object != nullptr && pauseStart >= 0) {
            pm = NewCursorEntry(target, map.ToTarget(pauseStart), "", 0);
            if (pm != nullptr) pm->ml_State |= kMarkerStatePauseDetection;
          }
        } else {
          m = NewCursorEntry(target, placed, name, 0);
        }
        if (m != nullptr) {
          lastMarker = m;
          lastPauseMarker = pm;
          lastMarkerIndex = j;
          ++n;
        }
      }
    }
    // Each loud value starts the measurement afresh, so only an unbroken run of quiet values can
    // reach the minimum. soundFrames restarts only after a long pause and thus adds up sound
    // across short ones.
    inPause = false;
    pauseFrames = 0;
    pauseStart = -1;
    levelSum = 0.0;
    levelCount = 1;
    if (longPause) soundFrames = 0;
    soundFrames += d;
  }
  // A pause that runs to the end of the span has no onset after it, so it sets no numbered marker;
  // it is only reported and, in an arrangement, flagged at its start.
  if (inPause && pauseFrames > minPause && pauseStart >= 0) {
    if (lastPauseStart != nullptr) *lastPauseStart = pauseStart;
    if (map.object != nullptr) {
      if (MarkerListEntry* pm = NewCursorEntry(target, map.ToTarget(pauseStart), "", 0)) {
        pm->ml_State |= kMarkerStatePauseDetection;
      }
    }
  }
  if (scan.cdMarkers) SortMarkersAndNumberCdTracks(target);
  NotifyMarkersChanged(target, nullptr, 1);
  return n - replaced;
}

int ShowLevelThreshold(ProjektInfo* project, double db) {
  if (project == nullptr) return 0;
  if (project->pi_Kind != kProjektWave) return 1;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return 1;
  const double bound = std::pow(10.0, db * 0.05) * static_cast<double>(first->si_MaxValue);
  // Clamped before the cast because converting a double outside the int32_t range is undefined. At
  // -20 dB a largest value of 32767 gives lines at 3276 and -3276.
  const auto level = static_cast<int32_t>(std::clamp(bound, 0.0, static_cast<double>(INT32_MAX)));
  project->pi_RangeInfo.ri_Top = level;
  project->pi_RangeInfo.ri_Bottom = -level;
  return 1;
}

int EraseSilenceMarkers(ProjektInfo* project, bool cdMarkers) {
  if (project == nullptr) return 0;
  int64_t from = project->pi_RangeInfo.ri_Left, to = project->pi_RangeInfo.ri_Right;
  if (from >= to) {
    from = 0;
    to = GetProjectLength(project);
  }
  // The result is the drop in both marker counts, since the return value of the deletion is not
  // used.
  const int before = project->pi_MarkerCount[0] + project->pi_MarkerCount[1];
  (void)DeleteMarkersInRange(project, from, to, nullptr, cdMarkers ? kMarkerCdTrackStart : 0, false, 0, 0, 0);
  return before - (project->pi_MarkerCount[0] + project->pi_MarkerCount[1]);
}

int EraseMarkersWithPrefix(ProjektInfo* project, const std::string& prefix) {
  if (project == nullptr || prefix.empty()) return 0;
  // A prefix "Recording Take" is searched for as "Recording Ta", so names sharing those 12
  // characters are deleted too.
  const std::string part = prefix.substr(0, 12);
  int64_t from = project->pi_RangeInfo.ri_Left, to = project->pi_RangeInfo.ri_Right;
  if (from >= to) {
    from = 0;
    to = GetProjectLength(project);
  }
  const int before = project->pi_MarkerCount[0] + project->pi_MarkerCount[1];
  (void)DeleteMarkersInRange(project, from, to, part.c_str(), 0, false, 0, 0, 0);
  return before - (project->pi_MarkerCount[0] + project->pi_MarkerCount[1]);
}

}  // namespace rx
