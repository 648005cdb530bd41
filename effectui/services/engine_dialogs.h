#pragma once
// The one factory the engines ask for their dialogs. Each dialog family
// registers the maker of its slot at start (the enhancer's, the FFT
// processor's...), so families install and remove themselves without
// taking each other's dialogs away. User-interface thread.
#include <cstdint>

#include "effects/dsp/dsp_engine.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

// Makes the dialog of one slot for `engine`; null when it cannot.
using EngineDialogMaker = EngineDialog* (*)(CDSPEngine* engine);

// Sets the maker of a slot (null removes it) and installs the factory into
// the engines; returns the maker it replaced. With no maker left the
// engines have no dialogs again.
EngineDialogMaker RegisterEngineDialogMaker(EngineDialogSlot slot, EngineDialogMaker maker);
// The factory the engines call: the slot's maker, or null.
EngineDialog* MakeEngineDialog(EngineDialogSlot slot, CDSPEngine* engine);

// The engine's hold on a modal effect dialog: the dialog (made with its
// engine) takes the effect, the project and the caller's codes before it
// runs. `Dialog` offers SetEffect, SetOpening, DoModal and kTemplateId.
template <class Dialog>
class ModalEngineDialog : public EngineDialog {
 public:
  explicit ModalEngineDialog(CDSPEngine* engine) : dialog_(engine) {}
  bool HasWindow() const override { return dialog_.GetSafeHwnd() != nullptr; }
  bool IsVisible() const override { return HasWindow() && IsWindowVisible(dialog_.GetSafeHwnd()) != 0; }
  void ConfirmOk() override {
    if (HasWindow()) SendMessage(dialog_.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  void DestroyWindow() override {
    if (HasWindow()) EndDialog(dialog_.GetSafeHwnd(), IDCANCEL);
  }
  bool AttachEffect(CAudioEffect* effect) override {
    if (effect_ == nullptr) effect_ = effect;
    dialog_.SetEffect(effect_);
    return true;
  }
  int DoModal() override {
    dialog_.SetOpening(project_, caller_ >= 0 ? caller_ : 0, second_);
    return dialog_.DoModal() == IDOK ? 1 : 2;
  }
  int32_t TemplateId() const override { return Dialog::kTemplateId; }
  void SetProject(rx::ProjektInfo* p) override { project_ = p; }
  rx::ProjektInfo* Project() const override { return project_; }
  void SetCaller(int32_t code, int32_t second) override {
    caller_ = code;
    second_ = second;
  }
  int32_t CallerCode() const override { return caller_; }

 private:
  mutable Dialog dialog_;
  CAudioEffect* effect_ = nullptr;
  rx::ProjektInfo* project_ = nullptr;
  int32_t caller_ = -1, second_ = -1;
};
