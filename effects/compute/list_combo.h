#pragma once
// A list of strings with a current selection that answers the combo-box
// operations: bound to a dialog, each goes to the dialog's control of the
// given id as its combo-box message; without one, the list keeps the
// strings itself (the denoiser's noise-print list runs without a window).
// No window code here: the messages go through the sender the
// user-interface library installs (InstallComboBoxListDialogs); without
// one a bound list answers CB_ERR.
//
// Threads: list mode on any thread (each operation holds the list's lock
// for its whole walk); dialog mode on the dialog's thread.
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

// Sends one combo-box message to the control `id` of `dialog`; CB_ERR
// when there is no such control.
using ComboBoxListSender = LRESULT (*)(HWND dialog, int id, UINT message, WPARAM w, LPARAM l);
void SetComboBoxListSender(ComboBoxListSender sender);

class CComboBoxList {
 public:
  CComboBoxList() = default;
  virtual ~CComboBoxList() = default;
  CComboBoxList(const CComboBoxList&) = delete;
  CComboBoxList& operator=(const CComboBoxList&) = delete;

  // The selection; in list mode -1 when it lies past the end (a deletion
  // does not move it).
  int GetCurSel(int id);
  // 0 .. count - 1 is stored and returned; any other index: -1, the
  // selection stays.
  int SetCurSel(int id, int index);
  // Copies the string (empty when there is none) and returns its length.
  // `buffer` holds at least `size` bytes (256 when not told).
  int GetLBText(int id, int index, char* buffer, int size = 256);
  // Case-insensitive; from `start` to the end and round to start - 1 (all
  // from the first with -1). The index or -1.
  int FindStringExact(int id, int start, const char* text);
  // count - 1.
  int AddString(int id, const char* text);
  // Below 0 or past the end appends; the result is the given index when
  // the list grew, else -1.
  int InsertString(int id, int index, const char* text);
  // The removed string's index, -1 when none matches.
  int DeleteString(int id, const char* text);
  void ResetContent();
  void SetDialog(HWND dialog) { dialog_ = dialog; }
  HWND Dialog() const { return dialog_; }
  int GetCount() const;
  // Selection, dialog and copies of the strings of `other`.
  void CopyFrom(const CComboBoxList& other);

 private:
  mutable std::mutex lock_;
  int currentIndex_ = 0;
  std::vector<std::string> strings_;
  HWND dialog_ = nullptr;
  LRESULT Send(int id, UINT message, WPARAM w, LPARAM l) const;
  int FindLocked(int start, const char* text) const;
};
