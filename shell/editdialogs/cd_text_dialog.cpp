/*
 * Edits a project's CD-Text in a modal dialog, with one page for the disc and one for each CD
 * track start. ShowPage fills the fields from the project and StorePage writes them back. A page
 * change has to store first, because StorePage goes by page_, which ShowPage then moves on. Edits
 * thus reach the project while the dialog is still open, so OnInitDialog keeps copies of what may
 * change and OnCancel puts them back. Saving and loading work on the project's records, not on the
 * fields.
 */
#include "shell/editdialogs/cd_text_dialog.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/memory.h"
#include "engine/edit/cd_text.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "engine/periphery/cd_rules.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "engine/core/time_units.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "shell/services/record_options.h"
#include "engine/core/requesters.h"
#include "engine/core/runtime.h"
#include "shell/services/storage_filedialog.h"

namespace rx {
namespace {

constexpr int kPages = 279, kHeading = 631, kTitle = 629, kPerformer = 930, kSongwriter = 103, kComposer = 104;
constexpr int kArranger = 105, kMessage = 106, kClosed = 110, kUpcEan = 111, kCdGenre = 483, kId3Genre = 487;
constexpr int kDiscId = 107, kSuppGenre = 108, kPrevious = 114, kNext = 630, kLoad = 117, kSave = 118;
constexpr int kOverwriteCheck = 632;
constexpr int kOverwriteQuestionId = 1047;
constexpr UINT kRefreshTrackList = 1139;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("CD-Text", 330, 250);
  t.items.push_back({"ListBox", kPages, "", 4, 4, 100, 216, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Static(t, kHeading, "Disc / Album", 110, 4, 150);
  struct Field {
    int id;
    const char* label;
  } fields[] = {{kTitle, "Title:"},         {kPerformer, "Performer:"}, {kSongwriter, "Songwriter:"},
                {kComposer, "Composer:"},   {kArranger, "Arranger:"},   {kClosed, "Closed info:"},
                {kUpcEan, "UPC/EAN:"},      {kDiscId, "Disc ID:"},      {kSuppGenre, "Supp. genre:"}};
  // Rows are 15 units apart: nine fields from 18 on, the two combos at 153 and 168, the message
  // box from 183 to 213. The buttons start at 230, so one more row would leave just 2 units free.
  short y = 18;
  for (const Field& f : fields) {
    Static(t, 1000 + f.id, f.label, 110, static_cast<short>(y + 2), 50);
    Edit(t, f.id, 164, y, 160);
    y = static_cast<short>(y + 15);
  }
  Static(t, 1483, "CD-Text genre:", 110, static_cast<short>(y + 2), 50);
  Combo(t, kCdGenre, 164, y, 160, false);
  y = static_cast<short>(y + 15);
  Static(t, 1487, "Genre:", 110, static_cast<short>(y + 2), 50);
  Combo(t, kId3Genre, 164, y, 160, true);
  y = static_cast<short>(y + 15);
  Static(t, 1106, "Message:", 110, static_cast<short>(y + 2), 50);
  t.items.push_back({"Edit", kMessage, "", 164, y, 160, 30,
                     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
  Push(t, kOverwriteCheck, "Other tracks...", 4, 230, 100);
  Push(t, kPrevious, "<<", 110, 230, 30);
  Push(t, kNext, ">>", 144, 230, 30);
  Push(t, kLoad, "Load...", 180, 230, 44);
  Push(t, kSave, "Save...", 228, 230, 44);
  Push(t, IDOK, "OK", 276, 230, 48);
  Register(kCdTextDialog, std::move(t));
}

// strncpy writes no terminator when it cuts the text, so the zero that memset left in the last
// byte ends the string. With size 8, "ABCDEFGHIJ" becomes "ABCDEFG". A size of 0 would wrap around
// in size - 1.
void CopyText(char* to, size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::strncpy(to, text.c_str(), size - 1);
}

// Album and track number are left out of the test, because StorePage fills them in only after it
// has decided whether a record is needed.
bool RecordIsEmpty(const MarkerCdExtension& r) {
  // No ID3 genre (255) counts as empty, or every page would make a record.
  for (const char* text : {r.title, r.artist, r.songwriter, r.composer, r.arranger, r.message, r.year, r.upcEan,
                           r.genre, r.discId, r.suppGenre}) {
    if (text[0] != '\0') return false;
  }
  return r.genreCode == 0 && r.genreNumber == kNoId3Genre;
}

}  // namespace

CCDText::CCDText(ProjektInfo* project, int firstPage, HWND notify, CWnd* parent)
    : CBeautyDialog(kCdTextDialog, parent, BDF_PROGRAM_DEFAULT), project_(project), page_(firstPage), notify_(notify) {}

// The disc page is not counted, so valid pages run from 0 to PageCount() inclusive: 12 track
// starts give pages 0 to 12.
int CCDText::PageCount() const { return static_cast<int>(CdTrackStarts(project_).size()); }

MarkerListEntry* CCDText::TrackOfPage(int page) const {
  const std::vector<MarkerListEntry*> tracks = CdTrackStarts(project_);
  return page >= 1 && page <= static_cast<int>(tracks.size()) ? tracks[static_cast<size_t>(page - 1)] : nullptr;
}

// Row 0 is the disc and row n is track n, so a list index serves as the page number. The reset
// also drops the selection, which ShowPage has to set again.
void CCDText::FillPageList() {
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kPages, LB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessage(d, kPages, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Disc / Album"));
  int n = 0;
  for (MarkerListEntry* m : CdTrackStarts(project_)) {
    char row[96];
    std::snprintf(row, sizeof row, "Track %02d  -  %s", ++n, FormatPositionInProjektUnit(project_, m->ml_Position).c_str());
    ::SendDlgItemMessage(d, kPages, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  }
}

BOOL CCDText::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Copied before a page is shown or stored, so that Cancel has the untouched state. An unset name
  // means that the marker had none, which OnCancel keeps apart from an empty name.
  tracks_.clear();
  for (MarkerListEntry* m : CdTrackStarts(project_)) {
    TrackText t{m, std::nullopt, std::nullopt};
    if (m->ml_Name != nullptr) t.name = m->ml_Name;
    if (m->ml_CdExt != nullptr) t.record = *m->ml_CdExt;
    tracks_.push_back(std::move(t));
  }
  if (project_->pi_DiscCdText != nullptr) disc_ = *project_->pi_DiscCdText;
  cdTitle_ = GetProjectCdTitle(project_);
  cdTextFlag_ = project_->pi_Flags & kPiCdText;
  changeCount_ = project_->pi_ChangeCount;
  // Unnamed entries are skipped, so the position in the list does not give the genre. The code is
  // kept as item data, which ShowPage and StorePage look up.
  for (int i = 1; i < kCdTextGenreCount; ++i) {
    uint16_t code = 0;
    const char* name = nullptr;
    if (GetCdTextGenre(i, &code, &name) == 0 || name == nullptr) continue;
    const LRESULT at = ::SendDlgItemMessage(d, kCdGenre, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendDlgItemMessage(d, kCdGenre, CB_SETITEMDATA, at, code);
  }
  // Here the position itself is the genre number: ShowPage selects by it and StorePage reads it
  // back. The names must stay in number order, with extra texts only behind them.
  for (int i = 0; i < kId3GenreCount; ++i) {
    const LRESULT at = ::SendDlgItemMessage(d, kId3Genre, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetId3GenreName(i)));
    ::SendDlgItemMessage(d, kId3Genre, CB_SETITEMDATA, at, i);
  }
  for (int id : {kTitle, kPerformer, kSongwriter, kComposer, kArranger, kDiscId, kSuppGenre}) {
    ::SendDlgItemMessage(d, id, EM_LIMITTEXT, kCdTextFieldSize - 1, 0);
  }
  ::SendDlgItemMessage(d, kMessage, EM_LIMITTEXT, kCdTextMessageSize - 1, 0);
  ::SendDlgItemMessage(d, kClosed, EM_LIMITTEXT, kCdTextShortFieldSize - 1, 0);
  ::SendDlgItemMessage(d, kUpcEan, EM_LIMITTEXT, kCdTextShortFieldSize - 1, 0);
  FillPageList();
  ShowPage(std::clamp(page_, 0, PageCount()));
  return TRUE;
}

// Replaces whatever is in the fields, so text worth keeping must be stored before the call.
// Without a record r stays null and the fields come up empty, except for the title, which comes
// from the project or the marker name.
void CCDText::ShowPage(int page) {
  HWND d = GetSafeHwnd();
  page_ = std::clamp(page, 0, PageCount());
  // OnCommand ignores selection changes in the page list while this is set, so none can store a
  // half-filled page.
  showing_ = true;
  const MarkerCdExtension* r = nullptr;
  MarkerListEntry* track = TrackOfPage(page_);
  char heading[32];
  if (page_ == 0) {
    r = project_->pi_DiscCdText;
    std::snprintf(heading, sizeof heading, "%s", "Disc / Album");
    ::SetDlgItemText(d, kTitle, GetProjectCdTitle(project_).c_str());
  } else {
    r = track != nullptr ? track->ml_CdExt : nullptr;
    std::snprintf(heading, sizeof heading, "Track %d", page_);
    ::SetDlgItemText(d, kTitle, track != nullptr && track->ml_Name != nullptr ? track->ml_Name : "");
  }
  ::SetDlgItemText(d, kHeading, heading);
  const auto text = [&](int id, const char* value) { ::SetDlgItemText(d, id, r != nullptr ? value : ""); };
  text(kPerformer, r ? r->artist : "");
  text(kSongwriter, r ? r->songwriter : "");
  text(kComposer, r ? r->composer : "");
  text(kArranger, r ? r->arranger : "");
  text(kMessage, r ? r->message : "");
  text(kClosed, r ? r->year : "");
  text(kUpcEan, r ? r->upcEan : "");
  text(kDiscId, r && page_ == 0 ? r->discId : "");
  text(kSuppGenre, r && page_ == 0 ? r->suppGenre : "");
  for (int id : {kDiscId, kSuppGenre, kCdGenre}) ::EnableWindow(::GetDlgItem(d, id), page_ == 0 ? TRUE : FALSE);
  // The ID3 genre: the stored text (added when the list lacks it), else the index.
  LRESULT id3 = -1;
  if (r != nullptr && r->genre[0] != '\0') {
    // A start of -1 searches the whole list. That also finds a text added on an earlier visit, so
    // it does not go in twice.
    id3 = ::SendDlgItemMessage(d, kId3Genre, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(r->genre));
    if (id3 < 0) id3 = ::SendDlgItemMessage(d, kId3Genre, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->genre));
  } else if (r != nullptr && r->genreNumber != kNoId3Genre) {
    id3 = r->genreNumber;
  }
  ::SendDlgItemMessage(d, kId3Genre, CB_SETCURSEL, static_cast<WPARAM>(id3), 0);
  if (id3 < 0) ::SetDlgItemText(d, kId3Genre, "");
  LRESULT cd = -1;
  const MarkerCdExtension* disc = project_->pi_DiscCdText;
  const int count = static_cast<int>(::SendDlgItemMessage(d, kCdGenre, CB_GETCOUNT, 0, 0));
  for (int i = 0; disc != nullptr && i < count; ++i) {
    if (static_cast<uint16_t>(::SendDlgItemMessage(d, kCdGenre, CB_GETITEMDATA, i, 0)) == disc->genreCode) cd = i;
  }
  ::SendDlgItemMessage(d, kCdGenre, CB_SETCURSEL, static_cast<WPARAM>(cd), 0);
  ::SendDlgItemMessage(d, kPages, LB_SETCURSEL, page_, 0);
  ::EnableWindow(::GetDlgItem(d, kPrevious), page_ > 0 ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(d, kNext), page_ < PageCount() ? TRUE : FALSE);
  showing_ = false;
}

// Builds a whole record from the fields, then decides where it goes. An existing record is
// overwritten even by an empty one, so clearing the fields takes effect; a missing one is made
// only when something was entered.
void CCDText::StorePage() {
  HWND d = GetSafeHwnd();
  MarkerCdExtension r{};
  // The zero from the initialiser would be a valid number, that of the first genre in the list.
  r.genreNumber = kNoId3Genre;
  CopyText(r.title, sizeof r.title, ::GetDlgItemString(d, kTitle));
  CopyText(r.artist, sizeof r.artist, ::GetDlgItemString(d, kPerformer));
  CopyText(r.songwriter, sizeof r.songwriter, ::GetDlgItemString(d, kSongwriter));
  CopyText(r.composer, sizeof r.composer, ::GetDlgItemString(d, kComposer));
  CopyText(r.arranger, sizeof r.arranger, ::GetDlgItemString(d, kArranger));
  CopyText(r.message, sizeof r.message, ::GetDlgItemString(d, kMessage));
  CopyText(r.year, sizeof r.year, ::GetDlgItemString(d, kClosed));
  CopyText(r.upcEan, sizeof r.upcEan, ::GetDlgItemString(d, kUpcEan));
  const LRESULT cd = ::SendDlgItemMessage(d, kCdGenre, CB_GETCURSEL, 0, 0);
  if (page_ == 0 && cd >= 0) r.genreCode = static_cast<uint16_t>(::SendDlgItemMessage(d, kCdGenre, CB_GETITEMDATA, cd, 0));
  const LRESULT id3 = ::SendDlgItemMessage(d, kId3Genre, CB_GETCURSEL, 0, 0);
  // A higher index is a text that ShowPage added. It has no number, so just the text is kept, as
  // it is when nothing is selected.
  if (id3 >= 0 && id3 < kId3GenreCount) r.genreNumber = static_cast<uint8_t>(id3);
  CopyText(r.genre, sizeof r.genre, ::GetDlgItemString(d, kId3Genre));
  if (page_ == 0) {
    CopyText(r.discId, sizeof r.discId, ::GetDlgItemString(d, kDiscId));
    CopyText(r.suppGenre, sizeof r.suppGenre, ::GetDlgItemString(d, kSuppGenre));
  }
  // Tested while r.title still holds the title: a track with a name and nothing else counts as
  // entered and gets a record.
  const bool entered = !RecordIsEmpty(r);
  if (entered) project_->pi_Flags |= kPiCdText;
  MarkerCdExtension* target = nullptr;
  if (page_ == 0) {
    (void)SetProjectCdTitle(project_, r.title);
    target = project_->pi_DiscCdText != nullptr || !entered ? project_->pi_DiscCdText : GetDiscCdText(project_, true);
  } else if (MarkerListEntry* track = TrackOfPage(page_)) {
    SetMarkerName(track, r.title);
    // A track's title lives in the marker name, where ShowPage reads it, so its record holds no
    // second copy.
    r.title[0] = '\0';
    target = track->ml_CdExt != nullptr || !entered ? track->ml_CdExt : MarkerCdText(track);
  }
  if (target != nullptr) {
    // The album is not on the page: it keeps its value.
    std::memcpy(r.album, target->album, sizeof r.album);
    r.trackNumber = page_;
    if (page_ != 0) {
      r.discId[0] = '\0';
      r.suppGenre[0] = '\0';
      // On a track page the CD genre field shows the disc's code, so the track's own is carried
      // over and not reset to 0.
      r.genreCode = target->genreCode;
    }
    *target = r;
  }
  if (project_->pi_Kind == kProjektVirtual) ++project_->pi_ChangeCount;
}

// Nothing is stored until a path is chosen and an overwrite confirmed, so backing out of either
// leaves the project as it was.
bool CCDText::SaveFile() {
  VelFileDialogRequest ask;
  ask.save = true;
  ask.title = ResString(21293, "Save project as...");
  ask.filter = "*.cdt|*.cdt||";
  ask.initialFolder = project_->pi_Folder;
  std::string name = project_->pi_Name;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  ask.initialName = name + ".cdt";
  if (RunVelFileDialog(ask) == 0 || ask.paths.empty()) return false;
  std::string path = ask.paths.front();
  const std::filesystem::path chosen(path);
  // Another extension is replaced, not added to: "set.txt" and "set" both give "set.cdt". This
  // comes before the exists test, which must see the final path.
  if (chosen.extension() != ".cdt") path = chosen.parent_path().empty() ? chosen.stem().string() + ".cdt"
                                                                       : (chosen.parent_path() / chosen.stem()).string() + ".cdt";
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    CTwoReq overwrite(AlreadyExistsText(path), OverwriteCaption(), CancelCaption(), 0);
    if (overwrite.DoModal() != IDOK) return false;
  }
  // SaveCdTextFile is given the project and not the fields, so the shown page has to be stored
  // first. It stays stored if the write fails.
  StorePage();
  (void)GetDiscCdText(project_, true);
  if (!SaveCdTextFile(project_, path)) {
    ShowMessageText(("The file\n" + path + "\ncould not be written.").c_str(), 0x10);
    return false;
  }
  return true;
}

// Text typed on the shown page but not yet stored is lost, because ShowPage refills the fields
// from the project after the load.
bool CCDText::LoadFile() {
  VelFileDialogRequest ask;
  ask.title = ResString(203, "Open");
  ask.filter = "*.cdt|*.cdt||";
  ask.initialFolder = project_->pi_Folder;
  if (RunVelFileDialog(ask) == 0 || ask.paths.empty()) return false;
  if (!LoadCdTextFile(project_, ask.paths.front())) {
    ShowMessageText(("The file\n" + ask.paths.front() + "\ncould not be read.").c_str(), 0x10);
    return false;
  }
  FillPageList();
  ShowPage(page_);
  (void)RefreshProjectWindow(project_, 1);
  return true;
}

bool CCDText::AskBeforeOverwritingTracks() {
  bool other = false;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project_->pi_Markers[0]); m && !other; m = ListNextAs(m)) {
    other = IsCdTrackMarker(m) && m->ml_CdExt != nullptr && m->ml_CdExt->trackNumber != page_;
  }
  if (!other) return false;
  CTwoReq ask(ResString(kOverwriteQuestionId, "Other tracks already hold CD-Text.\nOverwrite?"),
              ResString(333, "Overwrite"), ResString(21368, "Cancel"), 0);
  (void)ask.DoModal();
  return true;
}

BOOL CCDText::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPages && code == LBN_SELCHANGE && !showing_) {
    // The list has already moved its selection, but page_ is still the page being left, and that
    // is where StorePage puts the fields.
    const int chosen = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kPages, LB_GETCURSEL, 0, 0));
    StorePage();
    ShowPage(chosen);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kPrevious:
      case kNext:
        StorePage();
        ShowPage(page_ + (id == kNext ? 1 : -1));
        return TRUE;
      case kSave: (void)SaveFile(); return TRUE;
      case kLoad: (void)LoadFile(); return TRUE;
      case kOverwriteCheck: (void)AskBeforeOverwritingTracks(); return TRUE;
      default: break;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

// Only the page on screen can still hold unstored text, as the others were stored when they were
// left.
void CCDText::OnOK() {
  StorePage();
  if (notify_ != nullptr) ::SendMessage(notify_, kRefreshTrackList, 0, 0);
  (void)RefreshProjectWindow(project_, 1);
  CreateUndoProjekt(project_, kCdTextUndoTextId, 0, 0, 0);
  EndDialog(IDOK);
}

void CCDText::OnCancel() {
  // The pages stored while paging and a loaded file are taken back: the
  // dialog changes no marker list, so the same markers are still there.
  for (const TrackText& t : tracks_) {
    if (t.name) SetMarkerName(t.marker, t.name->c_str());
    else ResetMarkerName(t.marker);
    // A marker that had a record gets the old contents back. One that started without loses the
    // record that paging or loading gave it.
    if (t.record) {
      if (MarkerCdExtension* r = MarkerCdText(t.marker); r != nullptr) *r = *t.record;
    } else if (t.marker->ml_CdExt != nullptr) {
      FreeMarkerCdExtension(t.marker);
    }
  }
  if (disc_) {
    if (MarkerCdExtension* r = GetDiscCdText(project_, true); r != nullptr) *r = *disc_;
  } else if (project_->pi_DiscCdText != nullptr) {
    FreeRecord(project_->pi_DiscCdText, mem::kProjekt);
    project_->pi_DiscCdText = nullptr;
  }
  (void)SetProjectCdTitle(project_, cdTitle_.c_str());
  // Only the CD-Text bit returns to its old value; the other flags stay as they are now. The count
  // is set after the names and title, so it ends at the old value whatever those calls did.
  project_->pi_Flags = (project_->pi_Flags & ~kPiCdText) | cdTextFlag_;
  project_->pi_ChangeCount = changeCount_;
  if (notify_ != nullptr) ::SendMessage(notify_, kRefreshTrackList, 0, 0);
  (void)RefreshProjectWindow(project_, 1);
  EndDialog(IDCANCEL);
}

// Gives false for a null project as well as for Cancel. A firstPage out of range is clamped in
// OnInitDialog. The controls and the template must be registered before DoModal creates the
// window.
bool RunCdTextEditor(ProjektInfo* project, int firstPage, HWND notify) {
  if (project == nullptr) return false;
  RegisterStandardControls();
  RegisterTemplate();
  CCDText dialog(project, firstPage, notify, nullptr);
  ModalGuard guard(-1);
  return dialog.DoModal() == IDOK;
}

}  // namespace rx
