#include "io/mixer/strip_fx_dialog.h"

#include <cstring>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/kernel_records.h"
#include "engine/mixing/track_eq_edit.h"
#include "io/mixer/project_mixer.h"

namespace rx {

namespace {

// What a dialog of the strip sets: the settings words the user edits, not
// the running words the mix writes, nor the slot's switch, which the
// opening turns on whether the dialog then ends with OK or Cancel.
struct Heard {
  EqBand bands[4]{};
  float outputGain = 0;
  float echoDelay = 0;
  int32_t echoWords[5]{};
  float hall[2]{};
  float dynamics[6]{};
  int32_t dynamicsWords[3]{};

  bool operator==(const Heard& o) const {
    return std::memcmp(bands, o.bands, sizeof bands) == 0 &&
           outputGain == o.outputGain && echoDelay == o.echoDelay && hall[0] == o.hall[0] && hall[1] == o.hall[1] &&
           std::memcmp(echoWords, o.echoWords, sizeof echoWords) == 0 &&
           std::memcmp(dynamics, o.dynamics, sizeof dynamics) == 0 &&
           std::memcmp(dynamicsWords, o.dynamicsWords, sizeof dynamicsWords) == 0;
  }
};

Heard HeardOf(const SampleInfo* t) {
  Heard h;
  const TrackMixSettings& m = t->si_MixSettings;
  const ChannelEq eq = LatestTrackEq(t);
  std::memcpy(h.bands, eq.bands, sizeof h.bands);
  h.outputGain = eq.outputGain;
  h.echoDelay = m.echo.delayMs;
  // The delay in samples follows the milliseconds whenever the buffer is
  // prepared, an opening included.
  const int32_t echo[5] = {m.echo.feedback, m.echo.mode, m.echo.wet, m.echo.dry,
                           static_cast<int32_t>(m.echo.flags & (kEchoCrossChannel | kEchoDryLinked))};
  std::memcpy(h.echoWords, echo, sizeof echo);
  h.hall[0] = m.reverb.roomSize;
  h.hall[1] = m.reverb.damping;
  const DynamicsState& d = m.dynamics;
  const float dyn[6] = {d.Attack, d.Release, d.Threshold, d.Ratio, d.Gate, d.Gain};
  std::memcpy(h.dynamics, dyn, sizeof dyn);
  const int32_t words[3] = {d.Distortion, d.DistDB, d.Type};
  std::memcpy(h.dynamicsWords, words, sizeof words);
  return h;
}

}  // namespace

int OpenStripFxDialog(ProjektInfo* p, SampleInfo* t, int slot, uint32_t flags) {
  if (!p || !t) return 0;
  (void)HoldStateBefore(p);
  const Heard before = HeardOf(t);
  const int result = OpenTrackFxDialog(p, t, slot, flags, nullptr);
  if (!(HeardOf(t) == before)) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
  return result;
}

}  // namespace rx
