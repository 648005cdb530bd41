/*
 * Holds two separate tools for quiet passages. StripSilence reads the overview behind each
 * selected object, follows it with a lower and an upper threshold, and splits the object in the
 * arrangement where a quiet passage starts and ends. MarkSilentPassages instead reads the track's
 * samples in blocks and only sets markers. The strip settings live in one static record that the
 * load, save and dialog functions work on, while StripSilence uses just the settings passed to it.
 */
#include "engine/edit/silence_strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/range_walk.h"
#include "engine/edit/silence_markers.h"
#include "engine/recording/punch_markers.h"
#include "platform/base/profile_ini.h"

namespace rx {

namespace {
using edit_detail::KernelCursor;
constexpr const char kSection[] = "StripSilence";
}  // namespace

StripSilenceSettings& GetStripSilenceSettings() {
  static StripSilenceSettings s;
  return s;
}

void LoadStripSilenceSettings(const std::string& file) {
  StripSilenceSettings& s = GetStripSilenceSettings();
  // The fallback values repeat the defaults of StripSilenceSettings, so a change to one needs the
  // same change in the other.
  s.minLengthMs = ReadIniInt(kSection, "MinLengthMillis", 100, file);
  s.silenceDb = ReadIniDouble(kSection, "SilenceThreshold", -60.0, file);
  s.signalDb = ReadIniDouble(kSection, "SignalThreshold", -50.0, file);
}

bool SaveStripSilenceSettings(const std::string& file) {
  const StripSilenceSettings& s = GetStripSilenceSettings();
  bool ok = WriteIniInt(kSection, "MinLengthMillis", s.minLengthMs, file);
  // The write stands left of && so that it runs even when an earlier one failed; the result is
  // true only if all three succeeded.
  ok = WriteIniDouble(kSection, "SilenceThreshold", s.silenceDb, file) && ok;
  return WriteIniDouble(kSection, "SignalThreshold", s.signalDb, file) && ok;
}

// The silence value is handled first because the signal value is compared with the one then in
// force. With -60 stored, typing 3 and -55 keeps -60, takes -55 and returns false.
bool TakeStripThresholds(StripSilenceSettings* s, double silenceDb, double signalDb) {
  bool all = true;
  if (silenceDb < 0.0) s->silenceDb = silenceDb; else all = false;
  if (signalDb < 0.0 && signalDb > s->silenceDb) s->signalDb = signalDb; else all = false;
  return all;
}

namespace {

// The object's source as overview values, and where they sit.
struct SourceScan {
  std::vector<float> values;
  int64_t firstFrame = 0;
  int64_t framesPerValue = 128;
};

bool ReadSource(const PlayListEntry* o, SourceScan* out) {
  SampleInfo* s = o->ple_SI;
  SampleInfo* overview = s != nullptr ? s->si_Peak : nullptr;
  if (overview == nullptr || overview->si_Size == 0) return false;
  const int ch = s->si_Channels > 1 ? 2 : 1;
  out->framesPerValue = 128 / ch;
  const double stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
  const int64_t from = o->ple_SourceOffset / out->framesPerValue;
  const int64_t to = std::min(overview->si_Size,
                              (o->ple_SourceOffset + static_cast<int64_t>(
                                   static_cast<double>(o->ple_EndZeit - o->ple_StartZeit) * stretch)) /
                                  out->framesPerValue);
  if (from >= to) return false;
  // Rounded down to a whole overview value: a stereo source offset of 1000 gives value 15 and
  // frame 960, slightly before the object's own start. StripSilence allows for this when it
  // compares positions.
  out->firstFrame = from * out->framesPerValue;
  KernelCursor cursor(overview, from, to, 0, 0, 0, 0);
  if (cursor.get() == nullptr) return false;
  for (int64_t i = from; i < to; ++i) out->values.push_back(std::fabs(ReadVPointerSample16(cursor.get())));
  return true;
}

// Undoes the stretch that ReadSource applied. StripSilence keeps passing the original object after
// cutting it, so the results depend on its start and source offset staying as they were; its end
// is not read here.
int64_t ToArrangement(const PlayListEntry* o, int64_t source) {
  const double stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
  return o->ple_StartZeit + static_cast<int64_t>(static_cast<double>(source - o->ple_SourceOffset) / stretch);
}

}  // namespace

int StripSilence(ProjektInfo* project, const StripSilenceSettings& settings, bool crossfade) {
  if (project == nullptr) return 0;
  const double silence = SilenceLevel(settings.silenceDb);
  const double signal = SilenceLevel(settings.signalDb);
  int splits = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    // The selection is collected before any cut, because splitting changes the object list and the
    // selected flags that this walk reads.
    std::vector<PlayListEntry*> selected;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjFlagSelected) != 0) selected.push_back(o);
    }
    for (PlayListEntry* object : selected) {
      SourceScan scan;
      // An object without a readable overview is left uncut and still selected, as its flag is
      // cleared only further down.
      if (!ReadSource(object, &scan)) continue;
      const int64_t rate = object->ple_PI != nullptr && object->ple_PI->pi_Rate > 0 ? object->ple_PI->pi_Rate : 44100;
      const int64_t minimum = static_cast<int64_t>(settings.minLengthMs) * rate / 1000;
      object->ple_Flags &= ~kObjFlagSelected;
      PlayListEntry* piece = object;  // the piece the scan is in
      bool quiet = !scan.values.empty() && scan.values[0] < silence;
      int64_t quietFrom = scan.firstFrame;
      const int64_t objectStart = object->ple_StartZeit;
      for (size_t i = 0; i < scan.values.size() && piece != nullptr; ++i) {
        const int64_t at = scan.firstFrame + static_cast<int64_t>(i) * scan.framesPerValue;
        // Values between the thresholds keep the current state, which stops flutter at the border.
        // With -60 and -50 dB a passage starts below 32.8 and ends above 103.6.
        if (!quiet && scan.values[i] < silence) {
          quiet = true;
          quietFrom = at;
        } else if (quiet && scan.values[i] > signal) {
          quiet = false;
          // Too short a passage stays part of the piece. At 44100 Hz 100 ms are 4410 frames, so a
          // stereo source needs 69 values (4416 frames).
          if (at - quietFrom < minimum || at <= quietFrom) continue;
          PlayListEntry* quietPiece = piece;
          const int64_t startPos = ToArrangement(object, quietFrom);
          // When the passage begins at the start of the piece there is nothing to cut off on the
          // left, and the piece itself becomes the quiet one.
          if (startPos > piece->ple_StartZeit) {
            PlayListEntry* right = SplitObjectAt(project, t, piece, startPos, crossfade ? 1 : 0, 0);
            if (right == nullptr) break;
            ++splits;
            quietPiece = right;
          }
          PlayListEntry* after = SplitObjectAt(project, t, quietPiece, ToArrangement(object, at), crossfade ? 1 : 0, 0);
          quietPiece->ple_Flags |= kObjFlagSelected;
          if (after == nullptr) break;
          ++splits;
          // The sound after the passage must end up unselected whatever flags the split gave it,
          // and the scan goes on in this piece.
          after->ple_Flags &= ~kObjFlagSelected;
          piece = after;
        }
      }
      // Quiet that lasts to the end needs one cut at most. If it fills the whole piece, the piece
      // is selected without a cut and without the length test, which is how a fully silent object
      // is handled.
      if (quiet && piece != nullptr) {
        const int64_t startPos = ToArrangement(object, quietFrom);
        const int64_t end = scan.firstFrame + static_cast<int64_t>(scan.values.size()) * scan.framesPerValue;
        if (startPos <= objectStart || startPos <= piece->ple_StartZeit) {
          piece->ple_Flags |= kObjFlagSelected;
        } else if (end - quietFrom >= minimum) {
          if (PlayListEntry* right = SplitObjectAt(project, t, piece, startPos, crossfade ? 1 : 0, 0)) {
            ++splits;
            right->ple_Flags |= kObjFlagSelected;
          }
        }
      }
    }
  }
  if (splits > 0) {
    ++project->pi_ChangeCount;
    NotifyObjectChanged(project, nullptr, 15);
  }
  return splits;
}

int MarkSilentPassages(ProjektInfo* project, const RemoveSilenceSettings& settings) {
  if (project == nullptr || project->pi_Length <= 0) return 0;
  const RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Left >= r.ri_Right) return 0;
  int set = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const int64_t ch = t->si_Channels > 1 ? 2 : 1;
    // The range is in frames and the track in interleaved samples, so a stereo range of 1000 to
    // 5000 is read as 2000 to 10000. Marker positions are divided by ch to get back to frames.
    const int64_t from = r.ri_Left * ch, to = std::min(r.ri_Right * ch, t->si_Size);
    if (from >= to) continue;
    KernelCursor cursor(t, from, to, 0, 21325, 0, 1);
    VPointer* vp = cursor.get();
    if (vp == nullptr) continue;
    // Every width on the 16-bit scale: 8-bit and float passages end as
    // 16-bit ones do.
    bool quiet = false, first = true;
    int64_t quietFrom = from;
    for (int64_t block = from; block < to; block += kRemoveSilenceBlock) {
      const int64_t end = std::min(block + kRemoveSilenceBlock, to);
      float peak = 0.0f;
      for (int64_t i = block; i < end; ++i) {
        const float x = ReadVPointerSample16(vp);
        // The first sample sets only the starting state. If the first block then turns out loud,
        // the passage has length 0 and, with a minimum of 0 or more, sets no markers.
        if (first) {
          quiet = x < static_cast<float>(settings.level);
          first = false;
        }
        peak = std::max(peak, std::fabs(x));
      }
      if (!quiet && peak < static_cast<float>(settings.level)) {
        quiet = true;
        quietFrom = block;
      } else if (quiet && peak > static_cast<float>(settings.level)) {
        quiet = false;
        // Passages start and end on block borders, so with a minimum of 5000 five blocks are not
        // enough and six are. In stereo 5000 samples are 2500 frames.
        if (block - quietFrom > settings.minimumSamples) {
          // Each marker that could be made adds one, so a complete pair counts as two.
          set += NewCursorEntry(project, quietFrom / ch, "S", 0) != nullptr;
          set += NewCursorEntry(project, block / ch, "E", 0) != nullptr;
        }
      }
    }
  }
  if (set > 0) ++project->pi_ChangeCount;
  return set;
}

}  // namespace rx
