#pragma once
// Control bars: windows a frame docks along its edges (each docked bar takes
// its strip off the frame's layout with WM_SIZEPARENT, one row per bar) or
// floats in a small captioned window of its own. The frame keeps the order
// of the bars per edge, which CDockState stores and restores. No Qt here.
#include <vector>

#include "platform/ui/win/frame.h"

// Bar styles (m_dwStyle of the bar, not its window style).
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0100;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  ~CControlBar() override;

  // ---- UI thread ----
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style; }
  // The edges (CBRS_ALIGN_*) the bar may dock to; 0 keeps it where it is.
  void EnableDocking(DWORD style) { m_dwDockStyle = style & CBRS_ALIGN_ANY; }
  BOOL IsFloating() const { return m_pFloat != nullptr; }
  BOOL IsVisible() const;
  BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
  // The frame that docks the bar (also while it floats).
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  // The floating window, null while docked.
  CWnd* GetFloatingFrame() const { return m_pFloat; }

  // The bar's size docked along a whole edge (stretch) or on its own.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
  // Idle update of the bar's items through the frame's command route.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  int m_nMRUWidth = 32767;

 protected:
  // Every bar registers with its frame when made: the frame's list is what
  // the dock state walks.
  void AttachToFrame(CWnd* parent);
  void PostNcDestroy() override;
  LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM);
  CFrameWnd* m_pDockSite = nullptr;
  DECLARE_MESSAGE_MAP()

 private:
  friend class CFrameWnd;
  void DetachFromFrame();
  CWnd* m_pFloat = nullptr;  // the mini frame, owned by its window
  // Docked on the row of the bar before it on its edge (to its right or
  // below it), not on a row of its own.
  bool m_bJoinsRow = false;
};
