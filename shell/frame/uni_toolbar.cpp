#include "shell/frame/uni_toolbar.h"

#include <cstdint>
#include <map>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/dockstate.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/statusbar.h"
#include "engine/services/strings.h"
#include "engine/project/project_io.h"
#include "guikit/framework/skin_data.h"
#include "platform/base/files.h"
#include "platform/ui/ctl/control_constants.h"
#include "shell/document/doc_command_table.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/shortcut_table.h"
#include "engine/services/settings_flags.h"
#include "shell/undo/undo_dialogs.h"

namespace rx {
namespace {

constexpr int kImageWidth = 16, kImageHeight = 15;
constexpr const char* kLayoutName = "General";

// Framework ids of the main bar.
constexpr unsigned kIdFileNew = 0xE100, kIdEditCopy = 0xE122, kIdEditCut = 0xE123, kIdEditPaste = 0xE125;
// The project's own undo and redo: their buttons' arrows list the steps.
constexpr unsigned kCmdUndo = 32968, kCmdRedo = 32969;
// "Flags2": the user switched the tips off.
constexpr uint32_t kFlags2NoTips = 0x400;

// Each button's picture: a square of its own hue with a darker rim, so
// that neighbouring buttons stay apart until the skin's strips replace them.
uint32_t Hue(int index) {
  static const uint32_t kHues[] = {0x3C78D8, 0x6AA84F, 0xE69138, 0xCC4125, 0x8E7CC3, 0x45818E, 0xBF9000, 0xA64D79};
  return kHues[index % 8];
}

}  // namespace

const std::vector<unsigned>& ToolbarButtons(unsigned resourceId) {
  static const std::map<unsigned, std::vector<unsigned>> kBars = {
      {2, {kIdFileNew, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, kCmdUndo, kCmdRedo, ID_SEPARATOR, kIdEditCut,
           kIdEditCopy, kIdEditPaste, ID_SEPARATOR, kCmdRecord}},
      {3, {kCmdStepImport, kCmdStepCleaning, kCmdStepExport}},
      {165, {kIdEditCut, kIdEditCopy, kIdEditPaste}},
      {258, {kCmdTasks}},
      {166, {kCmdStepImport, kCmdStepCleaning, kCmdStepExport}},
  };
  static const std::vector<unsigned> kNone;
  const auto it = kBars.find(resourceId);
  return it == kBars.end() ? kNone : it->second;
}

std::string TooltipWithShortcut(const std::string& text, const std::string& shortcut) {
  return shortcut.empty() ? text : text + " [" + shortcut + "]";
}

std::string ToolbarTipText(unsigned command) {
  // The tip is the part after the prompt's last line break (the whole
  // prompt where it has none).
  std::string text = CommandPromptText(command);
  const size_t nl = text.rfind('\n');
  if (nl != std::string::npos) text.erase(0, nl + 1);
  return TooltipWithShortcut(text, GetShortcutText(command));
}

BOOL CUniToolBar::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (msg == WM_NOTIFY && nm != nullptr && nm->code == TBN_DROPDOWN && nm->hwndFrom == m_hWnd) {
    const auto* bar = reinterpret_cast<NMTOOLBAR*>(lParam);
    if (bar->iItem == static_cast<int>(kCmdUndo) || bar->iItem == static_cast<int>(kCmdRedo)) {
      RECT r{};
      GetItemRect(CommandToIndex(static_cast<UINT>(bar->iItem)), &r);
      ClientToScreen(&r);
      ShowUndoStepMenu(GetActiveProject(), bar->iItem == static_cast<int>(kCmdRedo) ? 1 : 0, r.left - 1, r.bottom);
      if (result != nullptr) *result = 0;
      return TRUE;
    }
  }
  if (msg == WM_NOTIFY && nm != nullptr && nm->code == TTN_GETDISPINFO && nm->hwndFrom == m_hWnd) {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    // With "Show tips" off the answer is empty, and a bar shows no tip
    // without a text.
    tip_ = SettingsFlag(2, kFlags2NoTips) ? std::string() : ToolbarTipText(static_cast<unsigned>(nm->idFrom));
    info->lpszText = tip_.data();
    if (result != nullptr) *result = 0;
    return TRUE;
  }
  return CToolBar::OnChildNotify(msg, wParam, lParam, result);
}

CUniToolBar::~CUniToolBar() {
  if (strip_ != nullptr) ::DeleteObject(strip_);
}

namespace {

HBITMAP LoadStripPicture(unsigned resourceId, int count) {
  const std::string path = GetBitmapsFolder() + "toolbar_" + std::to_string(resourceId) + ".bmp";
  if (!platform::FileExists(path)) return nullptr;
  HBITMAP file = ui::gdi::LoadBitmapFile(path);
  if (file == nullptr) return nullptr;
  BITMAP info{};
  const int width = kImageWidth * count;
  HBITMAP strip = nullptr;
  if (::GetObject(file, sizeof info, &info) != 0 && info.bmWidth >= width && info.bmHeight == kImageHeight) {
    // The key colour of the pictures becomes the program's face colour, so
    // that the buttons' pictures sit on the bar as drawn.
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    strip = ::CreateCompatibleBitmap(screen, width, kImageHeight);
    if (strip != nullptr) {
      HGDIOBJ oldFrom = ::SelectObject(from, file);
      HGDIOBJ oldTo = ::SelectObject(to, strip);
      const RECT all{0, 0, width, kImageHeight};
      HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
      ::FillRect(to, &all, face);
      ::DeleteObject(face);
      ::TransparentBlt(to, 0, 0, width, kImageHeight, from, 0, 0, width, kImageHeight, RGB(255, 0, 255));
      ::SelectObject(from, oldFrom);
      ::SelectObject(to, oldTo);
    }
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
  }
  ::DeleteObject(file);
  return strip;
}

}  // namespace

BOOL CUniToolBar::SetImages(int count) {
  if (count <= 0) return TRUE;
  // The pictures of the bar's strip in the bitmaps folder; a bar whose strip
  // is missing shows a coloured square per button instead.
  strip_ = LoadStripPicture(resourceId_, count);
  if (strip_ != nullptr) return SetBitmap(strip_, count);
  std::vector<uint32_t> bits(static_cast<size_t>(kImageWidth * count * kImageHeight), 0);
  for (int i = 0; i < count; ++i) {
    const uint32_t hue = Hue(i + static_cast<int>(resourceId_));
    const uint32_t rim = (hue >> 1) & 0x7F7F7F;
    for (int y = 1; y < kImageHeight - 1; ++y)
      for (int x = 1; x < kImageWidth - 1; ++x) {
        const bool edge = x == 1 || y == 1 || x == kImageWidth - 2 || y == kImageHeight - 2;
        bits[static_cast<size_t>(y * kImageWidth * count + i * kImageWidth + x)] = 0xFF000000u | (edge ? rim : hue);
      }
  }
  strip_ = ::CreateBitmap(kImageWidth * count, kImageHeight, 1, 32, bits.data());
  return strip_ != nullptr && SetBitmap(strip_, count);
}

BOOL CUniToolBar::CreateBar(CFrameWnd* frame, unsigned barId, unsigned resourceId) {
  resourceId_ = resourceId;
  if (!CreateEx(frame, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS, barId))
    return FALSE;
  const std::vector<unsigned>& ids = ToolbarButtons(resourceId);
  int images = 0;
  for (unsigned id : ids) images += id != ID_SEPARATOR ? 1 : 0;
  SetSizes(CSize(kImageWidth + 7, kImageHeight + 7), CSize(kImageWidth, kImageHeight));
  if (!SetImages(images)) return FALSE;
  return ResetToolbarButtons();
}

BOOL CUniToolBar::ResetToolbarButtons() {
  const std::vector<unsigned>& ids = ToolbarButtons(resourceId_);
  std::vector<UINT> buttons(ids.begin(), ids.end());
  if (!SetButtons(buttons.data(), static_cast<int>(buttons.size()))) return FALSE;
  // Undo and Redo carry an arrow that lists the steps.
  bool arrows = false;
  for (unsigned id : {kCmdUndo, kCmdRedo}) {
    const int index = CommandToIndex(id);
    if (index < 0) continue;
    SetButtonStyle(index, TBSTYLE_DROPDOWN);
    arrows = true;
  }
  if (arrows) SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  return TRUE;
}

BOOL CTextToolBar::CreateBar(CFrameWnd* frame) { return CUniToolBar::CreateBar(frame, kBarText, 166); }

CSize CTextToolBar::CalcFixedLayout(BOOL, BOOL) { return CSize(380, SettingsFlag(2, 0x8) ? 28 : 35); }

void SaveToolbarLayout(CFrameWnd* frame, const std::string& toolbarIni) {
  if (frame == nullptr) return;
  CDockState state;
  frame->GetDockState(state);
  state.SaveState(kLayoutName, toolbarIni.c_str());
}

void LoadToolbarLayout(CFrameWnd* frame, const std::string& toolbarIni) {
  if (frame == nullptr) return;
  CDockState state;
  state.LoadState(kLayoutName, toolbarIni.c_str());
  if (state.m_arrBarInfo.empty()) return;
  // Bars the frame no longer has are left out.
  std::erase_if(state.m_arrBarInfo, [&](const std::unique_ptr<CControlBarInfo>& info) {
    return !info->m_bDockBar && frame->GetControlBar(info->m_nBarID) == nullptr;
  });
  frame->SetDockState(state);
}

}  // namespace rx
