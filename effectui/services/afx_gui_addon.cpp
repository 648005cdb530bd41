/*
 * Backs an effect's dialog with the services it shares with other effect dialogs: switching the
 * effect on for editing, redrawing the views that show it, holding a reference during an edit and
 * displaying latency. SetEffect and SetContext supply the effect and the owner that the other
 * methods work from; the context's kind decides which views are redrawn and whether latency is
 * shown at all. Latency is read from the working effect under a scoped reference, and ShowLatency
 * passes it through SetLatencyText to FormatLatency, which writes the control.
 */
#include "effectui/services/afx_gui_addon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "effects/framework/rack_support.h"
#include "effects/services/project_chains.h"
#include "engine/edit/arr_hooks.h"
#include "engine/playback/object_editor.h"
#include "engine/project/projects.h"
#include "guikit/framework/designer.h"
#include "engine/project/project_io.h"
#include "platform/ui/win/cwnd.h"

namespace {

// The framework keeps an effect off while this state flag is set.
constexpr uint32_t kHeldOff = 0x400000;

// The working effect with a reference of its own for a scope.
EffectRef Working(CAudioEffect* effect) { return EffectRef(effect ? effect->GetWorkingEffect(true) : nullptr); }

// Subclasses the dialog's item for a static the layout names.
bool SetupFromLayout(rx::CQV_Static* control, CWnd* dialog, rx::CQV_BeautyDialogDesigner* layout, const char* name,
                     int id) {
  // Both sides must agree: the layout has to map the name to this very id and the dialog has to
  // own the item. Otherwise nothing is subclassed and the caller decides what to hide.
  if (layout->GetControlId(name) != id || !dialog->GetDlgItem(id)) return false;
  rx::QVStaticInitData init;
  init.options = rx::QVS_OPT_SUBCLASS;
  return control->Setup(dialog, static_cast<UINT>(id), &init) != FALSE;
}

void Show(CWnd* dialog, int id, bool show) {
  if (CWnd* item = dialog->GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

AfxGuiAddonHooks& GetAfxGuiAddonHooks() {
  static AfxGuiAddonHooks hooks;
  return hooks;
}

CAFXGUIAddon::CAFXGUIAddon() {
  context_.reserved1 = -1;
  context_.reserved2 = -1;
}

// The edit reference is given back first, then the subclassed statics are destroyed if they ever
// got a window.
CAFXGUIAddon::~CAFXGUIAddon() {
  ReleaseEditReference();
  if (latency_.GetSafeHwnd()) latency_.DestroyWindow();
  if (label_.GetSafeHwnd()) label_.DestroyWindow();
}

// The first effect stays bound for the add-on's lifetime. Setting the same one again returns 0, a
// different one is refused with -2 and changes nothing.
int CAFXGUIAddon::SetEffect(CAudioEffect* effect) {
  if (!effect) return -2;
  if (!effect_) effect_ = effect;
  return effect == effect_ ? 0 : -2;
}

int CAFXGUIAddon::SetContext(const EffectDialogContext* context) {
  if (!context) return -2;
  // The structure is copied, but its project pointer still refers to a project that can close
  // later; RefreshOwnerViews therefore validates it on each call.
  context_ = *context;
  return 0;
}

// With no effect bound the answer is true.
bool CAFXGUIAddon::IsEffectOn() const { return !effect_ || effect_->IsOn(); }

bool CAFXGUIAddon::IsEditedEffectPlaying() const {
  const EffectRef working = Working(effect_);
  return working.get() && working.get()->HasFlag(EFFECT_LOCAL_PLAYING);
}

// An effect that is bypassed or held off by the framework stays off. The result is 0 either way,
// so it does not tell whether anything was switched.
int CAFXGUIAddon::SwitchOnForEdit(bool refresh) {
  if (effect_ && !effect_->IsOn() && !effect_->IsBypassed() && !effect_->HasFlag(kHeldOff)) {
    effect_->SetOn(true);
    if (refresh) RefreshOwnerViews();
  }
  return 0;
}

int CAFXGUIAddon::RefreshOwnerViews() {
  rx::ProjektInfo* project = context_.project;
  if (!project || !rx::IsValidVip(project)) return 0;
  AfxGuiAddonHooks& hooks = GetAfxGuiAddonHooks();
  switch (context_.kind) {
    case 2:
      rx::RedrawArrangement(project);
      rx::RefreshObjectEditor(nullptr);
      break;
    case 3:
      // A negative number names no track, so the indicator is skipped while the arrangement is
      // still redrawn. The hook is optional.
      if (context_.number >= 0 && hooks.updateTrackFxIndicator) hooks.updateTrackFxIndicator(project, context_.number);
      rx::RedrawArrangement(project);
      break;
    case 4:
      rx::UpdateMixerAll(project);
      break;
    default:
      break;
  }
  return 0;
}

// Whatever was held before is released first, so at most one reference is held at a time; passing
// null just drops it.
void CAFXGUIAddon::HoldEditReference(CAudioEffect* effect) {
  ReleaseEditReference();
  if (!effect) return;
  effect->AddReference();
  editReference_ = effect;
}

int CAFXGUIAddon::ReleaseEditReference() {
  // The add-on's own reference goes in every case; when it was the last
  // one the effect goes with it.
  if (editReference_) editReference_->Release();
  editReference_ = nullptr;
  editWords_[0] = editWords_[1] = 0;
  return 0;
}

int CAFXGUIAddon::ShowLatency(CWnd* dialog, rx::CQV_BeautyDialogDesigner* layout) {
  if (!dialog || !layout || !dialog->GetDlgItem(kLatencyId)) return -2;
  if (!rx::effects::IsValidEffectContextKind(context_.kind)) {
    Show(dialog, kLatencyId, false);
    Show(dialog, kLatencyLabelId, false);
    return -2;
  }
  if (latency_.GetSafeHwnd()) {
    Show(dialog, kLatencyLabelId, false);
    return -2;
  }
  // A layout without the latency control is no error: both items are hidden and the result is 0.
  if (!SetupFromLayout(&latency_, dialog, layout, kLatencyName, kLatencyId)) {
    Show(dialog, kLatencyId, false);
    Show(dialog, kLatencyLabelId, false);
    return 0;
  }
  int32_t latency = kUnknownLatency;
  {
    const EffectRef working = Working(effect_);
    if (CAudioEffect* w = working.get()) {
      latency = w->GetReportedLatency(true);
      // The reported value is preferred. The effect is queried directly only when that value is
      // unknown and the effect is not playing.
      if (latency == kUnknownLatency && !w->HasFlag(EFFECT_LOCAL_PLAYING)) {
        TAFXLatencyQuery query;
        latency = w->GetLatency(&query);
      }
    }
  }
  // The label is optional: if it cannot be set up, the number is shown without it.
  const bool label = SetupFromLayout(&label_, dialog, layout, kLatencyLabelName, kLatencyLabelId);
  Show(dialog, kLatencyId, true);
  if (label) Show(dialog, kLatencyLabelId, true);
  SetLatencyText(latency);
  return 0;
}

int CAFXGUIAddon::SetLatencyText(int32_t latency) {
  if (!latency_.GetSafeHwnd()) return -2;
  return FormatLatency(latency, nullptr, 0);
}

int CAFXGUIAddon::FormatLatency(int32_t latency, char* text, int size) {
  char formatted[48] = "???";
  int result = 0;
  if (latency == kUnknownLatency) {
    const EffectRef working = Working(effect_);
    if (working.get())
      latency = working.get()->GetReportedLatency(true);
    else
      result = -2;
  }
  // A latency the working effect still does not know shows as none.
  if (result == 0) FormatLatencyText(latency < 0 ? -1 : latency, formatted, sizeof formatted);
  // A caller's buffer takes precedence and gets the text with a leading space, cut to its size;
  // the control is then left alone. SetLatencyText passes no buffer and so reaches the control.
  if (text && size > 0) {
    std::snprintf(text, static_cast<size_t>(size), " %s", formatted);
  } else if (latency_.GetSafeHwnd()) {
    latency_.SetText(formatted);
  }
  return result;
}

// Claims no message, so the dialog goes on with its own handling; the flag pointer may be null.
int CAFXGUIAddon::PreTranslateHook(const void*, bool* handled) {
  if (handled) *handled = false;
  return 0;
}
