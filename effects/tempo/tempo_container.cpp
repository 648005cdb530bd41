/*
 * Keeps a tempo/pitch effect and a resampler in one chain and lets a selection parameter decide
 * which of them works. A change of that parameter ends in ApplyPendingChanges, which switches one
 * member off, marks it as left, and passes its tempo to the other if that one was left earlier.
 * The accessor holds a plain pointer to a container it does not own and drives it through the
 * general effect interface. Its setters write to the members directly, while its select and resync
 * methods go through the selection.
 */
#include "effects/tempo/tempo_container.h"

#include <cmath>
#include <new>
#include <vector>

#include "effects/framework/effdlg_registry.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/project_chains.h"
#include "engine/playback/object_editor.h"

namespace {

constexpr float kTolerance = 1e-6f;
// Set on the member that is switched away from and cleared when it returns, so a tempo is handed
// over once per switch and not each time the same selection is applied.
constexpr uint32_t kLeftMember = 0x80;  // the member stepped aside for the other

bool Near(float a, float b) { return std::fabs(a - b) < kTolerance; }

// Accepts null, so FindEffect results can be passed straight in, and calls SetOn only for a real
// change.
void SwitchOn(CAudioEffect* e, bool on) {
  if (e && e->IsOn() != on) e->SetOn(on);
}

}  // namespace

CTempoPitchResampleEffContainer::CTempoPitchResampleEffContainer(const TAFXStreamInfo* stream)
    : CAudioEffChain(0, 0x3 | 0x100, stream) {
  SetEffectIdField(150);
  // The selection parameter must exist before ApplyPendingChanges reads it below.
  DefineParameters();
  for (AudioEffectId id : {kTempoPitchId, kResamplerId}) {
    TAFXStreamInfo info = GetStreamInfo();
    if (CAudioEffect* member = CreateAudioEffect(id, &info, 0)) AppendEffect(member);
  }
  // Switches the unselected member off and marks it as left. The selected one has no mark yet, so
  // it keeps the settings it was created with.
  ApplyPendingChanges(0, 1);
}

void CTempoPitchResampleEffContainer::MakeDialogLink() {
  if (dialogLink_) return;
  dialogLink_.reset(new (std::nothrow) TempoPitchDialogLink);
  // The link points back without owning; the container owns the link, so both end together.
  if (dialogLink_) dialogLink_->container = this;
}

int CTempoPitchResampleEffContainer::OpenDialog(EffectDialogContext* context) {
  MakeDialogLink();
  if (!dialogLink_) return 3;
  // 2 only when the user ended the dialog with OK; a cancelled dialog or
  // none at all leaves the effect as it was.
  const int result = OpenRegisteredEffectDialog(this, context);
  return result == 1 || result == 2 ? 2 : 3;
}

int CTempoPitchResampleEffContainer::DefineParameters() {
  MakeDialogLink();
  TAFXStreamInfo info = GetStreamInfo();
  // Made only to learn whether the tempo/pitch effect can be created here, and released again. If
  // it cannot, the selection starts at 1, the resampler.
  CAudioEffect* trial = CreateAudioEffect(kTempoPitchId, &info, 0);
  AddParameter(kEffectSelectionParameter, "effect selection", 0.0f, 1.0f, trial ? 0.0f : 1.0f, 0);
  if (trial) trial->Release();
  const int32_t ids[] = {kTempoPitchId, kResamplerId};
  SetIdList(ids, 2);
  return 0;
}

int CTempoPitchResampleEffContainer::SetProperty(int key, int32_t value) {
  // These two keys go to each member as well as to the base class; other keys go to the base class
  // alone.
  if (key == 4 || key == 5) {
    MemberLockScope members(this);
    for (int i = 0; i < GetMemberCount(); ++i)
      if (CAudioEffect* m = MemberAt(i)) m->SetProperty(key, value);
  }
  return CAudioEffChain::SetProperty(key, value);
}

int CTempoPitchResampleEffContainer::OnParametersChanged(int32_t id) {
  if (id != kEffectSelectionParameter) return 1;
  // Not playing, the switch is applied at once; while the container plays
  // it waits for the effect lock, so that no block runs half through it.
  ApplyParameterChanges(1);
  if (HasFlag(EFFECT_LOCAL_PLAYING)) {
    EffectLockScope lock(this, 29);
    FlushParameterChanges();
  }
  return 1;
}

// Removes both members or neither. With one member off and the other audible, one of two is idle,
// so 2 is returned and the chain stays as it is.
int CTempoPitchResampleEffContainer::RebuildChain(uint32_t) {
  // Gathered under the member lock but removed after it is released, so RemoveEffect is not called
  // with the lock held by this scope.
  std::vector<CAudioEffect*> idle;
  int count = 0;
  {
    MemberLockScope members(this);
    count = GetMemberCount();
    for (int i = 0; i < count; ++i) {
      CAudioEffect* m = MemberAt(i);
      if (!m) continue;
      if (m->GetEffectClass() == AFX_CLASS_CHAIN) return -1;
      if (!m->IsOn() || !m->HasAudibleSetting(0)) idle.push_back(m);
    }
  }
  // An empty slot counts as a member but never as idle, so it too prevents the removal.
  if (static_cast<int>(idle.size()) != count) return count;
  for (CAudioEffect* m : idle) RemoveEffect(m, true);
  return GetMemberCount();
}

// Switching from a tempo/pitch member whose parameter 0 is 0.8 turns that member off and marks it.
// A resampler marked earlier then takes 0.8 as its factor, and its equivalent in semitones as
// parameter 1. If the leaving member does not exist, the tempo handed over is 1.
int CTempoPitchResampleEffContainer::ApplyPendingChanges(uint32_t, uint32_t option) {
  if (!(option & 1)) return 0;
  const bool resample = GetParameterValueById(kEffectSelectionParameter) > kTolerance;
  CAudioEffect* leaving = FindEffect(resample ? kTempoPitchId : kResamplerId, 0);
  CAudioEffect* coming = FindEffect(resample ? kResamplerId : kTempoPitchId, 0);
  float tempo = 1.0f;
  if (leaving) {
    SwitchOn(leaving, false);
    tempo = leaving->GetParameterValueById(0);
    leaving->AddCapabilityFlags(kLeftMember);
  }
  // Without the mark the member was not switched away from before, and its own settings must not
  // be overwritten.
  if (!coming || !coming->HasCapability(kLeftMember)) return 0;
  coming->SetParameterValueById(0, tempo);
  // A ratio of 0 or below has no value in semitones.
  if (resample && coming->FindParameterIndex(1) >= 0 && tempo > 0.0f)
    coming->SetParameterValueById(1, static_cast<float>(rx::PitchRatioToSemitones(tempo)));
  // Decided after the tempo has arrived, since that value may be what makes the setting audible; a
  // neutral member stays off.
  SwitchOn(coming, coming->HasAudibleSetting(0));
  coming->SetBypass(false);
  coming->RemoveCapabilityFlags(kLeftMember);
  return 0;
}

namespace {
CAudioEffect* MakeContainer(AudioEffectId, const TAFXStreamInfo* stream) {
  return new (std::nothrow) CTempoPitchResampleEffContainer(stream);
}
}  // namespace

void RegisterTempoPitchEffects() { RegisterAudioEffectConstructor(150, MakeContainer); }

// The result belongs to the container and is null for an unknown number or an absent member.
CAudioEffect* TempoPitchResampleAccess::GetMemberEffect(int which) const {
  if (!container_) return nullptr;
  switch (which) {
    case 0: return container_->FindEffect(kTempoPitchId, 0);
    case 1: return container_->FindEffect(kResamplerId, 0);
    case -1: return GetActiveEffect();
    default: return nullptr;
  }
}

// Only values within the tolerance of 0 or 1 name a member; 0.5 gives null.
CAudioEffect* TempoPitchResampleAccess::GetActiveEffect() const {
  if (!container_) return nullptr;
  const float v = container_->GetParameterValueById(kEffectSelectionParameter);
  if (Near(v, 0.0f)) return container_->FindEffect(kTempoPitchId, 0);
  if (Near(v, 1.0f)) return container_->FindEffect(kResamplerId, 0);
  return nullptr;
}

// The commit comes first because it hands the tempo over and may leave the resampler off when its
// setting is inaudible. The switches afterwards turn it on regardless, and also put things right
// when the selection already stood at 1.
void TempoPitchResampleAccess::SelectResample() {
  if (!container_) return;
  if (container_->GetParameterValueById(kEffectSelectionParameter) < 0.5f) {
    container_->SetParameterValueById(kEffectSelectionParameter, 1.0f, false);
    container_->CommitParameterChanges(0, 1);
  }
  SwitchOn(container_->FindEffect(kTempoPitchId, 0), false);
  SwitchOn(container_->FindEffect(kResamplerId, 0), true);
}

bool TempoPitchResampleAccess::SelectTempoPitch() {
  if (!container_) return false;
  if (container_->GetParameterValueById(kEffectSelectionParameter) > 0.5f) {
    container_->SetParameterValueById(kEffectSelectionParameter, 0.0f, false);
    container_->CommitParameterChanges(0, 1);
  }
  SwitchOn(container_->FindEffect(kResamplerId, 0), false);
  SwitchOn(container_->FindEffect(kTempoPitchId, 0), true);
  return container_->IsOn(1);
}

// Does nothing unless `selection` is the one in force. keptParameters may be at most 2, the size
// of the array that holds the values.
void TempoPitchResampleAccess::Resync(float selection, int32_t selectedId, int32_t otherId, int keptParameters) {
  if (!container_ || !Near(container_->GetParameterValueById(kEffectSelectionParameter), selection)) return;
  CAudioEffect* selected = container_->FindEffect(selectedId, 0);
  CAudioEffect* other = container_->FindEffect(otherId, 0);
  if (other && other->IsOn()) {
    // Applying the selection hands the other member's factor over; the
    // selected member's own settings (tempo, and pitch for the tempo/pitch
    // member) are what the user chose.
    float kept[2] = {1.0f, 0.0f};
    // Saved before the selection is applied and written back after it. If the selected member has
    // tempo 1.2 and the other 0.8, the hand-over may write 0.8, and the loop below restores 1.2.
    for (int i = 0; selected && i < keptParameters; ++i) kept[i] = selected->GetParameterValueById(i);
    container_->OnParametersChanged(kEffectSelectionParameter);
    for (int i = 0; selected && i < keptParameters; ++i) selected->SetParameterValueById(i, kept[i], true);
  }
  if (selected && !selected->IsOn() && selected->HasAudibleSetting(0))
    container_->OnParametersChanged(kEffectSelectionParameter);
}

void TempoPitchResampleAccess::ResyncTempoPitchSelection() { Resync(0.0f, kTempoPitchId, kResamplerId, 2); }

void TempoPitchResampleAccess::ResyncResampleSelection() { Resync(1.0f, kResamplerId, kTempoPitchId, 1); }

rx::PlayListEntry* TempoPitchResampleAccess::FindObjectOfActiveEffect(rx::ProjektInfo* project) const {
  CAudioEffect* active = GetActiveEffect();
  // Members inside the container are searched for, never made.
  return active ? rx::effects::FindObjectWithEffect(active, project, 0x100 | 0x40, nullptr, 0) : nullptr;
}

// Bit 1 of flags also makes the member heard, switching it on and lifting a bypass; without it
// only the value is set.
void TempoPitchResampleAccess::SetEffectParameter(int which, int32_t parameterId, float value, uint32_t flags) {
  CAudioEffect* e = GetMemberEffect(which);
  if (!e) return;
  e->SetParameterValueById(parameterId, value, true);
  if (flags & 1) {
    SwitchOn(e, true);
    if (e->IsOn() && e->IsBypassed()) e->SetBypass(false);
  }
}

// A factor of 1.25 is stored as 0.8, and GetTempoFactor turns it back into 1.25. The check for 0
// comes first to avoid dividing by it.
void TempoPitchResampleAccess::SetTempoFactor(int which, float x, uint32_t flags) {
  if (Near(x, 0.0f)) x = 1.0f;
  SetEffectParameter(which, 0, 1.0f / x, flags);
}

float TempoPitchResampleAccess::GetEffectParameter(int which, int32_t parameterId) const {
  CAudioEffect* e = GetMemberEffect(which);
  return e ? e->GetParameterValueById(parameterId) : 0.0f;
}

// An absent member reads as 0 and so gives the neutral factor 1.
float TempoPitchResampleAccess::GetTempoFactor(int which) const {
  const float v = GetEffectParameter(which, 0);
  return Near(v, 0.0f) ? 1.0f : 1.0f / v;
}
