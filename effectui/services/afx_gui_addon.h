#pragma once
// What the effect dialogs of the rack share: the effect a dialog edits and
// where it lives (an object, a track or the master of an arrangement),
// switching it on when the user edits it, refreshing the views of its
// owner, and the latency of the effect in samples shown in two statics.
// User-interface thread.
#include <cstdint>
#include <functional>

#include "effects/framework/audio_effect.h"
#include "guikit/controls/static.h"

class CWnd;
namespace rx {
class CQV_BeautyDialogDesigner;
}

// The views the add-on refreshes that live above it; the shell installs
// them. Empty ones are skipped. (The object editor installs its own refresh,
// RefreshObjectEditor.)
struct AfxGuiAddonHooks {
  std::function<void(rx::ProjektInfo*, int32_t track)> updateTrackFxIndicator;
};
AfxGuiAddonHooks& GetAfxGuiAddonHooks();

class CAFXGUIAddon {
 public:
  // Control ids and designer names of the latency statics.
  static constexpr int kLatencyId = 4663;
  static constexpr int kLatencyLabelId = 4675;
  static constexpr const char* kLatencyName = "IDC_ST_LATENCY";
  static constexpr const char* kLatencyLabelName = "IDC_ST_LATENCY_LABEL";
  // A latency not known yet.
  static constexpr int32_t kUnknownLatency = -4;

  CAFXGUIAddon();
  virtual ~CAFXGUIAddon();
  CAFXGUIAddon(const CAFXGUIAddon&) = delete;
  CAFXGUIAddon& operator=(const CAFXGUIAddon&) = delete;

  // The first effect given stays: 0 for it, -2 for null or another one.
  int SetEffect(CAudioEffect* effect);
  // -2 for null, else 0.
  int SetContext(const EffectDialogContext* context);
  // True without an effect.
  [[nodiscard]] bool IsEffectOn() const;
  [[nodiscard]] bool IsEditedEffectPlaying() const;
  // An effect the user edits while it is off (and not bypassed, and not
  // held off by the framework) is switched on; refresh then redraws its
  // owner. 0.
  int SwitchOnForEdit(bool refresh);
  int RefreshOwnerViews();
  // Holds one more reference of the effect while the dialog needs it.
  void HoldEditReference(CAudioEffect* effect);
  // Lets the edit reference go (the effect too when it was the last). 0.
  int ReleaseEditReference();
  // 0, or -2: no dialog, no layout, no control 4663 in the dialog, no
  // context that has a latency, or the statics shown already.
  int ShowLatency(CWnd* dialog, rx::CQV_BeautyDialogDesigner* layout);
  // Writes the latency text into the latency static when it has a window:
  // 0 written, -2 not.
  int SetLatencyText(int32_t latency);
  // "N smpl", "-----" for none, "???" when unknown; into `text` (a space
  // first, cut to size and terminated) when given, else into the static.
  // -2 when the latency is unknown and there is no working effect.
  int FormatLatency(int32_t latency, char* text = nullptr, int size = 0);
  // The dialogs offer every message here first; none is handled.
  int PreTranslateHook(const void* message, bool* handled);

  CAudioEffect* effect() const { return effect_; }
  const EffectDialogContext& context() const { return context_; }
  rx::CQV_Static& latencyStatic() { return latency_; }
  rx::CQV_Static& latencyLabel() { return label_; }

 private:
  CAudioEffect* effect_ = nullptr;
  EffectDialogContext context_;
  CAudioEffect* editReference_ = nullptr;
  int32_t editWords_[2] = {0, 0};
  rx::CQV_Static latency_;
  rx::CQV_Static label_;
};
