/*
 * Shows an arrangement's objects, grouped by track, in a modal list whose selection is the
 * arrangement's own: object rows carry pointers to the objects, and a change in the list is
 * written back into their flags and redrawn. Filling, searching and stepping set rows by message
 * and then run that same write-back, which also enables the buttons. Playing and going to an
 * object turn the selection into a range. A pointer to the open dialog lets a free function step
 * the list from outside. The text export needs only the project, not the dialog.
 */
#include "shell/objecteditor/object_manager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/runtime.h"
#include "engine/core/time_texts.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/relink.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/ranges.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/project_engine.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "shell/services/project_view.h"
#include "shell/services/report_files.h"

namespace rx {

namespace {

enum : int { kList = 207, kSearch = 268, kSearchText = 269, kPlay = 101, kGoTo = 686, kExport = 39136 };
constexpr int kMsgOnlyArrangements = 21255;
constexpr int kMsgNoActiveProject = 21236;
constexpr int kTextTrack = 1088;
constexpr int kTextProgramTitle = 179;
constexpr size_t kSearchLimit = 260;
// Rows this long are no object row a search could mean.
constexpr size_t kSearchRowLimit = 520;
// The play-mode word of an arrangement that plays its selected objects in
// sequence, and the "Flags" bit that steps the list on at each stop.
constexpr uint32_t kPlaySelectedObjects = 8;
constexpr uint32_t kFlagStepOnStop = 0x80000000u;

// Set when the dialog initialises and cleared when its window is destroyed; null means there is no
// list to step.
CObjectManager* g_current = nullptr;

// Extended selection is needed for LB_SETSEL to work on several rows, and the tab-stop style for
// the LB_SETTABSTOPS in FillList.
void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Object Manager", 320, 236);
  t.items.push_back({"ListBox", kList, "", 4, 4, 312, 190,
                     LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                         WS_VISIBLE | WS_TABSTOP});
  Push(t, kSearch, "&Search...", 4, 198, 50, 14);
  Edit(t, kSearchText, 58, 198, 150);
  Push(t, kGoTo, "&Go to", 212, 198, 50, 14);
  Push(t, kPlay, "Play", 4, 218, 50, 14);
  Push(t, kExport, "&Export list...", 58, 218, 60, 14);
  Push(t, IDOK, "OK", 266, 218, 50, 14);
  Register(kObjectManagerDialog, std::move(t));
}

// Tracks without objects are counted too, so index plus 1 is the track's place in the project, not
// among the titles shown.
template <typename Fn>
void ForEachTrack(ProjektInfo* p, Fn fn) {
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) fn(i, t);
}

std::vector<PlayListEntry*> TrackObjects(SampleInfo* t) {
  std::vector<PlayListEntry*> out;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject) out.push_back(o);
  }
  return out;
}

const char* NameOf(const PlayListEntry* o) { return o->ple_Name != nullptr ? o->ple_Name : ""; }

// A long track name is cut where the buffer ends.
std::string TrackTitle(int index, const SampleInfo* t) {
  char text[300];
  std::snprintf(text, sizeof text, "%s %d  (%s)", ResString(kTextTrack, "Track").c_str(), index + 1, t->si_TrackName);
  return text;
}

// Lower-case ASCII letters raised; everything else as it is.
std::string Upper(std::string s) {
  // The search raises both sides with this, so "Kick" finds "KICK", while an accented letter
  // matches only in the same case.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

// Goes over each track's objects twice: first for the longest name, then to pad the names to it so
// that the file column lines up. With "Kick" and "Snare" the width is 5 and "Kick" gets one space.
// A null project gives an empty text.
std::string FormatObjectList(ProjektInfo* project) {
  if (project == nullptr) return {};
  std::string out = ResString(kTextProgramTitle, "restorix") + " - Object List\r\nProject: \"" +
                    projectfile::ProjektFilePath(project) + "\"\r\n\r\n";
  out +=
      "*********************************************************\r\n"
      "Start Time\tObject Name\tWave Project\r\n"
      "*********************************************************\r\n";
  ForEachTrack(project, [&](int i, SampleInfo* t) {
    const std::vector<PlayListEntry*> objects = TrackObjects(t);
    if (objects.empty()) return;
    const std::string title = TrackTitle(i, t);
    out += "\r\n" + title + "\r\n" + std::string(title.size() + 2, '-') + "\r\n";
    size_t longest = 0;
    for (const PlayListEntry* o : objects) longest = std::max(longest, std::string(NameOf(o)).size());
    for (const PlayListEntry* o : objects) {
      std::string name = NameOf(o);
      name.resize(longest, ' ');
      out += FormatTimeCode(project, o->ple_StartZeit, false) + " \t" + name + " \t";
      // Short names would leave the file column under the name column.
      if (longest < 7) out += "\t";
      out += "\"" + GetObjectFileName(o) + "\"\r\n";
    }
  });
  return out;
}

// The path comes back once the file is written, whether or not the shell can open it; an empty
// path means no project or a failed write.
std::string ExportObjectList(ProjektInfo* project) {
  std::string path;
  if (project == nullptr || !WriteProjektTextFile(project, FormatObjectList(project), false, &path)) return {};
  (void)::ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return path;
}

CObjectManager* CurrentObjectManager() { return g_current; }

CObjectManager::CObjectManager(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kObjectManagerDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {}

// Track titles and blank rows carry a null pointer as item data, which is how the other methods
// tell them from objects. The object pointers are borrowed, so a row is good only while its object
// lives.
void CObjectManager::FillList() {
  HWND d = GetSafeHwnd();
  HWND list = ::GetDlgItem(d, kList);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  ::SendMessage(list, LB_SETHORIZONTALEXTENT, 1000, 0);
  const int stops[] = {40, 100};
  ::SendMessage(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  if (project_ == nullptr) {
    (void)ShowMessageId(kMsgNoActiveProject, mb::kOk | mb::kIconWarning);
    return;
  }
  const auto add = [&](const std::string& text, PlayListEntry* o) {
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessage(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(o));
    // Takes over the selection the arrangement already has; without this the write-back at the end
    // would clear it.
    if (o != nullptr && (o->ple_Flags & kObjectSelected) != 0) ::SendMessage(list, LB_SETSEL, TRUE, at);
  };
  ForEachTrack(project_, [&](int i, SampleInfo* t) {
    const std::vector<PlayListEntry*> objects = TrackObjects(t);
    if (objects.empty()) return;
    if (i > 0) add("", nullptr);
    add(TrackTitle(i, t), nullptr);
    for (PlayListEntry* o : objects) {
      add(FormatTimeCode(project_, o->ple_StartZeit, false) + "    " + NameOf(o) + " \t" + GetObjectFileName(o), o);
    }
  });
  // LB_SETSEL sends no LBN_SELCHANGE, so the buttons must be brought up to date by this call.
  SyncSelectionFromList();
}

// The list wins: an object with a row has its selected flag set or cleared to match that row. A
// selected title alone does not enable Play and Go to.
void CObjectManager::SyncSelectionFromList() {
  HWND d = GetSafeHwnd();
  HWND list = ::GetDlgItem(d, kList);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  bool any = false;
  for (int row = 0; row < count; ++row) {
    auto* o = reinterpret_cast<PlayListEntry*>(::SendMessage(list, LB_GETITEMDATA, row, 0));
    if (o == nullptr) continue;
    const bool selected = ::SendMessage(list, LB_GETSEL, row, 0) > 0;
    if (selected) {
      o->ple_Flags |= kObjectSelected;
      any = true;
    } else {
      o->ple_Flags &= ~kObjectSelected;
    }
  }
  if (project_ != nullptr) {
    SyncObjectSelectionMarks(project_);
    RedrawArrangement(project_);
  }
  ::EnableWindow(::GetDlgItem(d, kPlay), any);
  ::EnableWindow(::GetDlgItem(d, kGoTo), any);
}

// Works from the caret, not the selection: with the caret on row 4 of 10, row 4 is deselected, row
// 5 selected and the caret follows, while other selected rows stay selected. On the last row only
// the deselection happens.
void CObjectManager::SelectNextListEntry() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
  const int caret = static_cast<int>(::SendMessage(list, LB_GETCARETINDEX, 0, 0));
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  if (caret >= 0 && caret < count) {
    ::SendMessage(list, LB_SETSEL, FALSE, caret);
    if (caret + 1 < count) {
      ::SendMessage(list, LB_SETSEL, TRUE, caret + 1);
      ::SendMessage(list, LB_SETCARETINDEX, caret + 1, FALSE);
    }
  }
  SyncSelectionFromList();
}

// Matches anywhere in an object's row, so the time and the file name count as well as the object
// name. Rows that match are selected and the others compared are deselected; rows passed over keep
// their state.
void CObjectManager::Search(const std::string& text) {
  std::string wanted = text.substr(0, std::min(text.size(), kSearchLimit));
  wanted = Upper(wanted);
  HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    if (::SendMessage(list, LB_GETITEMDATA, row, 0) == 0) continue;
    const LRESULT n = ::SendMessage(list, LB_GETTEXTLEN, row, 0);
    if (n < 0 || static_cast<size_t>(n) >= kSearchRowLimit) continue;
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence the extra byte
    // here and the cut back to n before the compare.
    std::string row_text(static_cast<size_t>(n) + 1, '\0');
    ::SendMessage(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(row_text.data()));
    row_text.resize(static_cast<size_t>(n));
    const bool match = Upper(row_text).find(wanted) != std::string::npos;
    ::SendMessage(list, LB_SETSEL, match ? TRUE : FALSE, row);
  }
  SyncSelectionFromList();
}

// Only the topmost selected row counts; if it is a title or blank row, nothing happens. Otherwise
// the range shrinks to the object's start, its other fields kept.
void CObjectManager::GoToObject() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    if (::SendMessage(list, LB_GETSEL, row, 0) <= 0) continue;
    auto* o = reinterpret_cast<PlayListEntry*>(::SendMessage(list, LB_GETITEMDATA, row, 0));
    if (o == nullptr || project_ == nullptr) return;
    (void)CenterSectionOnPosition(project_, o->ple_StartZeit);
    RangeInfo r = project_->pi_RangeInfo;
    r.ri_Left = r.ri_Right = o->ple_StartZeit;
    ApplyRangeSelection(project_, r, 1);
    RedrawArrangement(project_);
    return;
  }
}

// While playback runs, this may step the list before calling MySpace. Otherwise it first sets a
// range from the earliest start to the latest end of the selected objects: 1000 to 5000 and 3000
// to 9000 give 1000 to 9000.
void CObjectManager::Play() {
  if (project_ == nullptr) return;
  if (IsPlaybackRunning()) {
    if (SettingsFlag(1, kFlagStepOnStop) && project_->pi_PlayMode == kPlaySelectedObjects) SelectNextListEntry();
    MySpace(project_);
    return;
  }
  int64_t first = project_->pi_Length, last = 0;
  ForEachTrack(project_, [&](int, SampleInfo* t) {
    for (PlayListEntry* o : TrackObjects(t)) {
      if ((o->ple_Flags & kObjectSelected) == 0) continue;
      first = std::min(first, o->ple_StartZeit);
      last = std::max(last, o->ple_EndZeit);
    }
  });
  if (last == 0) return;
  RangeInfo r = project_->pi_RangeInfo;
  r.ri_Left = first;
  r.ri_Right = last;
  r.ri_StartChannel = r.ri_EndChannel = -1;
  ApplyRangeSelection(project_, r, 1);
  // Must come before MySpace, so that the mode is in place when it runs.
  project_->pi_PlayMode = kPlaySelectedObjects;
  MySpace(project_);
}

BOOL CObjectManager::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  g_current = this;
  ::SendDlgItemMessage(GetSafeHwnd(), kSearchText, EM_LIMITTEXT, kSearchLimit, 0);
  FillList();
  return TRUE;
}

// List notices are handled ahead of the BN_CLICKED test, which would pass their non-zero codes to
// the base class. The OK button goes there through the default case.
BOOL CObjectManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kList) {
    if (code == LBN_SELCHANGE) SyncSelectionFromList();
    else if (code == LBN_DBLCLK) GoToObject();
    return TRUE;
  }
  if (code != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kSearch: Search(::GetDlgItemString(GetSafeHwnd(), kSearchText)); return TRUE;
    case kPlay: Play(); return TRUE;
    case kGoTo: GoToObject(); return TRUE;
    case kExport: (void)ExportObjectList(project_); return TRUE;
    default: return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CObjectManager::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY && g_current == this) g_current = nullptr;
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// Selection changes reach the objects as they are made, so closing the dialog has nothing left to
// apply.
int RunObjectManager(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) {
    (void)ShowMessageId(kMsgOnlyArrangements, mb::kOk | mb::kIconWarning);
    return 0;
  }
  RegisterStandardControls();
  RegisterTemplate();
  CObjectManager dialog(project, AfxGetMainWnd());
  {
    ModalGuard guard(-1);
    (void)dialog.DoModal();
  }
  // The dialog lives on this stack frame, so a pointer left behind would dangle once the function
  // returns.
  g_current = nullptr;
  RedrawArrangement(project);
  return 0;
}

void AdvanceObjectManagerSelection() {
  if (g_current != nullptr && ::IsWindow(g_current->GetSafeHwnd())) g_current->SelectNextListEntry();
}

}  // namespace rx
