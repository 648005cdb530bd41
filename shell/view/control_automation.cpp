#include "shell/view/control_automation.h"

#include <algorithm>

#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"
#include "shell/view/envelope_edit.h"

namespace rx {
namespace {

void AddValuePoint(SampleInfo* track, int64_t position, int32_t value, int n) {
  if (RubberListEntry* p = AddTrackEnvelopePoint(track, position, value, 0, n, false)) RemoveRedundantPoint(track, p, n);
}

}  // namespace

int WriteEnvelopeFromControl(const ControlWriteState* state, ProjektInfo* project, SampleInfo* track, int32_t value,
                             int64_t lastPosition, int64_t position, int n) {
  if (state == nullptr || project == nullptr || track == nullptr || n < 0 || n > 3) return 0;
  const int64_t w = std::max<int64_t>(state->interval, 0);
  const int64_t rate = std::max(project->pi_Rate, 0);
  // The release time: how long after the last write the old curve returns.
  const int64_t release = static_cast<int64_t>(Settings().VisualizerTimeOutMuteSendingMillis) * rate / 1000;
  const bool heldSpan = GetOptionValue(kOptionHeldSpanAutomation) != 0;
  const int64_t r1 = state->passStart, r2 = state->passEnd;
  if (position < lastPosition + 2 * w && position - lastPosition > std::min(w / 2, rate / 10)) {
    int64_t end = position + release;
    if (heldSpan) {
      end = r2;
      if (position <= state->heldStart && state->heldEnd + w >= position) end = state->heldEnd + w;
      end = std::min(end, r2);
    }
    // What the control passed over goes; the curve from `end` on stays.
    RemoveEnvelopePoints(project, track, end, lastPosition, n, kEnvRemoveKeepCurve);
    AddValuePoint(track, position, value, n);
    if (heldSpan && end - release > position && end < r2) AddValuePoint(track, end - release, value, n);
    (void)RefreshProjectWindow(project, 3);
    return 1;
  }
  if (position < lastPosition && state->playSpeed > 0.5 && position >= r1 && position <= r2 &&
      lastPosition - w >= r1 && lastPosition - w <= r2) {
    // The transport jumped back to the pass's start: the pass's head is
    // written again from there.
    RemoveEnvelopePoints(project, track, r1, position, n, 0);
    AddValuePoint(track, r1, value, n);
    AddValuePoint(track, position, value, n);
    (void)RefreshProjectWindow(project, 3);
    return 2;
  }
  return 0;
}

}  // namespace rx
