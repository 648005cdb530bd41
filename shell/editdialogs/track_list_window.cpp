#include "shell/editdialogs/track_list_window.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/cd_text.h"
#include "engine/edit/cd_track_list.h"
#include "engine/edit/edit_notify.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "io/cd/cd_rules.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "shell/dialogs/time_units.h"
#include "shell/services/dialog_templates.h"

namespace rx {
namespace {

constexpr int kList = 112, kName = 101, kStart = 102, kIsrc = 104;
constexpr int kPreEmphasis = 485, kCopyProtection = 484, kSecondGeneration = 486;
constexpr int kArtist = 930, kAlbum = 111, kYear = 110, kGenre = 487;
constexpr int kNewTrack = 170, kApply = 169, kExport = 685, kClose = IDCANCEL;
constexpr int kNoProjectTextId = 21236;

CCursorMan*& Window() {
  static CCursorMan* w = nullptr;
  return w;
}
// The two filter words the window may use (the main one and the second).
uint32_t& FilterWord(int which) {
  static uint32_t words[2] = {0, 0};
  return words[which & 1];
}

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Track list / ID3 Editor", 196, 334);
  t.items.push_back({"ListBox", kList, "", 4, 4, 188, 120,
                     LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Static(t, 1101, "Name:", 4, 130, 40);
  Edit(t, kName, 50, 128, 142);
  Static(t, 1102, "Start:", 4, 146, 40);
  Edit(t, kStart, 50, 144, 80);
  Static(t, 1104, "ISRC:", 4, 162, 40);
  Edit(t, kIsrc, 50, 160, 80);
  Check(t, kPreEmphasis, "Pre-emphasis", 4, 178, 90);
  Check(t, kCopyProtection, "Copy Protection", 100, 178, 90);
  Check(t, kSecondGeneration, "Sec. Gen. Prot.", 4, 190, 90);
  Static(t, 1930, "Artist:", 4, 208, 40);
  Edit(t, kArtist, 50, 206, 110);
  Push(t, 115, "-> All", 162, 206, 30, 12);
  Static(t, 1111, "Album:", 4, 224, 40);
  Edit(t, kAlbum, 50, 222, 110);
  Push(t, 116, "-> All", 162, 222, 30, 12);
  Static(t, 1110, "Year:", 4, 240, 40);
  Edit(t, kYear, 50, 238, 110);
  Push(t, 117, "-> All", 162, 238, 30, 12);
  Static(t, 1487, "Genre:", 4, 256, 40);
  Combo(t, kGenre, 50, 254, 110, true);
  Push(t, 118, "-> All", 162, 254, 30, 12);
  Push(t, kNewTrack, "New track", 4, 276, 60);
  Push(t, kApply, "Apply to all", 68, 276, 60);
  Push(t, kExport, "Export list", 132, 276, 60);
  Push(t, kClose, "Close", 132, 314, 60);
  Register(kTrackListDialog, std::move(t));
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&now, &tmv);
  char text[32];
  std::strftime(text, sizeof text, "%x", &tmv);
  return text;
}

}  // namespace

CCursorMan::CCursorMan(ProjektInfo* project, ProjektInfo* arrangement, PlayListEntry* object, uint32_t* filter)
    : CBeautyDialog(kTrackListDialog, nullptr, BDF_PROGRAM_DEFAULT),
      project_(project),
      arrangement_(arrangement),
      object_(object),
      filter_(filter) {}

int64_t CCursorMan::DisplayOffset() const {
  if (object_ == nullptr) return 0;
  return object_->ple_OrigSourceStart >= 0 ? object_->ple_OrigSourceStart : 0;
}

bool CCursorMan::InProject(const MarkerListEntry* entry) const {
  if (entry == nullptr || project_ == nullptr) return false;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m == entry) return true;
  }
  return false;
}

std::string CCursorMan::RowText(MarkerListEntry* m) {
  bool pause = false;
  int64_t end = GetCdTrackEnd(project_, m->ml_Position, nullptr, kCdEndTracksOnly, &pause);
  if (end <= m->ml_Position) end = GetProjectLength(project_);
  return FormatMarkerKindLabel(project_, m) + "\t" + FormatPositionInProjektUnit(project_, m->ml_Position + DisplayOffset()) +
         "     " + FormatPositionInProjektUnit(project_, end - m->ml_Position) + "\t" +
         (m->ml_Name != nullptr ? m->ml_Name : "");
}

MarkerListEntry* CCursorMan::SelectedEntry() {
  HWND d = GetSafeHwnd();
  const LRESULT row = ::SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0);
  if (row < 0) return nullptr;
  auto* m = reinterpret_cast<MarkerListEntry*>(::SendDlgItemMessage(d, kList, LB_GETITEMDATA, row, 0));
  return InProject(m) ? m : nullptr;
}

void CCursorMan::FillMarkerList(MarkerListEntry* select) {
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kList, LB_RESETCONTENT, 0, 0);
  if (project_ == nullptr) return;
  if (select == nullptr) select = project_->pi_CurrentMarker;
  LRESULT chosen = -1;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (!IsListedMarker(m, filter_ != nullptr ? *filter_ : 0, object_ != nullptr)) continue;
    const std::string row = RowText(m);
    const LRESULT at = ::SendDlgItemMessage(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    ::SendDlgItemMessage(d, kList, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(m));
    if (m == select) chosen = at;
  }
  if (chosen < 0 && ::SendDlgItemMessage(d, kList, LB_GETCOUNT, 0, 0) > 0) chosen = 0;
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, chosen, 0);
  ShowSelectedMarker(false);
}

void CCursorMan::ShowSelectedMarker(bool scroll) {
  HWND d = GetSafeHwnd();
  MarkerListEntry* m = SelectedEntry();
  filling_ = true;
  if (m == nullptr) {
    ::SetDlgItemText(d, kName, "");
    ::SetDlgItemText(d, kStart, "");
    filling_ = false;
    return;
  }
  if (scroll) project_->pi_CurrentMarker = m;
  const MarkerCdExtension* cd = m->ml_CdExt;
  ::SetDlgItemText(d, kName, m->ml_Name != nullptr ? m->ml_Name : "");
  ::SetDlgItemText(d, kArtist, cd != nullptr ? cd->artist : "");
  ::SetDlgItemText(d, kAlbum, cd != nullptr ? cd->album : "");
  ::SetDlgItemText(d, kYear, cd != nullptr ? cd->year : "");
  ::SetDlgItemText(d, kGenre, cd != nullptr ? cd->genre : "");
  start_.SetPosition(m->ml_Position + DisplayOffset());
  const bool track = IsCdTrackMarker(m);
  ::SetDlgItemText(d, kIsrc, track ? m->ml_Isrc : "");
  ::EnableWindow(::GetDlgItem(d, kIsrc), track ? TRUE : FALSE);
  ::CheckDlgButton(d, kPreEmphasis, (m->ml_TypeBits & kMarkerPreEmphasis) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kCopyProtection, (m->ml_TypeBits & kMarkerCopyProtection) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kSecondGeneration, (m->ml_TypeBits & kMarkerSecondGeneration) ? BST_CHECKED : BST_UNCHECKED);
  filling_ = false;
}

BOOL CCursorMan::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  start_.SubclassDlgItem(kStart, this);
  start_.Setup(project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100);
  ::SendDlgItemMessage(d, kName, EM_LIMITTEXT, 126, 0);
  ::SendDlgItemMessage(d, kIsrc, EM_LIMITTEXT, 20, 0);
  const int stops[2] = {22, 100};
  ::SendDlgItemMessage(d, kList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  for (int i = 0; i < kId3GenreCount; ++i) {
    const LRESULT at = ::SendDlgItemMessage(d, kGenre, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetId3GenreName(i)));
    ::SendDlgItemMessage(d, kGenre, CB_SETITEMDATA, at, i);
  }
  FillMarkerList(nullptr);
  return TRUE;
}

void CCursorMan::CommitName() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return;
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), kName);
  SetMarkerName(m, text.c_str());
  SetMarkerKindFromName(m);
  HWND d = GetSafeHwnd();
  const LRESULT row = ::SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0);
  const std::string rowText = RowText(m);
  ::SendDlgItemMessage(d, kList, LB_DELETESTRING, row, 0);
  ::SendDlgItemMessage(d, kList, LB_INSERTSTRING, row, reinterpret_cast<LPARAM>(rowText.c_str()));
  ::SendDlgItemMessage(d, kList, LB_SETITEMDATA, row, reinterpret_cast<LPARAM>(m));
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, row, 0);
}

void CCursorMan::CommitIsrcField() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr || !IsCdTrackMarker(m)) return;
  std::string text = ::GetDlgItemString(GetSafeHwnd(), kIsrc);
  if (!CommitIsrc(project_, m, &text)) {
    // The text stays in the field to be mended; the track keeps its ISRC.
    ShowMessageText(IllegalIsrcMessage("").c_str(), 0x30);
    return;
  }
  filling_ = true;
  ::SetDlgItemText(GetSafeHwnd(), kIsrc, text.c_str());
  filling_ = false;
  NotifyMarkersChanged(project_, m, 15);
}

void CCursorMan::CommitStartField() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return;
  const int r = CommitTrackStart(project_, m, start_.GetPosition() - DisplayOffset());
  if (r < 0) {
    ShowSelectedMarker(false);  // refused: the old start is shown again
    return;
  }
  if (r > 0) {
    FillMarkerList(m);
    NotifyMarkersChanged(project_, m, 3);
  }
}

void CCursorMan::CommitCdText(int id) {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return;
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), id);
  if (id == kArtist) SetMarkerCdArtist(m, text.c_str());
  else if (id == kAlbum) SetMarkerCdAlbum(m, text.c_str());
  else if (id == kYear) SetMarkerCdYear(m, text.c_str());
  else if (id == kGenre) {
    const LRESULT sel = ::SendDlgItemMessage(GetSafeHwnd(), kGenre, CB_GETCURSEL, 0, 0);
    SetMarkerCdGenre(m, text.c_str(), sel >= 0 ? static_cast<int>(sel) : kNoId3Genre);
  }
  SetMarkerKindFromName(m);
}

void CCursorMan::NewTrack() {
  const int64_t cursor = project_->pi_RangeInfo.ri_Left;
  MarkerListEntry* m = AddCdMarker(project_, NewTrackPosition(project_, cursor), 0, "");
  if (m == nullptr) return;
  SortMarkersAndNumberCdTracks(project_);
  ++project_->pi_ChangeCount;
  FillMarkerList(m);
  NotifyMarkersChanged(project_, m, 2);
}

void CCursorMan::Apply(uint32_t bits) {
  HWND d = GetSafeHwnd();
  TrackFieldStates f;
  f.preEmphasis = ::IsDlgButtonChecked(d, kPreEmphasis) == BST_CHECKED;
  f.copyProtection = ::IsDlgButtonChecked(d, kCopyProtection) == BST_CHECKED;
  f.secondGeneration = ::IsDlgButtonChecked(d, kSecondGeneration) == BST_CHECKED;
  f.isrc = ::GetDlgItemString(d, kIsrc);
  MarkerListEntry* keep = SelectedEntry();
  if (ApplyToAllTracks(project_, bits, f)) NotifyMarkersChanged(project_, nullptr, 15);
  FillMarkerList(keep);
}

std::string CCursorMan::ExportText() {
  return MarkerListExportText(project_, filter_ != nullptr ? *filter_ : 0, object_ != nullptr, DisplayOffset(),
                              GetProductName().empty() ? kProductTitle : GetProductName(), Today());
}

std::string CCursorMan::ExportToFile() {
  if (project_ == nullptr) return {};
  std::string path = std::string(project_->pi_Folder) + project_->pi_Name;
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) path.resize(dot);
  path += ".txt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string text = ExportText();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good() ? path : std::string();
}

BOOL CCursorMan::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (project_ == nullptr && id != kClose) {
    ShowMessageText(ResString(kNoProjectTextId, "No active project!").c_str(), 0x10);
    return TRUE;
  }
  if (id == kList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    ShowSelectedMarker(true);
    return TRUE;
  }
  if (!filling_) {
    if (id == kName && code == EN_CHANGE) { CommitName(); return TRUE; }
    if (id == kIsrc && code == EN_KILLFOCUS) { CommitIsrcField(); return TRUE; }
    if (id == kStart && code == EN_KILLFOCUS) { CommitStartField(); return TRUE; }
    if ((id == kArtist || id == kAlbum || id == kYear) && code == EN_CHANGE) { CommitCdText(id); return TRUE; }
    if (id == kGenre && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) { CommitCdText(id); return TRUE; }
  }
  if (code == BN_CLICKED) {
    struct Bit {
      int id;
      uint32_t bit;
    };
    static constexpr Bit kBoxes[] = {{kPreEmphasis, kMarkerPreEmphasis}, {kCopyProtection, kMarkerCopyProtection},
                                     {kSecondGeneration, kMarkerSecondGeneration}};
    for (const Bit& b : kBoxes) {
      if (b.id != id) continue;
      if (MarkerListEntry* m = SelectedEntry()) {
        const bool on = ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED;
        m->ml_TypeBits = on ? m->ml_TypeBits | b.bit : m->ml_TypeBits & ~b.bit;
      }
      return TRUE;
    }
    if (id >= 115 && id <= 118) {
      const int field = id == 115 ? kArtist : id == 116 ? kAlbum : id == 117 ? kYear : kGenre;
      const std::string text = ::GetDlgItemString(GetSafeHwnd(), field);
      for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); m; m = ListNextAs(m)) {
        if (!IsListedMarker(m, filter_ != nullptr ? *filter_ : 0, object_ != nullptr)) continue;
        if (field == kArtist) SetMarkerCdArtist(m, text.c_str());
        else if (field == kAlbum) SetMarkerCdAlbum(m, text.c_str());
        else if (field == kYear) SetMarkerCdYear(m, text.c_str());
        else SetMarkerCdGenre(m, text.c_str(), m->ml_CdExt != nullptr ? m->ml_CdExt->genreNumber : kNoId3Genre);
      }
      return TRUE;
    }
    if (id == kNewTrack) { NewTrack(); return TRUE; }
    if (id == kExport) { (void)ExportToFile(); return TRUE; }
  }
  // The commands of the apply menu.
  struct Command {
    int id;
    uint32_t bits;
  };
  static constexpr Command kApplyCommands[] = {{39766, 1}, {39773, 2},  {39774, 4},   {39775, 8}, {39767, 16},
                                               {39768, 32}, {39769, 64}, {39770, 128}, {5, 224}};
  for (const Command& c : kApplyCommands) {
    if (c.id == id && code == 0) {
      Apply(c.bits);
      return TRUE;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CCursorMan::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRefreshTrackListMessage) {
    FillMarkerList(reinterpret_cast<MarkerListEntry*>(lParam));
    return 0;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CCursorMan::OnOK() { DestroyWindow(); }
void CCursorMan::OnCancel() { DestroyWindow(); }

void CCursorMan::PostNcDestroy() {
  if (Window() == this) Window() = nullptr;
  delete this;
}

CCursorMan* ToggleMarkerManager(ProjektInfo* project, ProjektInfo* arrangement, PlayListEntry* object,
                                uint32_t flags, CWnd* parent) {
  if (CCursorMan* open = Window()) {
    open->DestroyWindow();
    return nullptr;
  }
  if (project == nullptr) return nullptr;
  RegisterStandardControls();
  RegisterTemplate();
  auto* w = new CCursorMan(project, arrangement, object, &FilterWord(static_cast<int>(flags & 1)));
  Window() = w;
  if (!w->Create(kTrackListDialog, parent)) {
    Window() = nullptr;
    delete w;
    return nullptr;
  }
  w->ShowWindow(SW_SHOW);
  return w;
}

void CloseMarkerManagerFor(ProjektInfo* project) {
  if (CCursorMan* w = Window(); w != nullptr && w->Project() == project) w->DestroyWindow();
}

void RefreshMarkerManager(ProjektInfo* project) {
  if (CCursorMan* w = Window(); w != nullptr && w->Project() == project) w->FillMarkerList(nullptr);
}

CCursorMan* MarkerManagerWindow() { return Window(); }

}  // namespace rx
