#include "engine/periphery/view_effects.h"

#include <algorithm>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/range_commands.h"
#include "engine/output/mixdown_commands.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/transport.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"

namespace rx::periphery {

namespace {

bool IsView(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0;
}

// The effects that sound now: switched on and not bypassed.
std::vector<CAudioEffect*> SoundingEffects(CAudioEffect* chain) {
  std::vector<CAudioEffect*> on;
  MemberLockScope members(chain);
  for (const int32_t id : kAppliedEffectIds) {
    CAudioEffect* e = chain->FindEffect(id, 8);
    if (e != nullptr && e->IsOn() && !e->IsBypassed() && std::find(on.begin(), on.end(), e) == on.end())
      on.push_back(e);
  }
  return on;
}

}  // namespace

int ApplyMasterEffectsToView(ProjektInfo* view) {
  if (!IsView(view) || view->pi_Length <= 0) return 0;
  CAudioEffect** holder = effects::GetMasterFxChain(view, false);
  if (holder == nullptr || *holder == nullptr || !(*holder)->IsOn() || (*holder)->IsBypassed()) return 0;
  const std::vector<CAudioEffect*> sounding = SoundingEffects(*holder);
  if (sounding.empty()) return 0;
  // The mix is rendered as the play's 16-bit stereo blocks; a render of
  // another format cannot take them.
  const ProjektInfo* wave = GetLinkedWaveProjekt(view);
  const SampleInfo* first = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (first == nullptr) return 0;
  if ((first->si_Channels < 2 && ListNextAs(first) == nullptr) || first->si_Bits != 16) {
    ShowMessageText(kApplyNeeds16BitStereoText, 0x30);
    return 0;
  }
  (void)StopPlayback(17);  // as every destructive effect stops it
  const RangeInfo kept = view->pi_RangeInfo;
  int64_t left = std::min(kept.ri_Left, kept.ri_Right), right = std::max(kept.ri_Left, kept.ri_Right);
  if (left == right) {
    left = 0;
    right = view->pi_Length;
  }
  right = std::min(right, view->pi_Length);
  if (right <= left) return 0;
  // The render holds the objects' own sound; the view plays it in their
  // place, through the same chain, so mixing the range into it writes what
  // was heard. Each block is read before its place is written, and the
  // chain's look-ahead only reads further on.
  RenderedRange r;
  if (!RenderRangeToNewWave(view, kRenderWriteProtected | kRenderAlways, &r, left, right) || r.source == nullptr ||
      r.end - r.start != right - left)
    return 0;
  view->pi_RangeInfo.ri_Left = left;
  view->pi_RangeInfo.ri_Right = right;
  const int mixed = MixRangeIntoWaveProject(view, r.source, r.start);
  view->pi_RangeInfo = kept;
  // The lane draws the render's overview.
  BuildAllPeaks(r.source, r.start, r.end - r.start);
  // Heard once, kept once: what is in the material now is not applied again.
  if (mixed)
    for (CAudioEffect* e : sounding) (void)e->SetSwitchBits(0x2);
  // A stopped mix leaves what it wrote: the step is taken all the same, so
  // that Undo gives the material back either way.
  ++view->pi_ChangeCount;
  CreateUndoProjekt(view, kEffectActionTextId, 0, 0, 0);
  return mixed ? 1 : 0;
}

}  // namespace rx::periphery
