/*
 * Runs the audio effect pages: slot 0 shows a project's master chain, slot 1 the chain of one
 * object. ShowAudioFXPage is the centre: it picks the slot, opens the object page if asked, takes
 * the undo step, backup and edit copies, and gives the page a chain holder, of which the page
 * keeps a duplicate. The shared state holds both slots, the shown project and the bound object,
 * and its recursive lock is held while a slot changes or a page is deleted. Closing goes from
 * WM_CLOSE through OnClose and OnDestroy to PostNcDestroy, which deletes the page, so a page
 * pointer is dead after that.
 */
#include "effectui/rack/audio_fx_page.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/effect_rack.h"
#include "effectui/rack/page_help_texts.h"
#include "effectui/rack/rack_settings_file.h"
#include "effectui/services/rack_skin.h"
#include "effectui/services/visualisation_opening.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/skin/skin_pictures.h"
#include "engine/project/project_io.h"
#include "engine/playback/play_project.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/frame.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/messages.h"
#include "engine/project/clip_level_mark.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/fx_kinds.h"

namespace rx {

namespace {

// A chain pointer is taken as live only above the first 64 KiB.
bool IsLiveChain(const CAudioEffect* chain) { return reinterpret_cast<uintptr_t>(chain) > 0x10000; }

// A null project answers false, so callers need no check of their own.
bool IsArrangement(const ProjektInfo* project) { return project != nullptr && project->pi_Kind == kProjektVirtual; }

// The next link is read after f returns, so f must not unlink or free the entry it is given.
template <class F>
void ForEachObject(ProjektInfo* project, F f) {
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) f(t, e);
  }
}

// Null when the main window is no MDI frame or has no handle yet; CreateAudioFXPage then makes the
// project page a popup instead of docking it.
CMDIFrameWnd* MainMdiFrame() {
  CWnd* main = AfxGetMainWnd();
  auto* frame = dynamic_cast<CMDIFrameWnd*>(main);
  return frame != nullptr && frame->m_hWnd != nullptr ? frame : nullptr;
}

// The main frame lays its docked windows out again (a docked page went).
void RelayoutMainFrame() {
  if (CMDIFrameWnd* frame = MainMdiFrame()) frame->RecalcLayout();
}

// Clearing the pointer lets callers free twice in a row, as ShowAudioFXPage does when it changes
// objects.
void FreeBackup(AudioFXRackState& s) {
  if (s.backup != nullptr) FreePlayListEntry(s.backup, 0);
  s.backup = nullptr;
}

// Ends the edit copies of the object's chains, keeping what was edited.
void EndObjectEditCopies(PlayListEntry* object) {
  if (object == nullptr) return;
  int32_t count = 0;
  CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
  if (chains != nullptr && count > 0) effects::EndChainEditCopies(chains, count, false, 2, true);
}

// The object's chain holder of a page (the first chain).
CAudioEffect** ObjectChainHolder(PlayListEntry* object) {
  int32_t count = 0;
  CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
  return chains != nullptr && count > 0 ? chains : nullptr;
}

// The ids of the chain's members that are switched on.
std::vector<AudioEffectId> MembersOn(CAudioEffect* chain) {
  // The walk ends at the first empty member position, and a chain that is no CAudioEffChain gives
  // an empty list. OnClose compares two such lists to see what was switched on while the page was
  // open.
  std::vector<AudioEffectId> on;
  auto* c = dynamic_cast<CAudioEffChain*>(chain);
  for (int i = 0; c != nullptr; ++i) {
    CAudioEffect* m = c->MemberAt(i);
    if (m == nullptr) break;
    if (m->IsOn(1)) on.push_back(m->GetEffectId());
  }
  return on;
}

// Acts only while the chain's property 11 reads 0; any other value means the chain keeps what it
// has, so binding the same chain again does not set it up twice. A null chain is skipped.
void GiveChainFormats(CAudioEffect* chain, int context, ProjektInfo* project, PlayListEntry* object) {
  if (chain == nullptr) return;
  int32_t format = 0;
  chain->GetProperty(11, &format);
  if (format != 0) return;
  (void)effects::EnsureEffectSampleFormats(chain, context, project, nullptr, object);
  if (auto* c = dynamic_cast<CAudioEffChain*>(chain)) (void)c->SetSampleFormats(true, 0, 0);
}

}  // namespace

// Built at the first call and shared by both pages, so a page that is replaced by another section
// leaves the project and object bindings in place.
AudioFXRackState& GetAudioFXRackState() {
  static AudioFXRackState state;
  return state;
}

AudioFXPageAreaHooks& GetAudioFXPageAreaHooks() {
  static AudioFXPageAreaHooks hooks;
  return hooks;
}

// ---- the page object ------------------------------------------------------------------

CAudioFXPage::CAudioFXPage(int kind) : kind_(kind) {
  const char* prefix = "FXSection";
  switch (kind) {
    case kAudioFXEffectSection: prefix = "EffectSection"; break;
    case kAudioFXImportSection: prefix = "ImportSection"; break;
    case kAudioFXExportSection: prefix = "ExportSection"; break;
    case kAudioFXObjectSection: prefix = "ObjectSection"; break;
    default: break;
  }
  (void)LoadSectionPictures(prefix, &off_, &on_, &highlight_);
  const std::string folder = GetBitmapsFolder();
  (void)LoadSkinImage("Analyzer_off", folder.c_str(), &analyzer_);
  (void)LoadSkinBitmapFile("AnalyzerLU_off.bmp", folder.c_str(), (analyzerLU_ = std::make_unique<CDIB>()).get());
  // The analyzer pictures do not count here: without them the page still opens and EraseBackground
  // skips their panels. Without the off or on picture CreateAudioFXPage gives the page up.
  picturesLoaded_ = off_ != nullptr && on_ != nullptr;
  if (picturesLoaded_) SetPictures(off_.get(), on_.get(), IsObjectPage() ? kSystemFrame : kNoFrame);
}

// Lets go of the chain first, then leaves the shared slots, then destroys the controls and at last
// the window. After a normal close OnClose has already emptied the slot, so the slot steps find
// nothing to do.
CAudioFXPage::~CAudioFXPage() {
  SetChain(nullptr, -1);
  AudioFXRackState& s = GetAudioFXRackState();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (IsObjectPage() && s.pages[1] == this) s.object = nullptr;
  for (CAudioFXPage*& p : s.pages)
    if (p == this) p = nullptr;
  // The controls go before the pictures they were cut from, last made first.
  texts_.clear();
  meters_.clear();
  faders_.clear();
  buttons_.clear();
  if (m_hWnd != nullptr) {
    // DestroyWindow ends in PostNcDestroy, which would delete the page a second time from inside
    // its own destructor if this flag were not set.
    keep_ = true;
    DestroyWindow();
  }
}

// Both sizes are 0 without the picture, which makes the docked layout in WM_SIZEPARENT skip the
// page.
int CAudioFXPage::PictureWidth() const { return off_ ? off_->GetWidth() : 0; }
int CAudioFXPage::PictureHeight() const { return off_ ? off_->GetHeight() : 0; }

// Binds the page to the chain the holder points at, or to none for a null holder or an empty one.
// The page works on its own duplicate, and the previous one is released only after the new one is
// taken. A negative refresh leaves the controls untouched, for callers that are about to close or
// rebind the page; 0 and above bring them up to date.
void CAudioFXPage::SetChain(CAudioEffect** holder, int refresh) {
  CAudioEffect* old = chain_;
  holder_ = holder;
  chain_ = nullptr;
  if (holder != nullptr && IsLiveChain(*holder)) chain_ = (*holder)->Duplicate(0);
  if (old != nullptr) old->Release();
  // Cleared even when no refresh is asked for, so that no entry outlives the chain that was just
  // released.
  if (chain_ == nullptr) effects_.fill(nullptr);
  if (refresh >= 0) UpdateFromChain();
}

// The project page answers null. With check set, the object is first looked up in its project, so
// a pointer to an object no longer there is not handed out.
PlayListEntry* CAudioFXPage::GetObject(bool check) const {
  return IsObjectPage() ? GetAudioFXPageObject(check ? 1 : 0) : nullptr;
}

namespace {
// A control of one of the page's areas (transport, object section, plug-in
// strips), found by its id among the page's child windows.
template <class T>
T* AreaControl(const CWnd* page, int id) {
  // Only a window with a permanent wrapper object of the wanted class is returned; a foreign child
  // or one of another class gives null rather than a wrong cast.
  if (page->m_hWnd == nullptr) return nullptr;
  HWND child = ::GetDlgItem(page->m_hWnd, id);
  return child != nullptr ? dynamic_cast<T*>(CWnd::FromHandlePermanent(child)) : nullptr;
}
}  // namespace

// The page's own controls come first, and an entry whose window is gone does not count. After that
// the areas' controls are searched among the child windows. Fader, Meter and Text work the same
// way, so callers must expect null from each.
JN_UniButton* CAudioFXPage::Button(int id) const {
  auto it = buttons_.find(id);
  if (it != buttons_.end() && it->second->m_hWnd != nullptr) return it->second.get();
  return AreaControl<JN_UniButton>(this, id);
}
JN_Fader* CAudioFXPage::Fader(int id) const {
  auto it = faders_.find(id);
  if (it != faders_.end() && it->second->m_hWnd != nullptr) return it->second.get();
  return AreaControl<JN_Fader>(this, id);
}
JN_PeakMeterCtrl* CAudioFXPage::Meter(int id) const {
  auto it = meters_.find(id);
  if (it != meters_.end() && it->second->m_hWnd != nullptr) return it->second.get();
  return AreaControl<JN_PeakMeterCtrl>(this, id);
}
JN_Static* CAudioFXPage::Text(int id) const {
  auto it = texts_.find(id);
  if (it != texts_.end() && it->second->m_hWnd != nullptr) return it->second.get();
  return AreaControl<JN_Static>(this, id);
}

// Only the first change counts: once pi_ChangeCount has left 0 the call returns early, so dragging
// a control does not redraw the caption and the project window at every step.
void CAudioFXPage::MarkProjectChanged() {
  ProjektInfo* project = GetAudioFXRackState().project;
  if (project == nullptr || project->pi_ChangeCount != 0) return;
  project->pi_ChangeCount = 1;
  if (auto caption = GetAudioFXPageAreaHooks().updateProjectCaption) caption(project);
  (void)RefreshProjectWindowOf(project, 0);
}

void CAudioFXPage::Activate() {
  AudioFXRackState& s = GetAudioFXRackState();
  CWnd* rackWindow = GetAudioFXRackWindow();
  HWND rack = rackWindow != nullptr ? rackWindow->GetSafeHwnd() : nullptr;
  if (AfxGetMainWnd() == nullptr || s.pages[0] == nullptr || rack == nullptr) return;
  ::SetForegroundWindow(rack);
  // SetWindowPos takes the window to go behind: the object page is placed after the project page
  // and the rack after the object page, without moving, resizing or activating them.
  if (this == s.pages[1] && s.pages[0]->m_hWnd != nullptr) {
    ::SetWindowPos(m_hWnd, s.pages[0]->m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowPos(rack, m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// The order matters here: values are copied out of the page, the slot is emptied, the window
// destroyed, and only then is an unused chain removed. After DestroyWindow the members must not be
// touched, since the page has normally been deleted.
void CAudioFXPage::OnClose() {
  AudioFXRackState& s = GetAudioFXRackState();
  PlayListEntry* object = IsObjectPage() ? s.object : nullptr;
  CAudioEffect** holder = IsObjectPage() ? holder_ : nullptr;
  const bool untouched = IsObjectPage() && chainUntouched_;
  // The window's end deletes the page: what the close needs after it is
  // taken now.
  const std::vector<AudioEffectId> initialOn = initialOn_;
  const bool docked = GetDlgCtrlID() == int(kDockedPageId);
  if (IsObjectPage() && s.project != nullptr) (void)RefreshProjectWindowOf(s.project, 3);
  {
    // Emptied before the window goes, so that code reached during the destruction finds no page in
    // the slot. The block ends the lock before DestroyWindow.
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (CAudioFXPage*& p : s.pages)
      if (p == this) p = nullptr;
  }
  DestroyWindow();
  if (docked) RelayoutMainFrame();
  // A chain the object got only by opening the page goes again when nothing
  // of it was switched on.
  if (untouched && object != nullptr && holder != nullptr && ObjectChainHolder(object) == holder) {
    // A default chain comes with members on (the object's reverb and echo
    // pair): only a member switched on since the chain was made keeps it.
    bool switchedOn = false;
    // With members A and B on at the start, A alone on at the end deletes the chain, while A and C
    // keeps it because C is new. Switching a member off does not count as use.
    for (AudioEffectId id : MembersOn(*holder))
      switchedOn = switchedOn || std::find(initialOn.begin(), initialOn.end(), id) == initialOn.end();
    if (!switchedOn) DeleteObjectAudioFX(object);
  }
}

// Runs while the window still exists. For the object page the backup is dropped, the edit copies
// end with the edits kept, and only then is the object forgotten, because the copies are found
// through it. The project page is enabled again last.
void CAudioFXPage::OnDestroy() {
  KillTimer(1);
  if (IsObjectPage()) {
    AudioFXRackState& s = GetAudioFXRackState();
    FreeBackup(s);
    if (s.object != nullptr) EndObjectEditCopies(s.object);
    s.object = nullptr;
    if (s.pages[0] != nullptr && s.pages[0]->m_hWnd != nullptr) s.pages[0]->EnableWindow(TRUE);
  }
}

void CAudioFXPage::PostNcDestroy() {
  AudioFXRackState& s = GetAudioFXRackState();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // The lock belongs to the shared state, not to the page, so the guard can still release it after
  // the delete. The destructor takes the same lock again on this thread, which works only because
  // the mutex is recursive.
  if (!keep_) delete this;
}

// The space bar is taken before a focused button could use it as a click. The project that is
// playing has priority, even if the page shows another one.
BOOL CAudioFXPage::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    ProjektInfo* playing = GetPlaybackProject();
    MySpace(playing != nullptr ? playing : GetAudioFXRackState().project);
    return TRUE;
  }
  return CBitmapWnd::PreTranslateMessage(msg);
}

LRESULT CAudioFXPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SHOWWINDOW:
      // Controls are built at the first show, not at creation, and the flag keeps later shows from
      // building them again. This has to come before the slide below, which needs objectControls_.
      if (wParam != 0 && !controlsCreated_) CreateControls();
      if (wParam != 0 && !slideStarted_ && objectControls_) {
        slideStarted_ = true;
        objectControls_->StartSlide(1);
      }
      break;
    case WM_SIZEPARENT: {
      // Docked in the main frame: the page takes its height from the bottom
      // of the frame's room, so the project windows end above it.
      auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
      if (layout != nullptr && PictureHeight() > 0) {
        RECT& r = layout->rect;
        // The pictures are not stretched: the page keeps their width.
        const int height = std::min<int>(PictureHeight(), std::max<int>(0, r.bottom - r.top));
        const int width = std::min<int>(PictureWidth(), std::max<int>(0, r.right - r.left));
        ::MoveWindow(m_hWnd, r.left, r.bottom - height, width, height, TRUE);
        // With room from 0 to 700 and a picture 120 high the page starts at 580, and 580 becomes
        // the new bottom for the windows laid out next. If the room is only 80 high, the page
        // takes those 80 and nothing is left.
        r.bottom -= height;
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) Activate();
      break;
    case WM_NCACTIVATE:
      if (wParam != 0 && !IsObjectPage()) Activate();
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_TIMER:
      // Both timers reach the object controls. Timer 2 ends there, while timer 1 also refreshes
      // the areas and calls the hook.
      if (wParam == 1 || wParam == 2) {
        if (objectControls_) (void)objectControls_->OnTimer(UINT(wParam));
        if (wParam == 2) return 0;
        TakeAreaRefresh();
        if (auto hook = GetAudioFXPageAreaHooks().timer) hook(this);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PAINT:
      if (GetModalGuardKind() != 0) {
        // The paint is dropped while the guard is active. Without validating the window the
        // request would stay pending and WM_PAINT would be sent again without end.
        ValidateRect(nullptr);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (clipMarkShown_) {
        // The waveform's clipping-level mark goes with the release.
        clipMarkShown_ = false;
        SetClipLevelDisplay(nullptr, nullptr, 0);
      }
      if (transport_) transport_->OnLeftButtonUp();
      TakeAreaRefresh();
      break;
    case WM_LBUTTONDBLCLK:
      TakeAreaRefresh();
      break;
    case WM_MOUSEMOVE:
      ClearControlUnderMouse();
      break;
    case WM_NOTIFY:
      // The page's tooltips ask for the text of the control under the mouse.
      if (auto* hdr = reinterpret_cast<NMHDR*>(lParam); hdr != nullptr && hdr->code == TTN_NEEDTEXT) {
        // The tooltip's idFrom is read as the control's window handle, so tools must be registered
        // by window and not by number.
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
        ClearControlUnderMouse();
        NoteControlUnderMouse(id, IsObjectPage());
        // Kept in a member because the tooltip reads the text through a pointer after this handler
        // has returned; a local string would be gone by then.
        tipText_ = GetAudioFXPageTooltipText();
        reinterpret_cast<NMTTDISPINFO*>(hdr)->lpszText = tipText_.empty() ? nullptr : tipText_.data();
        return 0;
      }
      break;
    case WM_CONTROL_UNDER_MOUSE:
      NoteControlUnderMouse(int(wParam), IsObjectPage());
      return 0;
    case WM_HELP_ASSISTANT_SECTION:
      // The message carries a pointer, so the section must stay alive until the handler is done;
      // null is ignored.
      if (const auto* section = reinterpret_cast<const HelpAssistantSection*>(wParam))
        (void)RunHelpAssistantSection(GetAudioFXRackState().project, *section);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // A menu item the object controls do not recognise goes on to the base class.
      if (objectControls_ && objectControls_->OnMenuItemMessage(msg, lParam)) return TRUE;
      break;
    case WM_FADER_MOVED:
    case WM_FADER_MOVED_VERTICAL:
      OnFaderChanged(int(wParam), int(lParam));
      return 0;
    default:
      break;
  }
  return CBitmapWnd::WindowProc(msg, wParam, lParam);
}

namespace {
// One setting for the whole program, so a project page rebuilt for another section starts in the
// same layout.
bool g_enlargedLayout = false;
constexpr int kAnalyzerStripWidth = 8;
}  // namespace

// Paints the analyzer strip at the right edge first, takes each panel out of the clip region, and
// then lets the base class paint the rest. Saving and restoring the device context gives the
// caller back its own clip region. The strip appears only in the enlarged layout of the project
// page.
void CAudioFXPage::EraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const int saved = dc != nullptr ? SaveDC(dc) : 0;
  if (dc != nullptr && g_enlargedLayout && !IsObjectPage() && client.right >= kAnalyzerStripWidth) {
    // The effect section's lower panel is "AnalyzerLU", the other
    // sections' "Analyzer2LU" with its own picture.
    const bool effect = (kind_ & kAudioFXEffectSection) != 0;
    struct Panel {
      const char* key;
      CDIB* picture;
    };
    const Panel panels[3] = {{"AnalyzerLO", analyzer_.get()},
                             {"AnalyzerLM", analyzer_.get()},
                             {effect ? "AnalyzerLU" : "Analyzer2LU", effect ? analyzer_.get() : analyzerLU_.get()}};
    const int left = client.right - kAnalyzerStripWidth;
    CDC cdc;
    cdc.Attach(dc);
    for (const Panel& p : panels) {
      RECT r{};
      if (p.picture == nullptr || !p.picture->HasBitmap() || GetSkinRect("AnalyzerSplitter", p.key, &r) != 1) continue;
      // Cut to the rows the picture has. For a picture 300 high and a rectangle from 20 to 90, top
      // is 20 and height 70, and the source row counted from the bottom is 300 - 20 - 70 = 210.
      const int top = std::max<int>(0, r.top), height = std::min<int>(r.bottom, p.picture->GetHeight()) - top;
      if (height <= 0) continue;
      // The picture's rows count from its bottom.
      (void)p.picture->DrawSection(&cdc, left, top, kAnalyzerStripWidth, height, 0,
                                   p.picture->GetHeight() - top - height, FALSE);
      // Without this the background painted below would cover the panel just drawn.
      ExcludeClipRect(dc, left, top, client.right, top + height);
    }
    // The device context belongs to the caller; if it stayed attached, the CDC would delete it on
    // leaving the block.
    cdc.Detach();
  }
  (void)CBitmapWnd::WindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (saved != 0) (void)RestoreDC(dc, saved);
}

void SetAudioFXPageEnlargedLayout(bool on) {
  if (g_enlargedLayout == on) return;
  g_enlargedLayout = on;
  if (CAudioFXPage* page = GetAudioFXPage(0)) page->Invalidate(TRUE);
}

bool IsAudioFXPageEnlargedLayout() { return g_enlargedLayout; }

void PlaceAnalyzerWindow(CWnd* mainWindow) {
  constexpr int kAnalyzerKind = 9;
  CWnd* analyzer = FindVisualisationDialog(kAnalyzerKind, 0);
  CAudioFXPage* page = GetAudioFXPage(0);
  if (analyzer == nullptr || page == nullptr || mainWindow == nullptr || mainWindow->m_hWnd == nullptr) return;
  RECT pageRect{}, mainRect{};
  ::GetWindowRect(page->m_hWnd, &pageRect);
  ::GetWindowRect(mainWindow->m_hWnd, &mainRect);
  WINDOWPLACEMENT placement{};
  if (!analyzer->GetWindowPlacement(&placement)) return;
  // Only the normal rectangle is replaced. The show state read above goes back unchanged, so a
  // minimized or maximized analyzer stays so.
  placement.rcNormalPosition = AnalyzerWindowRect(pageRect, mainRect);
  analyzer->SetWindowPlacement(&placement);
}

void AlignRackPageWindows(CWnd* mainWindow) { PlaceAnalyzerWindow(mainWindow); }

// ---- entry points ---------------------------------------------------------------------

int CreateAudioFXPage(int left, int top, PlayListEntry* object, int kind) {
  // An object opens the popup page of slot 1; none opens the project page of slot 0, docked when
  // there is an MDI frame and as a popup otherwise. The result 0 means that no page was put into
  // the slot.
  AudioFXRackState& s = GetAudioFXRackState();
  const int index = object != nullptr ? 1 : 0;
  // With a page already in the slot the call works as a switch: it closes that page and still
  // returns 1. A caller that wants a replacement must empty the slot first, as
  // SelectAudioFXSection does.
  if (CAudioFXPage* existing = s.pages[index]) {
    if (existing->m_hWnd != nullptr) existing->SendMessage(WM_CLOSE, 0, 0);
    return 1;
  }
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // The object decides before the kind does, and kind 0 falls back to the import section.
  auto* page = new CAudioFXPage(object != nullptr ? kAudioFXObjectSection : (kind != 0 ? kind : kAudioFXImportSection));
  if (!page->PicturesLoaded()) {
    (void)ShowMessageText(LoadResString(39619, "FX Section Bitmaps could not be loaded."), MB_OK | MB_ICONERROR);
    page->SetKeepOnDestroy(true);
    delete page;
    return 0;
  }
  CMDIFrameWnd* frame = MainMdiFrame();
  const int width = page->PictureWidth(), height = page->PictureHeight();
  if (index == 0 && frame != nullptr) {
    // The project page docks at the bottom of the main frame.
    if (!page->Create("Audio FX", RECT{0, 0, width, height}, frame, SW_HIDE, WS_CHILD | WS_CLIPCHILDREN)) {
      page->SetKeepOnDestroy(true);
      delete page;
      return 0;
    }
    page->SetDlgCtrlID(int(kDockedPageId));
    // Last in the frame's child order, so the layout gives it the room
    // right under the project windows, above the bars at the bottom.
    ::SetWindowPos(page->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Filled before the page is shown, because the first WM_SHOWWINDOW builds the controls, and a
    // lookup during that step should find this page.
    s.pages[0] = page;
    page->ShowWindow(SW_SHOW);
    // The new layout sends WM_SIZEPARENT to the page, which gives it its real place; the rectangle
    // passed to Create only carried the size.
    frame->RecalcLayout();
    return 1;
  }
  // A top of -1 asks for the default place, the lower left corner of the main window.
  if (top == -1 && AfxGetMainWnd() != nullptr) {
    RECT w{};
    AfxGetMainWnd()->GetWindowRect(&w);
    left = w.left;
    top = w.bottom;
  }
  RECT r{};
  (void)GetSkinRect(page->SkinSection(), "WindowRect", &r);
  ::OffsetRect(&r, left, top);
  if (index == 1) ::OffsetRect(&r, 30, -36);
  CWnd* parent = index == 1 && s.pages[0] != nullptr ? static_cast<CWnd*>(s.pages[0]) : AfxGetMainWnd();
  if (!page->Create("Audio FX", RECT{r.left, r.top, r.left + width, r.top + height}, parent, SW_HIDE, WS_POPUP)) {
    page->SetKeepOnDestroy(true);
    delete page;
    return 0;
  }
  // An open project page replaces the place worked out above. With that page at (100, 500) the
  // object page lands at (100, 532): 34 rows down here and 2 up again in the SetWindowPos call.
  if (index == 1 && s.pages[0] != nullptr && s.pages[0]->m_hWnd != nullptr) s.pages[0]->GetWindowRect(&r);
  ::OffsetRect(&r, 0, 34);
  s.pages[index] = page;
  page->SetWindowPos(nullptr, r.left, r.top - 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  page->ShowWindow(SW_SHOW);
  ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return 1;
}

void CloseAudioFXPage(int index) {
  // SendMessage returns after OnClose has run, so the page pointer must not be used afterwards.
  if (CAudioFXPage* page = GetAudioFXPage(index); page != nullptr && page->m_hWnd != nullptr)
    page->SendMessage(WM_CLOSE, 0, 0);
}

CAudioFXPage* GetAudioFXPage(int index) {
  if (index != 0 && index != 1) return nullptr;
  return GetAudioFXRackState().pages[index];
}

// For -1 the slot in menuPage has priority, even if it is empty and the answer is therefore null.
// Without a menu page the object page goes before the project page.
CAudioFXPage* FindAudioFXPage(int index) {
  if (index != -1) return GetAudioFXPage(index);
  AudioFXRackState& s = GetAudioFXRackState();
  if (s.menuPage == 0 || s.menuPage == 1) return s.pages[s.menuPage];
  return s.pages[1] != nullptr ? s.pages[1] : s.pages[0];
}

// Binds a project or an object to its page. Mode -1 only lets go of the chain, mode 0 does the
// least and never opens the object page, mode 1 opens it if needed and binds an object that is not
// bound yet, and mode 2 binds again even when the object is the same. A null project in the other
// modes unbinds everything and closes the object page.
void ShowAudioFXPage(ProjektInfo* project, PlayListEntry* object, int mode, int takeUndo, int index) {
  CountEffectRackRefresh();
  AudioFXRackState& s = GetAudioFXRackState();
  if (index == -1) index = object != nullptr ? 1 : 0;
  if (index != 0 && index != 1) return;
  if (object != nullptr) {
    s.project = project;
    if (s.pages[1] == nullptr && (mode == 1 || mode == 2)) (void)CreateAudioFXPage(-1, -1, object, 1);
  }
  // Read after the possible creation above, so that a page just opened is seen. It stays null if
  // the creation failed or the mode does not open one.
  CAudioFXPage* page = s.pages[index];
  if (mode == -1) {
    // The window stays open and the project stays noted; just the chain, and for slot 1 the
    // object, are given up.
    if (index == 1) s.object = nullptr;
    if (page != nullptr) page->SetChain(nullptr, -1);
    return;
  }
  // All marks of an arrangement go before a new one is set below, so at most one of its objects
  // carries the mark afterwards.
  ClearObjectEditorMarks(project);
  if (page == nullptr) {
    // A project going away while no page shows it: the next page must not
    // meet it as its shown project.
    if (project == nullptr && index == 0) s.project = nullptr, s.object = nullptr;
    return;
  }
  if (project == nullptr) {
    s.project = nullptr;
    // Cleared before the object page closes: OnClose and OnDestroy then find no object, so they
    // neither end its edit copies nor delete its chain.
    s.object = nullptr;
    CloseAudioFXPage(1);
    if (CAudioFXPage* p0 = s.pages[0]) p0->SetChain(nullptr, 1);
    return;
  }
  if (object != nullptr) {
    // The same object in any mode but 2 keeps its backup, edit copies and chain; it just gets its
    // mark back and a fresh description.
    if (object != s.object || mode == 2) {
      if (s.object != nullptr) {
        FreeBackup(s);
        // The object left behind keeps what was edited; its copies must end before s.object points
        // to another one.
        EndObjectEditCopies(s.object);
      }
      FreeBackup(s);
      s.backup = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
      // A copy that fails is thrown away, so the backup is either complete or null and never half
      // filled.
      if (s.backup != nullptr && CopyObjectProperties(project, s.backup, object, 0) == 0) FreeBackup(s);
      int32_t count = 0;
      CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
      const bool began = chains != nullptr && count > 0 && effects::BeginChainEditCopies(chains, count, true);
      if (mode == 0) {
        (void)began;
        return;
      }
      object->ple_State |= kObjectEditorMark;
      // Taken before InitObjectAudioFX below can add a chain, so the step holds the object as it
      // was before the page touched it.
      if (takeUndo != 0) TakeAudioFXUndoStep();
      s.object = object;
      if (ObjectChainHolder(object) == nullptr || *ObjectChainHolder(object) == nullptr) {
        (void)effects::InitObjectAudioFX(project, object, nullptr, -1);
        // Remembered for OnClose, which removes this chain again if no further member is switched
        // on. The members that are on right after the creation are the ones it compares with.
        page->SetChainUntouched(true);
        if (CAudioEffect** made = ObjectChainHolder(object)) page->RememberMembersOn(MembersOn(*made));
      }
      // Asked for again, because the object may have had no holder until the chain was made above.
      CAudioEffect** holder = ObjectChainHolder(object);
      if (holder != nullptr) GiveChainFormats(*holder, 2, project, object);
      page->SetChain(holder, 2);
      if (const auto record = GetEffectSlotHooks().recordUsageEvent) record("Object Editor Opened.fct");
    } else {
      object->ple_State |= kObjectEditorMark;
    }
    page->ScopeAreasNow();
    const std::string text = GetAudioFXPageAreaHooks().objectDescription
                                 ? GetAudioFXPageAreaHooks().objectDescription(project, object)
                                 : BuildObjectDescription(project, object, false);
    // The text goes to the object controls when they exist, otherwise straight onto the
    // description button, which may be missing too.
    if (ObjectSectionControls* controls = page->ObjectControls()) {
      controls->ShowDescription(text);
    } else if (JN_UniButton* button = page->Button(ObjectSectionControls::kDescription)) {
      button->SetText(text.c_str());
    }
    return;
  }
  if (index != 0) return;
  // A project that is already shown is left alone in mode 0, and in mode 1 as long as no object is
  // bound. Other cases go on and bind the chain again.
  if (project == s.project && page->HasChain()) {
    if (mode == 0) return;
    if (mode == 1 && s.object == nullptr) return;
  }
  // TakeAudioFXUndoStep works on s.project, which still names the previous project here. On a
  // change of project it would record a step for the wrong one, hence the comparison.
  if (takeUndo != 0 && s.project == project) TakeAudioFXUndoStep();
  // Closed while s.project is still the old one, because OnClose refreshes the window of the
  // project the object belongs to.
  if (project != s.project) CloseAudioFXPage(1);
  s.project = project;
  CAudioEffect** holder = effects::GetMasterFxChain(project, false);
  if (holder == nullptr) {
    // The strips stay as they were, but the transport and the CD meter
    // belong to the project now shown.
    page->ScopeAreasNow();
    return;
  }
  // The holder points at the project's chain slot, which may still be empty. It is read again in
  // the next line, after the chain has been made.
  if (*holder == nullptr) (void)effects::EnsureMasterAudioFXChain(project);
  GiveChainFormats(*holder, 4, project, nullptr);
  page->SetChain(holder, 1);
}

// Mode 0 makes repeated calls for the same project cheap: once its chain is bound, nothing is
// rebuilt.
void ShowProjectAudioFXPage(ProjektInfo* project) { ShowAudioFXPage(project, nullptr, 0, 0, -1); }

// Lets go of the object and its chain but does not close the window; CloseAudioFXPage(1) does
// that.
void CloseObjectAudioFXPage() { ShowAudioFXPage(nullptr, nullptr, -1, 0, 1); }

void UpdateAudioFXPage(int index) {
  if (CAudioFXPage* page = GetAudioFXPage(index)) page->UpdateFromChain();
}

// Replaces the project page by one of another section: 0 import, 1 effect, 2 export. A negative
// value rebuilds the section now shown, and values above 2 do nothing. The old window is kept
// until the new page exists, so that a failure can put it back.
void SelectAudioFXSection(int which) {
  AudioFXRackState& s = GetAudioFXRackState();
  int kind = 0;
  switch (which) {
    case 0: kind = kAudioFXImportSection; break;
    case 1: kind = kAudioFXEffectSection; break;
    case 2: kind = kAudioFXExportSection; break;
    default:
      if (which >= 0) return;
      kind = s.pages[0] != nullptr ? s.pages[0]->Kind() : kAudioFXImportSection;
      break;
  }
  CAudioFXPage* old = s.pages[0];
  if (old != nullptr && old->Kind() == kind && which >= 0) {
    UpdateAudioFXPage(0);
    return;
  }
  HWND focus = ::GetFocus();
  ProjektInfo* previous = s.project;
  if (old != nullptr) {
    ShowAudioFXPage(nullptr, nullptr, -1, 0, 0);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Emptied without destroying the page, because CreateAudioFXPage would otherwise take the old
    // page for an open one, close it and create nothing.
    s.pages[0] = nullptr;
  }
  if (!CreateAudioFXPage(-1, -1, nullptr, kind)) {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.pages[0] = old;
    return;
  }
  if (old != nullptr) {
    // The new page was docked while the old one still held its room: the
    // layout runs again, or the room stays empty under the new page.
    old->DestroyWindow();
    RelayoutMainFrame();
  }
  // The mixer's project, or while the mixer shows none the project the page
  // showed, so the new section goes on with it.
  ProjektInfo* shown = GetMixerProjekt() != nullptr ? GetMixerProjekt() : previous;
  // Mode 0 is enough here, since the new page has no chain yet and the early return for a project
  // already shown does not apply.
  ShowAudioFXPage(shown, nullptr, 0, 1, -1);
  if (CMDIFrameWnd* frame = MainMdiFrame(); frame != nullptr && frame->m_hWndMDIClient != nullptr)
    ::InvalidateRect(frame->m_hWndMDIClient, nullptr, TRUE);
  // The window that had the focus may have been a control of the old page, so it is tested before
  // it gets the focus back.
  if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
}

// Gives the numbers SelectAudioFXSection takes. 0 stands for the import section but is also the
// answer without a page, so it does not prove that one is open.
int GetAudioFXSectionKind() {
  const CAudioFXPage* page = GetAudioFXRackState().pages[0];
  if (page == nullptr) return 0;
  if (page->Kind() == kAudioFXEffectSection) return 1;
  if (page->Kind() == kAudioFXExportSection) return 2;
  return 0;
}

bool IsAudioFXPageObject(ProjektInfo* /*project*/, PlayListEntry* object) {
  return object != nullptr && GetAudioFXRackState().object == object;
}

// A filter graph or plug-in slots count unless bit 0x100 of ple_Flags1 is set. The effect chain is
// asked separately, so it can still answer true with that bit set.
bool ObjectHasActiveEffects(ProjektInfo* /*project*/, PlayListEntry* object) {
  if (object == nullptr) return false;
  if ((object->ple_FilterGraph != nullptr || object->ple_PluginSlots != nullptr) && (object->ple_Flags1 & 0x100u) == 0)
    return true;
  CAudioEffect** holder = ObjectChainHolder(object);
  return holder != nullptr && *holder != nullptr && (*holder)->IsOn(1);
}

void TakeAudioFXUndoStep() {
  ProjektInfo* p = GetAudioFXRackState().project;
  if (p == nullptr) return;
  // Projects of any other kind take their undo step through CreateUndoProjekt; the merging history
  // step below is for arrangements.
  if (p->pi_Kind != kProjektVirtual) {
    (void)CreateUndoProjekt(p, 0, 0, 0, 0);
    return;
  }
  // The page's edits are effect edits, and the history names them so. The
  // step taken when the page bound the object is replaced by the one its
  // OK takes (and by a chain loaded meanwhile): one step, holding what the
  // user kept, so that Redo after Undo gives the edits back.
  (void)RecordArrangementStep(p, {kFxUndoTextEffect, "Effect"}, kAudioFXPageMergeKey);
}

bool AudioFXPageHasChain() {
  const CAudioFXPage* page = GetAudioFXRackState().pages[0];
  return page != nullptr && page->HasChain();
}

void ClearObjectEditorMarks(ProjektInfo* project) {
  if (!IsArrangement(project)) return;
  ForEachObject(project, [](SampleInfo*, PlayListEntry* o) { o->ple_State &= ~kObjectEditorMark; });
}

// The marks must be read before ShowAudioFXPage is called, because that call clears them. Mode 2
// binds the found object again even if it is the bound one; with no marked object the call goes to
// the project page.
void ShowMarkedObjectInPage(ProjektInfo* project) {
  PlayListEntry* found = nullptr;
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      if ((e->ple_State & kObjectEditorMark) != 0) {
        found = e;
        break;
      }
    }
  }
  ShowAudioFXPage(project, found, 2, 0, -1);
}

void NotifyAudioFXPageStub() {}

// Tells whether a page or one of its direct children must ignore input while a modal guard is
// active. Without a guard, or for a window of neither page, nothing is blocked.
bool IsAudioFXPageControlBlocked(HWND window, int commandId) {
  const int modal = GetModalGuardKind();
  if (modal == 0 || window == nullptr) return false;
  AudioFXRackState& s = GetAudioFXRackState();
  // The object page first: it is owned by the project page, and its own
  // window would otherwise pass for one of that page's controls.
  for (int i = 1; i >= 0; --i) {
    CAudioFXPage* page = s.pages[i];
    if (page == nullptr || page->m_hWnd == nullptr) continue;
    if (window != page->m_hWnd && ::GetParent(window) != page->m_hWnd) continue;
    // The exception holds for the project page alone. Under guard 900 its command 40616 passes
    // while 40621 is blocked, and on the object page both are blocked.
    if (i == 0 && (modal == 900 || modal == 1830) &&
        ((commandId >= 40615 && commandId <= 40620) || commandId == 40637))
      return false;
    return true;
  }
  return false;
}



// ---- what the playback side and the main window tell the pages ------------------------

namespace {
// Pages without a window or a transport area are skipped, so the display calls below may come at
// any time, even with no page open.
template <class F>
void ForEachTransport(F f) {
  for (CAudioFXPage* page : GetAudioFXRackState().pages)
    if (page != nullptr && page->m_hWnd != nullptr && page->Transport() != nullptr) f(page, *page->Transport());
}
int& PageMenuKind() {
  static int kind = 0;
  return kind;
}
}  // namespace

void UpdateLevelMeters(double leftDb, double rightDb) {
  ForEachTransport([&](CAudioFXPage* page, AudioFXTransportArea& area) {
    area.UpdateLevelMeters(leftDb, rightDb);
    if (ObjectSectionControls* controls = page->ObjectControls()) {
      // When nothing plays, the button gets a null project and position 0, which avoids asking for
      // a play position that does not exist.
      ProjektInfo* playing = IsPlaybackRunning() ? GetPlaybackProject() : nullptr;
      controls->UpdateObjectPlayButton(playing, playing != nullptr ? GetPlayPosition(playing, 0) : 0);
    }
  });
}

void ResetLevelMeters() {
  ForEachTransport([](CAudioFXPage*, AudioFXTransportArea& area) { area.ResetLevelMeters(); });
}

void UpdatePositionDisplay(ProjektInfo* project, int64_t position) {
  ForEachTransport([&](CAudioFXPage*, AudioFXTransportArea& area) { area.UpdatePositionDisplay(project, position); });
}

void UpdateTransportButtons(bool playing) {
  ForEachTransport([&](CAudioFXPage*, AudioFXTransportArea& area) { area.UpdateTransportButtons(playing); });
}

void UpdateCDMeter(ProjektInfo* project) {
  ForEachTransport([&](CAudioFXPage*, AudioFXTransportArea& area) { area.UpdateCdMeter(project); });
}

void SetCPUUsageText(const char* text) {
  AudioFXRackState& s = GetAudioFXRackState();
  // Pages leave their slot and are deleted under this lock, so the page cannot vanish between the
  // test and the call. A null text is shown as an empty one.
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // The project page's text only; the area shows it on the user-interface
  // thread.
  if (CAudioFXPage* page = s.pages[0]; page != nullptr && page->Transport() != nullptr)
    page->Transport()->SetCpuText(text != nullptr ? text : "");
}

void SetVideoButtonState(bool on) {
  ForEachTransport([&](CAudioFXPage*, AudioFXTransportArea& area) { area.SetVideoButton(on); });
}

void SetAnalyzerButtonState(bool on) {
  ForEachTransport([&](CAudioFXPage*, AudioFXTransportArea& area) { area.SetAnalyzerButton(on); });
}

void SetVoiceOverButtonState(bool on) {
  ForEachTransport([&](CAudioFXPage*, AudioFXTransportArea& area) { area.SetVoiceOverButton(on); });
}

// Repaints with the background erased, unlike RefreshAudioFXRack, which keeps the background and
// just draws over it.
void RepaintAudioFXPages() {
  for (CAudioFXPage* page : GetAudioFXRackState().pages)
    if (page != nullptr && page->m_hWnd != nullptr) page->Invalidate(TRUE);
}

int GetAudioFXPageMenuKind() { return PageMenuKind(); }
void SetAudioFXPageMenuKind(int kind) { PageMenuKind() = kind; }

ObjectSectionControls::Hooks& GetObjectSectionHooks() {
  // Filled once at the first call and returned by reference, so an entry replaced by a caller
  // stays replaced. The functions read the shared state when they run, not when they are set, and
  // therefore follow each change of object or backup.
  static ObjectSectionControls::Hooks hooks = [] {
    ObjectSectionControls::Hooks h;
    h.backup = [] { return static_cast<const PlayListEntry*>(GetAudioFXRackState().backup); };
    // Mode 1 with an undo step: an object that is not bound yet is bound, the bound one just gets
    // its mark and description again.
    h.bindObject = [](ProjektInfo* p, PlayListEntry* o) { ShowAudioFXPage(p, o, 1, 1, -1); };
    h.refreshProjectWindow = [](ProjektInfo* p, int mode) { (void)RefreshProjectWindowOf(p, mode); };
    h.centreSection = [](ProjektInfo* p, int64_t position, int, int) { (void)CenterSectionsOn(p, position); };
    h.resetChain = [] { ResetPageChain(1); };
    h.playing = [] { return IsPlaybackRunning(); };
    h.nowMs = [] { return static_cast<uint32_t>(::GetTickCount()); };
    h.setMenuKind = [](int kind) { SetAudioFXPageMenuKind(kind); };
    h.keepEdits = [] { TakeAudioFXUndoStep(); };
    return h;
  }();
  return hooks;
}

void RefreshAudioFXRack(int a, int b) {
  CountEffectRackRefresh();
  // The open rack's modules take the values too.
  RefreshAudioFXRackModules(a, b);
  AudioFXRackState& s = GetAudioFXRackState();
  for (CAudioFXPage* page : s.pages)
    if (page != nullptr && page->m_hWnd != nullptr) page->Invalidate(FALSE);
}

// ---- the light entry points of rack_page.h ----------------------------------------------

PlayListEntry* GetAudioFXPageObject(int check) {
  AudioFXRackState& s = GetAudioFXRackState();
  if (s.object == nullptr) return nullptr;
  // Objects belong to arrangements; while a project of another kind is shown, a leftover object
  // pointer is not handed out.
  if (s.project != nullptr && !IsArrangement(s.project)) return nullptr;
  // With check 0 the stored pointer is returned without a search, so it may name an object that
  // has left the project. The search needs a project, and without one the pointer is returned as
  // it is.
  if (check != 0 && s.project != nullptr) {
    int32_t track = 0;
    if (LocateObjectInProject(s.project, s.object, &track) == nullptr) {
      if (CAudioFXPage* p0 = s.pages[0]) p0->SetChain(nullptr, -1);
      return nullptr;
    }
  }
  return s.object;
}

// Used when the object itself is going away: the chain is released without a refresh of the
// controls, and the window stays open.
void ClearAudioFXObjectPage() {
  AudioFXRackState& s = GetAudioFXRackState();
  if (CAudioFXPage* page = s.pages[1]) page->SetChain(nullptr, -1);
  s.object = nullptr;
}

// Sets the pointer and nothing else: chain, backup, edit copies and marks do not follow.
// ShowAudioFXPage does the full binding.
void SetAudioFXPageObject(PlayListEntry* object) { GetAudioFXRackState().object = object; }

namespace {
// The record pools reach the page through its hook, set as the page's code
// is loaded: every program and test with the page has a freed object leave
// it, and one without it has no page that could show one.
const bool kPageHooksInstalled = [] {
  // Runs while the object is being freed, so it asks with check 0: the pointer is compared, and no
  // search through the project is started. An object that is not the bound one changes nothing.
  GetRackPageHooks().objectGoing = [](PlayListEntry* object) {
    if (GetAudioFXPageObject(0) == object) ClearAudioFXObjectPage();
  };
  return true;
}();
}  // namespace

}  // namespace rx
