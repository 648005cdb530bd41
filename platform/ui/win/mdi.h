#pragma once
// Multiple-document frames: the MDI client window (class "MDICLIENT") keeps
// child frames inside the main frame, activates, cycles, tiles, cascades and
// maximises them and keeps the Window menu's list of children; the MDI
// frame routes commands to the active child first and shows the menu of the
// active child's template. The client is an ordinary window of the layer,
// so a program may subclass it and paint its background and edge itself.
// No Qt here.
#include "platform/ui/win/frame.h"

constexpr WPARAM MDITILE_VERTICAL = 0x0000;    // side by side
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;  // one above the other
constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;

constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;

// The lParam of the client's WM_CREATE (lpCreateParams).
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  UINT idFirstChild = AFX_IDM_FIRST_MDICHILD;
};

// Registers the "MDICLIENT" class (done by the first MDI frame).
void RegisterMdiClientClass();

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
 public:
  HWND m_hWndMDIClient = nullptr;

  // Makes the client with the Window menu of the frame's menu.
  virtual BOOL CreateClient(CREATESTRUCT* cs, CMenu* windowMenu);
  // The popup of `menuBar` that holds the Window commands; null for none.
  virtual HMENU GetWindowMenuPopup(HMENU menuBar);

  void MDIActivate(CWnd* child);
  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  void MDINext();
  void MDIPrev();
  void MDIMaximize(CWnd* child);
  void MDIRestore(CWnd* child);
  void MDITile(int flags = MDITILE_VERTICAL);
  void MDICascade();
  // Puts `frameMenu` on the bar (null: keep) with `windowMenu` as the popup
  // that lists the children; returns the old bar menu.
  CMenu* MDISetMenu(CMenu* frameMenu, CMenu* windowMenu);

  // The active child's template menu, or the frame's own without children.
  virtual void OnUpdateFrameMenu(HMENU menuAlt);
  CFrameWnd* GetActiveFrame() override;
  // The active child (its view, its document), then the frame, then the
  // application.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;

 protected:
  BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;
  BOOL OnMDIWindowCmd(UINT id);
  void OnUpdateMDIWindowCmd(CCmdUI* cmdUI);
  BOOL OnActivateChild(UINT id);
  // The frame handed the focus (its activation, a closed window of the
  // program) passes it on to the active child, and so to its view, where
  // the keys are handled.
  void OnSetFocus(CWnd* old);

  DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  // A child of `parent`'s client (the application's main MDI frame when
  // null); the menu and accelerators of the template in `context` are
  // shared by all its children.
  BOOL LoadFrame(UINT id, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  BOOL Create(const char* className, const char* title,
              DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);

  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();
  void MDIDestroy();
  void MDIMaximize();
  void MDIRestore();

  // -1: show and activate; SW_HIDE: stays hidden; others as given.
  void ActivateFrame(int cmdShow = -1) override;
  BOOL DestroyWindow() override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  // The text the Window menu lists this child under (without its number):
  // its window text, unless the program names its windows there otherwise.
  virtual CString GetWindowListText();
  // The view and the child's own map; the MDI frame goes on from there.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  HACCEL GetDefaultAccelerator() override;

  HMENU m_hMenuShared = nullptr;  // the template's menu (not owned)
  HACCEL m_hAccelShared = nullptr;

 protected:
  void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
  LRESULT OnMdiActivateMessage(WPARAM wParam, LPARAM lParam);
  void OnClose();

  DECLARE_MESSAGE_MAP()
};
