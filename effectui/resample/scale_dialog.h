#pragma once
// "ScaleTune": the keyboard of a scale set, a root and a type to choose,
// and the keys to toggle by hand. The caller's set is edited in place; its
// "edited" byte tells whether keys were toggled since the last root or
// type. Cancel puts both back as they were when the dialog opened.
// User-interface thread only.
#include <cstdint>

#include "effects/resample/scale_set.h"
#include "guikit/controls/cbeauty_dialog.h"

class CScaleTune : public rx::CBeautyDialog {
 public:
  enum : int { kTemplateId = 1109, kRoot = 181, kType = 801 };
  // The 19 keys: seven white, five black, the seven upper white ones.
  static constexpr int kKeys[19] = {2920, 126, 127, 128, 129, 130, 131, 121, 132, 133,
                                    134,  135, 2921, 2922, 2923, 2924, 2925, 2926, 2927};
  CScaleTune(ScaleSet* set, uint8_t* edited, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void ShowKeys();
  ScaleSet* set_;
  uint8_t* edited_;
  ScaleSet opened_;
  uint8_t openedEdited_ = 0;
};

// The semitone of key index 0..18.
[[nodiscard]] int ScaleKeySemitone(int keyIndex);
