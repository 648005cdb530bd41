#pragma once
// The automation lane list: a small window beside the main window that
// lists the automatable parameters of an arrangement's object, with a check
// box per parameter that switches its lane on or off, and a click that
// steps how the lane is shown. At most one is open; it closes itself and
// deletes itself when closed.
//
// User-interface thread only.
#include <functional>
#include <span>

#include "engine/core/records.h"
#include "engine/services/automation_store.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/dlg/cdialog.h"

// The list with check boxes: the check mark of an item is its state image
// (1 clear, 2 checked); a press within the box's width at the item's left
// is a press on its check box.
class CRFXListCtrl : public CListCtrl {
 public:
  static constexpr int kCheckBoxWidth = 16;
  static constexpr UINT kUnchecked = 0x1000, kChecked = 0x2000, kCheckMask = 0xF000;

  bool IsChecked(int item) const;
  void SetCheck(int item, bool on);

  // What the owner does for a press: item -1 beside the items; onCheckBox
  // for a press within the box. Called before the list's own handling.
  std::function<void(int item, bool onCheckBox)> onClick;
  std::function<void()> onSpace;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  int ItemAt(LPARAM point, bool* onCheckBox) const;
};

class CDynamicFXDlg : public CDialog {
 public:
  enum : int { kTemplateId = 856, kList = 196, kCloseCommand = 4233 };
  // The kind of the table rows this window lists.
  static constexpr int32_t kObjectLaneKind = 100;

  // The lanes of `object`; `mixer` is played, counted, snapshotted and
  // redrawn. `rows` is the lane table (rows 1 to 12 are offered).
  CDynamicFXDlg(rx::PlayListEntry* object, rx::ProjektInfo* mixer, std::span<const rx::LaneTableRow> rows);
  ~CDynamicFXDlg() override;

  CRFXListCtrl& list() { return list_; }
  [[nodiscard]] rx::PlayListEntry* object() const { return object_; }

  // Refills the list with the offered rows of `kind`.
  void FillAutomationLaneList(int32_t kind);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void OnOK() override {}
  void PostNcDestroy() override;

 private:
  // The lane id of the row whose name the item shows; row 0's for none.
  int32_t LaneOfItem(int item) const;
  void Clicked(int item, bool onCheckBox);
  void StepDisplayState(int32_t laneId);
  void Close();

  CRFXListCtrl list_;
  rx::PlayListEntry* object_;
  rx::ProjektInfo* mixer_;
  std::span<const rx::LaneTableRow> rows_;
  // 1: the lanes of an object; 0: no lane source (nothing is active).
  int laneMode_ = 1;
};

// The shipped lane table, rows 0 to 12.
std::span<const rx::LaneTableRow> ShippedLaneRows();

// Command 33054: a fresh window for the object (the open one closes);
// nothing without an object, a project in the mixer or a main window.
// The window; null when none was opened.
CDynamicFXDlg* OpenAutomationLaneList(rx::PlayListEntry* object,
                                      std::span<const rx::LaneTableRow> rows = ShippedLaneRows());
// The open window, if any.
CDynamicFXDlg* OpenLaneListWindow();
// Asks the open window, if any, to close.
void CloseAutomationLaneList();
