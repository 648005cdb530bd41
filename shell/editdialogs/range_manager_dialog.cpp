/*
 * Shows the named ranges of a project and a copy of its range history in one list box, with rows_
 * holding the meaning of each list position. Choosing a row marks its range and sets
 * pi_CurrentRangeEntry, which renaming and deleting then work on; a history row sets it to null.
 * List box and rows_ must change together, because a selection comes back as a bare index.
 * RunRangeManager writes the copied history back after the dialog.
 */
#include "shell/editdialogs/range_manager_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "shell/editdialogs/input_dialogs.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/view/caption_status.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

constexpr int kList = 112, kName = 101, kDelete = 166, kNew = 168, kPlay = 102, kPlayLoop = 103;
constexpr int kNoProjectTextId = 21236;
constexpr uint32_t kPlayOnce = 8, kPlayLooped = 0;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Field-Manager", 220, 170);
  // LBS_NOTIFY is what makes the list report selections. LBS_SORT must stay out, since sorted
  // strings would no longer match the indexes of rows_.
  t.items.push_back({"ListBox", kList, "", 4, 4, 150, 120, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Static(t, 1101, "Name:", 4, 132, 30);
  Edit(t, kName, 36, 130, 118);
  Push(t, kDelete, "delete definition", 160, 4, 56);
  Push(t, kNew, "New Field", 160, 22, 56);
  Push(t, kPlay, "Play", 160, 52, 56);
  Push(t, kPlayLoop, "Play Loop", 160, 70, 56);
  Push(t, IDOK, "OK", 160, 150, 56);
  Register(kRangeManagerDialog, std::move(t));
}

// A range with equal ends counts as absent, wherever it lies.
bool Present(const RangeInfo& r) { return r.ri_Left != r.ri_Right; }

}  // namespace

CRangeMan::CRangeMan(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kRangeManagerDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {
  // Reads the project unchecked, so it must not be null. The same block is copied back later by
  // the size of pi_RangeHistory, so both arrays must keep the same size.
  std::memcpy(history_, project->pi_RangeHistory, sizeof history_);
}

void CRangeMan::FillList(MarkerListEntry* select) {
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kList, LB_RESETCONTENT, 0, 0);
  rows_.clear();
  if (select == nullptr) select = project_->pi_CurrentRangeEntry;
  // Stays -1 when the wanted entry is not in the list; LB_SETCURSEL then clears the selection and
  // the name is left empty.
  int chosen = -1;
  for (MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&project_->pi_Ranges); r; r = ListNextAs(r)) {
    ::SendDlgItemMessage(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->ml_Name != nullptr ? r->ml_Name : ""));
    if (r == select) chosen = static_cast<int>(rows_.size());
    rows_.push_back({r, 0});
  }
  // The history ends at its first empty entry.
  for (int k = 0; k < 5 && Present(history_[k]); ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "Backup %d", k + 1);
    ::SendDlgItemMessage(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The label counts from 1 and the index from 0: "Backup 1" is history_[0].
    rows_.push_back({nullptr, k});
  }
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, chosen, 0);
  // Filling the edit raises EN_CHANGE, which OnCommand would otherwise take for typing and turn
  // into a rename.
  writingName_ = true;
  ::SetDlgItemText(d, kName, chosen >= 0 && select->ml_Name != nullptr ? select->ml_Name : "");
  writingName_ = false;
}

BOOL CRangeMan::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  ::SendDlgItemMessage(GetSafeHwnd(), kName, EM_LIMITTEXT, kRangeNameLimit, 0);
  FillList(nullptr);
  return TRUE;
}

void CRangeMan::SelectRow(int row) {
  // With nothing selected LB_GETCURSEL gives -1, which ends here.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const Row& r = rows_[static_cast<size_t>(row)];
  writingName_ = true;
  if (r.field != nullptr) {
    // The field's start first: the marked range takes the entry's length
    // from where it starts.
    project_->pi_RangeInfo.ri_Left = r.field->ml_Position;
    SetRangeFromMarker(project_, r.field);
    project_->pi_CurrentRangeEntry = r.field;
    ::SetDlgItemText(GetSafeHwnd(), kName, r.field->ml_Name != nullptr ? r.field->ml_Name : "");
  } else {
    // With no current entry Rename and DeleteField return at once, so a history row can be neither
    // renamed nor deleted.
    project_->pi_CurrentRangeEntry = nullptr;
    // Taken from the copy made at the start, so the backup rows keep their meaning even if marking
    // ranges alters the history of the project.
    project_->pi_RangeInfo.ri_Left = history_[r.backup].ri_Left;
    project_->pi_RangeInfo.ri_Right = history_[r.backup].ri_Right;
    ::SetDlgItemText(GetSafeHwnd(), kName, "");
  }
  writingName_ = false;
  (void)UpdateRangeStatus(project_, 0, 0, 0);
  (void)RefreshProjectWindow(project_, 1);
}

// Runs at each change of the name field, so the entry and its row follow the typing letter by
// letter.
void CRangeMan::Rename() {
  MarkerListEntry* field = project_->pi_CurrentRangeEntry;
  if (field == nullptr) return;
  std::string text = ::GetDlgItemString(GetSafeHwnd(), kName);
  if (text.size() > static_cast<size_t>(kRangeNameLimit)) text.resize(kRangeNameLimit);
  SetMarkerName(field, text.c_str());
  HWND d = GetSafeHwnd();
  for (size_t i = 0; i < rows_.size(); ++i) {
    // A list box cannot change a string in place, so the row is deleted, inserted at the same
    // index and selected again. The index is unchanged, so rows_ needs no update.
    if (rows_[i].field != field) continue;
    const auto at = static_cast<WPARAM>(i);
    ::SendDlgItemMessage(d, kList, LB_DELETESTRING, at, 0);
    ::SendDlgItemMessage(d, kList, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(field->ml_Name));
    ::SendDlgItemMessage(d, kList, LB_SETCURSEL, at, 0);
  }
}

void CRangeMan::DeleteField() {
  MarkerListEntry* field = project_->pi_CurrentRangeEntry;
  if (field == nullptr) return;
  int row = -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].field == field) row = static_cast<int>(i);
  }
  // The entry has to leave the list before it is freed, and the pointer to it is cleared right
  // after. Until another row is chosen, a second delete finds no current entry and does nothing.
  ListRemove(&field->node, &project_->pi_RangeCount, kListIndexLists);
  FreeMarkerListEntry(field);
  project_->pi_CurrentRangeEntry = nullptr;
  HWND d = GetSafeHwnd();
  if (row >= 0) {
    // Later rows move up by one in both places: after row 1 of four is removed, the former rows 2
    // and 3 are 1 and 2.
    rows_.erase(rows_.begin() + row);
    ::SendDlgItemMessage(d, kList, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  }
  writingName_ = true;
  ::SetDlgItemText(d, kName, "");
  writingName_ = false;
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, row, 0);
  (void)RefreshProjectWindow(project_, 1);
}

void CRangeMan::NewField() {
  if (project_->pi_RangeInfo.ri_Left == project_->pi_RangeInfo.ri_Right) {
    ShowNeedsRangeMessage();
    return;
  }
  CRangeName ask(this);
  if (ask.DoModal() != IDOK) return;
  MarkerRequest request;
  request.start = project_->pi_RangeInfo.ri_Left;
  request.end = project_->pi_RangeInfo.ri_Right;
  // Only borrows the text of the name dialog, so ask must live until NewRangeEntry has returned.
  request.name = ask.name.c_str();
  request.mode = kMarkerRequestNew;
  MarkerListEntry* made = NewRangeEntry(project_, request);
  if (made == nullptr) return;
  project_->pi_CurrentRangeEntry = made;
  // Rebuilds the whole list, so the new row appears wherever the entry was placed among the
  // project's ranges.
  FillList(made);
  (void)RefreshProjectWindow(project_, 1);
}

void CRangeMan::Play(uint32_t mode) {
  // A project that is already playing takes precedence over the one being edited.
  ProjektInfo* p = GetPlaybackProject() != nullptr ? GetPlaybackProject() : project_;
  // MySpace is handed nothing but the project, so the mode has to be stored in it first.
  p->pi_PlayMode = mode;
  MySpace(p);
}

BOOL CRangeMan::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    SelectRow(static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kList, LB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  if (id == kName && code == EN_CHANGE) {
    // Changes written by the dialog itself are still reported as handled, but rename nothing.
    if (!writingName_) Rename();
    return TRUE;
  }
  if (code == BN_CLICKED || code == 0) {
    switch (id) {
      case kDelete: DeleteField(); return TRUE;
      case kNew: NewField(); return TRUE;
      case kPlay: Play(kPlayOnce); return TRUE;
      case kPlayLoop: Play(kPlayLooped); return TRUE;
      default: break;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void RunRangeManager(ProjektInfo* project) {
  if (project == nullptr) {
    ShowMessageText(ResString(kNoProjectTextId, "No active project!").c_str(), 0x10);
    return;
  }
  RegisterStandardControls();
  RegisterTemplate();
  CRangeMan dialog(project, nullptr);
  {
    ModalGuard guard(-1);
    (void)dialog.DoModal();
  }
  // Marking earlier ranges through the dialog leaves the history as it was.
  std::memcpy(project->pi_RangeHistory, dialog.History(), sizeof project->pi_RangeHistory);
}

}  // namespace rx
