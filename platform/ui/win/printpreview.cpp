// Print preview: the view's pages, drawn by its OnPrint into a page-sized
// picture, shown one at a time in a window of their own with Prev, Next and
// Close. Modal: the frame waits until the preview is closed.
#include <algorithm>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/docview.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/frame.h"

namespace {

// Runs a modal print preview on one memory bitmap that is reused for every page.
// CView::OnFilePrintPreview builds the bitmap and the window, then blocks in RunModalLoop.
// Meanwhile PreviewProc handles the buttons: a page change updates m_nCurPage and calls Render,
// which redraws the bitmap and invalidates the window, and WM_PAINT only scales the finished
// bitmap. Both reach the same Preview through the window's user data.
constexpr const char* kPreviewClass = "RxPrintPreview";
constexpr int kPrevButton = 0x101, kNextButton = 0x102;  // clear of IDOK and IDCANCEL
constexpr int kButtonRow = 30;

// Lives on the stack of OnFilePrintPreview; the window holds only a pointer to it, which is valid
// because that function doesn't return before the window is gone or the pointer cleared.
struct Preview {
  CView* view = nullptr;
  CPrintInfo info;
  HDC page = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  // Wraps the same handle as page, so the view draws through a CDC while this code uses plain GDI
  // calls.
  CDC pageDc;
};

Preview* StateOf(HWND hwnd) { return reinterpret_cast<Preview*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

void Render(HWND hwnd, Preview* p) {
  RECT all{0, 0, p->info.m_rectDraw.right, p->info.m_rectDraw.bottom};
  // The bitmap still holds the page shown before, so it is cleared first.
  FillRect(p->page, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Whatever mapping, origin or clipping the view sets must not last: the next FillRect and the
  // StretchBlt in WM_PAINT read this DC in plain pixels.
  const int save = SaveDC(p->page);
  p->view->OnPrepareDC(&p->pageDc, &p->info);
  p->view->OnPrint(&p->pageDc, &p->info);
  RestoreDC(p->page, save);
  EnableWindow(GetDlgItem(hwnd, kPrevButton), p->info.m_nCurPage > p->info.GetMinPage() ? TRUE : FALSE);
  EnableWindow(GetDlgItem(hwnd, kNextButton), p->info.m_nCurPage < p->info.GetMaxPage() ? TRUE : FALSE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive while the window is being created or destroyed.
  Preview* p = StateOf(hwnd);
  switch (msg) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area itself, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, GetSysColorBrush(COLOR_APPWORKSPACE));
      if (p && p->page) {
        // The page as large as it fits under the buttons, upright.
        const int pw = p->info.m_rectDraw.right, ph = p->info.m_rectDraw.bottom;
        // A client area of 820 by 1173 leaves 800 by 1123; the scale is min(800/794, 1123/1123) =
        // 1, so the page is drawn 794 by 1123 at (13, 40). The floor of 1 keeps a tiny window from
        // giving a zero or negative size.
        const int aw = std::max<int>(1, rc.right - 20), ah = std::max<int>(1, rc.bottom - kButtonRow - 20);
        const double scale = std::min(static_cast<double>(aw) / pw, static_cast<double>(ah) / ph);
        const int w = std::max(1, static_cast<int>(pw * scale)), h = std::max(1, static_cast<int>(ph * scale));
        const int x = (rc.right - w) / 2, y = kButtonRow + 10 + (ah - h) / 2;
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, x, y, w, h, p->page, 0, 0, pw, ph, SRCCOPY);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (!p) break;
      if (LOWORD(wParam) == kPrevButton && p->info.m_nCurPage > p->info.GetMinPage()) {
        --p->info.m_nCurPage;
        Render(hwnd, p);
      } else if (LOWORD(wParam) == kNextButton && p->info.m_nCurPage < p->info.GetMaxPage()) {
        ++p->info.m_nCurPage;
        Render(hwnd, p);
      } else if (LOWORD(wParam) == IDCANCEL) {
        rx::ui::win::EndModalLoop(hwnd, IDCANCEL);
      }
      return 0;
    case WM_CLOSE:
      // Only ends the loop. DefWindowProc would destroy the window here, before OnEndPrinting has
      // run and the owner is enabled again.
      rx::ui::win::EndModalLoop(hwnd, IDCANCEL);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void CView::OnFilePrintPreview() {
  Preview p;
  p.view = this;
  p.info.m_bPreview = TRUE;
  if (!OnPreparePrinting(&p.info)) return;
  RegisterStandardControls();
  WNDCLASS probe;
  if (!::GetClassInfo(nullptr, kPreviewClass, &probe)) {
    WNDCLASS wc;
    wc.lpfnWndProc = PreviewProc;
    wc.lpszClassName = kPreviewClass;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    ::RegisterClass(&wc);
  }
  // An A4 page at 96 dots per inch.
  constexpr int kPageWidth = 794, kPageHeight = 1123;
  // Must start at zero and match the bitmap's size, since Render clears and WM_PAINT scales by its
  // right and bottom.
  p.info.m_rectDraw = CRect(0, 0, kPageWidth, kPageHeight);
  HDC screen = ::GetDC(nullptr);
  p.page = ::CreateCompatibleDC(screen);
  p.bitmap = ::CreateCompatibleBitmap(screen, kPageWidth, kPageHeight);
  ::ReleaseDC(nullptr, screen);
  p.oldBitmap = ::SelectObject(p.page, p.bitmap);
  p.pageDc.Attach(p.page);

  CFrameWnd* frame = GetParentFrame();
  // RunModalLoop disables the owner, so it has to be the top-level window, not a child frame.
  HWND owner = frame ? ::GetAncestor(frame->m_hWnd, GA_ROOT) : nullptr;
  HWND hwnd = ::CreateWindowEx(0, kPreviewClass, "Print Preview", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                             40, 40, 640, 820, owner, nullptr, nullptr, nullptr);
  if (hwnd) {
    ::SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
    ::CreateWindowEx(0, "Button", "&Prev Page", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 6, 4, 90, 22, hwnd,
                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(kPrevButton)), nullptr, nullptr);
    ::CreateWindowEx(0, "Button", "&Next Page", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 4, 90, 22, hwnd,
                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(kNextButton)), nullptr, nullptr);
    ::CreateWindowEx(0, "Button", "&Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 194, 4, 90, 22, hwnd,
                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDCANCEL)), nullptr, nullptr);
    OnBeginPrinting(&p.pageDc, &p.info);
    // Read after OnBeginPrinting, so a page range set there still counts.
    p.info.m_nCurPage = p.info.GetMinPage();
    // Needs the buttons to exist already, as it enables or disables them for the current page.
    Render(hwnd, &p);
    ::ShowWindow(hwnd, SW_SHOW);
    rx::ui::win::RunModalLoop(hwnd);
    OnEndPrinting(&p.pageDc, &p.info);
    // The loop also ends when the window dies by itself. Otherwise the pointer is cleared first,
    // so messages sent during destruction find no state.
    if (::IsWindow(hwnd)) {
      ::SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      ::DestroyWindow(hwnd);
    }
  }
  // The handle is released from the wrapper before it is deleted below, and the old bitmap goes
  // back in first because a selected bitmap can't be deleted.
  p.pageDc.Detach();
  ::SelectObject(p.page, p.oldBitmap);
  ::DeleteObject(p.bitmap);
  ::DeleteDC(p.page);
}
