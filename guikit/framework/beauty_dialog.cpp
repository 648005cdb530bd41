#include "guikit/framework/beauty_dialog.h"

#include <algorithm>
#include <cstdio>

#include "guikit/controls/measure_item.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/tex_font.h"
#include "guikit/framework/toolkit_state.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

constexpr COLORREF kNoColour = 0xFFFFFFFF;
constexpr DWORD kFrameStyles = 0xCC0080;    // WS_CAPTION, WS_THICKFRAME, DS_MODALFRAME
constexpr DWORD kFrameExStyles = 0x301;     // dialog modal frame, window edge, client edge
constexpr DWORD kCaptionButtonStyle = 0x50000100;  // WS_CHILD | WS_VISIBLE | SS_NOTIFY
constexpr int kCaptionTextLimit = 127;
constexpr UINT WM_COMMANDHELP = 0x365;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::string WindowText(HWND hwnd) {
  char text[kCaptionTextLimit + 1] = {};
  ::GetWindowText(hwnd, text, sizeof text);
  return text;
}

}  // namespace

POINT QVRegionPointPosition(const QVRegionPoint& point, const RECT& window) {
  return POINT{point.x < 0 ? window.right - point.fromRight : window.left + point.x,
               point.y < 0 ? window.bottom - point.fromBottom : window.top + point.y};
}

CQV_BeautyDialog::CQV_BeautyDialog() { Init(0, nullptr, 0); }

CQV_BeautyDialog::CQV_BeautyDialog(UINT templateId, CWnd* parent, UINT createOptions) {
  m_lpszTemplateName = templateId & 0xFFFF;
  m_pParentWnd = parent;
  Init(templateId, parent, createOptions);
}

CQV_BeautyDialog::~CQV_BeautyDialog() {
  FreeBrushesAndRegions();
  DeleteOwnedControls();
  anchors_.clear();
  DeleteCaptionButtons();
  if (windowRegion_) ::DeleteObject(windowRegion_);
  // The framework base destroys a window that still exists; its messages
  // must not reach the parts of this object that are gone by then.
  if (GetSafeHwnd()) DestroyWindow();
}

void CQV_BeautyDialog::Init(UINT templateId, CWnd* parent, UINT createOptions) {
  templateId_ = templateId;
  m_pParentWnd = parent;
  createOptions_ = createOptions;
  flags_ = 0;
  stylesSaved_ = false;
  savedStyle_ = savedExStyle_ = 0;
  ownedControls_.clear();
  anchors_.clear();
  SetDefaults();
  // Substituting the dialog font needs the "forcefont" setting; without it
  // (the default) the dialog is made from its template as it stands.
}

void CQV_BeautyDialog::SetDefaults() {
  bkColor_ = kNoColour;
  captionHeight_ = kDefaultCaptionHeight;
  borderLeft_ = borderTop_ = borderRight_ = borderBottom_ = kSizingBorder;
  captionButtonOffset_ = POINT{0, 0};
  regionCorners_ = SIZE{0, 0};
  helpEnabled_ = true;
  genericDrawInfo_ = QVGenericDrawInfo{};
  genericDrawInfo_.borders = RECT{10, 10, 10, 10};
  genericDrawInfo_.left = genericDrawInfo_.top = genericDrawInfo_.right = genericDrawInfo_.bottom = 1;
  genericDrawInfo_.center = 1;
}

BOOL CQV_BeautyDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  return CQVGUIAllocer<CDialog, 1>::Create(templateId & 0xFFFF, parent);
}

BOOL CQV_BeautyDialog::OnInitDialog() {
  CQVGUIAllocer<CDialog, 1>::OnInitDialog();
  return TRUE;
}

BOOL CQV_BeautyDialog::SetBeautyFlags(UINT flags, COLORREF bkColor, const CQV_DIB* background,
                                      const RECT* backgroundRect) {
  flags_ = flags;
  SetBackgroundColor(bkColor);
  SetBackgroundDIB(background, backgroundRect);
  if (flags_ & QVBDLG_FLG_NO_DLGFRAME) StripFrame();
  if (flags_ & QVBDLG_FLG_NO_NONCLIENT) ApplyClientRegion();
  CreateCaptionButtons();
  if ((flags_ & QVBDLG_FLG_USE_CONTROL_BLITTING) && GetSafeHwnd()) ModifyStyle(0, WS_CLIPCHILDREN);
  return TRUE;
}

UINT CQV_BeautyDialog::ChangeBeautyFlags(UINT bits, BOOL remove) {
  const UINT previous = flags_ & bits;
  flags_ = remove ? (flags_ & ~bits) : (flags_ | bits);
  return previous;
}

BOOL CQV_BeautyDialog::ApplyDialogInitData(const QVDialogInitData* data) {
  if (!data) return FALSE;
  const UINT o = data->options;
  if (o & QVBDLG_OPT_PREINITGENERIC) genericDrawInfo_ = data->genericDrawInfo;
  if (o & QVBDLG_OPT_INIT) SetBeautyFlags(data->beautyFlags, data->backgroundColor, nullptr, nullptr);
  if (o & QVBDLG_OPT_MOVEWINDOW) {
    const RECT& p = data->placement;
    SetWindowPosVisible(nullptr, 0, 0, p.right - p.left, p.bottom - p.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (o & QVBDLG_OPT_CAPTIONBARHEIGHT) SetCaptionBarHeight(data->captionBarHeight);
  if (o & QVBDLG_OPT_CAPTIONFONT) SetCaptionFont(&data->captionFont);
  if (o & QVBDLG_OPT_BACKGROUNDDIB) SetBackgroundDIB(data->backgroundDib, &data->backgroundRect);
  if (o & QVBDLG_OPT_REGIONDIB) SetRegionDIB(data->regionDib, &data->regionDrawInfo);
  if (o & QVBDLG_OPT_REGIONCORNERS) SetRegionCorners(data->regionCorners);
  if (o & QVBDLG_OPT_REGIONPOINTS) SetRegionPoints(&data->regionPoints);
  return TRUE;
}

bool CQV_BeautyDialog::AddOwnedControl(CWnd* control) {
  if (!control) return false;
  if (std::find(ownedControls_.begin(), ownedControls_.end(), control) == ownedControls_.end())
    ownedControls_.push_back(control);
  return true;
}

BOOL CQV_BeautyDialog::CheckGraphics(BOOL ok, UINT flags, const char* text1, const char* text2) {
  if (ok) return TRUE;
  if (flags & 1) {
    char text[512];
    std::snprintf(text, sizeof text, "%s%s", text1 ? text1 : "", text2 ? text2 : "");
    ::MessageBox(GetSafeHwnd(), text, "", MB_OK);
  }
  if (flags & 2) EndDialog(IDCANCEL);
  return FALSE;
}

DWORD CQV_BeautyDialog::GetOriginalStyle(bool extended) const {
  if (stylesSaved_) return extended ? savedExStyle_ : savedStyle_;
  return extended ? GetExStyle() : GetStyle();
}

bool CQV_BeautyDialog::IsSizable() {
  const DWORD style = (flags_ & QVBDLG_FLG_NO_DLGFRAME) ? GetOriginalStyle(false) : GetStyle();
  return (style & WS_THICKFRAME) != 0;
}

LRESULT CQV_BeautyDialog::OnKeyDownHook(UINT virtualKey) {
  if (virtualKey != VK_SPACE) return 0;
  int id = 0;
  if (HWND focus = ::GetFocus(); focus && ::IsChild(GetSafeHwnd(), focus)) id = ::GetDlgCtrlID(focus);
  return OnSpaceKey(id);
}

LRESULT CQV_BeautyDialog::OnSpaceKey(int) { return 0; }

BOOL CQV_BeautyDialog::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && (flags_ & QVBDLG_FLG_HANDLE_KEYS) &&
      OnKeyDownHook(UINT(msg->wParam)) != 0)
    return TRUE;
  if (flags_ & QVBDLG_FLG_DONOTSWALLOWKEYS) return CWnd::PreTranslateMessage(msg);
  return CQVGUIAllocer<CDialog, 1>::PreTranslateMessage(msg);
}

void CQV_BeautyDialog::StripFrame() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  RECT client;
  GetClientRect(&client);
  if (!stylesSaved_) {
    savedStyle_ = GetStyle();
    savedExStyle_ = GetExStyle();
    stylesSaved_ = true;
  }
  ModifyStyle(kFrameStyles, 0, SWP_FRAMECHANGED);
  ModifyStyleEx(kFrameExStyles, 0, SWP_FRAMECHANGED);
  SetWindowPos(nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Background --------------------------------------------------------------

COLORREF CQV_BeautyDialog::SetBackgroundColor(COLORREF colour) {
  const COLORREF previous = bkColor_;
  if (bkBrush_) ::DeleteObject(bkBrush_);
  bkBrush_ = nullptr;
  bkColor_ = colour;
  if (colour != kNoColour) bkBrush_ = ::CreateSolidBrush(colour);
  return previous;
}

void CQV_BeautyDialog::SetGenericDrawInfo(const QVGenericDrawInfo* info) {
  if (info) genericDrawInfo_ = *info;
}

void CQV_BeautyDialog::SetBackgroundDIB(const CQV_DIB* source, const RECT* section) {
  if (!source || source->IsEmpty()) return;
  if (section) backgroundRect_ = *section;
  if (IsRectEmpty(&backgroundRect_)) backgroundRect_ = RECT{0, 0, source->Width(), source->Height()};
  if (!backgroundDib_.CopySection(*source, backgroundRect_)) return;
  QVGenericDrawInfo description = genericDrawInfo_;
  description.source = RECT{0, 0, backgroundDib_.Width(), backgroundDib_.Height()};
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  RECT client;
  GetClientRect(&client);
  HDC windowDC = ::GetDC(hwnd);
  if (IsControlBlitting()) {
    layer_.Recreate(windowDC, client, 255, false);
    painter_.Build(description, &backgroundDib_, layer_.IsValid() ? layer_.GetDC() : windowDC);
    hasPainter_ = true;
    if (layer_.IsValid()) PaintBackground(layer_.GetDC(), &client);
  } else {
    painter_.Build(description, &backgroundDib_, windowDC);
    hasPainter_ = true;
  }
  ::ReleaseDC(hwnd, windowDC);
  Invalidate(TRUE);
}

bool CQV_BeautyDialog::PaintBackground(HDC dc, const RECT* rect) {
  if (!dc) return false;
  if (rect && (flags_ & QVBDLG_FLG_CUSTOMBKGND) && (flags_ & QVBDLG_FLG_SOLIDERASEBKGND) && bkBrush_)
    ::FillRect(dc, rect, bkBrush_);
  if (backgroundDib_.IsEmpty()) return true;
  if (flags_ & QVBDLG_FLG_GENERICDRAWING) {
    if (hasPainter_ && rect) painter_.Draw(rect, dc);
  } else {
    backgroundDib_.Draw(dc, rect ? rect->left : 0, rect ? rect->top : 0);
  }
  return true;
}

void CQV_BeautyDialog::BlitBackground(HDC dc, const RECT& rect, bool drawCaption) {
  HDC source = nullptr;
  if (IsControlBlitting() && layer_.IsValid()) {
    source = layer_.GetDC();
  } else if ((flags_ & QVBDLG_FLG_CACHE_BACKGROUND) && cachedBackground_ && cachedBackground_->IsValid()) {
    source = cachedBackground_->GetDC();
  }
  if (source) {
    ::BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, rect.left, rect.top,
             SRCCOPY);
  } else {
    PaintBackground(dc, &rect);
  }
  if (drawCaption) DrawCaptionText(dc);
}

void CQV_BeautyDialog::RecreateLayer(int cx, int cy) {
  HWND hwnd = GetSafeHwnd();
  HDC windowDC = ::GetDC(hwnd);
  layer_.Recreate(windowDC, RECT{0, 0, cx, cy}, 255, false);
  ::ReleaseDC(hwnd, windowDC);
}

BOOL CQV_BeautyDialog::OnEraseBackground(HDC target) {
  RECT client;
  GetClientRect(&client);
  if (IsControlBlitting()) {
    if (!layer_.IsValid()) return TRUE;
    RECT clip;
    if (::GetClipBox(target, &clip) == 0 /* ERROR */) clip = client;
    DrawCaptionText(layer_.GetDC());
    for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      CWnd* wnd = CWnd::FromHandlePermanent(child);
      if (dynamic_cast<IMemoryDCDrawer*>(wnd) && ::IsWindowVisible(child))
        ::RedrawWindow(child, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
    ::BitBlt(target, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, layer_.GetDC(), clip.left,
             clip.top, SRCCOPY);
    return TRUE;
  }
  if (!(flags_ & QVBDLG_FLG_SOLIDERASEBKGND))
    return CQVGUIAllocer<CDialog, 1>::WindowProc(WM_ERASEBKGND, WPARAM(target), 0) ? TRUE : FALSE;
  std::unique_ptr<CQVDCLayer> back;
  HDC draw = target;
  if (flags_ & QVBDLG_FLG_BACKBUFFERERASEBKGND) {
    back = std::make_unique<CQVDCLayer>(target, client, false);
    if (back->IsValid()) draw = back->GetDC();
  }
  BlitBackground(draw, client, true);
  if (draw != target) back->Draw(target, client);
  return TRUE;
}

// ---- Shapes --------------------------------------------------------------------

bool CQV_BeautyDialog::SetRegionDIB(const CQV_DIB* source, const QVGenericDrawInfo* drawInfo) {
  if (!source || source->IsEmpty()) return false;
  QVGenericDrawInfo info = drawInfo ? *drawInfo : QVGenericDrawInfo{};
  RECT section = info.source;
  if (IsRectEmpty(&section)) section = RECT{0, 0, source->Width(), source->Height()};
  if (!regionDib_.CopySection(*source, section)) return false;
  info.source = RECT{0, 0, regionDib_.Width(), regionDib_.Height()};
  if (info.rop == 0) info.rop = SRCCOPY;
  regionDrawInfo_ = info;
  ApplyWindowRegion();
  return true;
}

bool CQV_BeautyDialog::SetRegionCorners(const int corners[2]) {
  if (!corners) return false;
  regionCorners_ = SIZE{corners[0], corners[1]};
  ApplyWindowRegion();
  return true;
}

bool CQV_BeautyDialog::SetRegionPoints(const std::vector<QVRegionPoint>* points) {
  if (!points) return false;
  if (points != &regionPoints_) regionPoints_ = *points;
  ApplyWindowRegion();
  return !regionPoints_.empty();
}

bool CQV_BeautyDialog::HasShape() const {
  return !regionDib_.IsEmpty() || (regionCorners_.cx != 0 && regionCorners_.cy != 0) || !regionPoints_.empty();
}

void CQV_BeautyDialog::ApplyWindowRegion() {
  if (windowRegion_) ::DeleteObject(windowRegion_);
  windowRegion_ = nullptr;
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  RECT window;
  GetWindowRect(&window);
  OffsetRect(&window, -window.left, -window.top);
  if (!regionDib_.IsEmpty()) {
    windowRegion_ = ::CreateRectRgn(0, 0, 0, 0);
    if (!QVGUICreateWindowRegion(&windowRegion_, window, genericDrawInfo_.borders, &regionDib_, kQVRegionKey,
                                 kQVRegionTolerance)) {
      ::DeleteObject(windowRegion_);
      windowRegion_ = nullptr;
    }
  } else if (regionCorners_.cx != 0 && regionCorners_.cy != 0) {
    windowRegion_ = ::CreateRoundRectRgn(window.left, window.top, window.right, window.bottom, regionCorners_.cx,
                                         regionCorners_.cy);
  } else if (!regionPoints_.empty()) {
    std::vector<POINT> points;
    points.reserve(regionPoints_.size());
    for (const QVRegionPoint& p : regionPoints_) points.push_back(QVRegionPointPosition(p, window));
    windowRegion_ = ::CreatePolygonRgn(points.data(), int(points.size()), WINDING);
  }
  // The window takes its own copy; ours stays for the client cut to meet.
  HRGN applied = nullptr;
  if (windowRegion_) {
    applied = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(applied, windowRegion_, nullptr, RGN_COPY);
  }
  ::SetWindowRgn(hwnd, applied, TRUE);
  // The client cut, where it is on, must not undo the shape just set.
  if (flags_ & QVBDLG_FLG_NO_NONCLIENT) {
    clientRegionRect_ = RECT{};
    ApplyClientRegion();
  }
}

void CQV_BeautyDialog::ApplyClientRegion() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  RECT window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  nonClientMargins_ = RECT{client.left - window.left, client.top - window.top, window.right - client.right,
                           window.bottom - client.bottom};
  RECT area = client;
  OffsetRect(&area, -window.left, -window.top);
  if (EqualRect(&area, &clientRegionRect_)) return;
  if (clientRegion_) ::DeleteObject(clientRegion_);
  clientRegion_ = ::CreateRectRgnIndirect(&area);
  if (!clientRegion_) return;
  clientRegionRect_ = area;
  // Intersected with the shape: cutting the frame away must keep the shape
  // of the rest.
  HRGN applied = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(applied, clientRegion_, windowRegion_, windowRegion_ ? RGN_AND : RGN_COPY);
  ::SetWindowRgn(hwnd, applied, TRUE);
}

void CQV_BeautyDialog::FreeBrushesAndRegions() {
  if (bkBrush_) ::DeleteObject(bkBrush_);
  bkBrush_ = nullptr;
  if (clientRegion_) ::DeleteObject(clientRegion_);
  clientRegion_ = nullptr;
  cachedBackground_.reset();
}

void CQV_BeautyDialog::DeleteOwnedControls() {
  std::vector<CWnd*> controls;
  controls.swap(ownedControls_);
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) delete *it;
}

// ---- Size ----------------------------------------------------------------------

void CQV_BeautyDialog::OnSizeMessage(UINT type, int cx, int cy) {
  if (IsControlBlitting() && cx > 0 && cy > 0) RecreateLayer(cx, cy);
  if (OnSizeLayout(type, cx, cy)) Invalidate(TRUE);
}

bool CQV_BeautyDialog::OnSizeLayout(UINT, int cx, int cy) {
  bool repaint = (flags_ & QVBDLG_FLG_GENERICDRAWING) != 0;
  const RECT all{0, 0, cx, cy};
  if (IsControlBlitting()) {
    if (layer_.IsValid()) PaintBackground(layer_.GetDC(), &all);
  } else if ((flags_ & QVBDLG_FLG_CACHE_BACKGROUND) && GetSafeHwnd()) {
    cachedBackground_.reset();
    if (cx > 0 && cy > 0) {
      HDC windowDC = ::GetDC(GetSafeHwnd());
      cachedBackground_ = std::make_unique<CQVDCLayer>(windowDC, all, 0);
      if (cachedBackground_->IsValid()) PaintBackground(cachedBackground_->GetDC(), &all);
      ::ReleaseDC(GetSafeHwnd(), windowDC);
    }
  }
  if (HasShape()) ApplyWindowRegion();
  else if (flags_ & QVBDLG_FLG_NO_NONCLIENT) ApplyClientRegion();
  if (!anchors_.empty()) ApplyAnchors(cx, cy);
  PositionCaptionButtons();
  if (ResizeLayout(cx, cy)) repaint = true;
  return repaint;
}

void CQV_BeautyDialog::ApplyAnchors(int cx, int cy) {
  const QVAnchor& ref = anchors_.front();
  const int dx = cx - (ref.right - ref.left);
  const int dy = cy - (ref.bottom - ref.top);
  for (size_t i = 1; i < anchors_.size(); ++i) {
    const QVAnchor& a = anchors_[i];
    if (!a.bits || !a.window || !::IsWindow(a.window)) continue;
    RECT off{};
    if (a.bits & 1) off.left += dx, off.right += dx;
    if (a.bits & 2) off.top += dy, off.bottom += dy;
    if (a.bits & 4) off.right += dx;
    if (a.bits & 8) off.bottom += dy;
    if (!off.left && !off.top && !off.right && !off.bottom) continue;
    ::SetWindowPos(a.window, nullptr, a.left + off.left, a.top + off.top,
                   (a.right + off.right) - (a.left + off.left), (a.bottom + off.bottom) - (a.top + off.top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---- Caption -------------------------------------------------------------------

void CQV_BeautyDialog::SetCaptionBarHeight(int height) {
  RECT client{};
  if (GetSafeHwnd()) GetClientRect(&client);
  if (height >= 0 && height <= client.bottom - client.top) captionHeight_ = height;
}

void CQV_BeautyDialog::SetCaptionButtonOffset(const POINT* offset) {
  if (offset) captionButtonOffset_ = *offset;
}

void CQV_BeautyDialog::GetVisibleWindowRect(RECT* out) const {
  if (!out) return;
  GetWindowRect(out);
  if (flags_ & QVBDLG_FLG_NO_NONCLIENT) {
    out->left += nonClientMargins_.left;
    out->top += nonClientMargins_.top;
    out->right -= nonClientMargins_.right;
    out->bottom -= nonClientMargins_.bottom;
  }
}

BOOL CQV_BeautyDialog::SetWindowPosVisible(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT swpFlags) {
  RECT r{x, y, x + cx, y + cy};
  if (flags_ & QVBDLG_FLG_NO_NONCLIENT) {
    r.left -= nonClientMargins_.left;
    r.top -= nonClientMargins_.top;
    r.right += nonClientMargins_.right;
    r.bottom += nonClientMargins_.bottom;
  }
  return SetWindowPos(insertAfter, r.left, r.top, r.right - r.left, r.bottom - r.top, swpFlags);
}

BOOL CQV_BeautyDialog::GetCaptionButton(UINT flagBit, CWnd** button, int* ctrlId) const {
  const CQV_UniButton* found = nullptr;
  switch (flagBit) {
    case QVBDLG_FLG_CLOSE_BUTTON: found = closeButton_.get(); break;
    case QVBDLG_FLG_MAXIMIZE_BUTTON: found = maximizeButton_.get(); break;
    case QVBDLG_FLG_RESTORE_BUTTON: found = restoreButton_.get(); break;
    case QVBDLG_FLG_MINIMIZE_BUTTON: found = minimizeButton_.get(); break;
    default: return FALSE;
  }
  if (!(flags_ & flagBit)) return FALSE;
  CWnd* wnd = const_cast<CQV_UniButton*>(found);
  if (button) *button = wnd;
  if (wnd && ctrlId) *ctrlId = wnd->GetDlgCtrlID();
  return TRUE;
}

BOOL CQV_BeautyDialog::SetCaptionFont(const QVCaptionFontData* data) {
  if (!data) return FALSE;
  captionRenderer_ = std::make_unique<CQVTexFontMapper>();
  std::string name = data->fontDescriptionOverride ? data->fontDescriptionOverride : data->fontDescription;
  if (name.size() > CIQV_ControlIdentification::kTextLimit) name.resize(CIQV_ControlIdentification::kTextLimit);
  if (!captionRenderer_->Load(name.c_str())) {
    captionRenderer_.reset();
    return FALSE;
  }
  captionRenderer_->SetTextColor(data->activeColor);
  captionRenderer_->SetBackgroundColor(data->backgroundColor);
  captionFont_ = *data;
  // The record may die before the dialog: keep the override text ourselves.
  if (data->fontDescriptionOverride) {
    captionFontOverride_ = data->fontDescriptionOverride;
    captionFont_.fontDescriptionOverride = captionFontOverride_.c_str();
  }
  if (!(data->mode & QVBDLG_CFM_USEDIALOGTEXT)) {
    HWND control = GetSafeHwnd() ? ::GetDlgItem(GetSafeHwnd(), data->controlId) : nullptr;
    if (!control) return FALSE;
    SetWindowText(WindowText(control).c_str());
  }
  if ((data->mode & QVBDLG_CFM_SETBACKGROUND) && data->backgroundDib && GetSafeHwnd()) {
    const RECT& r = data->backgroundRect;
    HDC windowDC = ::GetDC(GetSafeHwnd());
    CQVDCLayer behind(windowDC, RECT{0, 0, r.right, r.bottom}, false);
    ::ReleaseDC(GetSafeHwnd(), windowDC);
    if (behind.IsValid()) {
      data->backgroundDib->DrawDescription(behind.GetDC(), r, data->backgroundDrawInfo);
      captionRenderer_->SetBackgroundSnapshot(behind.GetDC(), r);
      captionRenderer_->SetOptions(1);
    }
  }
  return TRUE;
}

void CQV_BeautyDialog::DrawCaptionText(HDC dc) {
  HWND hwnd = GetSafeHwnd();
  if (!captionRenderer_ || !hwnd) return;
  HDC target = dc ? dc : ::GetDC(hwnd);
  std::string text = WindowText(hwnd);
  POINT at{captionFont_.textX, captionFont_.textY};
  if (HWND control = ::GetDlgItem(hwnd, captionFont_.controlId)) {
    RECT r;
    ::GetWindowRect(control, &r);
    QVGUIScreenToParent(control, &r);
    at = POINT{r.left, r.top};
    if (captionFont_.mode & QVBDLG_CFM_ERASECTRLBKGND) {
      HBRUSH brush = ::CreateSolidBrush(captionFont_.backgroundColor);
      ::FillRect(target, &r, brush);
      ::DeleteObject(brush);
    }
    if (!(captionFont_.mode & QVBDLG_CFM_USEDIALOGTEXT)) text = WindowText(control);
  }
  captionRenderer_->DrawText(target, at.x, at.y, text.c_str(), int(text.size()), captionRenderer_->GlyphHeight());
  if (!dc) ::ReleaseDC(hwnd, target);
}

std::unique_ptr<CQV_UniButton> CQV_BeautyDialog::MakeCaptionButton(const RECT& rect) {
  auto button = std::make_unique<CQV_UniButton>();
  QVButtonInitData init;
  init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
  init.style = kCaptionButtonStyle;
  init.rect = rect;
  const UINT id = UINT(QVGUIUtils().GetFreeCtrlID(GetSafeHwnd()));
  if (!button->Setup(this, id, &init)) return nullptr;
  button->AddListener(static_cast<CQV_UniButtonListener*>(this), 0);
  return button;
}

void CQV_BeautyDialog::CreateCaptionButtons() {
  DeleteCaptionButtons();
  if (!GetSafeHwnd()) return;
  RECT c;
  GetClientRect(&c);
  if (flags_ & QVBDLG_FLG_CLOSE_BUTTON)
    closeButton_ = MakeCaptionButton(RECT{c.right - 30, c.top + 5, c.right - 20, c.top + 15});
  // Maximise and restore only come as a pair, in one place.
  if ((flags_ & QVBDLG_FLG_MAXIMIZE_BUTTON) && (flags_ & QVBDLG_FLG_RESTORE_BUTTON)) {
    const RECT r{c.right - 40, c.top + 5, c.right - 30, c.top + 15};
    maximizeButton_ = MakeCaptionButton(r);
    restoreButton_ = MakeCaptionButton(r);
  }
  if (flags_ & QVBDLG_FLG_MINIMIZE_BUTTON)
    minimizeButton_ = MakeCaptionButton(RECT{c.right - 50, c.top + 5, c.right - 40, c.top + 15});
}

void CQV_BeautyDialog::PositionCaptionButtons() {
  if (!closeButton_ || !closeButton_->GetSafeHwnd()) return;
  RECT c, own;
  GetClientRect(&c);
  closeButton_->GetWindowRect(&own);
  const int width = own.right - own.left;
  closeButton_->SetWindowPos(nullptr, c.right - captionButtonOffset_.x - width, c.top + captionButtonOffset_.y, 0,
                             0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  closeButton_->ShowWindow(SW_SHOW);
  CQV_UniButton* reference = closeButton_.get();
  if (maximizeButton_ && restoreButton_) {
    maximizeButton_->AlignTo(closeButton_.get(), QVGUI_LEFT | QVGUI_TOP, QVGUI_RIGHT | QVGUI_TOP, FALSE, nullptr);
    restoreButton_->AlignTo(closeButton_.get(), QVGUI_LEFT | QVGUI_TOP, QVGUI_RIGHT | QVGUI_TOP, FALSE, nullptr);
    reference = restoreButton_.get();
  }
  if (minimizeButton_)
    minimizeButton_->AlignTo(reference, QVGUI_LEFT | QVGUI_TOP, QVGUI_RIGHT | QVGUI_TOP, FALSE, nullptr);
}

void CQV_BeautyDialog::DeleteCaptionButtons() {
  closeButton_.reset();
  maximizeButton_.reset();
  restoreButton_.reset();
  minimizeButton_.reset();
}

void CQV_BeautyDialog::OnButtonClicked(CQV_Sender* sender, UINT, POINT*) {
  if (!sender) return;
  OnCaptionButton(UINT(reinterpret_cast<uintptr_t>(sender->Context())),
                  static_cast<CQV_UniButton*>(sender->Source()));
}

void CQV_BeautyDialog::OnCaptionButton(UINT id, CQV_UniButton* sender) {
  auto is = [id](const std::unique_ptr<CQV_UniButton>& b) { return b && UINT(b->GetDlgCtrlID()) == id; };
  if (is(closeButton_)) {
    PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (is(maximizeButton_)) {
    maximizeButton_->ShowWindow(SW_HIDE);
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (restoreButton_) restoreButton_->ShowWindow(SW_SHOW);
    PositionCaptionButtons();
  } else if (is(restoreButton_)) {
    restoreButton_->ShowWindow(SW_HIDE);
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    if (maximizeButton_) maximizeButton_->ShowWindow(SW_SHOW);
    PositionCaptionButtons();
  } else if (is(minimizeButton_)) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (sender && (sender->XFlags() & QVB_XFLG_CLOSEBUTTON)) {
    // A skin may place a close button of its own anywhere.
    PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

LRESULT CQV_BeautyDialog::HitTest(LRESULT standard, POINT p) {
  if (flags_ & QVBDLG_FLG_NO_DRAGNDROP) return standard;
  if (!(flags_ & (QVBDLG_FLG_NO_NONCLIENT | QVBDLG_FLG_NO_DLGFRAME | QVBDLG_FLG_DRAGNDROP))) return standard;
  RECT v;
  GetVisibleWindowRect(&v);
  if (IsSizable()) {
    const struct {
      RECT zone;
      LRESULT hit;
    } zones[] = {
        {{v.left, v.top, v.left + borderLeft_, v.top + borderTop_}, HTTOPLEFT},
        {{v.right - borderRight_, v.top, v.right, v.top + borderTop_}, HTTOPRIGHT},
        {{v.left, v.bottom - borderBottom_, v.left + borderLeft_, v.bottom}, HTBOTTOMLEFT},
        {{v.right - borderRight_, v.bottom - borderBottom_, v.right, v.bottom}, HTBOTTOMRIGHT},
        {{v.left, v.top, v.left + borderLeft_, v.bottom}, HTLEFT},
        {{v.left, v.top, v.right, v.top + borderTop_}, HTTOP},
        {{v.right - borderRight_, v.top, v.right, v.bottom}, HTRIGHT},
        {{v.left, v.bottom - borderBottom_, v.right, v.bottom}, HTBOTTOM},
    };
    for (const auto& z : zones)
      if (Inside(z.zone, p)) return z.hit;
  }
  if (Inside(RECT{v.left, v.top, v.right, v.top + captionHeight_}, p)) return HTCAPTION;
  return standard;
}

void CQV_BeautyDialog::OnDestroyMessage() {
  ReleaseLayout();
  clientRegionRect_ = RECT{};
  FreeBrushesAndRegions();
  DeleteOwnedControls();
  anchors_.clear();
  DeleteCaptionButtons();
}

// ---- Drawing helper ------------------------------------------------------------

void CQV_BeautyDialog::UpdateControlInBackground(IMemoryDCDrawer* control) {
  if (!IsControlBlitting() || !control || !layer_.IsValid()) return;
  control->DrawIntoLayer();
  control->RequestUpdate(FALSE);
  auto* wnd = dynamic_cast<CWnd*>(control);
  if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsWindowVisible()) return;
  CQVDCLayer* own = control->GetLayer();
  if (own && own->IsValid()) {
    RECT r;
    wnd->GetWindowRect(&r);
    ScreenToClient(&r);
    ::BitBlt(layer_.GetDC(), r.left, r.top, r.right - r.left, r.bottom - r.top, own->GetDC(), 0, 0, SRCCOPY);
  }
  wnd->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CQV_BeautyDialog::RedrawBackground(IMemoryDCDrawer* control) {
  if (!IsControlBlitting() || !control || !layer_.IsValid()) return;
  RECT client;
  GetClientRect(&client);
  PaintBackground(layer_.GetDC(), &client);
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// ---- Messages ------------------------------------------------------------------

LRESULT CQV_BeautyDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  using Base = CQVGUIAllocer<CDialog, 1>;
  if (flags_ & kQVBDLG_FLG_MESSAGES_TO_DESIGNER) {
    LRESULT result = 0;
    if (DialogMessage(Sender(), &result, msg, wParam, lParam)) return result;
  }
  switch (msg) {
    case WM_QVBDLG_GETBKBRUSH:
      return (flags_ & QVBDLG_FLG_CUSTOMBKGND) ? reinterpret_cast<LRESULT>(bkBrush_) : 0;
    case WM_NCHITTEST:
      return HitTest(Base::WindowProc(msg, wParam, lParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      if (flags_ & QVBDLG_FLG_NO_NONCLIENT) return 0;
      break;
    case WM_GETMINMAXINFO:
      if ((flags_ & QVBDLG_FLG_NO_NONCLIENT) && lParam) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const int dx = borderLeft_ + borderRight_, dy = borderTop_ + borderBottom_;
        info->ptMaxPosition.x -= borderLeft_;
        info->ptMaxPosition.y -= borderTop_;
        for (POINT* p : {&info->ptMaxSize, &info->ptMinTrackSize, &info->ptMaxTrackSize}) p->x += dx, p->y += dy;
      }
      break;
    case WM_MOUSEWHEEL:
      if (flags_ & QVBDLG_FLG_MOUSE_REFLECT) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        if (HWND under = ::WindowFromPoint(cursor)) {
          const auto delta = static_cast<intptr_t>(static_cast<short>(HIWORD(wParam)));
          ::SendMessage(under, WM_QVGUI_MOUSEWHEEL, static_cast<WPARAM>(delta), 0);
        }
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (flags_ & QVBDLG_FLG_HANDLE_FOCUS) SetFocus();
      break;
    case WM_MEASUREITEM:
      if ((flags_ & QVBDLG_FLG_MEASUREPOPUPITEMS) && lParam)
        MeasureMenuItem(this, int(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      break;
    case WM_SETTEXT: {
      const LRESULT result = Base::WindowProc(msg, wParam, lParam);
      DrawCaptionText(nullptr);
      DialogTextChanged(Sender(), this);
      return result;
    }
    case WM_ACTIVATE: {
      const LRESULT result = Base::WindowProc(msg, wParam, lParam);
      if (captionRenderer_) {
        const UINT state = LOWORD(wParam);
        captionRenderer_->SetBackgroundColor(captionFont_.backgroundColor);
        captionRenderer_->SetTextColor(state == WA_ACTIVE || state == WA_CLICKACTIVE ? captionFont_.activeColor
                                                                                      : captionFont_.inactiveColor);
        DrawCaptionText(nullptr);
      }
      DialogActivate(Sender(), this, LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                     HIWORD(wParam));
      return result;
    }
    case WM_ERASEBKGND:
      return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_SIZE: {
      const LRESULT result = Base::WindowProc(msg, wParam, lParam);
      OnSizeMessage(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_COMMANDHELP:
      if (!helpEnabled_) return 0;
      break;
    case WM_DESTROY:
      OnDestroyMessage();
      break;
    default:
      break;
  }
  return Base::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
