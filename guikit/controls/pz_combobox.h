#pragma once
// A combo box whose items can be disabled: a disabled item is shown grey
// and cannot be chosen (with style 0x10 a choice of one returns to the last
// valid choice). The parent hears PZCBN_SELECTED when the user chooses an
// enabled item.
//
// User-interface thread only.
#include "platform/ui/ctl/afxctl.h"

namespace rx {

enum : UINT {
  kPZCB_DisableableText = 0x1,
  kPZCB_Bitmaps = 0x2,
  kPZCB_RevertDisabled = 0x10,
};
// Item data bit: the item is enabled.
inline constexpr uintptr_t kPZCB_ItemEnabled = 0x10000000;
// Sent to the parent: wParam the chosen index, lParam 0.
inline constexpr UINT PZCBN_SELECTED = 0x55E;

class PZ_ComboBox : public CComboBox {
 public:
  explicit PZ_ComboBox(UINT style = kPZCB_DisableableText | kPZCB_RevertDisabled) : style_(style) {}

  // Subclasses the dialog item.
  BOOL Attach(UINT ctrlId, CWnd* dialog) { return SubclassDlgItem(ctrlId, dialog); }
  // Adds an enabled text item; its index.
  int AddEnabledString(const char* text);
  // Bitmap mode: adds an enabled item showing the bitmap (the combo box
  // does not own it) and the text (none for null); every item and the
  // selection field become the largest bitmap's height + 6 high. The new
  // index, or the combo box's error code.
  int AddBitmapItem(HBITMAP bitmap, const char* text);
  [[nodiscard]] HBITMAP ItemBitmap(int index) const;
  [[nodiscard]] SIZE LargestBitmap() const { return SIZE{largestWidth_, largestHeight_}; }
  void EnableItem(int index, BOOL enable);
  // Items at or beyond the count count as enabled.
  [[nodiscard]] virtual BOOL IsItemEnabled(int index) const;
  virtual int SetCurSel(int index);
  [[nodiscard]] int LastValidIndex() const { return lastValid_; }
  [[nodiscard]] UINT Style() const { return style_; }

  // The user's choice as the combo reports it (CBN_SELCHANGE): a disabled
  // item is refused (back to the last valid choice with style 0x10), an
  // enabled one becomes the last valid choice and is told to the parent.
  // TRUE when the choice stands.
  BOOL OnUserSelection();

  // Owner-drawn text items: a disabled item is drawn grey and never
  // highlighted.
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  // Bitmap mode: the largest bitmap's size + 2 each way.
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;

 protected:
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  UINT style_;
  int lastReported_ = -1;
  int lastValid_ = -1;
  int largestWidth_ = 0, largestHeight_ = 0;
  void DrawBitmapItem(DRAWITEMSTRUCT* dis);
};

}  // namespace rx
