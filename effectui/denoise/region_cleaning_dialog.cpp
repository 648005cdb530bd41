/*
 * Runs a modal dialog in which the user marks noises in an object's spectrogram and hears them
 * repaired before accepting. Opening it finds the object at the project's cursor, reads a stretch
 * of its audio into section_ and turns the effect's stored records into regions of view_. When
 * regions change, the view sends a message that ends in OnViewChanged, which repairs the preview
 * audio and writes the regions back to the effect's list. The object's effect is thus edited in
 * place: OnOk keeps the result and OnCancel puts back the list and switch saved at opening.
 * Playback and project events come in through static hooks that reach the dialog by g_open.
 */
#include "effectui/denoise/region_cleaning_dialog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>

#include "effects/enhancers/fft_designer_effect.h"
#include "effects/tempo/object_tempo.h"
#include "effectui/curves/slice_set.h"
#include "effectui/fftfilter/frequency_range_dialog.h"
#include "effectui/fftfilter/dialog_rows.h"
#include "engine/core/lists.h"
#include "engine/edit/delete_notice.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/output/play_range.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/edit_markers.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "engine/core/failure.h"
#include "engine/project/projects.h"
#include "engine/project/undo_sharing.h"
#include "engine/storage/cursor.h"
#include "engine/storage/filenames.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/skin_data.h"
#include "guikit/skin/skin_pictures.h"
#include "engine/playback/cursor_preview.h"
#include "engine/project/project_io.h"
#include "platform/ui/win/environment.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using I = CDSP16;

// Builds the dialog in memory, so no resource has to hold it. The positions are starting values:
// ArrangeControls and ArrangeFrame place the controls again from their current sizes, so here a
// control's width and height matter more than its x and y. A control added here without a place in
// those two methods stays where the template put it.
rx::ui::dlg::DialogTemplate CleaningTemplate() {
  constexpr DWORD list = CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL;
  TemplateBuilder b("Spectral cleaning", 560, 233, WS_VISIBLE | WS_THICKFRAME);
  b.Label("", 0, 0, 560, 24, I::kUpperBand);
  b.Label("", 0, 207, 560, 26, I::kLowerBand);
  b.Pushes(4, 4, {{I::kToolSelect, "Select", 34}, {I::kToolDraw, "Draw", 34}, {I::kToolNavigate, "Move", 34},
      {I::kToolZoom, "Zoom", 34}});
  // The tool row's other four buttons, for tools this dialog does not offer:
  // the template carries all eight, and the dialog hides these.
  for (int id : {4251, 4252, 4253, 4344}) b.Push(id, "", 38, 4, 34);
  b.Add("Static", I::kSeparatorTools, "", 148, 2, 5, 22, SS_ETCHEDVERT);
  b.Label("Edit marking:", 152, 2, 60, 9, 4617);
  b.Add("ComboBox", I::kCalcMode, "", 152, 11, 84, 100, list);
  b.Label("Strength:", 240, 2, 40, 9, 4616);
  b.Add("msctls_trackbar32", I::kStrength, "", 240, 11, 60, 12, TBS_HORZ | WS_TABSTOP);
  b.Label("Channel:", 306, 2, 40, 9, I::kChannelLabel);
  b.Check(I::kLeft, "Left", 306, 11, 30);
  b.Check(I::kRight, "Right", 338, 11, 34);
  b.Add("Static", I::kSeparatorMarkers, "", 374, 2, 5, 22, SS_ETCHEDVERT);
  b.Add("Static", I::kSeparatorView, "", 376, 2, 5, 22, SS_ETCHEDVERT);
  b.Label("View:", 380, 2, 30, 9, 4621);
  b.Add("ComboBox", I::kScheme, "", 380, 11, 84, 100, list);
  b.Check(I::kGrid, "Show grid", 470, 11, 50);
  b.Add("Static", I::kView, "", 4, 28, 552, 176, SS_NOTIFY);
      // The frame pieces after the view: in front of it.
  b.Push(I::kKeyboard, "Keyboard", 4, 28, 20);
  b.Label("", 4, 28, 552, 2, I::kUpperEdge);
  b.Label("", 4, 28, 2, 176, I::kLeftEdge);
  b.Label("", 4, 196, 20, 8, I::kLowerEdge);
  b.Label("", 548, 196, 8, 8, I::kBottomCorner);
  b.Label("", 548, 28, 8, 8, I::kTopRightCorner);
  b.Pushes(4, 212, {{I::kStop, "&Stop", 40}, {I::kPlay, "&Play", 40}, {I::kPlayLoop, "&Play Loop", 44}});
  b.Check(I::kPlayInverse, "Play inverse", 136, 214, 60);
  // A check box drawn as a push button: it stays down after a click, and OnBypass can ask for its
  // state with Checked.
  b.Check(I::kBypass, "Bypass", 200, 212, 40, 14, BS_PUSHLIKE);
  b.Push(I::kCopyToMarkers, "Copy to markers", 246, 200, 62, 10);
  b.Pushes(246, 212, {{I::kPreviousMarker, "<", 16}, {I::kToggleMarker, "Marker", 30},
      {I::kNextMarker, ">", 16}}, 0, 10);
  b.Push(IDOK, "Calculate", 420, 212, 44, 14, BS_DEFPUSHBUTTON);
  b.Push(IDCANCEL, "Cancel", 466, 212, 44);
  b.Push(I::kHelp, "&Help", 512, 212, 44);
  return b.Take();
}

// The display option that turns translucent marks off ("Flags6").
bool NoTranslucency() { return (rx::GetTransportSettings().flags6 & 0x20000000u) != 0; }

// The position in this list is the value used later: OnViewChanged passes the selected index to
// RepairModeFromLayer and to MirrorRegionsToList. Reordering the names would therefore change what
// each choice does.
constexpr const char* kCalcModes[] = {"Crossfade", "Crossfade (Hard)", "Gap", "Damping", "Fade in", "Fade out"};
// The index in this table is the tool number that SelectTool, view_.SetTools and RefreshButtons
// use. Ctrl+1 to Ctrl+8 in OnKey pick by the same index, so Ctrl+1 is kToolSelect and Ctrl+8 is
// kToolNavigate.
constexpr int kToolIds[8] = {I::kToolSelect, I::kToolDraw, 4251, 4252, 4253, 4344, I::kToolZoom, I::kToolNavigate};

// The program's preset folder, where the user keeps the other presets and
// the palette files the schemes name (the executable's folder may not be
// writable).
std::string PresetFolder() { return rx::GetPresetFolder(""); }

}  // namespace

namespace {
// Called for each position from which RemoveCoveredClickMarkers took a marker. While it is null
// that function returns 0 before it deletes anything.
NumberedMarkerSetter g_markerSetter = nullptr;
}  // namespace

namespace {
// The rectangle of the window the dialog opened in last, for the next
// opening in this run of the program.
bool g_haveRemembered = false;
// In screen coordinates, and meaningful only while g_haveRemembered is true. The dialog's
// destructor writes it and OnInitDialog offers it to PlaceWindow.
RECT g_rememberedRect{};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
}  // namespace


void ForgetSpectralCleaningPlace() { g_haveRemembered = false; }

void SetSpectralCleaningMarkerSetter(NumberedMarkerSetter setter) { g_markerSetter = setter; }

// Deletes the markers that lie inside a region of the object and then calls the marker setter for
// each of their positions. Returns how many were covered, or 0 when an argument or the setter is
// missing. It works on the stored records and not on the view, so a pending strength or region
// change must have reached the list first.
int RemoveCoveredClickMarkers(rx::ProjektInfo* project, rx::PlayListEntry* object, CSpectrInt* effect) {
  if (project == nullptr || object == nullptr || effect == nullptr || g_markerSetter == nullptr) return 0;
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  // Both channel switches of the effect have to be on. With either one off, the markers stay as
  // they are.
  if (!effect->View().left || !effect->View().right) return 0;
  // Region spans on the project timeline (the records hold the object's).
  std::vector<std::pair<int64_t, int64_t>> spans;
  // An id above 0 means that the record is in use. Its span is relative to the object's start:
  // with the object at 100000, a record from 500 to 900 covers 100500 to 100900 on the timeline.
  // Both ends count as covered in the test below.
  for (int32_t i = 0; i < list.count; ++i) {
    const SpectrIntRegion r = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
    if (r.id > 0) spans.emplace_back(int64_t{r.start} + object->ple_StartZeit, int64_t{r.end} + object->ple_StartZeit);
  }
  std::vector<int64_t> covered;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m;) {
    // Taken before the deletion, because m can no longer be asked for its neighbour once
    // DeleteMarker has removed it.
    rx::MarkerListEntry* next = rx::ListNextAs(m);
    const int64_t p = m->ml_Position;
    // A marker counts when it is named "C", or when none of the 0x1E00 type bits is set, whatever
    // its name. FindClickMarker with onlyClick is stricter and accepts the name alone.
    const bool click = (m->ml_Name != nullptr && std::string(m->ml_Name) == "C") || (m->ml_TypeBits & 0x1E00) == 0;
    const bool inObject = p >= object->ple_StartZeit && p <= object->ple_EndZeit;
    if (click && inObject &&
        std::any_of(spans.begin(), spans.end(), [p](const auto& s) { return p >= s.first && p <= s.second; })) {
      rx::DeleteMarker(project, m, 0);
      covered.push_back(p);
    }
    m = next;
  }
  // Runs after the walk over the marker list has ended, so a setter that adds markers cannot
  // disturb that walk or have its new markers visited by it.
  for (int64_t p : covered) g_markerSetter(project, p);
  return static_cast<int>(covered.size());
}

namespace {
// Links a control to its string-table id and to the text used when the table gives none. The
// built-in text also acts as a switch: OnInitDialog adds no tip for an entry whose text is empty.
struct Tip {
  int control, string;
  const char* text;
};
// The tips of the dialog's controls, by string-table id with the built-in
// text.
constexpr Tip kTips[] = {
    {IDOK, 20057, "Calculation\n\nMakes the calculation and closes the dialog."},
    {IDCANCEL, 20058, "Cancel\n\nCancels the action."},
    {I::kStop, 20052, "Stop\n\nStops play."},
    {I::kGrid, 20066, "Grid\n\nDisplays a time and frequence line."},
    {I::kPlay, 20053,
     "Play\n\nPlays from the start position. Please remember that the  play cursor must be positioned before the "
     "noise interuption."},
    {I::kPlayLoop, 20054, "Play Loop\n\nEndless playback (Loop) - repeats the playback iinside a short range."},
    {I::kView, 20062,
     "Intensitate\n\nWith this setting you can change the dose.\nA fully turned knob is equal to 100% change."},
    {I::kStrength, 20062,
     "Intensitate\n\nWith this setting you can change the dose.\nA fully turned knob is equal to 100% change."},
    {I::kToolSelect, 20048, "Selection tool\n\nWith this tool  you can change markers."},
    {I::kToolDraw, 20049, "Drawing tool\n\nWith this tool you can mark noise interuptions."},
    {I::kToolZoom, 20050,
     "Zoom tool\n\nLeft mouse button(click): zoom-in\nLeft mouse button (hold+move): covers a zoom range \nRight "
     "mouse button: zoom out"},
    {I::kToolNavigate, 20051, "Navigation tool\n\nWith a pressed mouse button, you can move the displayed range."},
    {I::kCalcMode, 20061,
     "Calculation mode\n\nwith this setting you can decide how you would like to work wiith the noise "
     "interuptions."},
    {I::kScheme, 20065,
     "Display schemes\n\nThe schemes contain different  color scales, but also different time and frequence "
     "resolutions."},
    {I::kLeft, 20063,
     "Left channel\n\nDisplays and calculates the left channel.\nIf you can only hear the noise interuptions from "
     "the right channel, simply switch this channel off."},
    {I::kRight, 20064,
     "Right channel\n\nDisplays and calculates the right chaanel.\nIf you can only hear the noise interuptions "
     "from the left channel, simply switch this channel off.  "},
    {I::kPlayInverse, 20056, "Play Inverse\n\nPlays the part which is taken out of the signal difference."},
    {4629, 20070, ""},
    {4632, 20060,
     "Tutorial-Video\n\nThe tutorial video will give you a short explaination over the possibilities from "
     "spectral cleaning."},
    {I::kCopyToMarkers, 24192,
     "Apply range selection to all click markers\n\nThe selected range will copied to all positions with a click "
     "marker .\nYou can add or remove this markers inside Spectral Cleaning or outside like a standard marker "
     "just named \"C\" for Cleaning.\n\nYou can undoing the copy action by Ctrl+Z"},
    {I::kPreviousMarker, 24193,
     "Jump to the last marker.\n\nAll click and standard markers are considered (Ctrl key click marker only). The "
     "markers have to be inside the selected object. (Shortcut: +)"},
    {I::kNextMarker, 24194,
     "Jump to the next marker.\n\nAll click and standard markers are considered (Ctrl key click marker only). The "
     "markers have to be inside the selected object. (Shortcut: -)"},
    {I::kToggleMarker, 24195,
     "Add or remove the current marker.\n\nThe action happens on the play position. An existing marker will be "
     "removed."},
    {I::kHelp, 20059, "Help\n\nCalls the help files."},
};

// Points to the dialog while OpenSpectralCleaningDialog is inside DoModal and is null otherwise.
// The static hooks can be called at other times too, so they test it before they use it.
CDSP16* g_open = nullptr;
}  // namespace

int SpectralTooltipStringId(int controlId) {
  for (const Tip& t : kTips)
    if (t.control == controlId) return t.string;
  return 0;
}

// Looks the control up in kTips and loads its string with the built-in text as the fallback. A
// control without an entry, or a load that gives null, yields an empty string.
std::string SpectralTooltipText(int controlId) {
  for (const Tip& t : kTips)
    if (t.control == controlId) {
      const char* text = rx::LoadResString(t.string, t.text);
      return text != nullptr ? text : std::string();
    }
  return {};
}

// Takes the same path as the Stop button, so loop mode also ends when playback was stopped from
// somewhere else in the program.
void SpectralDesignerHooks::PlaybackStopped() {
  if (g_open != nullptr && g_open->GetSafeHwnd() != nullptr) g_open->OnStop();
}

// Shows Play as pressed when playback of this dialog's project began outside the dialog. Another
// project's playback is ignored. BM_SETSTATE changes only the look of the button and sends no
// click, so OnPlay does not run a second time.
void SpectralDesignerHooks::PlaybackStarted(rx::ProjektInfo* project) {
  if (g_open == nullptr || project != g_open->project_ || g_open->transportState_ == 2) return;
  g_open->transportState_ = 1;
  if (CWnd* b = g_open->GetDlgItem(CDSP16::kPlay)) b->SendMessage(BM_SETSTATE, TRUE);
}

void SpectralDesignerHooks::ProjectDeleted(rx::ProjektInfo* project) {
  if (g_open == nullptr || project != g_open->project_ || g_open->GetSafeHwnd() == nullptr) return;
  // Nothing of the project may be touched any more: no restore, no list.
  g_open->project_ = nullptr;
  // The pointers are cleared before EndDialog, because messages can still arrive while the dialog
  // closes. Handlers such as OnStop and OnViewChanged test them for null and then leave the
  // project and the effect alone.
  g_open->object_ = nullptr;
  g_open->effect_ = nullptr;
  g_open->EndDialog(IDCANCEL);
}

// True for the dialog's direct children only. The dialog itself, and windows nested inside one of
// its controls, give false.
bool SpectralDesignerHooks::IsDesignerWindow(HWND window) {
  return g_open != nullptr && window != nullptr && g_open->GetSafeHwnd() != nullptr &&
         ::GetParent(window) == g_open->GetSafeHwnd();
}

// Moves the view only when the whole range lies inside the time that was loaded. A range that
// reaches even partly outside is ignored and not clipped.
void SpectralDesignerHooks::ShowRange(int64_t from, int64_t to) {
  if (g_open == nullptr || g_open->GetSafeHwnd() == nullptr) return;
  SD_Freehand& v = g_open->view_;
  if (from >= v.TimeMin() && to <= v.TimeMax()) v.ShowTime(from, to);
}

// Follows the project's cursor without setting it again, since the project is where the change
// came from. Moves of other projects are ignored.
void SpectralDesignerHooks::CursorMoved(rx::ProjektInfo* project, int64_t position) {
  if (g_open == nullptr || project != g_open->project_) return;
  g_open->cursor_ = position;
  g_open->view_.SetCursor(position);
}

CDSP16* SpectralDesignerHooks::OpenDialog() { return g_open; }

// Kept for the run of the program, so the next dialog can start with the same scheme.
// ApplyDisplayScheme writes it and LoadObjectAtCursor compares it with the names that were loaded.
std::string& LastDisplaySchemeName() {
  static std::string name;
  return name;
}

// Each .scv file in the folder is one scheme, named after the file without its extension:
// "Night.scv" becomes "Night". The folder must end with its separator, because a bare file name is
// appended to it directly. The result is never empty, which lets the dialog count on a scheme at
// index 0.
std::vector<DisplayScheme> CDSP16::LoadDisplaySchemes(const std::string& folder) {
  (void)rx::platform::CreateFolderTree(folder);
  std::vector<std::string> files = rx::platform::FindFiles(folder, "*.scv");
  std::vector<DisplayScheme> out;
  if (files.empty()) {
    // The built-in schemes are used only when the folder holds no scheme file at all. A single
    // file there replaces the whole set.
    out = {{"Default", "Jet9", -7.4f, 44.0f, 1024, true},
           {"Contrast", "Spring", 1.0f, 100.0f, 1024, true},
           {"Fresh", "Jet5", 50.0f, 80.0f, 2048, true},
           {"BlackAndWhite", "Speech", 2.0f, 40.0f, 512, true},
           {"Fast", "Jet8", 1.00002f, 80.0f, 512, false}};
    return out;
  }
  // The order decides which scheme comes first in the list, and the first one is the default when
  // no earlier choice is known. Sorting makes that independent of the order in which the folder is
  // read.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    const std::string path = f.find('/') == std::string::npos ? folder + f : f;
    DisplayScheme s;
    std::string base = path.substr(path.find_last_of('/') + 1);
    s.name = base.substr(0, base.find_last_of('.'));
    // Gives the default for a missing key, for text that does not start with a number, and for a
    // value that is not finite or does not fit a float. Trailing text is ignored, so "12abc" reads
    // as 12.
    auto number = [&](const char* key, double def) {
      const std::string text = rx::platform::GetProfileString(path, "SpectralClean", key, "");
      if (text.empty()) return def;
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      // The values are kept as floats: one beyond a float's range would
      // become infinite there.
      return end != text.c_str() && std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? v : def;
    };
    s.colorFile = rx::platform::GetProfileString(path, "SpectralClean", "ColorFile", s.colorFile).substr(0, 99);
    s.brightness = static_cast<float>(number("Brightness", s.brightness));
    s.contrast = static_cast<float>(number("Contrast", s.contrast));
    const double fft = number("FftSize", s.fftSize);
    // Clamped while still a double, since converting a value outside the range of int32_t would be
    // undefined. A stored 1e9 becomes 65536 and a stored -5 becomes 0.
    s.fftSize = static_cast<int32_t>(std::clamp(fft, 0.0, 65536.0));
    // The size in the file also decides about translucency: a scheme with FftSize 0 gets opaque
    // marks, one with 1024 translucent ones.
    s.translucentMarks = fft > 0.5;
    out.push_back(std::move(s));
  }
  return out;
}

// The schemes are loaded here, before the window exists, because OnInitDialog fills the scheme
// list from them and LoadObjectAtCursor applies one by its index.
CDSP16::CDSP16(rx::ProjektInfo* project)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT), project_(project) {
  InitModalIndirect(CleaningTemplate(), nullptr);
  schemes_ = LoadDisplaySchemes(PresetFolder());
}

// Reads the skin's rectangles, margins, font and colour from the style file, each with a built-in
// value beside its key. Rectangles are written as left, top, right, bottom, so the keyboard's "430
// 30 464 61" is 34 wide and 31 high.
CDSP16::Look CDSP16::ReadLook() {
  rx::CIQV_ControlIdentification id;
  const std::string file = rx::GetBitmapsFolder() + "v8_style.ini";
  id.SetIniFileAndSection(file.c_str(), "SD");
  Look l;
  static constexpr const char* kPens[8] = {"0 26 40 57",    "40 26 74 57",   "70 26 104 57",  "104 26 138 57",
                                           "138 26 172 57", "172 26 206 57", "206 26 240 57", "240 26 278 57"};
  static constexpr const char* kPensRight[8] = {"0 61 40 94",    "40 61 74 94",   "70 61 104 94",  "104 61 138 94",
                                                "138 61 172 94", "172 61 206 94", "206 61 240 94", "240 61 278 94"};
  for (int i = 0; i < 8; ++i) {
    const std::string key = "rcPen" + std::to_string(i + 1);
    (void)id.GetProfileRect(&l.pen[i], kPens[i], key.c_str());
    (void)id.GetProfileRect(&l.penRight[i], kPensRight[i], (key + "R").c_str());
  }
  (void)id.GetProfileRect(&l.markerLeft, "282  5 306 24", "rcMarkerLeft");
  (void)id.GetProfileRect(&l.markerSet, "306  5 329 24", "rcMarkerSet");
  (void)id.GetProfileRect(&l.markerRight, "329  5 352 24", "rcMarkerRight");
  (void)id.GetProfileRect(&l.markerArea, "206  5 276 24", "rcMarkerArea");
  (void)id.GetProfileRect(&l.separator, "405 2 414 36", "rcStcSep");
  (void)id.GetProfileRect(&l.keyboard, "430 30 464 61", "rcBtnKeyboard");
  // CreateFrameAndBands reads look_.frame, kFramePartIds and kNames with one common index, so a
  // change of order here has to be made in all of them.
  static constexpr struct {
    const char* key;
    const char* fallback;
  } kFrameKeys[kFrameParts] = {{"rcStcUpperEdge", "430 30 464 33"},
                               {"rcStcLeftEdge", "430 30 433 77"},
                               {"rcStcLowerEdge", "430 60 464 77"},
                               {"rcStcBottomCorner", "83 79 101 95"},
                               {"rcStcTopRightCornerVZ", "478 13 494 28"}};
  for (int i = 0; i < kFrameParts; ++i) (void)id.GetProfileRect(&l.frame[i], kFrameKeys[i].fallback, kFrameKeys[i].key);
  (void)id.GetProfileRect(&l.upperEdgeMargins, "10 0 10 0", "rcStcUpperEdgeMrg");
  (void)id.GetProfileRect(&l.leftEdgeMargins, "0 10 0 10", "rcStcLeftEdgeMrg");
  // A face this machine cannot draw keeps its size and weight.
  (void)id.GetProfileFontRaw(&l.labelFont, "Arial", "14 700 0 0", "lfBtnDirect", "lfBtnDirect_fontstyle");
  // Tried on a copy: if the lookup reports failure, the font that was read raw above stays
  // unchanged.
  if (LOGFONT drawable = l.labelFont;
      id.GetProfileFont(&drawable, "Arial", "14 700 0 0", "lfBtnDirect", "lfBtnDirect_fontstyle") != 0)
    l.labelFont = drawable;
  (void)id.GetProfileColor(&l.labelColour, "125 138 152", "crBtnDirectNrm");
  const std::string folder = rx::GetBitmapsFolder();
  // Only the complete pair counts. With either file missing, CreateFrameAndBands draws the frame
  // itself.
  l.pictures = rx::platform::FileExists(folder + "v8_style_spectral.bmp") &&
               rx::platform::FileExists(folder + "v8_style_spectral_down.bmp");
  return l;
}

namespace {
// The frame's colours where the skin has no picture: a dark outer line, a
// light one, then the view's surround.
constexpr COLORREF kFrameRings[3] = {RGB(10, 14, 22), RGB(66, 103, 130), RGB(34, 52, 70)};
// The bands behind the tool row and the bottom row: the dialog's face with
// a line along the side that faces the view.
constexpr COLORREF kBandLine = RGB(66, 103, 130);

// Fills the rectangle with nested outlines. A pixel's ring is its distance to the nearest edge,
// with 2 as the upper limit. In a piece 34 wide and 3 high, the pixel at x 10, y 1 has the
// distances 10, 1, 23 and 1 and gets ring 1, while the rows above and below it get ring 0. The
// loops are clipped to the picture, and the bytes are written as blue, green, red for its 24 bits.
void PaintRings(rx::CQV_DIB* picture, const RECT& r) {
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, picture->Height()); ++y) {
    uint8_t* row = picture->GetRow(y);
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, picture->Width()) && row != nullptr; ++x) {
      const int ring = std::min({static_cast<int>(x - r.left), static_cast<int>(y - r.top),
                                 static_cast<int>(r.right - 1 - x), static_cast<int>(r.bottom - 1 - y), 2});
      const COLORREF c = kFrameRings[ring];
      row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
    }
  }
}
}  // namespace

// Gives the frame pieces and the two bands their pictures and may be called again, since each old
// wrapper is dropped before its control gets a new one. A piece whose control is missing or whose
// setup fails is skipped and keeps the look of a plain control.
void CDSP16::CreateFrameAndBands() {
  // The skin's picture when it has one, else one drawn here with every
  // piece at its rectangle of the look, so that the look's sizes hold.
  stylePicture_.Free();
  if (look_.pictures) (void)stylePicture_.LoadBmp((rx::GetBitmapsFolder() + "v8_style_spectral.bmp").c_str());
  if (stylePicture_.IsEmpty()) {
    int w = 1, h = 1;
    // The picture has to reach the furthest right and bottom of all pieces, because each is
    // painted at its place in the look. The built-in rectangles give 494 by 95.
    for (const RECT& r : look_.frame) w = std::max<int>(w, r.right), h = std::max<int>(h, r.bottom);
    if (stylePicture_.Create(w, h, 24))
      for (const RECT& r : look_.frame) PaintRings(&stylePicture_, r);
  }
  for (int i = 0; i < kFrameParts; ++i) {
    frameParts_[i].reset();
    const int id = kFramePartIds[i];
    if (GetDlgItem(id) == nullptr || stylePicture_.IsEmpty()) continue;
    // The two edges stretch along the view, keeping their margins' ends.
    const bool edge = id == kUpperEdge || id == kLeftEdge;
    rx::QVStaticInitData init;
    init.options = edge ? rx::QVS_OPT_SUBCLASS | rx::QVS_OPT_INIT | rx::QVS_OPT_PREGENERIC
                        : rx::QVS_OPT_SUBCLASS | rx::QVS_OPT_INIT;
    init.flags = edge ? rx::QVS_BITMAP_SIZE | rx::QVS_GENERIC_GRAPHICS : rx::QVS_BITMAP_SIZE;
    init.picture = &stylePicture_;
    init.section = look_.frame[i];
    // The margins and the mode below have an effect for the two edges, which carry the generic
    // graphics flags. The other pieces get mode 0 and keep their own size.
    init.genericBorders = id == kUpperEdge ? look_.upperEdgeMargins : look_.leftEdgeMargins;
    init.genericMode = !edge ? 0 : id == kUpperEdge ? rx::QVS_GENERIC_HORIZONTAL : rx::QVS_GENERIC_VERTICAL;
    auto part = std::make_unique<rx::CQV_Static>();
    if (!part->Setup(this, static_cast<UINT>(id), &init)) continue;
    static constexpr const char* kNames[kFrameParts] = {"IDC_PS_UPPEREDGE", "IDC_PS_LEFTEDGE", "IDC_PS_LOWEREDGE",
                                                        "IDC_PS_BOTTOMCORNER", "IDC_PS_TOPRIGHTCORNER"};
    part->SetIdentName(kNames[i]);
    frameParts_[i] = std::move(part);
  }
  // The hidden keyboard button keeps the look's size: the frame's corner.
  if (CWnd* k = GetDlgItem(kKeyboard)) {
    k->SetWindowPos(nullptr, 0, 0, std::max(1, Width(look_.keyboard)), std::max(1, Height(look_.keyboard)),
                    SWP_NOMOVE | SWP_NOZORDER);
    k->ShowWindow(SW_HIDE);
  }
  // Band pictures: the upper one's line at its foot, the lower one's at
  // its head.
  if (bandPicture_.IsEmpty() && bandPicture_.Create(4, 8, 24)) {
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    // One picture serves both bands. Rows 0 to 3 belong to the upper band and rows 4 to 7 to the
    // lower one, so a line in row 3 is the foot of the first and a line in row 4 the head of the
    // second. The rectangle 4 * i to 4 * i + 4 below picks the half.
    for (int y = 0; y < 8; ++y) {
      uint8_t* row = bandPicture_.GetRow(y);
      const COLORREF c = y == 3 || y == 4 ? kBandLine : face;
      for (int x = 0; x < 4 && row != nullptr; ++x)
        row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
    }
  }
  const int bandIds[2] = {kUpperBand, kLowerBand};
  for (int i = 0; i < 2; ++i) {
    bands_[i].reset();
    if (GetDlgItem(bandIds[i]) == nullptr) continue;
    rx::QVColorFrameInitData init;
    init.options = rx::QVCOLF_OPT_SUBCLASS | rx::QVCOLF_OPT_SETFLAGS | rx::QVCOLF_OPT_GRAPHICS;
    init.flags = rx::QVCOLF_FLG_GRAPHIC;
    init.graphics = {&bandPicture_, RECT{0, 4 * i, 4, 4 * i + 4}};
    init.margins = RECT{1, 1, 1, 1};
    auto band = std::make_unique<rx::CQV_ColorFrame>();
    if (!band->CreateFromInit(this, static_cast<UINT>(bandIds[i]), &init)) continue;
    band->SetIdentName(i == 0 ? "IDC_PS_UPPER_BG" : "IDC_PS_LOWER_BG");
    bands_[i] = std::move(band);
  }
}

// WM_SETFONT does not hand the font over to the labels, so the dialog still owns it and deletes it
// here, after its windows are done. An empty rectangle is not remembered, and an earlier
// remembered place then stands.
CDSP16::~CDSP16() {
  if (labelFont_ != nullptr) DeleteObject(labelFont_);
  if (Width(windowRect_) > 0 && Height(windowRect_) > 0) {
    g_rememberedRect = windowRect_;
    g_haveRemembered = true;
  }
}

// An index outside the list is ignored, which covers the -1 that a list without a selection
// returns. Setting the selection by message sends no CBN_SELCHANGE, so this does not call itself
// again through WindowProc.
void CDSP16::ApplyDisplayScheme(int index) {
  if (index < 0 || index >= static_cast<int>(schemes_.size())) return;
  const DisplayScheme& s = schemes_[static_cast<size_t>(index)];
  (void)view_.LoadColorTable(s.colorFile);
  view_.SetBrightness(s.brightness);
  view_.SetContrast(s.contrast);
  // The scheme may ask for translucent marks, but the program's display option has the last word.
  view_.SetTranslucentMarks(s.translucentMarks && !NoTranslucency());
  view_.SetFftSize(s.fftSize);
  if (CWnd* l = GetDlgItem(kScheme); l != nullptr && l->SendMessage(CB_GETCURSEL) != index)
    l->SendMessage(CB_SETCURSEL, index);
  LastDisplaySchemeName() = s.name.substr(0, 260);
}

// A control that does not exist counts as not checked.
bool CDSP16::Checked(int id) const {
  CWnd* w = GetDlgItem(id);
  return w != nullptr && w->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

// Bit 0 is the left channel and bit 1 the right, so both give 3 and neither gives 0. A mono object
// always gives 1, because its channel buttons are hidden and their state must not matter.
int32_t CDSP16::ChannelMask() const {
  if (mono_) return 1;
  return (Checked(kLeft) ? 1 : 0) | (Checked(kRight) ? 2 : 0);
}

// Sets the tool of the left mouse button and leaves the right one's as it is; the view takes both
// together. A number outside 0 to 7 changes nothing.
void CDSP16::SelectTool(int tool) {
  if (tool < 0 || tool > 7) return;
  leftTool_ = tool;
  view_.SetTools(tool, rightTool_);
  RefreshButtons();
}

// The tool buttons show the left tool only, so a change made here is not visible in the tool row.
void CDSP16::SelectRightTool(int tool) {
  if (tool < 0 || tool > 7) return;
  rightTool_ = tool;
  view_.SetTools(leftTool_, tool);
  RefreshButtons();
}

// Moves the start back so that a region not yet calculated is heard from 2000 samples before it.
// For a region from 10000 to 12000, a start at 11000 becomes 8000; for one from 1500 to 3000 the
// result stops at 0. The right end is exclusive, so a start at 12000 stays. The regions are passed
// once in their order, and a start that was moved is tested only against those that follow.
int64_t CDSP16::PlayStartBeforeRegion(const std::vector<RepairRegion>& regions, int64_t position) {
  constexpr int64_t kLead = 2000;
  for (const RepairRegion& r : regions) {
    if ((r.flags & kRegionCalculated) != 0) continue;
    if (position >= r.left - kLead && position < r.right) position = std::max<int64_t>(r.left - kLead, 0);
  }
  return position;
}

// Returns the marker nearest to the position in the given direction, or -1 when there is none or
// no project. Without an object, a marker inside an object of any track will do. The whole list is
// searched, so it need not be sorted by position.
int64_t CDSP16::FindClickMarker(rx::ProjektInfo* project, rx::PlayListEntry* object, int64_t position, int direction,
                                bool onlyClick) {
  if (project == nullptr) return -1;
  const auto inside = [&](int64_t p) {
    if (object != nullptr) return p >= object->ple_StartZeit && p <= object->ple_EndZeit;
    for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples); t; t = rx::ListNextAs(t))
      for (rx::PlayListEntry* o = rx::ListFirstAs<rx::PlayListEntry>(&rx::ObjectListHolder(t)->si_Objects); o;
           o = rx::ListNextAs(o))
        if (o->ple_Kind == rx::kEntryObject && p >= o->ple_StartZeit && p <= o->ple_EndZeit) return true;
    return false;
  };
  int64_t found = -1;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m; m = rx::ListNextAs(m)) {
    const int64_t p = m->ml_Position;
    // A marker exactly at the position is passed over, otherwise repeated jumps would stay on the
    // same marker.
    if (direction > 0 ? p <= position : p >= position) continue;
    const bool click = m->ml_Name != nullptr && std::string(m->ml_Name) == "C";
    // A marker named "C" passes in both modes. Others pass only when onlyClick is false and none
    // of their 0x1E00 type bits is set.
    if (!click && (onlyClick || (m->ml_TypeBits & 0x1E00) != 0)) continue;
    if (!inside(p)) continue;
    // The nearest one in the direction.
    if (found < 0 || (direction > 0 ? p < found : p > found)) found = p;
  }
  return found;
}

void CDSP16::OnPlay() {
  transportState_ = 1;
  // The start is moved in front of a region only when nothing is playing. During playback the
  // cursor is left where it is.
  if (rx::Playback().playing.load() == 0 && project_ != nullptr) {
    cursor_ = PlayStartBeforeRegion(view_.Regions(), cursor_);
    (void)rx::SetCursorPosition(project_, cursor_, 3, 0);
    view_.SetCursor(cursor_);
  }
  if (project_ != nullptr && playLoop_) {
    // The loop listens to three seconds from the cursor, whatever pre-roll
    // the user set for the program.
    const int preRoll = rx::GetPreRollMillis();
    // The pre-roll belongs to the whole program, so the user's value is read first and put back
    // straight after the preview was started.
    rx::SetPreRollMillis(kLoopPreRollMs);
    (void)rx::PlayCursorPreview(project_);
    rx::SetPreRollMillis(preRoll);
  } else if (project_ != nullptr) {
    rx::MySpace(project_);
  }
  view_.Redraw();
  RefreshButtons();
}

void CDSP16::OnStop() {
  transportState_ = 3;
  (void)rx::StopPlayback(17);
  if (playLoop_) view_.Redraw();
  playLoop_ = false;
  RefreshButtons();
  if (project_ != nullptr) {
    // Playback may have moved the project's cursor, so the dialog takes its position from there
    // and not from its own older value.
    cursor_ = rx::GetCursorPosition(project_);
    view_.SetCursor(cursor_);
  }
}

void CDSP16::OnBypass() {
  // Pressed: the object plays without its repair.
  if (object_ != nullptr) (void)SetObjectTempoPitchFlag(object_, 4, !Checked(kBypass), 1);
}

// Moves the view to a position while keeping its width and frequency range. A view from 1000 to
// 5000 centred on 10000 shows 8000 to 12000. An odd width loses one sample, because each side gets
// the halved width rounded down.
void CDSP16::CenterOnPosition(int64_t position) {
  const int64_t w = view_.ViewTo() - view_.ViewFrom();
  // Read before ShowTime and set again after it, so that the jump changes the time range alone.
  const double lowHz = view_.FreqFrom(), highHz = view_.FreqTo();
  view_.ShowTime(position - w / 2, position + w / 2);
  view_.ShowFrequency(lowHz, highHz);
  cursor_ = position;
  if (project_ != nullptr) (void)rx::SetCursorPosition(project_, position, 10, 0);
  view_.SetCursor(position);
}

// Searches from the project's own cursor and not from cursor_. With no marker in that direction,
// nothing moves.
void CDSP16::JumpToMarker(int direction, bool ctrl) {
  if (project_ == nullptr) return;
  const int64_t p = FindClickMarker(project_, object_, rx::GetCursorPosition(project_), direction, ctrl);
  if (p >= 0) CenterOnPosition(p);
}

// Looks for a marker at exactly the cursor's sample position. One found there is removed whatever
// its name, otherwise a marker named "C" is added. Each call removes one marker, so two at the
// same place need two calls.
void CDSP16::ToggleMarkerAtPlayPosition() {
  if (project_ == nullptr) return;
  const int64_t at = rx::GetCursorPosition(project_);
  rx::MarkerListEntry* here = nullptr;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project_->pi_Markers[0]); m && !here;
       m = rx::ListNextAs(m))
    if (m->ml_Position == at) here = m;
  if (here != nullptr) {
    rx::DeleteMarker(project_, here, 0);
    rx::NotifyMarkersChanged(project_);
  } else {
    (void)rx::AddNamedMarker(project_, "C", at, nullptr, 1);
  }
  view_.Redraw();
}

void CDSP16::CopyRegionToClickMarkers() {
  const std::vector<RepairRegion>& regions = view_.Regions();
  const RepairRegion* source = nullptr;
  // The loop does not stop at the first hit: with several regions selected, the last one in the
  // list is copied.
  for (const RepairRegion& r : regions)
    if ((r.flags & kRegionSelected) != 0) source = &r;
  if (source == nullptr) {
    rx::ShowMessageText(rx::LoadResString(24196, "There is no definite range selection source for the copy. Please "
                                                 "select a range selection next to a click marker."),
                        0);
    return;
  }
  // The whole copy is one undo step, as the button's tip promises: with
  // a step per copy, more markers than the view keeps steps could never
  // be taken back.
  view_.RecordUndoStep();
  // The values are copied out because source points into the list of regions, which AddRegion may
  // enlarge and move in memory. Half the length is put on each side of a marker: a region from
  // 1000 to 1500 gives 250, so the copy at marker 9000 covers 8750 to 9250.
  const int64_t half = (source->right - source->left) / 2;
  const double topHz = source->topHz, bottomHz = source->bottomHz;
  const float strength = source->strength;
  const int64_t start = cursor_;
  StoreViewMemory(1, true, true);
  // The positions are gathered first, so the marker list is not being walked while regions are
  // added and the cursor is moved.
  std::vector<int64_t> clicks;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project_->pi_Markers[0]); m; m = rx::ListNextAs(m))
    if (m->ml_Name != nullptr && std::string(m->ml_Name) == "C" &&
        (object_ == nullptr || (m->ml_Position >= object_->ple_StartZeit && m->ml_Position <= object_->ple_EndZeit)))
      clicks.push_back(m->ml_Position);
  for (int64_t p : clicks) {
    CenterOnPosition(p);
    (void)view_.AddRegion(p - half, p + half, std::min(topHz, bottomHz), std::max(topHz, bottomHz), strength, false);
  }
  // The jumps to the markers moved the cursor and the view. Both are put back here, the cursor
  // from start and the view from the slot stored above.
  CenterOnPosition(start);
  RecallViewMemory(1, true, true);
}

// Writes only the parts asked for and leaves the rest of the slot as it was. Slots outside 0 to 9
// are ignored.
void CDSP16::StoreViewMemory(int slot, bool time, bool frequency) {
  if (slot < 0 || slot >= 10) return;
  ViewMemory& m = memories_[slot];
  if (time) {
    m.from = view_.ViewFrom();
    m.to = view_.ViewTo();
  }
  if (frequency) {
    m.freqFrom = view_.FreqFrom();
    m.freqTo = view_.FreqTo();
  }
}

void CDSP16::RecallViewMemory(int slot, bool time, bool frequency) {
  if (slot < 0 || slot >= 10) return;
  // Slot 6 is no stored view: it always means the whole loaded time, and the frequency range stays
  // as it is. Numpad 0 uses it.
  if (slot == 6) {
    view_.ShowTime(view_.TimeMin(), view_.TimeMax());
    return;
  }
  const ViewMemory& m = memories_[slot];
  if (time) view_.ShowTime(m.from, m.to);
  if (frequency) view_.ShowFrequency(m.freqFrom, m.freqTo);
}

// Moves the cursor, or with shift the end of the marked range, by a step that grows while the key
// is held. keyRepeat_ rises by 2 with each call up to 100 and is reset when a key is released.
void CDSP16::ScrollTime(bool left, bool shift) {
  const int k = std::min(keyRepeat_ + 1, 100);
  keyRepeat_ = std::min(keyRepeat_ + 2, 100);
  // The successive calls see k as 1, 3, 5, 7 and so on, which gives the divisors 450, 350, 250 and
  // 150, then 100 and from the 41st call 40. A smaller divisor is a larger step.
  scrollDivisor_ = k < 8 ? 500.0 - 50.0 * k : k < 80 ? 100.0 : 40.0;
  const double w = static_cast<double>(view_.ViewTo() - view_.ViewFrom());
  int64_t step = 0;
  if (shift) {
    step = std::max<int64_t>(static_cast<int64_t>(w / scrollDivisor_), 1);
  } else {
    // Without shift the divisor is at most 100, so plain scrolling starts at a hundredth of the
    // view. In a view of 100000 samples the first plain step is 1000 and the first shift step 222.
    // In both cases a step is at least one sample, so a very narrow view still moves.
    const double s = w / std::min(scrollDivisor_, 100.0);
    step = s > 1.0 ? static_cast<int64_t>(s) : 1;
    cursor_ = std::clamp(cursor_ + (left ? -step : step), view_.TimeMin(), view_.TimeMax());
  }
  if (left) step = -step;
  if (project_ != nullptr) {
    rx::RangeInfo& r = project_->pi_RangeInfo;
    if (shift) {
      // The mark grows from the cursor: an empty range left where the
      // cursor was (the play line moved on since) starts again at it.
      if (r.ri_Left == r.ri_Right) r.ri_Left = r.ri_Right = cursor_;
      r.ri_Right += step;
      // A range whose right end has passed its left end collapses to an empty one, and the cursor
      // goes with it. From 5000 to 5100, a step of -222 puts all three at 4878, and the next shift
      // step starts from there.
      if (r.ri_Right < r.ri_Left) r.ri_Left = cursor_ = r.ri_Right;
    } else if (r.ri_Left == r.ri_Right) {
      r.ri_Left = r.ri_Right = cursor_;
    } else {
      // A range that is not empty keeps its left end at the cursor. The right end stays until the
      // cursor passes it and is then carried along.
      r.ri_Left = cursor_;
      if (cursor_ > r.ri_Right) r.ri_Right = cursor_;
    }
  }
  view_.SetCursor(cursor_);
  // Near an edge the view pages on by four fifths of its width.
  const int64_t from = view_.ViewFrom(), to = view_.ViewTo();
  const auto page = static_cast<int64_t>(0.8 * w);
  if (static_cast<double>(cursor_) > static_cast<double>(to) - 0.1 * w) {
    // The move is limited to what is left of the loaded time, so the view keeps its width at the
    // end. In a view from 0 to 10000, a cursor at 9100 gives 8000 to 18000 when there is room, and
    // it then lies just outside the left tenth that would page back.
    const int64_t move = std::min(page, view_.TimeMax() - to);
    if (move > 0) view_.ShowTime(from + move, to + move);
  } else if (static_cast<double>(cursor_) < static_cast<double>(from) + 0.1 * w) {
    const int64_t move = std::min(page, from - view_.TimeMin());
    if (move > 0) view_.ShowTime(from - move, to - move);
  } else {
    view_.Redraw();
  }
}

// Uses the remembered place only if it lies fully within the area spanned by the desktop and the
// main window and is at least 200 by 200. Otherwise the place is derived from the main window: 0,
// 0, 1280, 1024 starts 100 lower, and is cut evenly on both sides to 830 by 500, which gives 225,
// 312, 1055, 812.
RECT CDSP16::PlaceWindow(const RECT* remembered, const RECT& desktop, const RECT& mainWindow) {
  RECT u{std::min(desktop.left, mainWindow.left), std::min(desktop.top, mainWindow.top),
         std::max(desktop.right, mainWindow.right), std::max(desktop.bottom, mainWindow.bottom)};
  if (remembered != nullptr) {
    const RECT& r = *remembered;
    const bool inside = r.left >= u.left && r.top >= u.top && r.right <= u.right && r.bottom <= u.bottom;
    if (inside && Width(r) >= 200 && Height(r) >= 200 && r.top >= -100) return r;
  }
  RECT r = mainWindow;
  if (r.left < 0) r.left = 0;
  r.top += 100;
  constexpr int kWidest = 830, kHighest = 500;
  if (Width(r) > kWidest) {
    const int cut = (Width(r) - kWidest) / 2;
    r.left += cut;
    r.right = r.left + kWidest;
  }
  if (Height(r) > kHighest) {
    const int cut = (Height(r) - kHighest) / 2;
    r.top += cut;
    r.bottom = r.top + kHighest;
  }
  return r;
}

// Lays out the whole dialog for the current client area and works out the smallest window that
// holds it. The tool row is a chain in which last is the rectangle of the control placed latest,
// so the order of the calls is the order on the screen. arranging_ keeps it from being entered
// again and tells WindowProc not to react to size messages meanwhile.
void CDSP16::ArrangeControls() {
  if (m_hWnd == nullptr || arranging_) return;
  arranging_ = true;
  RECT client{};
  GetClientRect(&client);
  const auto item = [this](int id) -> CWnd* {
    CWnd* w = GetDlgItem(id);
    return w != nullptr && w->GetSafeHwnd() != nullptr ? w : nullptr;
  };
  const auto rectOf = [this](CWnd* w) {
    RECT r{};
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  };
  const auto moveTo = [&](CWnd* w, int x, int y) {
    const RECT r = rectOf(w);
    w->MoveWindow(x, y, Width(r), Height(r));
  };
  // Each control to the right of (or below) the one before; a missing
  // reference leaves the chain where it was.
  RECT last{client.left + 8, client.top + 5, client.left + 8, client.top + 5};
  const auto rightOf = [&](int id, int dx, int dy, const RECT* top = nullptr) {
    CWnd* w = item(id);
    // Tests the control's own style bit and not whether it can be seen. The first layout runs from
    // OnInitDialog, when the dialog itself may not be shown yet. A control that is switched off
    // takes no room in the chain.
    if (w == nullptr || (w->GetStyle() & WS_VISIBLE) == 0) return;
    moveTo(w, last.right + dx, (top != nullptr ? top->top : last.top) + dy);
    last = rectOf(w);
  };
  const auto below = [&](int id, int dx, int dy) {
    CWnd* w = item(id);
    if (w == nullptr || (w->GetStyle() & WS_VISIBLE) == 0) return;
    moveTo(w, last.left + dx, last.bottom + dy);
    last = rectOf(w);
  };
  RECT firstTool = last;
  if (CWnd* w = item(kToolSelect)) {
    moveTo(w, client.left + 8, client.top + 5);
    firstTool = last = rectOf(w);
  }
  for (int id : {4251, 4252, 4253, 4344})
    if (CWnd* w = item(id)) w->ShowWindow(SW_HIDE);
  rightOf(kToolDraw, 0, 0);
  rightOf(kToolNavigate, 0, 0);
  rightOf(kToolZoom, 0, 0);
  rightOf(kSeparatorTools, 0, 0);
  // Kept as a reference for the tops of the later separators, since last moves down and up again
  // as stacked controls are placed.
  const RECT separatorTools = last;
  rightOf(4617, 3, 0);
  below(kCalcMode, -3, 0);
  rightOf(4616, 5, -3, nullptr);
  const RECT strengthLabel = last;
  rightOf(kStrength, 0, 0, &firstTool);
  rightOf(kChannelLabel, 3, 0, &strengthLabel);
  if (!mono_) {
    // "Left" over "Right".
    rightOf(kLeft, 0, -2, &firstTool);
    const RECT left = last;
    below(kRight, 0, -3);
    // The two channel buttons are stacked, so the next group has to start to the right of the
    // wider one.
    last.right = std::max(last.right, left.right);
  }
  // The marker group after its separator: "copy to markers" over
  // previous, set and next.
  rightOf(kSeparatorMarkers, 0, 0, &separatorTools);
  const int groupLeft = last.right;
  rightOf(kCopyToMarkers, 2, -2, &firstTool);
  const RECT copy = last;
  below(kPreviousMarker, 0, 0);
  rightOf(kToggleMarker, 0, 0);
  rightOf(kNextMarker, 0, 0);
  // The copy button lies above the three marker buttons, and the wider row decides where the group
  // ends. groupLeft keeps the chain from going back over the separator when the buttons are
  // missing.
  last.right = std::max({last.right, copy.right, groupLeft});
  rightOf(kSeparatorView, 0, 0, &separatorTools);
  rightOf(4621, 3, 0, &strengthLabel);
  rightOf(kScheme, 0, -2, &firstTool);
  below(kGrid, 0, -5 + 5);
  int x0 = client.left + 8;
  if (CWnd* w = item(kScheme)) x0 = rectOf(w).right + 20;
  if (CWnd* w = item(kGrid)) x0 = std::max<int>(x0, rectOf(w).right + 20);
  // The upper band lies behind the tool row; without it the view starts
  // a little higher.
  int band = 37;
  // Behind every control of the row.
  if (CWnd* w = item(kUpperBand)) {
    band = 41;
    ::SetWindowPos(w->GetSafeHwnd(), HWND_BOTTOM, 0, 0, Width(client), 46, SWP_NOACTIVATE);
  }
  minWidth_ = x0;
  minHeight_ = band;

  // The bottom row: the transport from the left, the dialog's buttons from
  // the right, on one baseline.
  const int g = client.bottom - 4;
  int x = client.left + 8, tallest = 0, rowWidth = 8;
  for (int id : {kStop, kPlay, kPlayLoop, kBypass, kPlayInverse}) {  // left to right
    CWnd* w = item(id);
    if (w == nullptr) continue;
    const RECT r = rectOf(w);
    const int bottom = id == kPlayInverse ? g - 2 : g;
    w->MoveWindow(x, bottom - Height(r), Width(r), Height(r));
    x += Width(r) + (id == kPlayLoop ? 2 : 0);
    rowWidth += Width(r);
    tallest = std::max<int>(tallest, Height(r));
  }
  x = client.right - 5;
  // Placed from the right edge inwards, so the order on the screen is the reverse: Calculate,
  // Cancel, Help.
  for (int id : {static_cast<int>(kHelp), IDCANCEL, IDOK}) {
    CWnd* w = item(id);
    if (w == nullptr) continue;
    const RECT r = rectOf(w);
    x -= Width(r);
    w->MoveWindow(x, g - Height(r), Width(r), Height(r));
    rowWidth += Width(r);
    tallest = std::max<int>(tallest, Height(r));
  }
  int lower = tallest + 4;
  if (CWnd* w = item(kLowerBand)) {
    lower += 4;
    ::SetWindowPos(w->GetSafeHwnd(), HWND_BOTTOM, 0, client.bottom - lower, Width(client), lower, SWP_NOACTIVATE);
  }
  minWidth_ = std::max(minWidth_, rowWidth + 5);
  minHeight_ += lower;
  // The view fills what is left.
  if (CWnd* v = item(kView)) {
    // The view gets what lies between the band and the bottom row, and never less than 16 pixels.
    // With a client height of 600, a band of 41 and a lower part of 31 it reaches from 46 to 561.
    const int top = client.top + band + 5, bottom = std::max(top + 16, static_cast<int>(client.bottom) - lower - 8);
    v->MoveWindow(client.left, top, Width(client), bottom - top);
    ArrangeFrame(rectOf(v));
  }
  // Reserves the height for the view. After the gaps above and below it, the view itself is 487
  // pixels high in the smallest window.
  minHeight_ += 500;
  // The minimum is of the window, frame included.
  RECT outer{}, inner{};
  // So far the minimum was counted for the client area. WM_SIZING and MoveWindow deal with whole
  // windows, so the border and title are added as the difference between the two rectangles.
  GetWindowRect(&outer);
  GetClientRect(&inner);
  minWidth_ += Width(outer) - Width(inner);
  minHeight_ += Height(outer) - Height(inner);
  Invalidate();
  arranging_ = false;
}

// Places the frame pieces over the border of the view. Each one is raised to the top in turn, so
// where two overlap, the one placed later lies in front.
void CDSP16::ArrangeFrame(const RECT& view) {
  const auto place = [this](int id, int x, int y, int w, int h) {
    CWnd* c = GetDlgItem(id);
    if (c == nullptr || c->GetSafeHwnd() == nullptr) return;
    RECT r{};
    c->GetWindowRect(&r);
    // Own size unless told; in front of the view.
    ::SetWindowPos(c->GetSafeHwnd(), HWND_TOP, x, y, w > 0 ? w : Width(r), h > 0 ? h : Height(r), SWP_NOACTIVATE);
  };
  const auto size = [this](int id) {
    RECT r{};
    if (CWnd* c = GetDlgItem(id)) c->GetWindowRect(&r);
    return SIZE{Width(r), Height(r)};
  };
  // The upper edge along the view's top, the keyboard button and the left
  // edge from its top-left corner down to the view's foot.
  if (GetDlgItem(kUpperEdge) != nullptr) {
    place(kUpperEdge, view.left, view.top, Width(view), 0);
    place(kKeyboard, view.left, view.top, 0, 0);
    place(kLeftEdge, view.left, view.top, 0, Height(view));
  } else if (CWnd* l = GetDlgItem(kLeftEdge)) {
    // Without an upper edge the left edge keeps its own corner, and only its lower end follows the
    // view.
    RECT r{};
    l->GetWindowRect(&r);
    ScreenToClient(&r);
    place(kLeftEdge, r.left, r.top, 0, view.bottom - r.top);
  }
  const SIZE lower = size(kLowerEdge), corner = size(kBottomCorner), topRight = size(kTopRightCorner);
  place(kLowerEdge, view.left, view.bottom - lower.cy, 0, 0);
  place(kBottomCorner, view.right - corner.cx, view.bottom - corner.cy, 0, 0);
  place(kTopRightCorner, view.right - topRight.cx, view.top, 0, 0);
}

// Shows the left tool as pressed. This has to be repeated after each click, because a push button
// comes up again on release and does not hold the state itself. The keyboard button is hidden
// again every time.
void CDSP16::RefreshButtons() {
  if (CWnd* k = GetDlgItem(kKeyboard)) k->ShowWindow(SW_HIDE);
  for (int i = 0; i < 8; ++i)
    if (CWnd* b = GetDlgItem(kToolIds[i])) b->SendMessage(BM_SETSTATE, i == leftTool_ ? TRUE : FALSE);
}

// Prepares the controls, then the window's place, then the view and at last the object. The order
// matters: lists must be filled before a scheme is selected in them, the view must be attached
// before an object is loaded into it, and the layout needs to know whether that object is mono.
BOOL CDSP16::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  // The look: the labels in its font, the separators at its size (etched
  // lines stand in for the separator picture).
  look_ = ReadLook();
  CreateFrameAndBands();
  if (labelFont_ == nullptr) labelFont_ = CreateFontIndirect(&look_.labelFont);
  for (int id : kLabelIds)
    if (CWnd* w = GetDlgItem(id); w != nullptr && labelFont_ != nullptr) w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_), TRUE);
  for (int id : {kSeparatorTools, kSeparatorMarkers, kSeparatorView})
    if (CWnd* w = GetDlgItem(id))
      w->SetWindowPos(nullptr, 0, 0, std::max(2, Width(look_.separator)), std::max(2, Height(look_.separator)),
                      SWP_NOMOVE | SWP_NOZORDER);
  if (CWnd* l = GetDlgItem(kCalcMode)) {
    for (const char* m : kCalcModes) l->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m));
    l->SendMessage(CB_SETCURSEL, 0);
  }
  if (CWnd* l = GetDlgItem(kScheme)) {
    for (const DisplayScheme& s : schemes_) l->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name.c_str()));
    l->SendMessage(CB_SETCURSEL, 0);
  }
  if (CWnd* k = GetDlgItem(kStrength)) {
    // The slider works in whole percent. WindowProc divides its position by 100, so the starting
    // position stands for a strength of 1.
    k->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    k->SendMessage(TBM_SETPOS, TRUE, 100);
  }
  for (int id : {kLeft, kRight, kGrid})
    if (CWnd* b = GetDlgItem(id)) b->SendMessage(BM_SETCHECK, BST_CHECKED);
  // Buttons of tools this dialog does not offer, and the lists some
  // templates carry for settings this dialog keeps itself.
  for (int id : {4251, 4252, 4253, 4344, static_cast<int>(kRegionFftSize), 4630})
    if (CWnd* b = GetDlgItem(id)) b->ShowWindow(SW_HIDE);
  // The first place, from the last opening or the main window.
  {
    RECT desktop{0, 0, 1280, 1024}, main{};
    if (HWND d = ::GetDesktopWindow()) ::GetWindowRect(d, &desktop);
    if (CWnd* m = AfxGetMainWnd(); m != nullptr && m->GetSafeHwnd() != nullptr) {
      m->GetWindowRect(&main);
    } else {
      main = desktop;
    }
    // Read before the move, since the template's size is the lower limit for the size chosen
    // below.
    GetWindowRect(&windowRect_);
    RECT placed = PlaceWindow(g_haveRemembered ? &g_rememberedRect : nullptr, desktop, main);
    // Never smaller than the template made it.
    if (Width(placed) < Width(windowRect_)) placed.right = placed.left + Width(windowRect_);
    if (Height(placed) < Height(windowRect_)) placed.bottom = placed.top + Height(windowRect_);
    MoveWindow(placed.left, placed.top, Width(placed), Height(placed));
    // Read again by hand: the view is not attached yet, so WindowProc returned early from the size
    // message and did not update windowRect_.
    GetWindowRect(&windowRect_);
  }
  // The tips of the controls, whole windows as tools.
  if (tips_.Create(this)) {
    tips_.SetMaxTipWidth(320);
    for (const Tip& t : kTips)
      if (CWnd* w = GetDlgItem(t.control); w != nullptr && t.text[0] != '\0')
        (void)tips_.AddTool(w, SpectralTooltipText(t.control).c_str());
    tips_.Activate(TRUE);
  }
  // Everything below works on the view. If it cannot be attached, the dialog opens without an
  // object, and later size messages lay nothing out.
  if (!view_.Attach(kView, this)) return r;
  view_.ReloadColours(NoTranslucency());
  view_.SetRangeProject(project_, NoTranslucency());
  // The arrangement's ruler over the spectrogram: its markers and cursor
  // are set there as on the arrangement's own.
  view_.ShowRuler(project_);
  view_.SetTools(SD_Freehand::kToolDraw, SD_Freehand::kToolZoom);
  // Has to come before ArrangeControls, because it finds out whether the source is mono and hides
  // or shows the channel buttons that the layout counts.
  LoadObjectAtCursor();
  ArrangeControls();
  // Room for every control: never narrower or lower than the layout needs.
  {
    RECT now{};
    GetWindowRect(&now);
    // The minimum is known only after a first layout, so the window is enlarged and laid out again
    // if it turned out too small.
    if (Width(now) < minWidth_ || Height(now) < minHeight_) {
      MoveWindow(now.left, now.top, std::max<int>(Width(now), minWidth_), std::max<int>(Height(now), minHeight_));
      GetWindowRect(&windowRect_);
      ArrangeControls();
    }
  }
  RefreshButtons();
  return r;
}

// Replaces the object being edited with the one at the left end of the project's range. Returns
// false when no object, no effect or no audio is found. In the last case object_ and effect_ are
// set all the same, so OnOk and OnCancel still treat the effect properly.
bool CDSP16::LoadObjectAt(bool clearRegions) {
  view_.FlushStrength();  // into the records of the object left
  view_.RemoveAllWithoutUndo();
  view_.SetSliceEffect(nullptr);
  object_ = nullptr;
  effect_ = nullptr;
  const int64_t cursor = project_->pi_RangeInfo.ri_Left;
  rx::PlayListEntry* found = nullptr;
  // Takes the first match in track order. An object contains its start but not its end, so of two
  // objects that touch, a cursor on the seam picks the later one. Objects without a sample are
  // passed over.
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&project_->pi_Samples); t && !found; t = rx::ListNextAs(t))
    for (rx::PlayListEntry* o = rx::ListFirstAs<rx::PlayListEntry>(&rx::ObjectListHolder(t)->si_Objects); o && !found;
         o = rx::ListNextAs(o))
      if (o->ple_Kind == rx::kEntryObject && o->ple_SI != nullptr && cursor >= o->ple_StartZeit && cursor < o->ple_EndZeit)
        found = o;
  if (found == nullptr) return false;
  effect_ = GetObjectSpectrInt(found, true);
  if (effect_ == nullptr) return false;
  object_ = found;
  view_.SetSliceEffect(effect_);
  if (clearRegions) ClearAllRegionRecords(effect_);
  // What Cancel gives back.
  listAtOpening_ = SnapshotRegionList(effect_);
  // Switched on, the object plays its regions: in the dialog's Play, and
  // after Calculate in every play and render of the arrangement.
  onAtOpening_ = effect_->IsOn();
  // Changed only when it was off. onAtOpening_ remembers that, so OnCancel can switch it off
  // again, as does OnOk when no region is in use.
  if (!onAtOpening_) effect_->SetOn(true);

  // The section must be filled first: ShowChannelChoice needs the channel count found there, and
  // LoadRegionsFromRecords converts places with the section's offsets and stretch.
  const bool loaded = LoadSampleWindow(found, cursor);
  ShowChannelChoice();
  if (loaded) LoadRegionsFromRecords();
  return loaded;
}

// Brings the stored records in line with the source, lets the view make its regions from them and
// notes the ids that the view did not take over.
void CDSP16::LoadRegionsFromRecords() {
  otherIds_.clear();
  if (effect_ == nullptr) return;
  const SpectrIntContainer list = GetSpectrIntContainer(effect_);
  // A record is meant for the source frames it names; its place on the
  // object's timeline follows them, since a trim or a change of tempo after
  // Calculate moves the source under the object. Left stale, the region
  // would show away from its click and the next Calculate would move the
  // repair off it. A record whose place still names its source frames is
  // left alone: written places round down to whole source frames, and
  // placing it again from them would move a region of a stretched object
  // a frame or more at every opening.
  for (int32_t i = 0; i < list.count; ++i) {
    uint8_t* bytes = list.records + static_cast<size_t>(i) * list.recordBytes;
    SpectrIntRegion rec = ReadSpectrIntRegion(bytes);
    if (rec.id <= 0 || rec.sourceEnd <= rec.sourceStart) continue;
    if (RecordToSourceFrame(section_, rec.start) == rec.sourceStart &&
        RecordToSourceFrame(section_, rec.end) == rec.sourceEnd)
      continue;
    // The conversion works in 64 bits but a record holds 32, so a place beyond that range is held
    // at the limit instead of wrapping round.
    const auto onTimeline = [&](int32_t source) {
      const int64_t t = SourceFrameToRecord(section_, source);
      return static_cast<int32_t>(std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    };
    const int32_t start = onTimeline(rec.sourceStart), end = onTimeline(rec.sourceEnd);
    if (start == rec.start && end == rec.end) continue;
    rec.start = start;
    rec.end = end;
    WriteSpectrIntRegion(bytes, rec);
  }
  const bool any = view_.LoadFromRecords();
  // Records of regions outside the section are not shown here and stay.
  const std::vector<RepairRegion>& regions = view_.Regions();
  // Has to be done before OnViewChanged is called below. That method frees every record whose id
  // is neither among the view's regions nor in otherIds_, and would otherwise delete the repairs
  // outside the loaded stretch.
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t id = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * list.recordBytes).id;
    if (id > 0 && std::none_of(regions.begin(), regions.end(), [id](const RepairRegion& r) { return r.id == id; }))
      otherIds_.push_back(id);
  }
  if (any) OnViewChanged(1);
}

// Loads about 20 seconds of the object's source around the cursor as interleaved floats. Returns
// false when nothing could be read, but the view is still given a valid, empty section. The range
// is first worked out on the timeline and then turned into source frames through the stretch and
// the offset.
bool CDSP16::LoadSampleWindow(rx::PlayListEntry* found, int64_t cursor) {
  rx::SampleInfo* s = found->ple_SI;
  const double rate = found->ple_PI != nullptr && found->ple_PI->pi_Rate > 0 ? found->ple_PI->pi_Rate : 44100.0;
  const int64_t width = static_cast<int64_t>(20.0 * (project_->pi_Rate > 0 ? project_->pi_Rate : rate));
  SpectralSampleWindow& w = section_;
  w = SpectralSampleWindow{};
  // Also used as a divisor below, so a stretch of zero or less is replaced by 1.
  w.stretch = found->ple_Stretch > 0.0f ? found->ple_Stretch : 1.0f;
  w.objectStart = found->ple_StartZeit;
  w.timelineOrigin = 0;
  w.sourceOffset = found->ple_SourceOffset;
  w.sourceLimit = found->ple_SourceEnd;
  // The distance from the object's start to the start of the window, never negative. At a rate of
  // 44100 the width is 882000; with the object at 200000 and the cursor at 1000000 this gives
  // 359000. A stretch of 2 makes that source frame 718000 plus the offset, and the window starts
  // at 559000 on the timeline.
  int64_t d = std::max<int64_t>(cursor - width / 2 - found->ple_StartZeit, 0);
  int64_t from = static_cast<int64_t>(static_cast<double>(d) * w.stretch) + w.sourceOffset;
  if (from > w.sourceLimit) from = w.sourceLimit;
  int64_t to = std::min(static_cast<int64_t>(static_cast<double>(d + width) * w.stretch) + w.sourceOffset, w.sourceLimit);
  w.sourceStart = from;
  w.sourceEnd = to;
  w.projectStart = found->ple_StartZeit + d;
  w.projectEnd = w.projectStart + static_cast<int64_t>(static_cast<double>(to - from) / w.stretch);
  // A stereo source is either one interleaved sample or one sample per
  // channel; the preview holds it interleaved either way.
  rx::SampleInfo* second = found->ple_PI != nullptr ? rx::GetProjektSample(found->ple_PI, 1) : nullptr;
  const bool split = s->si_Channels != 2 && second != nullptr && second != s;
  w.channels = split ? 2 : std::clamp(s->si_Channels, 1, 2);
  w.frames = std::max<int64_t>(to - from, 0);
  // Twenty seconds can be too much for the memory that is left. An empty window then makes the
  // method return false, and the dialog stays usable.
  try {
    w.working.assign(static_cast<size_t>(w.frames * w.channels), 0.0f);
  } catch (const std::bad_alloc&) {
    w.working.clear();
    w.frames = 0;
  }
  // Fills every step-th float beginning at offset. Two separate samples are read with step 2 into
  // the slots 0, 2, 4 and 1, 3, 5; a single sample is read straight through. perFrame turns the
  // first frame into a sample position for interleaved sources.
  auto read = [&](rx::SampleInfo* sample, int32_t perFrame, int32_t offset, int32_t step) {
    rx::VPointer* vp = rx::CreateVPointerAuto(sample, from * perFrame, 0, __FILE__, __LINE__, 1);
    if (vp == nullptr) return false;
    for (size_t i = static_cast<size_t>(offset); i < w.working.size(); i += static_cast<size_t>(step))
      w.working[i] = rx::ReadVPointerSample16(vp);
    rx::FreeVPointer(vp, __FILE__, __LINE__);
    return true;
  };
  if (w.frames > 0) {
    const bool ok = split ? read(s, 1, 0, 2) && read(second, 1, 1, 2) : read(s, w.channels, 0, 1);
    if (!ok) {
      // A read that failed half way would leave one channel silent, so the whole window is
      // dropped.
      w.working.clear();
      w.frames = 0;
    }
  }
  // Copied after the reading and before any repair. Restoring a region or the whole window depends
  // on this copy, so no repair may write to it.
  w.untouched = w.working;
  mono_ = w.channels == 1;
  processor_.SetSampleRate(static_cast<float>(rate), false);
  view_.SetSection(&section_, static_cast<float>(rate));
  // At least 16 samples long, so the view has a time range to show even if nothing was loaded. The
  // frequencies end at half the rate, 22050 for 44100.
  view_.SetTotalRanges(w.projectStart, std::max(w.projectEnd, w.projectStart + 16), 0.0, rate / 2.0);
  view_.ShowTime(w.projectStart, w.projectEnd);
  cursor_ = cursor;
  view_.SetCursor(cursor);
  return w.frames > 0;
}

void CDSP16::ShowChannelChoice() {
  CWnd* label = GetDlgItem(kChannelLabel);
  // The label's text is saved once, before "Mono" is ever appended, so that switching back finds
  // the original.
  if (label != nullptr && channelLabel_.empty()) {
    char text[128] = {};
    label->GetWindowText(text, sizeof text);
    channelLabel_ = text;
  }
  const int channelIds[2] = {kLeft, kRight};
  const struct {
    UINT string;
    const char* fallback;
  } texts[2] = {{40415, "Left"}, {40414, "Right"}};
  for (int i = 0; i < 2; ++i)
    if (CWnd* b = GetDlgItem(channelIds[i])) {
      if (!mono_) b->SetWindowText(rx::LoadResString(texts[i].string, texts[i].fallback));
      b->ShowWindow(mono_ ? SW_HIDE : SW_SHOW);
    }
  // The text and the width change only when the state does. Without this test each further call
  // would make the label another 50 pixels wider or narrower.
  if (label == nullptr || mono_ == monoShown_) return;
  label->SetWindowText(mono_ ? (channelLabel_ + "  " + "  Mono").c_str() : channelLabel_.c_str());
  // Room for the longer text where the channel buttons were.
  RECT r{};
  label->GetWindowRect(&r);
  ScreenToClient(&r);
  label->MoveWindow(r.left, r.top, r.right - r.left + (mono_ ? 50 : -50), r.bottom - r.top);
  monoShown_ = mono_;
}

// The scheme is applied even when no object was found, so the view has its colours in any case. If
// no name matches, as on the first opening, index 0 is used.
void CDSP16::LoadObjectAtCursor() {
  if (project_ != nullptr) (void)LoadObjectAt(false);
  // The scheme of the last opening, else the first.
  int scheme = 0;
  for (size_t i = 0; i < schemes_.size(); ++i)
    if (schemes_[i].name == LastDisplaySchemeName()) scheme = static_cast<int>(i);
  ApplyDisplayScheme(scheme);
}

bool CDSP16::UndoRedo(bool redo) {
  // The view puts the effect's list of the step back and reads its regions
  // from it; the preview starts again from the untouched audio with each
  // of them repaired.
  if (!(redo ? view_.Redo() : view_.Undo())) return false;
  RestoreUntouched(&section_, true, 0, 0);
  // With no region left, the restored audio is already the final state and nothing has to be
  // repaired.
  if (!view_.Regions().empty()) OnViewChanged(1);
  view_.Redraw();
  return true;
}

bool CDSP16::ClearAllRegions() {
  // One undo step; the records follow through the view's change message.
  const bool cleared = view_.ClearRegions();
  if (cleared) CenterOnPosition(cursor_);
  return cleared;
}

// Passes the dialog's section, processor and current channels along. As OnViewChanged uses it, how
// is 0 to repair the region, 1 to let the untouched audio show, and 3 to give the region's old
// place back.
bool CDSP16::ProcessRegion(const RepairRegion& r, const std::vector<RepairRegion>& regions, int how, int32_t mode) {
  return ProcessRepairRegion(&section_, &processor_, r, regions, how, mode, processor_.SampleRate(), ChannelMask());
}

// Brings the preview audio and the effect's list in line with the view's regions, and does nothing
// unless bit 0 of flags is set. Changed regions are processed first, then records without a region
// are freed, and at the end the regions are written to the list, so that the list agrees with what
// the preview plays.
void CDSP16::OnViewChanged(int flags) {
  if ((flags & 1) == 0 || effect_ == nullptr) return;
  // The regions as the view's slices stand now; once repaired the slices
  // are told so (their old places are their places).
  const std::vector<RepairRegion> regions = view_.Regions();
  // An empty selection gives -1, which is taken as the first mode here and again when the list is
  // written.
  const int layer = GetDlgItem(kCalcMode) != nullptr ? static_cast<int>(GetDlgItem(kCalcMode)->SendMessage(CB_GETCURSEL)) : 0;
  const int32_t mode = RepairModeFromLayer(std::max(layer, 0));
  for (const RepairRegion& r : regions) {
    if ((r.flags & kRegionNeedsRepair) == 0) continue;
    // A region moved away gives its old place back first (never a
    // neighbour's repair); its rectangle is then the settled one.
    const bool moved = r.left != r.previousLeft || r.right != r.previousRight || r.topHz != r.previousTopHz ||
                       r.bottomHz != r.previousBottomHz;
    if (moved)
      (void)ProcessRegion(r, regions, 3, mode);
    // Showing its source, or bypassed, a region lets the untouched audio
    // show and play; switched back, it is repaired again.
    (void)ProcessRegion(r, regions, RegionKeepsSource(r) ? 1 : 0, mode);
  }
  // Called after the old places were given back, because from then on the view takes the current
  // places as the settled ones. The local copy in regions still holds the earlier flags and
  // places.
  view_.RegionsWritten();
  {
    // Records whose region is gone (cleared or deleted) are freed and
    // their spans restored.
    SpectrIntContainer list = GetSpectrIntContainer(effect_);
    for (int32_t i = 0; i < list.count; ++i) {
      SpectrIntRegion rec = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
      if (rec.id <= 0) continue;
      if (std::any_of(regions.begin(), regions.end(), [&](const RepairRegion& r) { return r.id == rec.id; })) continue;
      // Regions outside the section are not shown here and stay.
      if (std::find(otherIds_.begin(), otherIds_.end(), rec.id) != otherIds_.end()) continue;
      // An id of 0 marks the record as free. Its area may have overlapped other regions, so the
      // whole window is restored and the remaining regions are repaired again.
      rec.id = 0;
      WriteSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes, rec);
      RestoreUntouched(&section_, true, 0, 0);
      for (const RepairRegion& r : regions)
        (void)ProcessRegion(r, regions, 0, mode);
    }
  }
  const bool left = mono_ || Checked(kLeft);
  (void)MirrorRegionsToList(effect_, section_, view_.Regions(), std::max(layer, 0), left,
                            mono_ ? left : Checked(kRight), mono_ ? 1 : 2, view_.FreqMax(),
                            object_ != nullptr && object_->ple_PI != nullptr ? object_->ple_PI->pi_Length : 0);
  view_.Redraw();
}

// Returns true when the key was used, which keeps it from the focused control and the base class.
// The order of the tests matters: combinations with Ctrl or Shift stand before the plain key where
// both exist, as with Delete.
bool CDSP16::OnKey(UINT key) {
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (key == VK_SPACE) {
    if (ctrl || shift) playLoop_ = !playLoop_;
    OnPlay();
    return true;
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    const int digit = static_cast<int>(key - VK_NUMPAD0);
    if (digit >= 4 && digit <= 6) {
      // Numpad 4, 5 and 6 stand for the slots 1, 2 and 3. Ctrl stores the view; without it the
      // slot is recalled, but only once it has been stored, and with Alt the frequency range is
      // left alone. The other numpad digits are swallowed as well, even where they do nothing.
      const int slot = digit - 3;
      if (ctrl) {
        StoreViewMemory(slot, true, true);
        stored_[slot - 1] = true;
        RefreshButtons();
      } else if (stored_[slot - 1]) {
        RecallViewMemory(slot, true, !alt);
      }
    } else if (digit == 0 && !ctrl) {
      RecallViewMemory(6, true, false);
    }
    return true;
  }
  if (ctrl && key >= '1' && key <= '8') {
    if (shift) {
      SelectRightTool(static_cast<int>(key - '1'));
    } else {
      SelectTool(static_cast<int>(key - '1'));
    }
    return true;
  }
  if (shift && key >= '1' && key <= '8') return true;
  if (key == 'C' && !alt) {
    // The skin may have been edited while the dialog is open.
    view_.ReloadColours(NoTranslucency());
    return true;
  }
  if (key == 0xBF && !ctrl && !alt) {  // "/"
    if (CWnd* b = GetDlgItem(kGrid)) b->SendMessage(BM_SETCHECK, Checked(kGrid) ? BST_UNCHECKED : BST_CHECKED);
    // Setting the check by message sends no click, so the view has to be told here.
    view_.SetGrid(Checked(kGrid));
    return true;
  }
  if (ctrl && (key == VK_UP || key == VK_DOWN)) {
    // Steps of 0.1 above 0.2, halving and doubling below, so that the small
    // factors stay reachable; a hair of tolerance keeps 0.3 - 0.1 on the
    // upper rule's side.
    const double v = view_.VerticalFactor();
    // Down from 0.4 the factors are 0.3, 0.2, 0.1 and 0.05; up from 0.05 they are 0.1, 0.2, 0.4
    // and 0.5. The value 0.2 itself belongs to the halving and doubling, and repeated halving
    // never reaches zero.
    const bool coarse = v > 0.2 + 1e-9;
    view_.SetVerticalFactor(key == VK_UP ? (coarse ? v + 0.1 : v * 2.0) : (coarse ? v - 0.1 : v / 2.0));
    return true;
  }
  if (key == VK_LEFT || key == VK_RIGHT) {
    if (ctrl) {
      // The zoom holds on to the cursor while it is in view, else to the middle of the view, so
      // that it does not jump to a place the user is not looking at.
      view_.ZoomTime(key == VK_LEFT ? 0.5 : 2.0, cursor_ >= view_.ViewFrom() && cursor_ <= view_.ViewTo()
                                                      ? cursor_
                                                      : (view_.ViewFrom() + view_.ViewTo()) / 2);
    } else {
      ScrollTime(key == VK_LEFT, shift);
    }
    return true;
  }
  // Plus goes to the next later marker and minus to the next earlier one, on the numpad and the
  // main keys alike. Ctrl limits the search to markers named "C".
  if (key == VK_ADD || key == 0xBB) {
    JumpToMarker(1, ctrl);
    return true;
  }
  if (key == VK_SUBTRACT || key == 0xBD) {
    JumpToMarker(-1, ctrl);
    return true;
  }
  if (key == VK_MULTIPLY) {
    CopyRegionToClickMarkers();
    return true;
  }
  // When there is nothing to undo or redo, the result is false and the key goes on to the base
  // class.
  if (ctrl && (key == 'Z' || key == 'Y')) return UndoRedo(key == 'Y');
  if (key == VK_F2 || key == VK_F3) {
    const bool up = key == VK_F3;
    if (ctrl) {
      // The user's own change of the display: the view tells of it.
      view_.SetFftSize(up ? view_.FftSize() * 2 : std::max(view_.FftSize() / 2, 16), true);
    } else if (shift) {
      const float b = view_.Brightness();
      // The step gets finer as the value gets smaller: going down from 3 gives 2, 1, 0.5 and 0.4,
      // going up from 0.5 gives 0.6.
      const float step = b < 1.0f ? 0.1f : b < 2.0f ? 0.5f : 1.0f;
      view_.SetBrightness(up ? b + step : b - step, true);
    } else if (alt) {
      view_.SetContrast(view_.Contrast() + (up ? 1.0f : -1.0f), true);
    } else {
      return false;
    }
    return true;
  }
  if (ctrl && key == VK_DELETE) return ClearAllRegions();
  if (key == VK_DELETE) return view_.DeleteSelected();
  if (key == VK_ESCAPE) return true;  // Esc does not close the dialog
  return false;
}

void CDSP16::OnOk() {
  // A strength still waiting for the slider to rest reaches the records
  // that the object keeps.
  view_.FlushStrength();
  // The inverse switch is there for listening in the dialog. It is cleared on both ways out,
  // otherwise the arrangement would go on playing the removed part.
  if (effect_ != nullptr) {
    effect_->View().inverse = 0;
    // Without a region in use the effect would only delay the object and
    // cost its time: it is left as it was found.
    const SpectrIntContainer list = GetSpectrIntContainer(effect_);
    bool used = false;
    for (int32_t i = 0; i < list.count && !used; ++i)
      used = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes).id > 0;
    if (!used && !onAtOpening_) effect_->SetOn(false);
  }
  // The regions and the switch were edited in place in the object's
  // effect: the object is marked changed so that the arrangement's next
  // snapshot copies it, and Calculate becomes its own undo step. Without
  // one, Ctrl+Z would take back the step before the cleaning and Ctrl+Y
  // give back that step's object, without the repairs.
  const bool edited = effect_ != nullptr && object_ != nullptr &&
                      (effect_->IsOn() != onAtOpening_ || SnapshotRegionList(effect_) != listAtOpening_);
  (void)RemoveCoveredClickMarkers(project_, object_, effect_);
  if (project_ != nullptr) project_->pi_ChangeCount += 1;
  // The list and the switch were compared with their state at opening, so closing with Calculate
  // without an edit makes no undo step. ple_Changed has to be set before CreateUndoProjekt, which
  // otherwise would not copy the object.
  if (edited && project_ != nullptr) {
    object_->ple_Changed = 1;
    (void)rx::CreateUndoProjekt(project_, 0, 0, 0, 0);
  }
  EndDialog(IDOK);
}

// Puts back the preview, the effect's list and its switch as they were at opening. Markers that
// were added or removed in the dialog are not touched here.
void CDSP16::OnCancel() {
  RestoreUntouched(&section_, true, 0, 0);
  // Regions drawn and then cancelled must not be rendered later.
  if (effect_ != nullptr) {
    (void)RestoreRegionList(effect_, listAtOpening_);
    effect_->View().inverse = 0;
    if (!onAtOpening_) effect_->SetOn(false);
  }
  rx::ui::win::WaitKeyUp(VK_ESCAPE, 3000);  // the key that closed it stays here
  EndDialog(IDCANCEL);
}

// Keys are offered to OnKey before the control with the focus sees them, so the arrow keys scroll
// the view even when the slider or a list has the focus. WM_SYSKEYDOWN is included because
// combinations with Alt arrive that way. Messages for windows outside the dialog are left alone.
BOOL CDSP16::PreTranslateMessage(MSG* msg) {
  if (tips_.GetSafeHwnd() != nullptr) tips_.RelayEvent(msg);
  if (m_hWnd != nullptr && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && OnKey(static_cast<UINT>(msg->wParam)))
      return TRUE;
    if (msg->message == WM_KEYUP) keyRepeat_ = 0;  // a held key's scrolling ends with its release
  }
  return rx::CBeautyDialog::PreTranslateMessage(msg);
}

LRESULT CDSP16::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CURVE_DATA_REQUEST:
      // The view's notifications: the regions changed (written to the
      // records and repaired); values still changing end with a change,
      // and the view repaints itself after a zoom or a reload.
      if (reinterpret_cast<HWND>(wParam) == view_.GetSafeHwnd()) {
        // Other notifications of the view are answered without action, as they need no repair and
        // no writing.
        if (LOWORD(lParam) == SD_Freehand::kRegionsChanged) OnViewChanged(1);
        return 1;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (OnKey(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_KEYUP:
      // A held key's scrolling ends with its release.
      if (keyRepeat_ != 0) keyRepeat_ = 0;
      break;
    case WM_SIZING: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r != nullptr) {
        // Moves the right or lower edge outwards whichever edge is being dragged, so the window
        // cannot be pulled below the size that ArrangeControls worked out.
        if (Width(*r) < minWidth_) r->right = r->left + minWidth_;
        if (Height(*r) < minHeight_) r->bottom = r->top + minHeight_;
      }
      break;
    }
    case WM_SIZE:
    case WM_MOVE: {
      const LRESULT done = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      // While a layout is running, or before the view is attached, there is nothing to arrange.
      // This also keeps windowRect_ unchanged during those moves.
      if (arranging_ || !view_.GetSafeHwnd()) return done;
      RECT now{};
      GetWindowRect(&now);
      if (msg == WM_SIZE && minWidth_ > 0 && (Width(now) < minWidth_ || Height(now) < minHeight_)) {
        // Below the minimum: back at the last place, at the smallest size.
        MoveWindow(windowRect_.left, windowRect_.top, std::max<int>(Width(now), minWidth_),
                   std::max<int>(Height(now), minHeight_));
        GetWindowRect(&now);
      }
      // The last accepted place. It is where an undersized window is put back to, and what the
      // destructor remembers for the next opening.
      windowRect_ = now;
      ArrangeControls();
      return done;
    }
    case WM_CTLCOLORSTATIC: {
      const LRESULT brush = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // The base class picks the brush; only the text colour is changed, and only for the controls
      // listed in kLabelIds.
      if (std::find(std::begin(kLabelIds), std::end(kLabelIds), id) != std::end(kLabelIds))
        SetTextColor(reinterpret_cast<HDC>(wParam), look_.labelColour);
      return brush;
    }
    case WM_HSCROLL:
      // The strength slider sets the strength of every region and of those
      // drawn next.
      if (CWnd* k = GetDlgItem(kStrength); k != nullptr && reinterpret_cast<HWND>(lParam) == k->GetSafeHwnd()) {
        view_.SetStrength(static_cast<float>(k->SendMessage(TBM_GETPOS)) / 100.0f);
        return 0;
      }
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      for (int i = 0; i < 8; ++i)
        if (id == kToolIds[i]) {
          SelectTool(i);
          return 0;
        }
      if (id == IDOK) {
        OnOk();
        return 0;
      }
      if (id == IDCANCEL) {
        OnCancel();
        return 0;
      }
      if (id == kLeft || id == kRight) {
        // The preview and the list follow the channels at once.
        RestoreUntouched(&section_, true, 0, 0);
        // OnViewChanged repairs only the regions flagged as needing it. After the whole window was
        // restored, all of them have to be done again with the new channels.
        view_.MarkAllChanged();
        OnViewChanged(1);
        return 0;
      }
      if (id == kGrid) {
        view_.SetGrid(Checked(kGrid));
        return 0;
      }
      switch (id) {
        case kPlay: OnPlay(); return 0;
        case kPlayLoop:
          playLoop_ = !playLoop_;
          OnPlay();
          return 0;
        case kStop: OnStop(); return 0;
        case kBypass: OnBypass(); return 0;
        case kPlayInverse:
          // Written straight into the effect, so it applies to the object's playback at once
          // without the regions being calculated again.
          if (effect_ != nullptr) effect_->View().inverse = Checked(kPlayInverse) ? 1 : 0;
          return 0;
        case kPreviousMarker: JumpToMarker(-1, (GetKeyState(VK_CONTROL) & 0x8000) != 0); return 0;
        case kNextMarker: JumpToMarker(1, (GetKeyState(VK_CONTROL) & 0x8000) != 0); return 0;
        case kToggleMarker: ToggleMarkerAtPlayPosition(); return 0;
        case kCopyToMarkers: CopyRegionToClickMarkers(); return 0;
        case kTutorialVideo: OnTutorialVideo(); return 0;
        default: break;
      }
      if (id == kRegionFftSize && HIWORD(wParam) == CBN_SELCHANGE) {
        if (CWnd* l = GetDlgItem(kRegionFftSize))
          ApplyRegionFftSize(RegionFftSizeFromIndex(static_cast<int>(l->SendMessage(CB_GETCURSEL))));
        return 0;
      }
      if (id == kScheme && HIWORD(wParam) == CBN_SELCHANGE) {
        ApplyDisplayScheme(static_cast<int>(GetDlgItem(kScheme)->SendMessage(CB_GETCURSEL)));
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

const char* const CDSP16::kNoVideoWindowText =
    "The tutorial video cannot be shown: restorix has no video window. Open the video file with a video player.";

// Looks for the entry in the installation's file first and in the skin's description only if that
// gave nothing. An empty result means that no video is named, and OnTutorialVideo then shows its
// message without a file.
std::string CDSP16::TutorialVideoFile() {
  constexpr const char* kKey = "TutorialVideoSpectralCleaning";
  const std::string install = rx::JoinPath(rx::platform::ProgramFolder(), "Install.cfg");
  std::string file = rx::platform::FileExists(install) ? rx::platform::GetProfileString(install, "Web", kKey, "") : "";
  if (file.empty()) file = rx::platform::GetProfileString(rx::GetSkinDescriptionPath(), "WEB", kKey, "");
  return file.substr(0, 259);
}

void CDSP16::OnTutorialVideo() {
  std::string text = kNoVideoWindowText;
  if (const std::string file = TutorialVideoFile(); !file.empty()) text += "\n\n" + file;
  (void)rx::ShowMessageText(text.c_str(), rx::mb::kIconInformation);
}

// The indices 0 to 3 give 256, 512, 1024 and 2048. An index of -1 from an empty selection counts
// as 0.
int32_t CDSP16::RegionFftSizeFromIndex(int index) { return 256 << std::clamp(index, 0, 3); }

// Without an effect only the view takes the new size.
void CDSP16::ApplyRegionFftSize(int32_t size) {
  view_.SetRegionFftSize(size);
  if (effect_ != nullptr) effect_->SetParameterValueById(44, static_cast<float>(size));
}

// Without a project the mixer's project is used, and if there is none the result is IDCANCEL. The
// dialog lives on this function's stack, so g_open must be cleared before it returns, or the hooks
// would reach a destroyed object.
int OpenSpectralCleaningDialog(rx::ProjektInfo* project) {
  if (project == nullptr) project = rx::GetMixerProjekt();
  if (project == nullptr) return IDCANCEL;
  CDSP16 dialog(project);
  g_open = &dialog;
  const int result = static_cast<int>(dialog.DoModal());
  g_open = nullptr;
  return result;
}

// Connects the dialog to the program: one hook opens it, the others report playback, cursor, range
// and project deletion. These stay installed while no dialog is open, which is why their targets
// test g_open.
void InstallSpectralCleaningDialog() {
  SetSpectralDesignerHook([](void* project) { return OpenSpectralCleaningDialog(static_cast<rx::ProjektInfo*>(project)); });
  rx::EditNotifyHooks& h = rx::GetEditNotifyHooks();
  h.spectralDesignerPlayState = [](rx::ProjektInfo* project, int code) {
    if (code == rx::kPlayStateStop) SpectralDesignerHooks::PlaybackStopped();
    if (code == rx::kPlayStateStart) SpectralDesignerHooks::PlaybackStarted(project);
  };
  h.spectralDesignerFollow = &SpectralDesignerHooks::CursorMoved;
  h.spectralDesignerShowRange = &SpectralDesignerHooks::ShowRange;
  rx::SetProjektDeletedHook(&SpectralDesignerHooks::ProjectDeleted);
}

// The counterpart of InstallSpectralCleaningDialog: each hook set there is set to null here, so a
// hook added there needs its line here too.
void RemoveSpectralCleaningDialog() {
  SetSpectralDesignerHook(nullptr);
  rx::EditNotifyHooks& h = rx::GetEditNotifyHooks();
  h.spectralDesignerPlayState = nullptr;
  h.spectralDesignerFollow = nullptr;
  h.spectralDesignerShowRange = nullptr;
  rx::SetProjektDeletedHook(nullptr);
}
