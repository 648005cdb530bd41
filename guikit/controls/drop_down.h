#pragma once
// A borderless popup that listeners paint and that can be translucent with
// a transparent colour (the fader's value popup), and the drop-down panel
// built on it: a skinned content dialog beside a push button, opened by
// hovering or pressing the button, faded in over 200 ms, closed when it
// loses activation; commands of the content dialog become notifications.
//
// User-interface thread only. The fade reads the window layer's clock.
#include <map>
#include <memory>
#include <utility>

#include "guikit/controls/unibutton_listener.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/designer_listener.h"
#include "guikit/framework/listener.h"
#include "guikit/framework/small_interfaces.h"
#include "platform/ui/dlg/layered.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

class CQV_BeautyDialog;
class CQV_DropDownContainer;

class CQV_LayeredWindowListenerAccu : public CQV_ListenerAccu {
 public:
  // Bit 0x1.
  void BroadcastLayeredWindowPaint(CQV_Sender* s, HDC dc, const RECT* client);
};

class CQV_LayeredWindow : public CWnd, public CQV_LayeredWindowListenerAccu {
 public:
  explicit CQV_LayeredWindow(CWnd* parent);
  ~CQV_LayeredWindow() override;

  // FALSE for a window that could not be layered.
  BOOL SetLayeredAttributes(BYTE alpha, COLORREF key);
  BOOL SetAlpha(BYTE alpha) { return SetLayeredAttributes(alpha, key_); }
  [[nodiscard]] BOOL IsLayered() const { return layered_; }
  [[nodiscard]] BYTE Alpha() const { return alpha_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL layered_ = FALSE;
  BYTE alpha_ = 255;
  COLORREF key_ = 0;
};

// Container flags.
enum : UINT {
  QVDD_OPEN_ON_HOVER = 0x1,
  QVDD_OPEN_ON_PRESS = 0x2,
  QVDD_FADE_IN = 0x4,
  QVDD_OPAQUE = 0x8,
};
inline constexpr UINT kQVDropDownFadeTimer = 1;
inline constexpr UINT kQVDropDownFadePeriodMs = ui::dlg::kFadeIntervalMs;  // the layer's fade rate
inline constexpr int kQVDropDownFadeMs = 200;

class CQV_DropDownDialog : public CQV_LayeredWindow {
 public:
  CQV_DropDownDialog(CQV_DropDownContainer* container, CWnd* parent);
  ~CQV_DropDownDialog() override;

  // Makes the content dialog (when there is none) modeless from the
  // template with the panel as parent and lays it out from folder +
  // iniFile; the panel then takes the dialog's size at (0, 0), hidden.
  // FALSE when the dialog cannot be made or its layout cannot be read.
  BOOL LoadContent(const char* folder, const char* iniFile, UINT templateId);
  void SetContentDialog(CQV_BeautyDialog* dialog);
  [[nodiscard]] CQV_BeautyDialog* GetContentDialog() const { return content_; }
  void SetFlags(UINT flags) { flags_ = flags; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CQV_BeautyDialog* content_ = nullptr;  // owned
  CWnd* parent_;
  CQV_DropDownContainer* container_;
  DWORD lastTick_ = 0;
  int fadeMs_ = kQVDropDownFadeMs;
  UINT flags_ = QVDD_FADE_IN;
};

class CQV_DropDownContainerListener : public CQV_Listener {
 public:
  virtual void OnDropDownCommand(CQV_Sender*, int /*value*/) {}
  virtual void OnDropDownButtonDown(CQV_Sender*, UINT /*keys*/, POINT*) {}
  virtual void OnDropDownLayoutLoaded(CQV_Sender*, CQV_BeautyDialog*) {}
  virtual void OnDropDownControl(CQV_Sender*, CQV_BeautyDialog*, int /*ctrlId*/) {}
};

// Button down 0x1, command 0x2, layout loaded 0x4, control 0x8.
class CQV_DropDownContainerListenerAccu : public CQV_ListenerAccu {
 public:
  void BroadcastDropDownButtonDown(CQV_Sender* s, UINT keys, POINT* where);
  void BroadcastDropDownCommand(CQV_Sender* s, int value);
  void BroadcastDropDownLayoutLoaded(CQV_Sender* s, CQV_BeautyDialog* content);
  void BroadcastDropDownControl(CQV_Sender* s, CQV_BeautyDialog* content, int ctrlId);
};

class CQV_DropDownContainer : public CQVGUINoBcAllocer<44>,
                              public CQV_UniButtonListener,
                              public CQV_BeautyDialogDesignerListener,
                              public CQV_DropDownContainerListenerAccu {
 public:
  CQV_DropDownContainer() = default;
  ~CQV_DropDownContainer() override;

  BOOL Init(CWnd* owner, int value, BOOL createPanel);
  BOOL BindButton(CWnd* button);
  // Makes the panel and its content dialog when missing, listens to the
  // content's designer, loads the layout (a failed load keeps the panel's
  // size and is not reported), lets the content dialog's messages reach
  // the container first and tells listeners of every child control, top
  // of the Z order first. TRUE.
  BOOL LoadPanel(const char* folder, const char* iniFile, UINT templateId);
  BOOL AddCommand(const int valueAndCode[2], int ctrlId);
  void SetPlacement(int side, int gap);
  void SetFlags(UINT flags);
  [[nodiscard]] CQV_BeautyDialog* GetContentDialog() const;
  [[nodiscard]] CQV_DropDownDialog* GetContentWnd() const { return panel_.get(); }
  void ComputePanelRect(RECT* out) const;
  void ShowPanel(BOOL show);
  void ActivateOwner();
  // A WM_COMMAND of the content dialog; never swallowed.
  BOOL OnContentMessage(UINT msg, WPARAM wParam);
  [[nodiscard]] CWnd* BoundButton() const { return button_; }
  // The bound button's window, by handle: the panel may outlive the
  // button object, and a closed handle is simply no longer a window.
  [[nodiscard]] HWND BoundButtonWindow() const { return buttonWnd_; }

  void OnButtonDown(CQV_Sender*, UINT keys, POINT* where) override;
  void OnButtonMouseMove(CQV_Sender*, POINT*) override;
  void OnDialogSectionRead(CQV_Sender*, std::string* dialogName, CQVIniFileReader*) override;
  // The container takes every control type of the content's layout.
  bool OnQueryControlType(CQV_Sender*, std::string) override { return true; }
  bool OnDialogMessage(CQV_Sender*, LRESULT* result, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* owner_ = nullptr;
  CWnd* button_ = nullptr;  // compared with senders, never called through
  HWND buttonWnd_ = nullptr;
  std::unique_ptr<CQV_DropDownDialog> panel_;
  UINT flags_ = QVDD_OPEN_ON_HOVER | QVDD_FADE_IN;
  int side_ = 4;
  int gap_ = 0;
  int value_ = 0;
  std::map<int, std::pair<int, int>> commands_;
};

}  // namespace rx
