/*
 * Brings the objects of an arrangement closer to one loudness by changing their gains, not their
 * audio. AdaptLoudness may first cut long takes at title borders, then raises each usable object
 * to full peak, measures its RMS in one or two windows and moves the gain part of the way to the
 * target. The peak pass has to come first because the RMS is measured with the gain it stored. If
 * any object got louder in the second pass, the master dynamics are switched on. Gain changes lie
 * between Begin and Commit of one edit step, and ProcessRunFlag ends the measuring early.
 */
#include "engine/edit/loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/normalise.h"
#include "engine/edit/range_walk.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/transport.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"

namespace rx {

namespace {

using edit_detail::Channels;
using edit_detail::KernelCursor;
using edit_detail::Running;

constexpr uint32_t kUnusableSource = 0x8008;
constexpr uint32_t kCdTrackStart = 0x200;

// Collects the pointers up front, so callers walk a fixed list rather than the linked lists
// themselves.
std::vector<PlayListEntry*> Objects(ProjektInfo* p) {
  std::vector<PlayListEntry*> out;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) out.push_back(o);
  }
  return out;
}

// Limits before converting, since a double outside the range of uint32_t has no defined result.
// Fractions are cut off.
uint32_t LimitedGain(double gain) {
  return static_cast<uint32_t>(std::clamp(gain, 0.0, static_cast<double>(kObjectGainLimit)));
}

// The measuring windows of an object, in source frames.
struct Windows {
  int64_t start = 0;   // d
  int64_t frames = 0;  // w
  bool two = false;
  int64_t secondStart = 0;
};

// The first window starts one window length into the object, past its opening. With windows of 100
// frames and a source part from 0 to 1000, it covers 100 to 200, and the second starts in the
// middle at 500. A part ending at 150 moves the window back to 50; one ending at 60 would start at
// -40, so it becomes 0 to 60.
Windows WindowsOf(const PlayListEntry* o) {
  const double stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
  const int64_t s0 = static_cast<int64_t>(static_cast<double>(o->ple_SourceOffset) * stretch);
  const int64_t e0 = static_cast<int64_t>(static_cast<double>(o->ple_SourceEnd) * stretch);
  const int rate = o->ple_PI->pi_Rate > 0 ? o->ple_PI->pi_Rate : 44100;
  Windows w;
  w.frames = static_cast<int64_t>(rate) * kLoudnessWindowSeconds;
  w.start = s0 + w.frames;
  if (e0 < w.start + w.frames) w.start = e0 - w.frames;
  if (w.start < 0) {
    w.frames += w.start;
    w.start = 0;
  }
  const int64_t length = e0 - s0;
  // The second window is worth measuring only if the object is longer than four windows; that also
  // guarantees that it ends inside the object. Otherwise secondStart must not be used.
  w.two = 4 * w.frames < length;
  w.secondStart = std::max(w.start + w.frames, s0 + length / 2);
  return w;
}

// Switches a master effect on and out of bypass.
CAudioEffect* SwitchOn(CAudioEffect* chain, int id) {
  // A missing chain or effect gives null, which callers can take as nothing to do.
  CAudioEffect* e = chain != nullptr ? chain->FindEffect(id, 0) : nullptr;
  if (e != nullptr) e->SetSwitchFlags(e->GetSwitchFlags() & ~3u, true);
  return e;
}

bool AnyLongObject(ProjektInfo* vip) {
  for (PlayListEntry* o : Objects(vip)) {
    if (!IsUsableObjectSource(o)) continue;
    const int64_t limit = static_cast<int64_t>(o->ple_PI->pi_Rate) * kLoudnessSplitQuestionSeconds;
    if (o->ple_EndZeit - o->ple_StartZeit > limit) return true;
  }
  return false;
}

}  // namespace

LoudnessSettings& GetLoudnessSettings() {
  static LoudnessSettings settings;
  return settings;
}

LoudnessHooks& GetLoudnessHooks() {
  static LoudnessHooks hooks;
  return hooks;
}

// Result relative to full scale: a constant sample of 16384 at gain 1.0 gives 0.5, about -6 dB.
// Unusable sources, empty windows and windows past the end give 0, which the caller treats as
// silence.
long double MeasureObjectRms(SampleInfo* s, int64_t start, int64_t frames, double gain) {
  if (s == nullptr || (s->si_Flags & kUnusableSource) || frames <= 0 || start < 0) return 0.0L;
  const int ch = Channels(s);
  // si_Size counts single samples, so it is divided by the channels before it is compared with
  // frames.
  frames = std::min(frames, s->si_Size / ch - start);
  if (frames <= 0) return 0.0L;
  KernelCursor cursor(s, start * ch, (start + frames) * ch, 0, kAnalysingTextId, 0, 1);
  VPointer* vp = cursor.get();
  if (vp == nullptr) return 0.0L;
  long double sum = 0.0L;
  int64_t done = 0;
  for (; done < frames && Running(); ++done) {
    double v = ReadVPointerSample16(vp);
    // Stereo is averaged before squaring, so opposite signals cancel: 1000 and -1000 count as
    // silence.
    if (ch == 2) v = (v + ReadVPointerSample16(vp)) / 2.0;
    const long double x = v * gain / 32768.0;
    sum += x * x;
  }
  // Divides by the frames really read, so a cancelled run gives the level of the part it reached.
  return done > 0 ? std::sqrt(sum / static_cast<long double>(done)) : 0.0L;
}

void SplitTakesAtTitles(ProjektInfo* vip) {
  if (vip == nullptr) return;
  const auto splitAtMarkers = [vip] {
    bool changed = false;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (!(m->ml_TypeBits & kCdTrackStart)) continue;
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
          // The marker must lie strictly inside; on an object's edge there is nothing to cut.
          if (o->ple_StartZeit < m->ml_Position && m->ml_Position < o->ple_EndZeit) {
            if (SplitObjectAt(vip, t, o, m->ml_Position, 0, 0) != nullptr) changed = true;
            // At most one object per track is cut at a marker, and the walk ends there because the
            // split has just changed the list.
            break;
          }
        }
      }
    }
    return changed;
  };
  if (splitAtMarkers()) return;
  // Tested before the markers are removed, so without a detector the user's markers stay.
  if (!GetLoudnessHooks().findStartMarkers) return;
  // No title borders yet: CD markers go, the detection sets new ones.
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m;) {
    // The successor is fetched first, since the entry may be freed below.
    MarkerListEntry* next = ListNextAs(m);
    if (m->ml_TypeBits & kCdTrackStart) {
      ListRemove(&m->node, &vip->pi_MarkerCount[0], kListIndexLists);
      FreeMarkerListEntry(m);
    }
    m = next;
  }
  GetLoudnessHooks().findStartMarkers(vip);
  splitAtMarkers();
}

int AdaptLoudness(ProjektInfo* vip) {
  if (vip == nullptr || vip->pi_Kind != kProjektVirtual) return 0;
  StopPlayback(17);
  if (const auto record = GetEffectSlotHooks().recordUsageEvent) record("RMS Normalization.fct");
  LoudnessSettings& settings = GetLoudnessSettings();
  if (!settings.noSplitQuestion && AnyLongObject(vip)) {
    int dontAsk = 0;
    const std::string text = ResString(kSplitTakesQuestionId, kSplitTakesQuestion);
    const int split = TwoReqText(text.c_str(), kSplitButtonId, kContinueButtonId, &dontAsk, 0);
    // The wish not to be asked again is kept whichever button was pressed.
    if (dontAsk) settings.noSplitQuestion = true;
    if (split == 1) SplitTakesAtTitles(vip);
  }
  ArrangementEditStep step;
  if (!step.Begin(vip)) return 0;

  // Every object to full scale first.
  for (PlayListEntry* o : Objects(vip)) {
    if (!IsUsableObjectSource(o)) continue;
    double peak = MeasureObjectPeak(vip, o, 1, 0);
    // A peak of zero would divide by zero; 1.0 leaves the gain as it is. A peak of 0.5 doubles it,
    // up to the gain limit.
    if (peak <= 0.0) peak = 1.0;
    o->ple_Gain = LimitedGain(o->ple_Gain / peak);
    o->ple_Changed = 1;
  }

  // A flag left at zero by an earlier run would end the loop below before its first object.
  ProcessRunFlag.store(1);
  bool rose = false;
  for (PlayListEntry* o : Objects(vip)) {
    if (!Running()) break;
    if (!IsUsableObjectSource(o)) continue;
    const Windows w = WindowsOf(o);
    const double gain = o->ple_Gain / static_cast<double>(kObjectGainUnity);
    long double rms = MeasureObjectRms(o->ple_SI, w.start, w.frames, gain);
    // The louder window counts, so a quiet passage in one of them does not make the object rise
    // too far.
    if (w.two) rms = std::max(rms, MeasureObjectRms(o->ple_SI, w.secondStart, w.frames, gain));
    // A cancelled measurement covers only part of its window, so it is dropped and this object
    // keeps its peak gain.
    if (!Running()) break;
    // A silent window has no level to move towards.
    if (!(rms > 0.0L)) continue;
    const double db = 20.0 * std::log10(static_cast<double>(rms));
    // Moves only a share of the distance in dB; 0.05 is the 1/20 that turns dB into a factor. If
    // the share were 0.5, the target -14 dB and the level -20 dB, the object would rise by 3 dB, a
    // factor of about 1.41.
    const double f = std::pow(10.0, 0.05 * kLoudnessShare * (kLoudnessTargetDb - db));
    o->ple_Gain = LimitedGain(f * o->ple_Gain);
    o->ple_Changed = 1;
    NotifyObjectChanged(vip, o, kObjectChangedGain);
    ++vip->pi_ChangeCount;
    if (f > 1.0) rose = true;
  }
  // Raised again after a possible cancellation. The gains set until then stay and are committed as
  // one step.
  ProcessRunFlag.store(1);

  // Louder titles could clip: the master dynamics limit them.
  if (rose) {
    CAudioEffect** holder = effects::GetMasterFxChain(vip, false);
    CAudioEffect* chain = holder != nullptr ? *holder : nullptr;
    SwitchOn(chain, kMasterMultibandDynamicsId);
    // The preset is applied only when the effect exists in the chain; without a master chain both
    // calls do nothing.
    if (CAudioEffect* dyn = SwitchOn(chain, kMasterDynamicsId)) dyn->ApplyPreset(0);
  }
  step.Commit({kObjectNormalisationTextId, "Object Normalisation"});
  return 1;
}

}  // namespace rx
