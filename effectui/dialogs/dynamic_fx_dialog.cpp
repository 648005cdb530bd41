/*
 * Shows an object's automation lanes in a small modeless list, where the selection stands for the
 * shown lanes and the check boxes for the active ones. The list control turns mouse and keyboard
 * messages into callbacks; the dialog finds the lane by the item's text and changes its flag bits.
 * One window at a time is held in g_open. It is made with new and deletes itself once its window
 * is destroyed.
 */
#include "effectui/dialogs/dynamic_fx_dialog.h"

#include <cctype>
#include <string>

#include "effectui/resample/resample_dialog_items.h"
#include "engine/playback/object_selection.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/project_io.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"

using rx::LaneTableRow;
using rx::PlayListEntry;
using rx::ProjektInfo;

namespace {

// The lane bits this window reads and writes: shown, active (holding a
// curve of its own), and the second display state of a shown lane.
constexpr uint32_t kShown = rx::kLaneActive;
constexpr uint32_t kActive = rx::kLaneFlagged;
constexpr uint32_t kSecondState = rx::kLaneThirdState;

// Does not own the window; cleared when the window goes, so it never points at a deleted one.
CDynamicFXDlg* g_open = nullptr;

// The names of the table's rows: the program's own resources have none.
const char* RowName(int32_t textId) {
  switch (textId) {
    case 21601: return "Effect parameter";
    case 21602: return "Effect parameter 2";
    case 21603: return "Effect parameter 3";
    case 21604: return "Effect parameter 4";
    case 21700: return "Automation";
    default: return "";
  }
}

// Both the filling of the list and the lookup by text go through this function, so an item's text
// leads back to its row.
std::string Name(const LaneTableRow& row) { return rx::ResString(row.nameString, RowName(row.nameString)); }

// Compares byte by byte; the casts matter because tolower is undefined for negative char values
// other than EOF.
bool IEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

rx::ui::dlg::DialogTemplate LaneListTemplate() {
  using namespace resample_dialog;
  rx::ui::dlg::DialogTemplate t = Frame("Automation lanes", 140, 150);
  // Replaces the frame's style. Without WS_VISIBLE the window stays hidden until it has been
  // filled and placed.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // LVS_SHOWSELALWAYS keeps the marks of the shown lanes visible when the focus is elsewhere, and
  // the absence of LVS_SINGLESEL lets several lanes be marked together.
  t.items = {
      Item("SysListView32", CDynamicFXDlg::kList, "", 4, 4, 132, 142,
           LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
  };
  return t;
}

}  // namespace

// ---- the list ---------------------------------------------------------------------------

bool CRFXListCtrl::IsChecked(int item) const { return (GetItemState(item, kCheckMask) & kCheckMask) == kChecked; }

void CRFXListCtrl::SetCheck(int item, bool on) { (void)SetItemState(item, on ? kChecked : kUnchecked, kCheckMask); }

int CRFXListCtrl::ItemAt(LPARAM point, bool* onCheckBox) const {
  LVHITTESTINFO info;
  // The coordinates are signed 16-bit values: left of the client area 0xFFFF has to become -1, not
  // 65535.
  info.pt.x = static_cast<short>(LOWORD(point));
  info.pt.y = static_cast<short>(HIWORD(point));
  const int item = HitTest(&info);
  RECT r{};
  // LVM_GETITEMRECT reads the wanted part from r.left, then overwrites the whole rectangle.
  r.left = LVIR_BOUNDS;
  *onCheckBox = item >= 0 && ::SendMessage(GetSafeHwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(item),
                                           reinterpret_cast<LPARAM>(&r)) != 0 &&
                info.pt.x >= r.left && info.pt.x < r.left + kCheckBoxWidth;
  return item;
}

LRESULT CRFXListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN && wParam == VK_SPACE) {
    // Space plays or stops, as everywhere in the program.
    if (onSpace) onSpace();
    return 0;
  }
  if (msg == WM_LBUTTONDOWN) {
    bool onBox = false;
    const int item = ItemAt(lParam, &onBox);
    // Called before the box is flipped below, so the owner still reads the state from before the
    // click.
    if (onClick) onClick(item, onBox);
    // Beside the items the owner's selection of them all is all there is.
    if (item < 0) return 0;
    const LRESULT r = CListCtrl::WindowProc(msg, wParam, lParam);
    if (onBox) SetCheck(item, !IsChecked(item));
    return r;
  }
  if (msg == WM_LBUTTONDBLCLK) {
    bool onBox = false;
    const int item = ItemAt(lParam, &onBox);
    if (onBox) SetCheck(item, !IsChecked(item));
  }
  return CListCtrl::WindowProc(msg, wParam, lParam);
}

// ---- the window -------------------------------------------------------------------------

std::span<const LaneTableRow> ShippedLaneRows() {
  return {rx::GetLaneTableRow(0), static_cast<size_t>(rx::GetLaneTableCount())};
}

// Keeps pointers and a view, no copies: the object, the mixer and the rows must outlive the
// window.
CDynamicFXDlg::CDynamicFXDlg(PlayListEntry* object, ProjektInfo* mixer, std::span<const LaneTableRow> rows)
    : object_(object), mixer_(mixer), rows_(rows) {}

CDynamicFXDlg::~CDynamicFXDlg() {
  if (g_open == this) g_open = nullptr;
}

BOOL CDynamicFXDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (list_.SubclassDlgItem(kList, this)) {
    RECT r{};
    ::GetClientRect(list_.GetSafeHwnd(), &r);
    list_.InsertColumn(0, "", LVCFMT_LEFT, r.right - r.left);
    list_.onClick = [this](int item, bool onBox) { Clicked(item, onBox); };
    list_.onSpace = [this] {
      if (mixer_ != nullptr) rx::MySpace(mixer_);
    };
  }
  return TRUE;
}

// Row 0 is left out and at most rows 1 to 12 are looked at: 5 rows give 1 to 4, 20 rows give 1 to
// 12. Outside lane mode 1 no lane is looked up, so the items stay unchecked and unselected.
void CDynamicFXDlg::FillAutomationLaneList(int32_t kind) {
  if (list_.GetSafeHwnd() == nullptr) return;
  list_.DeleteAllItems();
  int item = 0;
  for (size_t i = 1; i < rows_.size() && i <= 12; ++i) {
    const LaneTableRow& row = rows_[i];
    if (row.group != kind || row.listed == 0) continue;
    const int at = list_.InsertItem(item++, Name(row).c_str());
    if (at < 0) continue;
    const rx::RubberBand* lane = laneMode_ == 1 ? rx::FindAutomationLane(object_, row.laneId) : nullptr;
    list_.SetCheck(at, lane != nullptr && (lane->laneFlags & kActive) != 0);
    if (lane != nullptr && (lane->laneFlags & kShown) != 0)
      list_.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

// Items are a filtered part of the rows, so an item's index is not a row index and the text
// decides. The first match wins, which requires names that differ by more than case. Without a
// match row 0's lane is answered, or -1 for an empty table.
int32_t CDynamicFXDlg::LaneOfItem(int item) const {
  const std::string text = list_.GetItemText(item, 0).GetString();
  for (const LaneTableRow& row : rows_)
    if (IEquals(text, Name(row))) return row.laneId;
  return rows_.empty() ? -1 : rows_[0].laneId;
}

void CDynamicFXDlg::Clicked(int item, bool onCheckBox) {
  if (item < 0) {
    // Beside the items: all of them selected, nothing else.
    list_.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    return;
  }
  const int32_t laneId = LaneOfItem(item);
  if (onCheckBox) {
    rx::RubberBand* lane = laneMode_ == 1 ? rx::FindAutomationLane(object_, laneId) : nullptr;
    const bool active = lane != nullptr && (lane->laneFlags & kActive) != 0;
    // A checked box means this click switches the lane off: only the active bit goes, the display
    // bits stay, and the display state is not stepped.
    if (list_.IsChecked(item)) {
      if (lane != nullptr) lane->laneFlags &= ~kActive;
      if (mixer_ != nullptr) (void)CreateUndoProjekt(mixer_, 0, 0, 0, 0);
      // Index -1 applies the state to every item.
      list_.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
      return;
    }
    if (active || laneMode_ != 1) return;
    // A lane switched on here runs on to the end, so the same click also selects the item and
    // steps its display state.
    if (rx::RubberBand* made = rx::FindAutomationLane(object_, laneId, true)) made->laneFlags |= kActive;
    if (mixer_ != nullptr) (void)CreateUndoProjekt(mixer_, 0, 0, 0, 0);
  }
  list_.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  StepDisplayState(laneId);
}

// Cycles through hidden, shown and shown in the second state. As (shown, second) bits: 0,0 to 1,0
// to 1,1 to 0,1 and then 1,0 again.
void CDynamicFXDlg::StepDisplayState(int32_t laneId) {
  if (laneMode_ != 1) return;
  rx::RubberBand* lane = rx::FindAutomationLane(object_, laneId);
  if (lane == nullptr) return;
  if ((lane->laneFlags & kShown) == 0) {
    // Hiding leaves the second bit set, so it is cleared here; otherwise a lane shown again would
    // skip the first state.
    lane->laneFlags = (lane->laneFlags | kShown) & ~kSecondState;
  } else if ((lane->laneFlags & kSecondState) == 0) {
    lane->laneFlags |= kSecondState;
  } else {
    lane->laneFlags &= ~kShown;
  }
  rx::InvalidateObjectDisplay(mixer_, object_);
}

BOOL CDynamicFXDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCloseCommand) {
    Close();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The base's OnCancel would call EndDialog, which only hides a modeless dialog and leaves it
// undestroyed.
void CDynamicFXDlg::OnCancel() { Close(); }

void CDynamicFXDlg::Close() {
  // Must come before DestroyWindow, which leads to PostNcDestroy and the deletion of this object;
  // no member may be touched afterwards.
  if (mixer_ != nullptr) ++mixer_->pi_ChangeCount;
  DestroyWindow();
}

void CDynamicFXDlg::PostNcDestroy() {
  if (g_open == this) g_open = nullptr;
  delete this;
}

CDynamicFXDlg* OpenLaneListWindow() { return g_open; }

void CloseAutomationLaneList() {
  // Sent, not posted: the old window has handled the close by the time this returns, so a new one
  // can take its place in g_open.
  if (g_open != nullptr && g_open->GetSafeHwnd() != nullptr) ::SendMessage(g_open->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// Answers null when the mixer, object or main window is missing, and an already open list then
// stays open. The returned pointer is borrowed and ends with the window.
CDynamicFXDlg* OpenAutomationLaneList(PlayListEntry* object, std::span<const LaneTableRow> rows) {
  ProjektInfo* mixer = rx::GetMixerProjekt();
  CWnd* main = AfxGetMainWnd();
  if (mixer == nullptr || object == nullptr || main == nullptr || main->GetSafeHwnd() == nullptr) return nullptr;
  CloseAutomationLaneList();
  auto* window = new CDynamicFXDlg(object, mixer, rows);
  if (!window->CreateIndirect(LaneListTemplate(), main)) {
    delete window;
    return nullptr;
  }
  g_open = window;
  // The placement below puts the top at the main window's bottom less the own height: bottom 900
  // and height 250 give 650.
  window->FillAutomationLaneList(CDynamicFXDlg::kObjectLaneKind);
  // At the main window's left edge, its bottom on the main window's bottom.
  RECT frame{}, own{};
  ::GetWindowRect(main->GetSafeHwnd(), &frame);
  ::GetWindowRect(window->GetSafeHwnd(), &own);
  ::SetWindowPos(window->GetSafeHwnd(), nullptr, frame.left, frame.bottom - (own.bottom - own.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(window->GetSafeHwnd(), SW_SHOW);
  return window;
}
