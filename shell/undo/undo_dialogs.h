#pragma once
// The undo dialogs and lists a user sees: the undo options ("Undo
// options": undo on and its depth for arrangements and for wave projects,
// and whether the undo copies of RAM wave projects go to disk), the
// arrangement's history ("Undo List") and the drop-down lists of undo and
// redo steps under the toolbar's Undo and Redo buttons. User-interface
// thread.
#include <cstdint>
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

class CMenu;

namespace rx {

struct ProjektInfo;

inline constexpr UINT kUndoOptionsDialog = 133;
inline constexpr UINT kUndoHistoryDialog = 302;
inline constexpr int kUndoHistoryList = 486;
inline constexpr int kUndoHistoryOperationHeading = 1001, kUndoHistoryTimeHeading = 1002;
// The time column never starts nearer than this (tab units) to the name.
inline constexpr int kUndoHistoryMinTimeStop = 100;

// The history list's layout: its rows are "name<Tab>time" with one tab
// stop; the stop (tab units of `list`'s font) that puts every time to the
// right of the widest name, and a stop in the list's pixels.
[[nodiscard]] int UndoHistoryTimeStop(HWND list, const std::vector<std::string>& rows);
[[nodiscard]] int UndoHistoryStopPixels(HWND list, int units);

class CUndo : public CBeautyDialog {
 public:
  explicit CUndo(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  int virtualOn_ = 0, waveOn_ = 0, ramOnDisk_ = 0;
  int virtualDepth_ = 20, waveDepth_ = 10;
  CColorButton ok_, cancel_, help_;
};

class CUndoHistory : public CBeautyDialog {
 public:
  CUndoHistory(ProjektInfo* project, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void MoveTo(int position);
  ProjektInfo* project_;
  // A project closed while the dialog is open may leave its record to a
  // new one: the lines act only on the project of this serial.
  uint64_t serial_ = 0;
  int opened_ = 0;  // the position when the dialog opened
  CColorButton ok_, cancel_;
};

// Runs the options dialog modally; OK writes the depths and the three
// switches into the run-time settings (the ini gets them with the next
// settings write). Its result (IDOK / IDCANCEL).
int ShowUndoOptions();
// The history of an arrangement: choosing a line makes the arrangement
// that step's state; Cancel goes back to the state it had when the dialog
// opened, OK keeps the chosen one. Nothing for other projects.
int ShowUndoHistory(ProjektInfo* project);

// The texts of the drop-down list of undo (redo 0) or redo (1) steps, in
// the order shown; item k carries command 34600 + k for a wave project.
[[nodiscard]] std::vector<std::string> UndoStepMenuItems(const ProjektInfo* project, int redo);
// Fills `menu` with those items (commands from 34600 on for a wave
// project; for an arrangement its snapshots' commands) and makes the
// commands stand for the list. FALSE with nothing to show.
BOOL BuildUndoStepMenu(ProjektInfo* project, int redo, CMenu* menu);
// The drop-down under the toolbar's Undo or Redo button, at screen (x, y);
// the chosen item reaches the project window's document. Null: nothing.
void ShowUndoStepMenu(ProjektInfo* project, int redo, int x, int y);

}  // namespace rx
