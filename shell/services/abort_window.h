#pragma once
// The small window a long operation shows while it runs: what it does and
// a Cancel button. Cancel asks the operation to end (it clears the
// program-wide run flag the operation polls); the operation closes the
// window when it is done. User-interface thread only.
#include <string>

#include "platform/ui/dlg/cdialog.h"

class CAbortWindow : public CDialog {
 public:
  static constexpr int kTextId = 1001;
  // Opens the window over `parent`; with `makeCurrent` it takes the focus.
  CAbortWindow(const std::string& text, bool makeCurrent, CWnd* parent);
  ~CAbortWindow() override;
  CAbortWindow(const CAbortWindow&) = delete;
  CAbortWindow& operator=(const CAbortWindow&) = delete;

  static constexpr int kPercentId = 4049;
  static constexpr int kBarId = 3878;
  [[nodiscard]] bool IsOpen() const { return GetSafeHwnd() != nullptr; }
  [[nodiscard]] bool Cancelled() const { return cancelled_; }
  void SetText(const std::string& text);
  // The bar at fraction x 1000 of 1000 and "NN %" beside it (the text is
  // set only when it changes).
  void SetProgress(double fraction);
  // The open abort window that long operations update and whose messages
  // their pump lets through; null when none is open.
  static CAbortWindow* Current();

 protected:
  void OnCancel() override;
  void OnOK() override {}  // Enter must not end the operation

 private:
  bool cancelled_ = false;
};
