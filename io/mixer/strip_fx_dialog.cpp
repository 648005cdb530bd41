#include "io/mixer/strip_fx_dialog.h"

#include <algorithm>
#include <cstring>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/kernel_records.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/core/lists.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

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

constexpr int kSlotEq = 2, kSlotEcho = 39, kEqGainKnob = 203;

double EqGainPosition(float db) { return std::clamp((double(db) / 0.2 + 100.0) / 200.0, 0.0, 1.0); }

// After the EQ dialog: a change of the three lowest bands reaches the
// tracks whose gain knobs are linked with this track's, as a turn of the
// knob carries it (the band at the top has no such link). The knob stands
// at the band's old gain while its partners take their reference.
void ReapplyLowEqLinks(ProjektInfo* p, SampleInfo* t, const EqBand (&before)[4]) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m) return;
  int index = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s && s != t; s = ListNextAs(s)) ++index;
  if (size_t(index) >= m->strips.size()) return;
  const ChannelEq now = LatestTrackEq(t);
  for (int column = 0; column < 3; ++column) {
    SctrlSlider* knob = SctrlAsSlider(SctrlFindControl(m->strips[size_t(index)].get(), kEqGainKnob, index, column));
    if (!knob || knob->sc_link == 0 || now.bands[column].gain == before[column].gain) continue;
    knob->sc_value = EqGainPosition(before[column].gain);
    SctrlCaptureLinkReference(&m->window, knob->sc_link, false);
    knob->sc_value = EqGainPosition(now.bands[column].gain);
    SctrlPropagateLink(knob, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
    SctrlInvalidate(knob);
  }
}

}  // namespace

int OpenStripFxDialog(ProjektInfo* p, SampleInfo* t, int slot, uint32_t flags) {
  if (!p || !t) return 0;
  (void)HoldStateBefore(p);
  const Heard before = HeardOf(t);
  const bool echoWasOn = (t->si_MixSettings.echo.flags & kEchoOn) != 0;
  const int result = OpenTrackFxDialog(p, t, slot, flags, nullptr);
  if (slot == kSlotEq) ReapplyLowEqLinks(p, t, before.bands);
  // The opening switches the echo on so that the edit is heard; an echo
  // dialog left without a change (Cancel, Escape) puts the switch back, or
  // a look at the settings would leave the track echoing.
  if (slot == kSlotEcho && !echoWasOn && HeardOf(t) == before) (void)SwitchTrackFx(p, t, kSlotEcho, kFxOff, nullptr);
  if (!(HeardOf(t) == before)) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
  return result;
}

}  // namespace rx
