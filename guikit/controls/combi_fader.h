#pragma once
// One fader serving several numeric edit fields of a dialog: the current
// field's value is shown and set in that field's own range, focusing another
// field switches the fader to it. Position and value follow each other by a
// linear conversion the dialog may take over (WM_QVGUI_COMBIFADERUPDATE or a
// callback per field). The group keeps several such faders and a row of
// labels on the same field index.
//
// User-interface thread only.
#include <memory>
#include <vector>

#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/framework/allocator.h"

namespace rx {

class CQV_Static;

inline constexpr UINT WM_QVGUI_COMBIFADERUPDATE = 0x9028;
inline constexpr WORD kQVCombiFaderUpdateTag = 100;  // high word of wParam

enum : UINT {
  QVCF_XFLG_NOUPDATE = 0x10000,       // no conversion at all
  QVCF_XFLG_UPDATEMESSAGE = 0x20000,  // the dialog converts, by message
};
enum : short { QVCF_FADER_TO_EDIT = 0, QVCF_EDIT_TO_FADER = 1 };

struct QVCombiFaderUpdate {
  int handled = 0;  // out: non-zero when the receiver converted
  int faderId = 0;
  short direction = QVCF_FADER_TO_EDIT;
  int editId = 0;
  int position = 0;  // in/out
  float value = 0;   // in/out
};

// Called with the fader's parent and the message's own wParam and lParam.
using QVCombiFaderCallback = LRESULT (*)(CWnd* parent, UINT msg, WPARAM wParam, LPARAM lParam);

struct QVCombiFaderEntry {
  int editId = 0;
  int minimum = 0, maximum = 0;
  int defaultValue = 0;
  int alternate = 0;
  QVCombiFaderCallback callback = nullptr;
};

class CQV_CombiFader : public CQVGUIAllocer<CQV_Fader, 52>, public CQV_EditListener {
 public:
  CQV_CombiFader() = default;
  ~CQV_CombiFader() override;

  // FALSE, nothing changed, unless the parent has a CQV_Edit child editId.
  BOOL AddEdit(int editId, int minimum, int maximum, int value, QVCombiFaderCallback callback);
  // 0 and the current edit do nothing.
  void SelectEdit(int editId);
  [[nodiscard]] int GetCurrentEditId() const;
  void EnableEdit(int editId, BOOL enable);
  int GetEditText(int editId, char* buffer, int length) const;
  [[nodiscard]] CQV_Edit* GetEdit(int editId) const;
  [[nodiscard]] QVCombiFaderEntry* GetEntry(int index) const;
  [[nodiscard]] QVCombiFaderEntry* FindEntry(int editId, int* index) const;
  [[nodiscard]] int EntryCount() const { return int(entries_.size()); }
  void RemoveAllEdits();
  // Position and value in the given direction; skipped while one runs.
  void SyncEdit(int editId, short direction);

  void SetPosition(int pos) override;

  // Edit notifications: new text of the current edit, focus, enabling.
  void TextSet(CQV_Sender* sender) override;
  void SetFocus(CQV_Sender* sender) override;
  void Enable(CQV_Sender* sender, BOOL enable) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] int EditIdOf(CQV_Sender* sender) const;

  std::vector<std::unique_ptr<QVCombiFaderEntry>> entries_;
  int current_ = -1;
  BOOL busy_ = FALSE;
};

class CQV_CombiFaderGroup : public CQVGUIAllocer<CBaseCtrl, 53>, public CQV_EditListener {
 public:
  CQV_CombiFaderGroup() = default;
  ~CQV_CombiFaderGroup() override;

  // FALSE unless the parent has a CQV_CombiFader child faderId.
  BOOL AddFader(int faderId);
  // FALSE unless the parent has a CQV_Static child staticId.
  BOOL AddLabel(int staticId);
  // The fader's entry index k of the edit; every member selects its own
  // entry k where it has one, label k becomes the active one.
  void SelectEdit(int faderId, int editId);
  [[nodiscard]] BOOL FindFaderOfEdit(int editId, int* faderId) const;
  void RemoveAll();

  void SetFocus(CQV_Sender* sender) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] CQV_CombiFader* Member(int faderId) const;

  std::vector<int> faders_;
  std::vector<int> labels_;
};

}  // namespace rx
