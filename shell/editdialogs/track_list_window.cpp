/*
 * One modeless window lists the CD tracks and other markers of a project and edits, creates,
 * moves, deletes, plays and exports them. Its rows hold plain pointers to marker entries;
 * SelectedEntry looks them up in the project before use, and FillMarkerList rebuilds the rows
 * after changes. OnCommand passes edits to the commit methods. filling_ keeps the window's own
 * writes to the fields from counting as edits, and shifting_ holds off the outside refresh
 * functions while a track moves. The object lives on the heap, is reached through Window() and
 * deletes itself when its window goes.
 */
#include "shell/editdialogs/track_list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/cd_text.h"
#include "engine/edit/cd_tracks.h"
#include "engine/edit/edit_notify.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "engine/periphery/cd_rules.h"
#include "guikit/controls/child_rects.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "engine/core/time_units.h"
#include "engine/edit/marker_list.h"
#include "engine/output/play_range.h"
#include "engine/project/projects.h"
#include "engine/playback/transport.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "io/cd/cd_layout.h"
#include "platform/ui/menu/menu.h"
#include "shell/editdialogs/cd_text_dialog.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/frame/window_placement.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "engine/core/requesters.h"
#include "engine/services/settings_flags.h"
#include "engine/core/time_texts.h"
#include "shell/settings/program_settings.h"
#include "shell/view/caption_status.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

constexpr int kList = 112, kName = 101, kStart = 102, kIsrc = 104;
constexpr int kPreEmphasis = 485, kCopyProtection = 484, kSecondGeneration = 486;
constexpr int kArtist = 930, kAlbum = 111, kYear = 110, kGenre = 487;
constexpr int kNewTrack = 170, kApply = 169, kExport = 685, kClose = IDCANCEL;
constexpr int kNoProjectTextId = 21236;
constexpr int kNewSubIndex = 171, kNewPause = 172, kNewMarker = 168, kDeleteTrack = 166, kDeleteAll = 167;
constexpr int kMoveEarlier = 688, kMoveLater = 114, kPlayFrom = 173, kPlayAround = 174, kCdText = 175;
constexpr int kMarkerListInput = 620;
constexpr int kStopPlayCommand = 92, kCloseThroughLayout = 3;
constexpr int kWideWindow = 3993, kWideEdge = 3811, kNarrowEdge = 3994;
constexpr uint32_t kFlagsWideTrackList = 0x20000000;  // in "Flags"
constexpr int kMinTrackWidth = 294, kMinTrackHeight = 501;
constexpr const char* kPlacementName = "TrackList";
constexpr int kCreateMarkerTextId = 574, kEraseMarkerTextId = 573;
constexpr uint32_t kPlayOnceFlag = 0x400000;

// The kind filter boxes: a box shows its kind while its bit is clear.
struct FilterBox {
  int id;
  uint32_t bit;
  const char* label;
  int column, row;
};
// The place in the template comes from column and row: "Pauses" (2, 1) lands at x = 4 + 2 * 64 =
// 132 and y = 342 + 12 = 354. SeparatorLines uses entries 0 and 3 as the first box of each row, so
// the order here matters.
constexpr FilterBox kFilterBoxes[] = {
    {3986, 0x400000, "Markers", 0, 0},   {3991, 0x800000, "Own kind", 1, 0},  {3987, 0x1000000, "Other", 2, 0},
    {3988, 0x2000000, "Tracks", 0, 1},   {3989, 0x4000000, "Indices", 1, 1},  {3990, 0x8000000, "Pauses", 2, 1},
};

// The commands of the apply menu with their bits.
struct ApplyCommand {
  int id;
  uint32_t bits;
  const char* text;
};
// The bits can be combined: the last command carries 224 = 32 + 64 + 128, the three state commands
// at once. ShowApplyMenu and OnCommand both look up the ids here.
constexpr ApplyCommand kApplyCommands[] = {
    {39766, 1, "ISRC to all tracks, +1"},      {39773, 2, "ISRC to all tracks, +10"},
    {39774, 4, "ISRC to all tracks, +100"},    {39775, 8, "ISRC to all tracks, +1000"},
    {39767, 16, "ISRC to all tracks"},         {39768, 32, "Pre-emphasis to all"},
    {39769, 64, "Copy Protection to all"},     {39770, 128, "Sec. Gen. Prot. to all"},
    {5, 224, "All three states to all"},
};

// The question before a track goes with its audio is asked until the user
// turns it off.
bool& AskBeforeTrackDelete() {
  // Starts as true in each run of the program and outlives the window, so the user's choice holds
  // when the list is opened again.
  static bool ask = true;
  return ask;
}

// The one open window, or null. It returns a reference because ToggleMarkerManager and
// PostNcDestroy also assign through it.
CCursorMan*& Window() {
  static CCursorMan* w = nullptr;
  return w;
}
// The two filter words the window may use (the main one and the second).
uint32_t& FilterWord(int which) {
  // The words are static, so the chosen filter survives closing the window. The mask keeps the
  // index at 0 or 1 for whatever number is passed.
  static uint32_t words[2] = {0, 0};
  return words[which & 1];
}

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Track list / ID3 Editor", 196, 388);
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
  Push(t, kNewSubIndex, "New index", 4, 292, 60);
  Push(t, kNewPause, "New pause", 68, 292, 60);
  Push(t, kNewMarker, "New marker", 132, 292, 60);
  Push(t, kDeleteTrack, "Delete track", 4, 308, 60);
  Push(t, kDeleteAll, "Delete all", 68, 308, 60);
  Push(t, kMarkerListInput, "Marker list...", 132, 308, 60);
  Push(t, kMoveEarlier, "<<", 4, 324, 28);
  Push(t, kMoveLater, ">>", 36, 324, 28);
  Push(t, kPlayFrom, "Play", 68, 324, 30);
  Push(t, kPlayAround, "Around", 100, 324, 28);
  Push(t, kCdText, "CD-Text...", 132, 324, 60);
  for (const FilterBox& b : kFilterBoxes) {
    Check(t, b.id, b.label, static_cast<short>(4 + (b.column * 64)), static_cast<short>(342 + b.row * 12), 62);
  }
  Check(t, kWideWindow, "Wide window", 4, 372, 90);
  Push(t, kClose, "Close", 132, 370, 60);
  // Where the window ends, narrow and wide: never shown, only measured.
  t.items.push_back({"Static", kNarrowEdge, "", 196, 0, 1, 1, 0});
  t.items.push_back({"Static", kWideEdge, "", 300, 0, 1, 1, 0});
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

// Stores the pointers and owns none of them. The filter word is written through filter_ when a box
// is clicked, so it must live longer than the window.
CCursorMan::CCursorMan(ProjektInfo* project, ProjektInfo* arrangement, PlayListEntry* object, uint32_t* filter)
    : CBeautyDialog(kTrackListDialog, nullptr, BDF_PROGRAM_DEFAULT),
      project_(project),
      arrangement_(arrangement),
      object_(object),
      filter_(filter) {}

// Added to the positions shown and taken off again in CommitStartField, so that ml_Position itself
// stays free of the offset.
int64_t CCursorMan::DisplayOffset() const { return GetMarkerDisplayOffset(object_); }

// Compares addresses only and does not read through the entry, so it can be asked about a pointer
// whose marker has already been deleted. It walks the whole list when the entry is not there.
bool CCursorMan::InProject(const MarkerListEntry* entry) const {
  if (entry == nullptr || project_ == nullptr) return false;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m == entry) return true;
  }
  return false;
}

// Builds three columns parted by tabs: the kind label, the start with the length behind it, and
// the name. The length is end minus start without the display offset, because the offset moves
// both ends alike.
std::string CCursorMan::RowText(MarkerListEntry* m) {
  bool pause = false;
  int64_t end = GetCdTrackEnd(project_, m->ml_Position, nullptr, kCdEndTracksOnly, &pause);
  // When no end behind the start is found, the row counts up to the end of the project. A marker
  // at 300 in a project of 1000 then shows a length of 700.
  if (end <= m->ml_Position) end = GetProjectLength(project_);
  return FormatMarkerKindLabel(project_, m) + "\t" + FormatPositionInProjektUnit(project_, m->ml_Position + DisplayOffset()) +
         "     " + FormatPositionInProjektUnit(project_, end - m->ml_Position) + "\t" +
         (m->ml_Name != nullptr ? m->ml_Name : "");
}

MarkerListEntry* CCursorMan::SelectedEntry() {
  HWND d = GetSafeHwnd();
  const LRESULT row = ::SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives -1 when no row is selected.
  if (row < 0) return nullptr;
  auto* m = reinterpret_cast<MarkerListEntry*>(::SendDlgItemMessage(d, kList, LB_GETITEMDATA, row, 0));
  // A row may still hold a marker that has left the project since the last fill, so callers get
  // null for it and must test for that.
  return InProject(m) ? m : nullptr;
}

// Rebuilds the rows from the marker list and selects the given entry, or the project's current
// marker for null. When that one is filtered out the first row is taken; an empty list ends with
// no selection and an empty name and start.
void CCursorMan::FillMarkerList(MarkerListEntry* select) {
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kList, LB_RESETCONTENT, 0, 0);
  if (project_ == nullptr) return;
  if (select == nullptr) select = project_->pi_CurrentMarker;
  LRESULT chosen = -1;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (!IsListedMarker(m, filter_ != nullptr ? *filter_ : 0, object_ != nullptr)) continue;
    const std::string row = RowText(m);
    // The list box has no sort style, so the rows keep the order of the markers. The returned
    // index is the one that gets the pointer and, if it matches, the selection.
    const LRESULT at = ::SendDlgItemMessage(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    ::SendDlgItemMessage(d, kList, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(m));
    if (m == select) chosen = at;
  }
  if (chosen < 0 && ::SendDlgItemMessage(d, kList, LB_GETCOUNT, 0, 0) > 0) chosen = 0;
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, chosen, 0);
  // False, because a refill must not change which marker is the project's current one.
  ShowSelectedMarker(false);
}

// Fills the fields from the selected row. With `scroll` set, the row also becomes the project's
// current marker; callers pass true when the user picked the row.
void CCursorMan::ShowSelectedMarker(bool scroll) {
  HWND d = GetSafeHwnd();
  MarkerListEntry* m = SelectedEntry();
  // Setting the text of an edit field sends EN_CHANGE at once. Without this mark OnCommand would
  // take the fill for typing and commit it, so both ways out must clear it again.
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
  // Only a track start carries an ISRC here; for other markers the field is emptied and disabled.
  const bool track = IsCdTrackMarker(m);
  ::SetDlgItemText(d, kIsrc, track ? m->ml_Isrc : "");
  ::EnableWindow(::GetDlgItem(d, kIsrc), track ? TRUE : FALSE);
  ::CheckDlgButton(d, kPreEmphasis, (m->ml_TypeBits & kMarkerPreEmphasis) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kCopyProtection, (m->ml_TypeBits & kMarkerCopyProtection) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kSecondGeneration, (m->ml_TypeBits & kMarkerSecondGeneration) ? BST_CHECKED : BST_UNCHECKED);
  filling_ = false;
}

// The controls are prepared first, then the list is filled, and the layout is recorded last for
// Resize to work from.
BOOL CCursorMan::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  start_.SubclassDlgItem(kStart, this);
  start_.Setup(project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100);
  ::SendDlgItemMessage(d, kName, EM_LIMITTEXT, 126, 0);
  ::SendDlgItemMessage(d, kIsrc, EM_LIMITTEXT, 20, 0);
  // The stops serve the two tabs that RowText puts into a row and are counted in dialog units, not
  // pixels.
  const int stops[2] = {22, 100};
  ::SendDlgItemMessage(d, kList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  // Added in the order of their numbers, since CommitCdText takes the selected row as the genre
  // number.
  for (int i = 0; i < kId3GenreCount; ++i) {
    const LRESULT at = ::SendDlgItemMessage(d, kGenre, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetId3GenreName(i)));
    ::SendDlgItemMessage(d, kGenre, CB_SETITEMDATA, at, i);
  }
  ShowFilterBoxes();
  ::CheckDlgButton(d, kWideWindow, SettingsFlag(1, kFlagsWideTrackList) ? BST_CHECKED : BST_UNCHECKED);
  FillMarkerList(nullptr);
  RECT client{};
  ::GetClientRect(d, &client);
  // The size and the child rectangles as created are the base for later resizing. Until placed_ is
  // filled, Resize returns without moving anything, so earlier size messages do no harm.
  createdWidth_ = client.right;
  createdHeight_ = client.bottom;
  for (HWND c = ::GetWindow(d, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    placed_.push_back({c, ChildRectInParent(d, c)});
  }
  return TRUE;
}

// Runs at each change of the name field. It replaces just the one row instead of calling
// FillMarkerList, which would write the name field again while the user is typing.
void CCursorMan::CommitName() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return;
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), kName);
  SetMarkerName(m, text.c_str());
  SetMarkerKindFromName(m);
  HWND d = GetSafeHwnd();
  const LRESULT row = ::SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0);
  // Built after the kind has been set from the name, because the first column shows the kind.
  // Deleting the row also drops its pointer and the selection, so both are set again below.
  const std::string rowText = RowText(m);
  ::SendDlgItemMessage(d, kList, LB_DELETESTRING, row, 0);
  ::SendDlgItemMessage(d, kList, LB_INSERTSTRING, row, reinterpret_cast<LPARAM>(rowText.c_str()));
  ::SendDlgItemMessage(d, kList, LB_SETITEMDATA, row, reinterpret_cast<LPARAM>(m));
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, row, 0);
}

// Runs when the field loses the focus and before the arrow keys change the row. It works on the
// selected row, so it has to come before a selection change.
void CCursorMan::CommitIsrcField() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr || !IsCdTrackMarker(m)) return;
  std::string text = ::GetDlgItemString(GetSafeHwnd(), kIsrc);
  if (!CommitIsrc(project_, m, &text)) {
    // The text stays in the field to be mended; the track keeps its ISRC.
    ShowMessageText(IllegalIsrcMessage("").c_str(), 0x30);
    return;
  }
  // CommitIsrc gets the text by pointer and may have changed it, so the field shows it again,
  // marked as the window's own write.
  filling_ = true;
  ::SetDlgItemText(GetSafeHwnd(), kIsrc, text.c_str());
  filling_ = false;
  NotifyMarkersChanged(project_, m, 15);
}

// Takes the display offset off before the start is set: with an offset of 1000, a shown start of
// 45100 is committed as 44100.
void CCursorMan::CommitStartField() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return;
  const int r = CommitTrackStart(project_, m, start_.GetPosition() - DisplayOffset());
  if (r < 0) {
    ShowSelectedMarker(false);  // refused: the old start is shown again
    return;
  }
  // A positive result means the start changed, so the order and lengths may differ and the rows
  // are rebuilt. Zero leaves the list as it is.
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
    // The selected row is the genre number. When no row of the list is selected, as with a genre
    // typed freely, the text is stored with kNoId3Genre.
    const LRESULT sel = ::SendDlgItemMessage(GetSafeHwnd(), kGenre, CB_GETCURSEL, 0, 0);
    SetMarkerCdGenre(m, text.c_str(), sel >= 0 ? static_cast<int>(sel) : kNoId3Genre);
  }
  SetMarkerKindFromName(m);
}

// Puts a track start near the left end of the range. Sorting and numbering come before the undo
// step and the refill, so that both see the final order; when no marker could be made, nothing
// changes.
void CCursorMan::NewTrack() {
  const int64_t cursor = project_->pi_RangeInfo.ri_Left;
  MarkerListEntry* m = AddCdMarker(project_, NewTrackPosition(project_, cursor), 0, "");
  if (m == nullptr) return;
  SortMarkersAndNumberCdTracks(project_);
  ++project_->pi_ChangeCount;
  if (project_->pi_Kind == kProjektVirtual) CreateUndoProjekt(project_, kCreateMarkerTextId, 0, 0, 0);
  FillMarkerList(m);
  NotifyMarkersChanged(project_, m, 2);
}

// The values come from the controls, not from the selected marker, so an ISRC still being typed
// counts as well. `bits` tells which of them go to the tracks.
void CCursorMan::Apply(uint32_t bits) {
  HWND d = GetSafeHwnd();
  TrackFieldStates f;
  f.preEmphasis = ::IsDlgButtonChecked(d, kPreEmphasis) == BST_CHECKED;
  f.copyProtection = ::IsDlgButtonChecked(d, kCopyProtection) == BST_CHECKED;
  f.secondGeneration = ::IsDlgButtonChecked(d, kSecondGeneration) == BST_CHECKED;
  f.isrc = ::GetDlgItemString(d, kIsrc);
  // Kept across the change so that the same row is selected again after the refill.
  MarkerListEntry* keep = SelectedEntry();
  if (ApplyToAllTracks(project_, bits, f)) NotifyMarkersChanged(project_, nullptr, 15);
  FillMarkerList(keep);
}

// Uses the same filter, object condition and offset as the list, so the export goes by the choices
// the window shows.
std::string CCursorMan::ExportText() {
  return MarkerListExportText(project_, filter_ != nullptr ? *filter_ : 0, object_ != nullptr, DisplayOffset(),
                              GetProductName().empty() ? kProductTitle : GetProductName(), Today());
}

// Writes beside the project under its name, replacing an existing file: "/cd/demo.abc" gives
// "/cd/demo.txt". A dot in a folder name is left alone.
std::string CCursorMan::ExportToFile() {
  if (project_ == nullptr) return {};
  std::string path = std::string(project_->pi_Folder) + project_->pi_Name;
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) path.resize(dot);
  path += ".txt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string text = ExportText();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // If the file could not be opened the stream stays in its failed state, the write does nothing
  // and the path comes back empty.
  return out.good() ? path : std::string();
}

BOOL CCursorMan::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // The handlers below use project_ without testing it, so apart from Close nothing passes here
  // without a project.
  if (project_ == nullptr && id != kClose) {
    ShowMessageText(ResString(kNoProjectTextId, "No active project!").c_str(), 0x10);
    return TRUE;
  }
  if (id == kStopPlayCommand) {
    (void)StopPlayback(17);
    return TRUE;
  }
  if (id == kCloseThroughLayout) {
    // DestroyWindow leads to PostNcDestroy, which deletes this object; no member may be touched
    // after it.
    if (!ToggleCdTrackList(project_)) DestroyWindow();
    return TRUE;
  }
  // Here the user chose the row, so it becomes the project's current marker.
  if (id == kList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    ShowSelectedMarker(true);
    return TRUE;
  }
  // Name and CD texts are taken at each change. ISRC and start wait until the field loses the
  // focus, since a half-typed value would be refused or would move the track.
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
    // Changes only the selected marker; Apply is the way to bring the states to all tracks. With
    // no valid row the click is taken without effect.
    for (const Bit& b : kBoxes) {
      if (b.id != id) continue;
      if (MarkerListEntry* m = SelectedEntry()) {
        const bool on = ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED;
        m->ml_TypeBits = on ? m->ml_TypeBits | b.bit : m->ml_TypeBits & ~b.bit;
      }
      return TRUE;
    }
    // The four "-> All" buttons, in the order artist, album, year, genre. They write to the
    // markers that pass the filter, so hidden kinds keep their texts.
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
    if (id == kWideWindow) {
      const bool wide = ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED;
      // Stored before the window is resized, so that the next opening starts from the same choice.
      SetSettingsFlagBits(1, kFlagsWideTrackList, wide);
      ApplyWidth(wide);
      return TRUE;
    }
    for (const FilterBox& b : kFilterBoxes) {
      if (b.id != id || filter_ == nullptr) continue;
      // A checked box clears its bit and an unchecked one sets it: unchecking "Tracks" adds
      // 0x2000000 to the word.
      const bool shown = ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED;
      *filter_ = shown ? *filter_ & ~b.bit : *filter_ | b.bit;
      // If the selected marker's own kind has just been hidden, the refill moves the selection to
      // the first row.
      FillMarkerList(SelectedEntry());
      return TRUE;
    }
    switch (id) {
      case kNewTrack: NewTrack(); return TRUE;
      case kExport: (void)ExportToFile(); return TRUE;
      case kApply: ShowApplyMenu(); return TRUE;
      case kNewSubIndex: NewCdMarker(1); return TRUE;
      case kNewPause: NewCdMarker(2); return TRUE;
      case kNewMarker: NewPlainMarker(); return TRUE;
      case kDeleteTrack: DeleteTrack(); return TRUE;
      case kDeleteAll: DeleteAll(); return TRUE;
      case kMoveEarlier: MoveTrack(true); return TRUE;
      case kMoveLater: MoveTrack(false); return TRUE;
      case kPlayFrom: PlayFromTrack(false); return TRUE;
      case kPlayAround: PlayFromTrack(true); return TRUE;
      case kMarkerListInput: (void)RunMarkerListInput(project_, DisplayOffset(), GetSafeHwnd()); return TRUE;
      case kCdText:
        // The rows are rebuilt only when the editor reports a change to take over.
        if (RunCdTextEditor(project_, SelectedTrackPage(), GetSafeHwnd())) FillMarkerList(SelectedEntry());
        return TRUE;
      default: break;
    }
  }
  // The popup of ShowApplyMenu returns its choice directly. This loop serves the same ids when
  // they arrive as a command message, whose code is 0.
  for (const ApplyCommand& c : kApplyCommands) {
    if (c.id == id && code == 0) {
      Apply(c.bits);
      return TRUE;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CCursorMan::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRefreshTrackListMessage) {
    // The marker to select, or null for the current one. FillMarkerList only compares this pointer
    // with the list, so a marker deleted in the meantime simply matches no row.
    FillMarkerList(reinterpret_cast<MarkerListEntry*>(lParam));
    return 0;
  }
  // A minimized window reports no usable size; laying out with it would squeeze the controls. The
  // message still goes on to the base class.
  if (msg == WM_SIZE && wParam != SIZE_MINIMIZED) Resize(LOWORD(lParam), HIWORD(lParam));
  if (msg == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // Raises the minimum but never lowers one that is already larger.
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kMinTrackWidth);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, kMinTrackHeight);
    return 0;
  }
  // OK, Cancel and the close box all end here.
  if (msg == WM_DESTROY) SaveWindowPlacement(this, kPlacementName);
  const LRESULT result = CBeautyDialog::WindowProc(msg, wParam, lParam);
  // After the base class, so that its painting does not cover the lines.
  if (msg == WM_PAINT) PaintSeparators();
  return result;
}

namespace {

RECT ChildRect(HWND dialog, int id) {
  // Stays at -1 when the lookup writes nothing, so callers read a negative left as "no such
  // control".
  RECT r{-1, -1, -1, -1};
  (void)DlgItemRectInDialog(dialog, id, &r);
  return r;
}

}  // namespace

// Works out the lines from where the controls stand now, so they follow a resize without any
// stored positions. An etched gap gives two entries, the others one.
std::vector<CCursorMan::Separator> CCursorMan::SeparatorLines() {
  HWND d = GetSafeHwnd();
  std::vector<Separator> lines;
  RECT client{};
  ::GetClientRect(d, &client);
  const RECT list = ChildRect(d, kList);
  if (list.left < 0) return lines;
  // The right margin equals the left one. The line keeps at least one pixel when the window is
  // very narrow.
  const LONG left = list.left, right = std::max<LONG>(left + 1, client.right - list.left);
  // Between the control above and the one below; an etched line is a
  // shadow with a highlight under it.
  struct Gap {
    int above, below;
    bool etched;
  };
  // Without the filter boxes the lines are placed between the controls that are then neighbours.
  const bool filters = ::GetDlgItem(d, kFilterBoxes[0].id) != nullptr;
  const Gap gaps[] = {
      {kList, kName, false},
      {kIsrc, kPreEmphasis, false},
      {kSecondGeneration, kArtist, true},
      {118, kNewTrack, true},
      {kCdText, filters ? kFilterBoxes[0].id : kClose, true},
      {filters ? kFilterBoxes[3].id : kCdText, kClose, false},
  };
  for (const Gap& g : gaps) {
    const RECT a = ChildRect(d, g.above), b = ChildRect(d, g.below);
    // A gap is skipped when one of its controls is missing or when the two touch or overlap.
    if (a.left < 0 || b.left < 0 || b.top <= a.bottom) continue;
    // The middle of the gap: with 100 above and 110 below, a plain line lies at 105, an etched
    // pair at 104 and 105.
    const LONG y = (a.bottom + b.top) / 2 - (g.etched ? 1 : 0);
    lines.push_back({POINT{left, y}, POINT{right, y}, false});
    if (g.etched) lines.push_back({POINT{left, y + 1}, POINT{right, y + 1}, true});
  }
  return lines;
}

void CCursorMan::PaintSeparators() {
  HDC dc = ::GetDC(GetSafeHwnd());
  if (dc == nullptr) return;
  HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HPEN highlight = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // Kept to be selected again at the end, because a pen must not be deleted while the device
  // context still uses it.
  HGDIOBJ old = ::SelectObject(dc, shadow);
  for (const Separator& line : SeparatorLines()) {
    (void)::SelectObject(dc, line.highlight ? highlight : shadow);
    ::MoveToEx(dc, line.from.x, line.from.y, nullptr);
    ::LineTo(dc, line.to.x, line.to.y);
  }
  (void)::SelectObject(dc, old);
  ::DeleteObject(shadow);
  ::DeleteObject(highlight);
  ::ReleaseDC(GetSafeHwnd(), dc);
}

void CCursorMan::ApplyWidth(bool wide) {
  HWND d = GetSafeHwnd();
  // The invisible marks give the width in pixels for the current font. Resize moves them only
  // vertically, so their left edge stays as created and the width can be switched back and forth.
  const RECT edge = ChildRect(d, wide ? kWideEdge : kNarrowEdge);
  // Without the mark the window keeps its width.
  if (edge.left <= 0) return;
  RECT window{}, client{};
  ::GetWindowRect(d, &window);
  ::GetClientRect(d, &client);
  // The client area reaches the edge; the frame comes on top.
  const int frame = static_cast<int>((window.right - window.left) - client.right);
  ::SetWindowPos(d, nullptr, 0, 0, edge.left + frame, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The window is modeless, so it is destroyed and not ended with a dialog result.
void CCursorMan::OnOK() { DestroyWindow(); }
void CCursorMan::OnCancel() { DestroyWindow(); }

// The end of the object's life, which is why it must be made with new. The slot is cleared first
// so that nobody finds a deleted window through it.
void CCursorMan::PostNcDestroy() {
  if (Window() == this) Window() = nullptr;
  delete this;
}

// With a window open, the call closes it whatever project it belongs to and returns null; a
// further call opens one. The lowest bit of `flags` picks the filter word.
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
  // A window that could not be created is taken out of the slot and freed here, and the caller
  // gets null.
  if (!w->Create(kTrackListDialog, parent)) {
    Window() = nullptr;
    delete w;
    return nullptr;
  }
  // Where the window stood last; the first time at the main frame's left
  // edge, 170 pixels below its top, as wide as the option says.
  RECT main{};
  if (CWnd* frame = AfxGetMainWnd(); frame != nullptr && frame->GetSafeHwnd() != nullptr) {
    ::GetWindowRect(frame->GetSafeHwnd(), &main);
  }
  // Width and first position are set before the stored placement is restored, so that the stored
  // one wins. Showing comes last, which spares the user the jumps.
  w->ApplyWidth(SettingsFlag(1, kFlagsWideTrackList));
  ::SetWindowPos(w->GetSafeHwnd(), nullptr, 0, main.top + 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  (void)RestoreWindowPlacement(w, kPlacementName, true, false);
  w->ShowWindow(SW_SHOW);
  return w;
}

void CloseMarkerManagerFor(ProjektInfo* project) {
  // A window that shows another project stays open.
  if (CCursorMan* w = Window(); w != nullptr && w->Project() == project) w->DestroyWindow();
}

void RefreshMarkerManager(ProjektInfo* project) {
  // While MoveTrack is at work its own refill comes afterwards, so calls in between are dropped.
  if (CCursorMan* w = Window(); w != nullptr && w->Project() == project && !w->Shifting()) w->FillMarkerList(nullptr);
}

// Moves the selection to the track that contains the position. With tracks at 0, 100 and 200,
// position 150 selects the one at 100; before the first track nothing changes.
void SelectTrackInMarkerManager(ProjektInfo* project, int64_t position) {
  CCursorMan* w = Window();
  if (w == nullptr || w->Project() != project || project == nullptr || w->Shifting()) return;
  HWND d = w->GetSafeHwnd();
  // The entry from the project's own list; the rows are only compared with it.
  MarkerListEntry* last = nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m) && m->ml_Position <= position) last = m;
  }
  const int count = static_cast<int>(::SendDlgItemMessage(d, kList, LB_GETCOUNT, 0, 0));
  int row = -1;
  for (int i = 0; i < count && last != nullptr; ++i) {
    if (::SendDlgItemMessage(d, kList, LB_GETITEMDATA, i, 0) == reinterpret_cast<LRESULT>(last)) row = i;
  }
  // Nothing to do when the track is filtered out or already selected. The second case also keeps
  // text the user is just typing from being overwritten.
  if (row < 0 || row == static_cast<int>(::SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0))) return;
  ::SendDlgItemMessage(d, kList, LB_SETCURSEL, row, 0);
  w->ShowSelectedMarker(false);
}

void AskAgainBeforeTrackDelete() { AskBeforeTrackDelete() = true; }

CCursorMan* MarkerManagerWindow() { return Window(); }

void CCursorMan::ShowFilterBoxes() {
  HWND d = GetSafeHwnd();
  for (const FilterBox& b : kFilterBoxes) {
    // A template without the boxes works as well: nothing to show then.
    if (::GetDlgItem(d, b.id) == nullptr) continue;
    // Without a filter word no kind counts as hidden and the boxes appear checked.
    const bool hidden = filter_ != nullptr && (*filter_ & b.bit) != 0;
    ::CheckDlgButton(d, b.id, hidden ? BST_UNCHECKED : BST_CHECKED);
  }
}

int CCursorMan::SelectedRow() {
  return static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kList, LB_GETCURSEL, 0, 0));
}

// Counts the track starts up to the selected row, beginning with 1. With track, index, track in
// the list, the third entry gives 2 and the index gives 0, as does an empty selection.
int CCursorMan::SelectedTrackPage() {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return 0;
  int page = 0;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); e; e = ListNextAs(e)) {
    if (IsCdTrackMarker(e)) ++page;
    if (e == m) return IsCdTrackMarker(e) ? page : 0;
  }
  return 0;
}

void CCursorMan::ShowApplyMenu() {
  // POPUP_CURSORMAN_APPLY, below the button.
  HMENU menu = ::CreatePopupMenu();
  for (const ApplyCommand& c : kApplyCommands) ::AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(c.id), c.text);
  RECT r{};
  ::GetWindowRect(::GetDlgItem(GetSafeHwnd(), kApply), &r);
  // TPM_RETURNCMD makes the call wait and return the chosen id. Closing the menu without a choice
  // gives 0, which no command has, so the loop below applies nothing.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, r.left, r.bottom, 0, GetSafeHwnd(), nullptr));
  ::DestroyMenu(menu);
  for (const ApplyCommand& c : kApplyCommands) {
    if (static_cast<UINT>(c.id) == chosen) Apply(c.bits);
  }
}

// `type` is 1 for an index and 2 for a pause; NewTrack uses 0 for a track and finds its position
// in another way.
void CCursorMan::NewCdMarker(int type) {
  // 40 ms after the range's start, on a CD frame (a pause on the next one).
  const int64_t rate = project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
  // A 25th of a second is 1764 samples at 44100.
  const int64_t at = AlignToCdFrame(project_, project_->pi_RangeInfo.ri_Left + rate / 25, type == 2);
  MarkerListEntry* m = AddCdMarker(project_, at, type, "");
  if (m == nullptr) return;
  SortMarkersAndNumberCdTracks(project_);
  ++project_->pi_ChangeCount;
  if (project_->pi_Kind == kProjektVirtual) CreateUndoProjekt(project_, kCreateMarkerTextId, 0, 0, 0);
  FillMarkerList(m);
  NotifyMarkersChanged(project_, m, 2);
}

void CCursorMan::NewPlainMarker() {
  MarkerListEntry* m = SetMarker(project_, -1, false, false, project_->pi_RangeInfo.ri_Left, true);
  if (m != nullptr) FillMarkerList(m);
}

// Acts on track starts only; other markers in the selected row are left alone. The row number is
// noted before the deletion, since it serves to choose the next selection.
void CCursorMan::DeleteTrack() {
  MarkerListEntry* t = SelectedEntry();
  if (t == nullptr || !IsCdTrackMarker(t)) return;
  const int row = SelectedRow();
  int64_t start = t->ml_Position;
  int64_t end = GetCdTrackEnd(project_, start, nullptr, kCdEndTracksOnly, nullptr);
  if (end > start) {
    if (AskBeforeTrackDelete()) {
      char quoted[200] = "";
      // Cut to 180 bytes: with the space, the two quotes and the end mark that makes 184 of the
      // 200 bytes. A track without a name leaves the text empty.
      if (t->ml_Name != nullptr && t->ml_Name[0] != '\0') std::snprintf(quoted, sizeof quoted, " \"%.180s\"", t->ml_Name);
      char text[512];
      std::snprintf(text, sizeof text,
                    ResString(kDeleteTrackQuestionId,
                              "Shall Track %d (%s) and its audio material be removed from the project ?")
                        .c_str(),
                    static_cast<int>(t->ml_Number), quoted);
      CTwoReq ask(text, ResString(21363, "Delete"), ResString(21368, "Cancel"), 1);
      const int answer = ask.DoModal();
      // Read before the answer is looked at, so the question stays off even when the user cancels
      // this deletion.
      if (ask.ShowAgain() == 0) AskBeforeTrackDelete() = false;
      if (answer != IDOK) return;
    }
    // The marker may be gone after this call, so what follows goes by the row number. When nothing
    // was deleted, the list is only filled afresh.
    if (DeleteCdTrack(project_, &start, &end) <= 0) {
      FillMarkerList(nullptr);
      return;
    }
  }
  SortMarkersAndNumberCdTracks(project_);
  FillMarkerList(nullptr);
  HWND d = GetSafeHwnd();
  const int count = static_cast<int>(::SendDlgItemMessage(d, kList, LB_GETCOUNT, 0, 0));
  // The row that moved up into the gap is selected. After deleting the last of five rows (row 4),
  // four are left and row 3 is taken.
  if (count > 0) {
    ::SendDlgItemMessage(d, kList, LB_SETCURSEL, std::min(row, count - 1), 0);
    ShowSelectedMarker(false);
    // The refill does not set the current marker, so the new selection is entered here.
    project_->pi_CurrentMarker = SelectedEntry();
  }
  (void)RefreshProjectWindow(project_, 1);
  NotifyMarkersChanged(project_, nullptr, 2);
}

void CCursorMan::MoveTrack(bool earlier) {
  if (project_->pi_Kind != kProjektVirtual) return;
  MarkerListEntry* t = SelectedEntry();
  if (t == nullptr || !IsCdTrackMarker(t)) return;
  // The neighbours come from the track starts and not from the rows, so indices and pauses in
  // between do not count.
  const std::vector<MarkerListEntry*> tracks = CdTrackStarts(project_);
  const auto at = std::find(tracks.begin(), tracks.end(), t);
  if (at == tracks.end()) return;
  const size_t i = static_cast<size_t>(at - tracks.begin());
  // "<<" needs a track above, ">>" one below.
  if (earlier ? i == 0 : i + 1 >= tracks.size()) return;
  const int64_t start = t->ml_Position;
  const int64_t neighbour = tracks[earlier ? i - 1 : i + 1]->ml_Position;
  // A track runs to the next track start, the last one to the project's end
  // (its start + 2 s would leave the rest of its material behind).
  const int64_t end = GetCdTrackEnd(project_, start, nullptr, kCdEndTracksOnly, nullptr);
  // With tracks at 0, 100 and 250 and the project's end at 400, moving the second one takes 100 to
  // 250: "<<" puts it at 0, ">>" at 400, behind its neighbour.
  const int64_t destination =
      earlier ? neighbour : GetCdTrackEnd(project_, neighbour, nullptr, kCdEndTracksOnly, nullptr);
  const int row = SelectedRow();
  // Set only around the move, during which the markers are in flux; a refill or selection from
  // outside would work on a half-changed list.
  shifting_ = true;
  const bool moved = MoveCdTrack(project_, start, end, destination);
  shifting_ = false;
  // A move that failed leaves no undo step and does not disturb the selection.
  if (!moved) return;
  CreateUndoProjekt(project_, 0, 0, 0, 0);
  // The cursor to where the track now starts ("<<") or where the next one began (">>").
  (void)SetCursorPosition(project_, neighbour, 3, -1);
  (void)CenterSectionOnPosition(project_, neighbour);
  (void)RefreshProjectWindow(project_, 1);
  FillMarkerList(nullptr);
  const int count = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kList, LB_GETCOUNT, 0, 0));
  const int to = std::clamp(row + (earlier ? -1 : 1), 0, std::max(count - 1, 0));
  ::SendDlgItemMessage(GetSafeHwnd(), kList, LB_SETCURSEL, to, 0);
  ShowSelectedMarker(false);
  NotifyMarkersChanged(project_, nullptr, 2);
}

void CCursorMan::DeleteAll() {
  // Both tests come before any change, so a refusal or a project without markers leaves no undo
  // step.
  if (!ConfirmDeleteAllMarkers()) return;
  if (project_->pi_MarkerCount[0] + project_->pi_MarkerCount[1] <= 0) return;
  // The hidden kinds stay: the filter word keeps them.
  // An arrangement's markers may stand behind its last object.
  const int64_t end = std::max(project_->pi_Length, GetProjectLength(project_));
  (void)DeleteMarkersInRange(project_, 0, end, nullptr, 0xFFFFFFFFu, true, 0, 0,
                             filter_ != nullptr ? *filter_ : 0);
  CreateUndoProjekt(project_, kEraseMarkerTextId, 0, 0, 0);
  // The window may have been opened without an arrangement.
  if (arrangement_ != nullptr) (void)RefreshProjectWindow(arrangement_, 1);
  FillMarkerList(nullptr);
  NotifyMarkersChanged(project_, nullptr, 2);
}

void CCursorMan::PlayFromTrack(bool around) {
  MarkerListEntry* m = SelectedEntry();
  if (m == nullptr) return;
  (void)SetCursorPosition(project_, m->ml_Position, 3, -1);
  if (around) {
    const ProgramSettings& s = Settings();
    const int rate = project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
    // The range is kept inside the project. At 44100 a marker at 30000 with a pre-roll of 1000 ms
    // would begin at -14100 and is set to 0.
    project_->pi_RangeInfo.ri_Left = std::max<int64_t>(0, m->ml_Position - MsToSamplesAtRate(rate, s.PreRollMillis));
    project_->pi_RangeInfo.ri_Right =
        std::min(GetProjectLength(project_), m->ml_Position + MsToSamplesAtRate(rate, s.PostRollMillis));
    (void)UpdateRangeStatus(project_, 0, 0, 0);
    (void)RefreshProjectWindow(project_, 1);
  }
  // While something plays, the button stops it and leaves the cursor, and for "Around" the range,
  // already set for the next press.
  if (GetPlayingProjekt() != nullptr) {
    (void)StopPlayback(17);
    return;
  }
  project_->pi_PlayMode &= ~kPlayOnceFlag;
  MySpace(project_);
}

// Sees the keys before the focused control does. Returning TRUE uses a key up; the others go on to
// the base class and so reach the control.
BOOL CCursorMan::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && project_ != nullptr) {
    const int focus = msg->hwnd != nullptr ? ::GetDlgCtrlID(msg->hwnd) : 0;
    // The edit field inside the genre combo is a window of its own with another id, so it is
    // recognised by its parent.
    const bool textField = focus == kName || focus == kIsrc || focus == kArtist || focus == kAlbum ||
                           focus == kYear || focus == kGenre || ::GetParent(msg->hwnd) == ::GetDlgItem(GetSafeHwnd(), kGenre);
    if (textField && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
      // The ISRC is taken, then the previous or next row.
      CommitIsrcField();
      // The other text fields were taken while typing. At the top or bottom of the list the row
      // stays, but the key is still used up.
      const int row = SelectedRow() + (msg->wParam == VK_UP ? -1 : 1);
      const int count = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kList, LB_GETCOUNT, 0, 0));
      if (row >= 0 && row < count) {
        ::SendDlgItemMessage(GetSafeHwnd(), kList, LB_SETCURSEL, row, 0);
        ShowSelectedMarker(true);
      }
      return TRUE;
    }
    // In a text field the space has to remain a character.
    if (!textField && msg->wParam == VK_SPACE) {
      MySpace(project_);
      return TRUE;
    }
    // The start field is not among the text fields above, so it is named here; otherwise Delete
    // would remove the track while the user edits its start.
    if (!textField && focus != kStart && msg->wParam == VK_DELETE) {
      DeleteTrack();
      return TRUE;
    }
  }
  return CBeautyDialog::PreTranslateMessage(msg);
}

// Places each control from its rectangle as created and the whole difference in size, not step by
// step, so repeated resizing adds up no errors. Made 400 wide and now 450, the name field grows by
// 50 and the "-> All" buttons shift by 50.
void CCursorMan::Resize(int width, int height) {
  if (createdWidth_ <= 0 || placed_.empty()) return;
  const int dx = width - createdWidth_, dy = height - createdHeight_;
  HWND d = GetSafeHwnd();
  for (const Placed& p : placed_) {
    // A control destroyed since the dialog was made is passed over.
    if (!::IsWindow(p.control)) continue;
    const int id = ::GetDlgCtrlID(p.control);
    RECT r = p.rect;
    const bool grows = id == kList || id == kName || id == kArtist || id == kAlbum || id == kYear || id == kGenre ||
                       id == 606;
    if (id == kList) {
      r.bottom += dy;  // the list keeps its top and takes the height
    } else {
      r.top += dy;
      r.bottom += dy;
    }
    if (grows) {
      r.right += dx;
    } else if (id >= 115 && id <= 118) {
      r.left += dx;  // "-> All" stays at the right edge
      r.right += dx;
    }
    ::MoveWindow(p.control, r.left, r.top, std::max(1L, static_cast<long>(r.right - r.left)),
                 std::max(1L, static_cast<long>(r.bottom - r.top)), TRUE);
  }
  ::InvalidateRect(d, nullptr, TRUE);
}

}  // namespace rx
