#pragma once
// Frame windows: a top-level window with a menu, accelerators and a title
// loaded from one resource id, control bars laid out around a client pane,
// the command route (active view, its document, the frame, the
// application) and a modal state that disables the frame while a modeless
// window acts as a modal one. No Qt here.
#include <vector>

#include "platform/ui/win/cwnd.h"

class CView;
class CDocument;
class CDocTemplate;
class CMenu;
class CCmdUI;
class CControlBar;
class CDockState;

// Child window ids the layout knows.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;

// Frame styles.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

// Message-string ids the frame shows in its status bar.
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// What WM_SIZEPARENT carries to each control bar: the rectangle left so far
// (the bar takes its part off it) or, with bStretch FALSE, the size asked.
struct AFX_SIZEPARENTPARAMS {
  RECT rect{};
  SIZE sizeTotal{};
  BOOL bStretch = TRUE;
};

// What a frame needs to make its view and link it to a document.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  class CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const CRect rectDefault;

  // Loads the menu and the accelerators of resource `id`; the title is the
  // first part (before '\n') of string `id`. Frames are made with new and
  // delete themselves when their window goes.
  virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);
  BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
              DWORD exStyle = 0, CCreateContext* context = nullptr);

  // ---- Layout ----
  // Control bars take their parts of the client area (WM_SIZEPARENT, in
  // z-order); the pane gets the rest.
  virtual void RecalcLayout(BOOL notify = TRUE);
  void GetClientRectLeft(RECT* rect);  // what the bars leave

  // ---- Control bars ----
  // Bars dock to the edges `style` names (CBRS_ALIGN_*), where both the
  // frame and the bar allow it.
  void EnableDocking(DWORD style) { m_dwDockStyle = style; }
  // Docks the bar at the end of an edge: AFX_IDW_DOCKBAR_* or 0 for the
  // first edge the bar's style allows.
  void DockControlBar(CControlBar* bar, UINT dockBarId = 0);
  // Docks the bar on the row of `leftOf`, right after it (on a horizontal
  // edge: to its right). A row too narrow for its bars goes on in another.
  void DockControlBarLeftOf(CControlBar* bar, CControlBar* leftOf);
  // Floats the bar in a captioned window whose top-left is `point` (screen).
  void FloatControlBar(CControlBar* bar, CPoint point);
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay = FALSE);
  CControlBar* GetControlBar(UINT id) const;
  void GetDockState(CDockState& state) const;
  // Entries of bars the frame does not have are dropped.
  void SetDockState(const CDockState& state);
  void SaveBarState(const char* profileName) const;
  void LoadBarState(const char* profileName);
  std::vector<CControlBar*> m_listControlBars;
  DWORD m_dwDockStyle = 0;

  // ---- Accelerators ----
  // The table the frame translates keys with; replaceable at any time (the
  // frame destroys a table it loaded itself).
  HACCEL m_hAccelTable = nullptr;
  void SetAcceleratorTable(HACCEL table, BOOL destroyOld = TRUE);
  virtual HACCEL GetDefaultAccelerator();

  // ---- Views and routing ----
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // Active view (which passes it to its document), then the frame's own
  // map, then the application.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL m_bAutoMenuEnable = TRUE;  // items nobody handles are disabled

  // Shows (cmdShow -1: as it is, else the given SW_ value; SW_HIDE keeps it
  // hidden) and brings the frame to the top.
  virtual void ActivateFrame(int cmdShow = -1);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

  // ---- Title ----
  CString m_strTitle;
  void SetTitle(const char* title) { m_strTitle = title; }
  const CString& GetTitle() const { return m_strTitle; }
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(const char* docName);

  // ---- Status prompts ----
  // The status bar child (AFX_IDW_STATUS_BAR); null without one.
  virtual CWnd* GetMessageBar();
  // Puts the prompt of a command id (string table, first part) or text in
  // the status bar; 0 shows the idle message.
  void SetMessageText(UINT id);
  void SetMessageText(const char* text);
  UINT m_nIdleFlags = 0;

  // ---- Modal state ----
  // Disables the frame and the other top-level windows it owns (counted).
  virtual void BeginModalState();
  virtual void EndModalState();
  BOOL InModalState() const { return m_cModalStack > 0; }

  // ---- Close ----
  // Asks the documents (SaveModified); FALSE keeps the frame.
  virtual BOOL CanCloseFrame();

  // The menu the frame had from LoadFrame (MDI frames swap menus).
  HMENU m_hMenuDefault = nullptr;
  UINT m_nIDHelp = 0;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  void PostNcDestroy() override;

  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnDestroy();
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  void OnMenuSelect(UINT id, UINT flags, HMENU menu);
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnSizeParent(WPARAM, LPARAM);
  LRESULT OnShellOpen(WPARAM, LPARAM lParam);
  void OnSetFocus(CWnd* old);

  CView* m_pViewActive = nullptr;
  int m_cModalStack = 0;
  std::vector<HWND> disabledByModal_;
  bool ownAccel_ = false;
  // Docked bars per edge (top, left, right, bottom), in row order.
  std::vector<CControlBar*> docked_[4];
  void Undock(CControlBar* bar);
  // Places the docked bars (with `move`) and takes their strips off *rect.
  void LayoutDockedBars(RECT* rect, bool move);
  friend class CControlBar;
  UINT lastPromptId_ = 0;
  friend class CView;

  DECLARE_MESSAGE_MAP()
};

namespace rx::ui::win {
// A text of the string tables of the module stack; empty when none has it.
CString ResourceString(UINT id);
// Places the control bars among the children of `parent` (ids first..last)
// and gives what is left to the child `leftOver`; with `query` only computes
// it into *rectLeft.
void RepositionBars(CWnd* parent, UINT first, UINT last, UINT leftOver, BOOL query = FALSE,
                    RECT* rectLeft = nullptr, const RECT* rectClient = nullptr);
}  // namespace rx::ui::win
