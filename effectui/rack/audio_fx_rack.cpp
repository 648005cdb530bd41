/*
 * Builds and runs the one skinned effect window. The modules append their strips to a pair of
 * stacked pictures, which become the window's face, and their controls are created when the window
 * is first shown. Messages enter at WindowProc, which passes commands, faders, knobs and timers on
 * to the modules. The free functions reach the window through g_rack, and level and refresh calls
 * do nothing until shown_ is set. A timed path measures the sound being heard and hands peaks and
 * stereo dots to the displays, and a small state machine plays the preset demonstration by posting
 * commands to the window.
 */
#include "effectui/rack/audio_fx_rack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/compute/audible_buffer.h"
#include "engine/output/play_range.h"
#include "effectui/rack/effect_rack.h"
#include "effects/framework/effdlg_registry.h"
#include "effectui/rack/stereo_width_module.h"
#include "effectui/services/rack_skin.h"
#include "effectui/services/rack_stereo_dots.h"
#include "engine/core/locks.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/output_units.h"
#include "engine/playback/transport.h"
#include "engine/services/effproc_playback.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/legacy/skin_description.h"
#include "engine/project/project_io.h"
#include "platform/audio/wave.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

// The one rack of the program; set and cleared under DSPLock.
CAudioFXRack* g_rack = nullptr;

// Indexed by module type; a null entry means the built-in class. The size 21 must agree with
// ValidType and with the rack's table_, which are indexed by the same types. Entry 0 stays unused
// because ValidType refuses 0.
RackModuleFactory g_factories[21] = {};

bool ValidType(int type) { return type > 0 && type < 21; }

// The lock is for readers on the engine side, such as RackShowsType, which look at the pointer
// under the same lock. Code on the user-interface thread reads g_rack without it, which holds only
// as long as the pointer is changed on that thread alone.
void SetGlobalRack(CAudioFXRack* rack) {
  DSPLock lock(__FILE__, __LINE__);
  g_rack = rack;
}

// The rack sizes itself to its pictures; the template only makes the
// borderless popup.
const ui::dlg::DialogTemplate& RackTemplate() {
  static const ui::dlg::DialogTemplate t = [] {
    ui::dlg::DialogTemplate d;
    d.style = WS_POPUP | WS_CLIPCHILDREN;
    d.caption = "Effect rack";
    d.cx = 100;
    d.cy = 60;
    return d;
  }();
  return t;
}

constexpr UINT kSkinFaderMessages[] = {WM_JNFADER_HCHANGED, WM_JNFADER_VCHANGED};
constexpr UINT kKnobMessage = 1247;
constexpr UINT kDisplayMessage = 1279;
constexpr UINT kMouseRestMessage = 1308;
// Commands in this range go to the modules' OnButton as well as to their OnCommand. The frame's
// own ids (40638 and 40853 to 40861) lie below it, so a frame button never reaches OnButton.
constexpr UINT kFirstModuleButton = 40900;
constexpr UINT kLastModuleButton = 40999;

// Paints the strip's own background over rect (client coordinates, top
// row first) of a stacked picture: the strips shade from top to bottom
// only, so the column just left of rect is what lies under it.
void CoverWithStripBackground(CDIB* picture, const RECT& rect) {
  // Pixels are copied as whole bytes, so pictures with fewer than 8 bits per pixel are left as
  // they are.
  if (picture == nullptr || !picture->HasBitmap() || picture->GetBitCount() < 8 || picture->Bits() == nullptr) return;
  const int width = picture->GetWidth(), height = std::abs(picture->GetHeight());
  const bool bottomUp = picture->GetHeight() > 0;
  const int bytes = picture->GetBitCount() / 8, stride = picture->GetStride();
  // The source column must exist: a rect that starts at x = 0 has nothing to its left and is not
  // covered. A rect that reaches outside the picture is skipped whole, not clipped.
  const int from = rect.left - 1;
  if (from < 0 || rect.right > width || rect.top < 0 || rect.bottom > height) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    // A positive DIB height means the rows are stored bottom-up. In such a picture 100 rows high,
    // client row 10 is stored row 100 - 1 - 10 = 89.
    uint8_t* row = picture->Bits() + static_cast<size_t>(bottomUp ? height - 1 - y : y) * static_cast<size_t>(stride);
    for (int x = rect.left; x < rect.right; ++x) std::memcpy(row + x * bytes, row + from * bytes, bytes);
  }
}

}  // namespace

CAudioFXModule* CreateBuiltInRackModule(TModuleID type, const CDIB* normalSource, const CDIB* litSource,
                                        CDIB* builtNormal, CDIB* builtLit);

// The old factory is returned so that a caller can put it back later. Null has two meanings here:
// the built-in class was in use, or the type was out of range and nothing was stored.
RackModuleFactory SetRackModuleFactory(TModuleID type, RackModuleFactory factory) {
  if (!ValidType(type)) return nullptr;
  const RackModuleFactory old = g_factories[type];
  g_factories[type] = factory;
  return old;
}

CAudioFXModule* CreateRackModule(TModuleID type, const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                 CDIB* builtLit) {
  if (!ValidType(type)) return nullptr;
  if (const RackModuleFactory f = g_factories[type]) return f(normalSource, litSource, builtNormal, builtLit);
  return CreateBuiltInRackModule(type, normalSource, litSource, builtNormal, builtLit);
}

// ---- CAudioFXRack -----------------------------------------------------------

CAudioFXRack::CAudioFXRack(const RackModuleList& modules, CAudioEffect** chainReference)
    : CBitmapDialog(kTemplateId, nullptr), chainReference_(chainReference) {
  // Only the template is set up here; the window itself comes with DoModal or CreateModeless.
  // Until then the pictures can still be changed without any repaint.
  InitModalIndirect(RackTemplate(), nullptr);
  // The head of the chain is read once. Modules are created with this value in OnFirstShow, so a
  // later change of *chainReference does not reach them through chain_.
  chain_ = chainReference ? *chainReference : nullptr;
  const std::string folder = GetBitmapsFolder();
  picturesLoaded_ = LoadSkinImage(kNormalPicture, folder.c_str(), &normal_) != 0 &&
                    LoadSkinImage(kLitPicture, folder.c_str(), &lit_) != 0;
  // Without both pictures the rack stays an empty shell with no modules. The entry points test
  // PicturesLoaded before they open a window.
  if (!picturesLoaded_) return;
  // The built pictures start empty; every module's strip goes below the
  // strips before it, then the rack's own frame strip.
  auto builtNormal = std::make_unique<CDIB>();
  auto builtLit = std::make_unique<CDIB>();
  builtNormal->Free();
  builtLit->Free();
  for (const TModuleID type : modules) {
    // Counts the modules made, not the entries read. A list of seven types of which one yields no
    // module still gives six strips.
    if (static_cast<int>(modules_.size()) >= kRackModuleCapacity) break;
    // The denoiser module needs a chain to hold its noise print.
    if (type == kDenoiserModule && chainReference == nullptr) continue;
    CAudioFXModule* m = CreateRackModule(type, normal_.get(), lit_.get(), builtNormal.get(), builtLit.get());
    if (!m) continue;
    modules_.emplace_back(m);
    // With the same type twice in the list, modules_ keeps both objects and the table points to
    // the later one. The index is always 1 to 20 here, since CreateRackModule returns null for
    // other types.
    table_[type] = m;
  }
  // The frame strip is cut while normal_ and lit_ are still the loaded pictures. The moves below
  // free those, so a module must not keep the source pointers its factory received. The stacked
  // pictures only change owner and keep their addresses.
  CDIB frameCut;
  LoadRackSkinPart(&frameRect_, kSkinSection, "border", *normal_, *lit_, builtNormal.get(), builtLit.get(),
                   &frameCut, &frameOffset_);
  // The loaded pictures give way to the stacked ones.
  normal_ = std::move(builtNormal);
  lit_ = std::move(builtLit);
  SetPictures(normal_.get(), lit_.get(), 0);
}

CAudioFXRack::~CAudioFXRack() {
  // Modules first: their controls are children of the rack window.
  modules_.clear();
  // The table holds plain pointers into modules_, which owns the objects, so the entries are dead
  // once that vector is cleared.
  table_.fill(nullptr);
  for (auto& b : brushes_) ::DeleteObject(b.second);
  // GDI does not delete a bitmap that is still selected into a DC. The old object therefore goes
  // back in first, then the DC is deleted, then the bitmap.
  if (backgroundDC_) {
    ::SelectObject(backgroundDC_, oldBackground_);
    ::DeleteDC(backgroundDC_);
  }
  if (background_) ::DeleteObject(background_);
  // A modeless rack has already cleared the pointer in OnClose. The comparison keeps a rack that
  // is not the registered one from clearing another's entry.
  if (g_rack == this) SetGlobalRack(nullptr);
}

CAudioFXModule* CAudioFXRack::ModuleAt(int index) const {
  return index >= 0 && index < ModuleCount() ? modules_[static_cast<size_t>(index)].get() : nullptr;
}

CAudioFXModule* CAudioFXRack::ModuleOfType(TModuleID type) const { return ValidType(type) ? table_[type] : nullptr; }

// Returns the member object whether or not its window exists. In a modeless rack ok_ is never
// created, so a caller must check for a window before using it as one.
JN_UniButton* CAudioFXRack::FrameButton(UINT id) {
  switch (id) {
    case kResetBtn: return &reset_;
    case kCloseBtn: return &close_;
    case kOKBtn: return &ok_;
    case kHelpBtn: return &help_;
    default: return nullptr;
  }
}

INT_PTR CAudioFXRack::DoModal() {
  // Set before the window exists, because OnFirstShow reads it to decide on the OK button, and
  // OnClose and PostNcDestroy read it to decide how the rack ends.
  modal_ = true;
  return CBitmapDialog::DoModal();
}

BOOL CAudioFXRack::CreateModeless() {
  modal_ = false;
  // Must come before the window is created. The first erase copies normal_ into background_ and
  // later erases use that copy, so a face painted out afterwards would stay on the screen.
  CoverModalOnlyButtons();
  // Owned by the main window: a tool window that stays above it.
  if (!CreateIndirect(RackTemplate(), AfxGetMainWnd())) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CAudioFXRack::CoverModalOnlyButtons() {
  // OK ends a modal edit; a modeless rack's edits are live, and the
  // skin's face of that button would be a button that does nothing.
  RECT face{};
  // A skin without this key has no OK face to hide. The rect is relative to the frame strip, so
  // frameOffset_ moves it to its place in the stacked picture.
  if (GetSkinRect(kSkinSection, "OKBtn", &face) == 0) return;
  // One pixel round the face takes its edge too.
  MoveSkinRect(&face, frameOffset_.x, frameOffset_.y);
  face = RECT{face.left - 1, face.top - 1, face.right + 1, face.bottom + 1};
  CoverWithStripBackground(normal_.get(), face);
  CoverWithStripBackground(lit_.get(), face);
}

BOOL CAudioFXRack::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  // The template's size is replaced by that of the stacked picture. Its height is negative for a
  // top-down DIB, hence the absolute value.
  if (normal_ && normal_->HasBitmap()) {
    RECT r{};
    GetWindowRect(&r);
    MoveWindow(r.left, r.top, normal_->GetWidth(), std::abs(normal_->GetHeight()), FALSE);
  }
  return TRUE;
}

// Runs once per window, from the first WM_SHOWWINDOW. shown_ is set as the last step, so until
// then a lost focus commits nothing and IsAudioFXRackOpen answers false, which keeps meter and
// refresh calls away from modules whose controls are not there yet.
void CAudioFXRack::OnFirstShow() {
  const POINT* offset = &frameOffset_;
  auto frameButton = [&](JN_UniButton* b, const char* key, UINT id, const char* text) {
    (void)CreateSkinUniButtonWithText(b, key, static_cast<int>(id), 0, RGB(255, 255, 255), 11, nullptr, this,
                                      kSkinSection, normal_.get(), lit_.get(), offset);
    b->SetText(text);
  };
  frameButton(&reset_, "ResetBtn", kResetBtn, LoadResString(21452, "Reset"));
  frameButton(&close_, "CloseBtn", kCloseBtn, LoadResString(21453, "X"));
  if (modal_) frameButton(&ok_, "OKBtn", kOKBtn, LoadResString(1067, "OK"));
  frameButton(&help_, "HelpBtn", kHelpBtn, "?");

  // The window's outline, when the skin draws one.
  int n[4];
  // An outline needs at least four points, and the upper limit bounds the allocation should the
  // skin hold a wild number. In either case the window stays rectangular.
  if (GetSkinValues(kSkinSection, "NumPoints", n) == 1 && n[0] > 3 && n[0] <= 4096) {
    std::vector<POINT> points(static_cast<size_t>(n[0]));
    for (int i = 0; i < n[0]; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "Point_%d", i);
      int v[4];
      GetSkinValues(kSkinSection, key, v);
      points[static_cast<size_t>(i)] = POINT{v[0], v[1]};
    }
    // Once SetWindowRgn succeeds the system owns the region, so it is not deleted here.
    if (HRGN region = ::CreatePolygonRgn(points.data(), n[0], ALTERNATE)) ::SetWindowRgn(m_hWnd, region, TRUE);
  }

  // One set of counters passes through all modules in display order, so they draw their control
  // ids from a common run. RouteCommand depends on ids to tell the modules' fields apart.
  ControlIdCounters ids = ControlIdCounters::RackStart();
  for (auto& m : modules_) m->Create(chain_, this, normal_.get(), lit_.get(), &ids);
  PlaceOnScreen();
  shown_ = true;
}

void CAudioFXRack::EraseBackground(HDC dc) {
  if (!normal_ || !normal_->HasBitmap() || !dc) return;
  const int w = normal_->GetWidth(), h = std::abs(normal_->GetHeight());
  // The copy is made once and not refreshed, so a change to normal_ after the first erase would
  // not show.
  if (!backgroundDC_) {
    backgroundDC_ = ::CreateCompatibleDC(dc);
    background_ = ::CreateCompatibleBitmap(dc, w, h);
    oldBackground_ = ::SelectObject(backgroundDC_, background_);
    CDC memory;
    memory.Attach(backgroundDC_);
    normal_->Draw(&memory, 0, 0);
    // The DC belongs to the rack, which deletes it in its destructor, so the temporary wrapper
    // must let go of it.
    memory.Detach();
  }
  RECT clip{0, 0, w, h};
  // A result of 0 is an error, and the whole picture is then copied.
  if (::GetClipBox(dc, &clip) == 0) clip = RECT{0, 0, w, h};
  ::BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, backgroundDC_, clip.left,
           clip.top, SRCCOPY);
}

void CAudioFXRack::PlaceOnScreen() {
  RECT work{};
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
  RECT r{};
  GetWindowRect(&r);
  const int height = r.bottom - r.top;
  // Centres the rack vertically at the left edge of the work area. For an area from 0 to 1040, a
  // rack 600 high gets top 220; one 1200 high would get -80, and the limit of 0 keeps its upper
  // edge in view.
  const int top = std::max(0, static_cast<int>((work.bottom - work.top - height) / 2));
  SetWindowPos(nullptr, work.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAudioFXRack::HelpAt(POINT client) {
  for (auto& m : modules_)
    if (m->ShowHelpAt(client.x, client.y, FALSE)) return;
  if (modules_.empty()) return;
  if (client.x >= frameRect_.left && client.x < frameRect_.right && client.y >= frameRect_.top &&
      client.y < frameRect_.bottom)
    modules_.back()->ShowHelpAt(client.x, client.y, TRUE);
}

void CAudioFXRack::HelpAtCursor() {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  HelpAt(p);
}

void CAudioFXRack::OnOK() {
  // Cleared first, so that fields losing the focus while the window closes no longer commit
  // through RouteCommand.
  shown_ = false;
  if (!modal_) {
    // OnClose deletes a modeless rack, so no member may be touched after this call.
    OnClose();
    return;
  }
  {
    PlayLock play(1);
    // Since focus losses no longer commit, values typed into the declipper are applied explicitly,
    // and before its OnOK.
    if (CAudioFXModule* declipper = ModuleOfType(kDeclipperModule)) declipper->ApplyEditValues(2);
    for (auto& m : modules_) m->OnOK();
  }
  EndDialog(IDOK);
}

void CAudioFXRack::OnCancel() {
  shown_ = false;
  {
    // The inner block releases PlayLock before OnClose, which for a modeless rack destroys the
    // window and this object.
    PlayLock play(1);
    for (auto& m : modules_) m->OnCancel();
  }
  OnClose();
}

// WM_CLOSE comes straight here, without the modules' OnOK or OnCancel. A modal rack only ends its
// loop, and RunAudioFXRack deletes it afterwards.
void CAudioFXRack::OnClose() {
  shown_ = false;
  if (modal_) {
    EndDialog(IDCANCEL);
    return;
  }
  // The pointer is cleared while the object is still whole, so nobody finds the rack during its
  // destruction. DestroyWindow leads to PostNcDestroy, which deletes this object, so it has to be
  // the last statement.
  SetGlobalRack(nullptr);
  DestroyWindow();
}

void CAudioFXRack::PostNcDestroy() {
  CBitmapDialog::PostNcDestroy();
  // A modeless rack owns itself and goes with its window. A modal one must survive this point,
  // because its caller still uses and deletes it.
  if (!modal_) delete this;
}

BOOL CAudioFXRack::PreTranslateMessage(MSG* msg) {
  // Only key presses meant for the rack or one of its children are handled, since messages of
  // other windows can pass through here too.
  if (msg->message != WM_KEYDOWN || !m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
    return CBitmapDialog::PreTranslateMessage(msg);
  switch (msg->wParam) {
    case VK_F1:
      HelpAtCursor();
      return TRUE;
    case VK_SPACE:
      MySpace(GetMixerProjekt());
      return TRUE;
    case VK_RETURN:
      // Return commits typed values; it never closes the rack.
      if (CAudioFXModule* m = ModuleOfType(kDenoiserModule)) m->ApplyEditValues(0);
      if (CAudioFXModule* m = ModuleOfType(kDeclipperModule)) m->ApplyEditValues(0);
      return TRUE;
    case VK_TAB:
      // With a denoiser module in the rack, Tab is swallowed; otherwise the dialog moves the focus
      // as usual.
      if (ModuleOfType(kDenoiserModule)) return TRUE;
      break;
    default:
      break;
  }
  return CBitmapDialog::PreTranslateMessage(msg);
}

HBRUSH CAudioFXRack::EditFieldColours(HDC dc, HWND field) {
  const UINT id = static_cast<UINT>(::GetDlgCtrlID(field));
  COLORREF text = 0, background = 0;
  // The first module that knows the field decides its colours. Brushes are kept per colour until
  // the rack is destroyed, because the system uses the returned brush but does not free it.
  for (auto& m : modules_) {
    if (!m->EditFieldColours(id, &text, &background)) continue;
    ::SetTextColor(dc, text);
    ::SetBkMode(dc, TRANSPARENT);
    for (auto& b : brushes_)
      if (b.first == background) return b.second;
    HBRUSH brush = ::CreateSolidBrush(background);
    brushes_.emplace_back(background, brush);
    return brush;
  }
  return nullptr;
}

void CAudioFXRack::RouteCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == EN_KILLFOCUS) {
    // Focus also moves while controls are being created and while the rack closes. shown_ is false
    // at both times, so half-made or discarded values are not committed.
    if (!shown_) return;
    // Edit fields of the modules commit what was typed.
    for (auto& m : modules_)
      if (const int which = m->EditFieldOf(id); which >= 0) m->ApplyEditValues(static_cast<UINT>(which));
    return;
  }
  // A skinned button also reports its press and release; only the click
  // (or a menu item) is a command.
  if (code != BN_CLICKED) return;
  // Modules see every click before the frame handles it. The frame's own cases come last because
  // OnOK and OnCancel may delete the rack, after which modules_ is gone.
  for (auto& m : modules_) m->OnCommand(wParam, lParam);
  if (id >= kFirstModuleButton && id <= kLastModuleButton)
    for (auto& m : modules_) m->OnButton(id);
  switch (id) {
    case kResetBtn:
      for (auto& m : modules_) m->Reset(1);
      break;
    case kOKBtn:
      OnOK();
      break;
    case kCloseBtn:
    case kCloseBtn2:
      OnCancel();
      break;
    case kHelpBtn:
      HelpAtCursor();
      break;
    case IDOK:
      // The dialog's own Return never closes the rack.
      break;
    case IDCANCEL:
      OnCancel();
      break;
    default:
      break;
  }
}

LRESULT CAudioFXRack::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SHOWWINDOW:
      // A rack that is hidden and shown again keeps shown_, so its controls are not created a
      // second time.
      if (wParam && !shown_ && m_hWnd) OnFirstShow();
      break;
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_NCPAINT:
      // A borderless window: no skin frame to paint round it.
      return 0;
    case WM_COMMAND:
      RouteCommand(wParam, lParam);
      return 0;
    case WM_HELP:
      HelpAtCursor();
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = EditFieldColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
        return reinterpret_cast<LRESULT>(brush);
      break;
    case WM_TIMER:
      // The first module that returns true for the timer id ends the search.
      for (auto& m : modules_)
        if (m->OnTimer(static_cast<UINT>(wParam))) break;
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      // Covers a window destroyed without OnClose, for instance together with its owner.
      shown_ = false;
      break;
    case kMouseRestMessage:
      return 0;
    default:
      break;
  }
  if (msg == kSkinFaderMessages[0] || msg == kSkinFaderMessages[1]) {
    // Faders, knobs and displays are announced to all modules; the id or the control's pointer in
    // wParam lets each pick out its own.
    for (auto& m : modules_) m->OnFaderChanged(static_cast<UINT>(wParam), static_cast<int>(lParam));
    return 0;
  }
  if (msg == kKnobMessage) {
    for (auto& m : modules_) m->OnKnobChanged(static_cast<UINT>(wParam), static_cast<int>(lParam));
    return 0;
  }
  if (msg == kDisplayMessage) {
    for (auto& m : modules_) m->OnControlChanged(reinterpret_cast<void*>(wParam), static_cast<int>(lParam));
    return 0;
  }
  return CBitmapDialog::WindowProc(msg, wParam, lParam);
}

// ---- entry points -------------------------------------------------------------

namespace {

// A rack whose pictures failed says so and goes.
bool RefuseWithoutPictures(CAudioFXRack* rack) {
  if (rack->PicturesLoaded()) return false;
  AfxMessageBox("Unable to load FXRack bitmaps.", MB_OK);
  SetGlobalRack(nullptr);
  delete rack;
  return true;
}

}  // namespace

bool ShowAudioFXRack(const RackModuleList& modules, CAudioEffect** chain) {
  // Tests the pointer and not IsAudioFXRackOpen, so a rack that exists but is not yet shown also
  // counts. SendMessage returns only after the close has been handled.
  if (g_rack) {
    g_rack->SendMessage(WM_CLOSE, 0, 0);
    return false;
  }
  auto* rack = new CAudioFXRack(modules, chain);
  SetGlobalRack(rack);
  if (RefuseWithoutPictures(rack)) return false;
  if (!rack->CreateModeless()) {
    SetGlobalRack(nullptr);
    delete rack;
    return false;
  }
  return true;
}

int RunAudioFXRack(const RackModuleList& modules, CAudioEffect** chain) {
  if (g_rack) {
    g_rack->SendMessage(WM_CLOSE, 0, 0);
    return -1;
  }
  auto* rack = new CAudioFXRack(modules, chain);
  SetGlobalRack(rack);
  if (RefuseWithoutPictures(rack)) return IDCANCEL;
  INT_PTR result = rack->DoModal();
  // DoModal can also return -1 when the dialog could not be created. Turning everything but IDOK
  // into IDCANCEL keeps -1 free for the case above, where an open rack was closed instead.
  if (result != IDOK) result = IDCANCEL;
  SetGlobalRack(nullptr);
  {
    // Engine-side queries take the same lock, so none of them runs while the modules are being
    // deleted.
    DSPLock lock(__FILE__, __LINE__);
    delete rack;
  }
  return static_cast<int>(result);
}

int OpenAudioFXRackForModule(CAudioEffect** chain, TModuleID id, BOOL modal) {
  const RackModuleList list{id};
  if (modal) return RunAudioFXRack(list, chain);
  (void)ShowAudioFXRack(list, chain);
  return -1;
}

// Several effect ids can share one module: 200, 350 and 360 all give the denoiser, while 351 gives
// the dehisser. Ids not listed give kNoModule.
TModuleID EffectIdToModuleId(AudioEffectId id) {
  switch (id) {
    case 21: case 24: case 40: case 46: return kReverbEchoModule;
    case 62: case 122: return kUnbuiltModule6;
    case 80: case 81: case 84: case 85: return kCompressorModule;
    case 101: return kEQModule;
    case 102: return kParEQModule;
    case 193: return kDeclipperModule;
    case 200: case 350: case 360: return kDenoiserModule;
    case 201: case 351: case 361: return kDehisserModule;
    case 202: case 352: case 362: return kSpectralSimulationModule;
    case 211: case 221: return kDeclickerDecracklerModule;
    case 235: return kStereoEnhancerModule;
    case 237: return kCompressorAdvancedModule;
    case 238: return kCompressorMbAdvModule;
    case 239: return kBrillianceEnhancerModule;
    default: return kNoModule;
  }
}

bool ModuleListContains(const RackModuleList& list, TModuleID id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

CAudioFXModule* GetAudioFXRackModule(TModuleID id) {
  // This type is refused even when the open rack holds such a module; ModuleOfType on the rack
  // itself does return it.
  if (!g_rack || id == kParEQModule) return nullptr;
  return g_rack->ModuleOfType(id);
}

CAudioFXRack* GetAudioFXRack() { return g_rack; }
// A rack counts as open only between the end of OnFirstShow and the start of closing, which is a
// shorter time than g_rack is set.
bool IsAudioFXRackOpen() { return g_rack && g_rack->IsShown(); }
bool IsAudioFXRackModal() { return IsAudioFXRackOpen() && g_rack->IsModal(); }
CWnd* GetAudioFXRackWindow() { return g_rack && g_rack->GetSafeHwnd() ? g_rack : nullptr; }

void CloseAudioFXRack() {
  if (g_rack) g_rack->SendMessage(WM_CLOSE, 0, 0);
}

void RefreshAudioFXRackModules(int a, int b) {
  if (!IsAudioFXRackOpen()) return;
  for (int i = 0; i < g_rack->ModuleCount(); ++i) g_rack->ModuleAt(i)->Refresh(a, b);
}

void UpdateAudioFXRackMeters() {
  if (!IsAudioFXRackOpen()) return;
  for (int i = 0; i < g_rack->ModuleCount(); ++i) g_rack->ModuleAt(i)->UpdateMeters();
}

void SetAudioFXRackLevels(float a, float b, float c, float d, int e, int f) {
  if (!IsAudioFXRackOpen()) return;
  for (int i = 0; i < g_rack->ModuleCount(); ++i) g_rack->ModuleAt(i)->SetLevels(a, b, c, d, e, f);
}

CWnd* GetRackStereoMeterDisplay() {
  // The cast is checked because SetRackModuleFactory can put another class behind this type.
  auto* m = dynamic_cast<CStereoEnhancerModule*>(GetAudioFXRackModule(kStereoEnhancerModule));
  return m != nullptr && m->StereoMeter().GetSafeHwnd() != nullptr ? &m->StereoMeter() : nullptr;
}

namespace {

constexpr float kSilentDb = -100.0f;

PlaybackPeaks& HeldPeaks() {
  static PlaybackPeaks peaks;
  return peaks;
}

}  // namespace

const PlaybackPeaks& GetPlaybackPeaks() { return HeldPeaks(); }

void ResetPlaybackLevels() {
  HeldPeaks().Clear();
  SetAudioFXRackLevels(kSilentDb, kSilentDb, kSilentDb, kSilentDb, 0, 0);
  // The last block waiting in the feed is dropped with the dots, so that
  // no paint after the stop brings them back.
  int16_t drop[2];
  (void)ThePlaybackLevelFeed().TakeSamples(drop, 1);
  ClearRackPhaseScope();
  if (CWnd* scope = GetRackStereoMeterDisplay()) scope->Invalidate(TRUE);
}

void MeasureFloatDeviceBlock(const uint8_t* data, int32_t frames, int32_t channels, int32_t peaks[2],
                             int16_t* stereo16) {
  // Rejected input leaves both peaks at 0 and stereo16 untouched.
  peaks[0] = peaks[1] = 0;
  if (data == nullptr || frames <= 0 || channels < 1 || channels > 2) return;
  for (int32_t i = 0; i < frames; ++i) {
    int32_t v[2] = {0, 0};
    for (int c = 0; c < channels; ++c) {
      float x;
      // Copied by bytes, since the device buffer carries no promise of float alignment.
      std::memcpy(&x, data + (static_cast<int64_t>(i) * channels + c) * 4, 4);
      // Floats are full scale at 1.0: on the 16-bit scale, past it clamped
      // (and a value that is no number is silence).
      const float scaled = std::isfinite(x) ? std::clamp(x * 32767.0f, -32768.0f, 32767.0f) : 0.0f;
      // The cast cuts off the fraction: 0.5 becomes 16383.5, then 16383. A value of 1.5 is held at
      // 32767 and -1.5 at -32768, whose absolute value 32768 still fits the 32-bit peak.
      v[c] = static_cast<int32_t>(scaled);
    }
    if (channels == 1) v[1] = v[0];
    for (int c = 0; c < 2; ++c) {
      peaks[c] = std::max(peaks[c], std::abs(v[c]));
      if (stereo16 != nullptr) stereo16[2 * i + c] = static_cast<int16_t>(v[c]);
    }
  }
}

namespace {

// The block of the unit's audible buffer that is heard now, measured into
// `peaks` and handed to the stereo meter; false when nothing is audible.
bool MeasureAudibleBlock(const AudioOutUnit* unit, int32_t peaks[2]) {
  if (unit == nullptr) return false;
  uint32_t since = 0;
  const int32_t k = TheAudibleBufferTracker().Audible(&since);
  // The tracker's index is checked against the unit's own buffer count and the ring size before it
  // is used on this unit's buffers. A negative index means nothing is audible.
  if (k < 0 || k >= unit->bufferCount || k >= kUnitRingSize || unit->data[k] == nullptr) return false;
  const int32_t bytesPerFrame = unit->channels * unit->bytesPerSample;
  const AudibleWindow w =
      LocateAudibleWindow(unit->bufferBytes, bytesPerFrame, audio::TimeGetTime() - since, unit->sampleRate);
  if (w.frames <= 0) return false;
  // The engine refills a buffer only after the device gave it back, so the
  // one being heard holds still while it is read.
  static int16_t stereo[2 * PlaybackLevelFeed::kFrames];
  // Limits the block to what the static buffer and the feed hold per call.
  const int32_t frames = std::min(w.frames, PlaybackLevelFeed::kFrames);
  // Without a stereo meter no dots are produced, and the test below then publishes nothing, so old
  // contents of the buffer are not sent.
  int16_t* dots = GetRackStereoMeterDisplay() != nullptr ? stereo : nullptr;
  if (unit->outputSubformat == kOutputFloat && unit->bytesPerSample == 4)
    MeasureFloatDeviceBlock(unit->data[k] + w.offset, frames, unit->channels, peaks, dots);
  else
    MeasureDeviceBlock(unit->data[k] + w.offset, frames, unit->channels, unit->bytesPerSample, peaks, dots);
  if (GetRackStereoMeterDisplay() != nullptr) ThePlaybackLevelFeed().PublishSamples(stereo, frames);
  return true;
}

}  // namespace

void FeedPlaybackVisualisation(const AudioOutUnit* unit, int64_t nowMs, int32_t speedMs) {
  PlaybackLevelFeed& feed = ThePlaybackLevelFeed();
  // The reset comes first; after the measurement it would throw away the block just taken.
  if (feed.TakeReset()) ResetPlaybackLevels();
  PlaybackPeaks& held = HeldPeaks();
  int32_t peaks[2];
  // The mixing thread's peaks are a ring ahead of the sound; they are taken
  // either way so that none is left over for a later step.
  feed.TakeBlockPeaks(peaks);
  (void)MeasureAudibleBlock(unit, peaks);
  // Here peaks holds the audible block if one was measured. MeasureAudibleBlock leaves the array
  // alone when it returns early, so otherwise the mixing thread's values remain.
  for (int c = 0; c < 2; ++c) held.Raise(c, peaks[c], nowMs);
  SetAudioFXRackLevels(static_cast<float>(held.Db(0)), static_cast<float>(held.Db(1)), kSilentDb, kSilentDb, 0, 0);
  UpdateAudioFXRackMeters();
  // Decay follows the display, so a new peak is shown once at its full height.
  held.Decay(nowMs, speedMs);
}

namespace {
// Looks only for a module in the table and does not ask whether the rack is shown yet.
bool RackShowsType(TModuleID type) {
  DSPLock lock(__FILE__, __LINE__);
  return g_rack && g_rack->ModuleOfType(type) != nullptr;
}
}  // namespace

bool IsRackBrillianceModuleShown() { return RackShowsType(kBrillianceEnhancerModule); }
bool IsRackSpectralSimulationModuleShown() { return RackShowsType(kSpectralSimulationModule); }
bool IsRackDenoiserModuleShown() { return RackShowsType(kDenoiserModule); }

void* GetRackDenoiserEngine() {
  CAudioFXModule* m = GetAudioFXRackModule(kDenoiserModule);
  CAudioEffect* e = m ? m->GetEffect() : nullptr;
  void* engine = nullptr;
  if (!e || e->GetEngineObject(3, &engine) < 0) return nullptr;
  return engine;
}

namespace {

// States run 1, 2, 0 for a preset and 3, 0 for the low cut. due is a GetTickCount time; effect and
// index stay fixed for the whole run.
struct PresetDemo {
  AudioEffectId effect = 0;
  int index = 0;
  int state = 0;  // 0 idle, 1 open the menu, 2 apply, 3 the denoiser's low cut
  DWORD due = 0;
  int command362 = 0;
};
PresetDemo g_demo;

// The module is looked up anew at each step, because the rack may have been closed or replaced
// between two ticks.
CAudioFXModule* DemoModule() {
  if (!IsAudioFXRackOpen() || g_demo.effect == 0) return nullptr;
  return GetAudioFXRackModule(EffectIdToModuleId(GetEffectFamilyKind(g_demo.effect)));
}

}  // namespace

void StartRackPresetDemo(AudioEffectId effectId, int index) {
  // The command set by SetRackPresetDemoCommand outlives a restart or stop, while everything else
  // goes back to idle.
  const int command362 = g_demo.command362;
  g_demo = PresetDemo{};
  g_demo.command362 = command362;
  if (effectId == 0 || index == 0) return;
  g_demo.effect = effectId;
  g_demo.index = index;
  const DWORD now = ::GetTickCount();
  if (effectId == 350 && index == -2) {
    g_demo.state = 3;
    g_demo.due = now + 2000;
  } else {
    g_demo.state = 1;
    g_demo.due = now + 500;
  }
}

void RackPresetDemoTick(DWORD now) {
  if (g_demo.state == 0) return;
  // Armed: it waits for a rack and its time.
  if (!IsAudioFXRackOpen() || static_cast<int32_t>(now - g_demo.due) < 0) return;
  CAudioFXModule* m = DemoModule();
  CAudioFXRack* rack = GetAudioFXRack();
  // A rack that is open without the wanted module ends the demonstration.
  if (!m) {
    g_demo.state = 0;
    return;
  }
  switch (g_demo.state) {
    case 1:
      // Posted, not sent, so that this tick returns and state 2 is in place even if the command's
      // handler stays in a menu loop.
      if (m->PresetButtonId() > 0) rack->PostMessage(WM_COMMAND, MAKEWPARAM(m->PresetButtonId(), BN_CLICKED), 0);
      g_demo.state = 2;
      g_demo.due = now + 2000;
      break;
    case 2:
      // Sent, so that an open menu is cancelled before the command that applies the preset is
      // posted. Negative indexes without a command of their own only close the menu.
      rack->SendMessage(WM_CANCELMODE, 0, 0);
      if (g_demo.index > 0)
        rack->PostMessage(WM_COMMAND, MAKEWPARAM(m->PresetMenuBase() + g_demo.index, 0), 0);
      else if (g_demo.index == -2 && g_demo.effect == 362 && g_demo.command362 > 0)
        rack->PostMessage(WM_COMMAND, MAKEWPARAM(g_demo.command362, 0), 0);
      g_demo.state = 0;
      break;
    default:
      // The denoiser's demonstration: its low-cut switch checked, and the
      // switch's own command, as a click gives it.
      if (const int id = m->CheckDemonstrationSwitch(); id > 0)
        rack->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      g_demo.state = 0;
      break;
  }
}

int GetRackPresetDemoCommand() {
  CAudioFXModule* m = g_demo.state != 0 ? DemoModule() : nullptr;
  if (!m) return 0;
  return g_demo.index <= 0 ? g_demo.index : m->PresetMenuBase() + g_demo.index;
}

void SetRackPresetDemoCommand(int command) { g_demo.command362 = command; }

namespace {

// A null array gives an empty list. A modeless rack answers -1 when shown and 0 when not; a modal
// one passes on RunAudioFXRack's result, where -1 means an open rack was closed instead.
int OpenRackHook(const int* modules, int count, CAudioEffect** chainSlot, bool modal) {
  RackModuleList list;
  for (int i = 0; modules && i < count; ++i) list.push_back(static_cast<TModuleID>(modules[i]));
  if (modal) return RunAudioFXRack(list, chainSlot);
  return ShowAudioFXRack(list, chainSlot) ? -1 : 0;
}

int RackModuleOfFamily(int family) { return EffectIdToModuleId(family); }

}  // namespace

void InstallAudioFXRackHooks(bool install) {
  EffectSlotHooks& hooks = GetEffectSlotHooks();
  hooks.openRack = install ? &OpenRackHook : nullptr;
  hooks.rackModuleOf = install ? &RackModuleOfFamily : nullptr;
  SetRackModuleOpener(install ? &ShowEffectRackModule : nullptr);
}

}  // namespace rx
