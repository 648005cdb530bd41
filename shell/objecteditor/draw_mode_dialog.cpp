/*
 * Runs the modal page on which two sets of display options are edited, and applies the result to
 * the settings and the open project windows. RunDisplayOptions registers the dialog template and
 * runs CDrawMode, which works on its own copies of sets 0 and 1, so Cancel only has to drop them.
 * After OK the copies go back to the global option words, the derived sets 2 and 3 are recomputed
 * from them, and the project is pointed at its set. Two tables tie control ids to option bits, and
 * the layout, the loading and the storing all walk them.
 */
#include "shell/objecteditor/draw_mode_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/core/lists.h"
#include "engine/core/runtime.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/frame/window_placement.h"
#include "shell/services/project_view.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"
#include "shell/view/object_handles.h"
#include "shell/view/section.h"

namespace rx {
namespace {

// One check box of the dialog: its bit in the object word (or the second
// word) and whether a ticked box clears the bit.
struct OptionBox {
  int id;
  uint32_t bit;
  const char* label;
  bool inverted;
  // Both words number their bits from 0x1, so the bit alone does not identify an option: 0x1
  // belongs to box 125 in the object word and to box 145 in the second word.
  bool second;
};
// One row here gives a box its place in the layout, its loading and its storing. The rows' order
// is also the order from top to bottom within each column.
constexpr OptionBox kBoxes[] = {
    {125, 0x1, "Draw wave shape", false, false},
    {126, 0x2, "Object name", false, false},
    {127, 0x4, "project name", false, false},
    {128, 0x8, "Group number", false, false},
    {kDrawModeBackgroundCheck, kDrawModeBackgroundBit, "Draw background", false, false},
    {148, 0x20, "Half wave shape", false, false},
    {138, 0x40, "Switch/Control", false, false},
    {242, 0x80, "Display Vertically", false, false},
    {298, 0x200, "Peak-meter", false, false},
    {244, 0x400, "Adapt pointer", false, false},
    {246, 0x800, "New object mode", false, false},
    {248, 0x1000, "Frame", false, false},
    {250, 0x2000, "Stereo in 2 wave shapes", false, false},
    {139, 0x4000, "Object characteristics", true, false},
    {252, 0x8000, "VIP edge scroll.", true, false},
    {141, 0x20000, "Object lock symbol", false, false},
    {499, 0x40000, "Motion/ndelay", false, false},
    {143, 0x80000, "Large object handles", false, false},
    {257, 0x800000, "Calculate Fades/Curves", true, false},
    {258, 0x4000000, "Multiple Cross-fades", false, false},
    {262, 0x8000000, "Handle for OffsetRatio", false, false},
    {254, 0x20000000, "No change in VIP size when zooming", false, false},
    {268, 0x40000000, "Arrangement Text", true, false},
    {270, 0x80000000u, "Draw while Move", true, false},
    {145, 0x1, "Audio Marker", false, true},
    {274, 0x2, "Frame curve", false, true},
    {4119, 0x4, "Grey out silent objects and tracks", false, true},
    {639, 0x8, "Vertical auto zoom", false, true},
    {147, 0x10, "Fade handles", false, true},
};
constexpr uint32_t kSwitchControl = 0x40, kPeakMeter = 0x200, kLargeHandles = 0x80000;
constexpr uint32_t kVerticalAutoZoom = 0x8;  // second word

// A choice of one among several: each button's bits in the object word
// (and the second word), none for the first.
struct Choice {
  int id;
  uint32_t bits, secondBits;
  const char* label;
};
// The first row carries no bits and is the fallback when no other row matches, so it has to stay
// first.
constexpr Choice kWaveShapes[] = {
    {3856, 0, 0, "Standard"}, {3857, 0x200000, 0, "only frame curve"}, {3858, 0x100000, 0, "Transparent"},
    {3859, 0x1000000, 0, "Encased"}};
// The last choice lives in the second word while the others are bits of the object word, so
// picking any colour has to rewrite its bits in both words.
constexpr Choice kColourChoices[] = {{256, 0, 0, "Default colour settings"},
                                     {266, 0x400000, 0, "Red/Blue alternating"},
                                     {264, 0x10000000, 0, "Comparisonics colour course"},
                                     {272, 0x2000000, 0, "Colour groups"},
                                     {276, 0, 0x20, "Track colours"}};
// Each mask is the union of the bits of its choices, for example 0x1300000 = 0x100000 + 0x200000 +
// 0x1000000. A new choice must be added to the mask too, or its bit would survive when another
// choice is stored.
constexpr uint32_t kWaveShapeMask = 0x1300000, kColourMask = 0x12400000, kColourSecondMask = 0x20;
constexpr int kTransparent = 3858, kRedBlue = 266;
// What the wave shape enables: shown only while it is drawn.
constexpr int kWaveShapeOptions[] = {148, 250, 257, 256, 266, 272, 276, 274, 4119, 264, 3856, 3857, 3858, 3859};
// These controls are created, loaded and stored like the others and are only hidden, so their bits
// pass through the dialog unchanged.
constexpr int kHiddenOptions[] = {145, 639, 147, 262};
constexpr int kThisPage = 662, kColourPage = 661;
constexpr unsigned kCmdColourSetup = 33815;
// Sets 0 and 1 are the ones edited; adding this base gives the derived partner, so 0 pairs with 2
// and 1 with 3.
constexpr int kDerivedSetBase = 2;
constexpr const char* kPlacement = "System";

bool Checked(HWND d, int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED; }
void SetCheck(HWND d, int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) {
  if (HWND c = ::GetDlgItem(d, id)) ::EnableWindow(c, on ? TRUE : FALSE);
}

void SetNumber(HWND d, int id, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
  ::SetDlgItemText(d, id, text);
}
// The number a field holds; false when it holds none.
bool ReadNumber(HWND d, int id, double* value) {
  // Only the start of the text has to be a number, so "250 ms" reads as 250. An empty field
  // converts nothing, and a number too large for a double sets errno; both return false. errno is
  // cleared first because strtod leaves an older value standing on success. *value is written even
  // on false, so callers must test the result first.
  const std::string text = ::GetDlgItemString(d, id);
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && errno == 0;
}

// Builds the layout from the option tables in dialog units and registers it under the id CDrawMode
// is constructed with, so it has to run before the dialog does.
void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Display / Object characteristics in virtual Projects", 420, 286);
  for (size_t i = 0; i < std::size(CColorSetup::kPageTabs); ++i)
    Push(t, CColorSetup::kPageTabs[i], CColorSetup::kPageTabTexts[i], static_cast<short>(6 + 50 * i), 4, 48, 14);
  Frame(t, 1175, 4, 22, 412, 20);
  Static(t, 1186, "Option set:", 10, 28, 44);
  Combo(t, kDrawModeSetSelector, 56, 26, 70, false, 40);
  Check(t, kDrawModeActiveCheck, "Active for this project", 136, 27, 110);
  Frame(t, 1176, 4, 46, 214, 212);
  Static(t, 1180, "Objects", 10, 48, 80);
  Frame(t, 1177, 222, 46, 194, 212);
  Static(t, 1181, "Arrangement", 228, 48, 80);
  // The object word's boxes in the left column, the rest in the right.
  short left = 60, right = 60;
  for (const OptionBox& b : kBoxes) {
    // Low bits of the object word go left. The two track control options are the exception: their
    // bits lie in the low range, but they are listed with the arrangement's options on the right.
    const bool objectColumn = !b.second && b.bit <= 0x2000 && b.bit != kSwitchControl && b.bit != kPeakMeter;
    if (objectColumn) {
      Check(t, b.id, b.label, 10, left, 190);
      left = static_cast<short>(left + 11);
    } else {
      Check(t, b.id, b.label, 228, right, 184);
      right = static_cast<short>(right + 11);
    }
  }
  Static(t, 1182, "Wave shape", 10, left, 80);
  left = static_cast<short>(left + 11);
  bool first = true;
  for (const Choice& c : kWaveShapes) {
    Radio(t, c.id, c.label, 14, left, 90, first);
    first = false;
    left = static_cast<short>(left + 10);
  }
  // The colours stand beside the wave shapes. `left` has moved by 11 for the heading and 4 x 10
  // for the radio buttons, so 51 back is the heading's row and 40 back the first button's. Another
  // wave shape would need both numbers raised by 10.
  Static(t, 1183, "Colours", 100, static_cast<short>(left - 51), 80);
  short y = static_cast<short>(left - 40);
  first = true;
  for (const Choice& c : kColourChoices) {
    Radio(t, c.id, c.label, 100, y, 116, first);
    first = false;
    y = static_cast<short>(y + 10);
  }
  Frame(t, 1178, 4, 262, 412, 20);
  Static(t, 1184, "Click time before a move (ms):", 10, 268, 110);
  Edit(t, kDrawModeThresholdEdit, 120, 266, 40);
  Static(t, 1185, "Colour segments (ms):", 170, 268, 80);
  Edit(t, kDrawModeSegmentEdit, 250, 266, 40);
  // The button row starts at 288, below the 286 the frame was made with, so the height is raised
  // to hold it.
  t.cy = 306;
  Push(t, IDOK, "OK", 254, 288, 50);
  Push(t, IDCANCEL, "Cancel", 308, 288, 50);
  Push(t, 57670, "&Help", 362, 288, 50);
  Register(kDrawModeDialog, std::move(t));
}

// Folds a derived set onto the one it came from: 2 gives 0 and 3 gives 1. Without a project the
// result is -1, which equals neither set; the dialog then opens on set 1 with the "active" box
// unticked and disabled.
int ActiveSetOf(const ProjektInfo* p) {
  if (p == nullptr) return -1;
  const int set = p->pi_ViewOptionSet > 1 ? p->pi_ViewOptionSet - kDerivedSetBase : p->pi_ViewOptionSet;
  return set == 0 ? 0 : 1;
}

// Only two thresholds are stored, so a derived set shares that of its source by parity: sets 0 and
// 2 use the first, 1 and 3 the second. The result is a reference into the settings, and assigning
// to it changes them.
int32_t& ThresholdOf(int set) {
  ProgramSettings& s = Settings();
  return set % 2 == 0 ? s.MoveThresholdMillis1 : s.MoveThresholdMillis2;
}

}  // namespace

// ---- the sets ---------------------------------------------------------------------------

ViewOptionSet GetViewOptionSet(int set) {
  // The number indexes the word arrays directly, so one out of range is held to 0..3 instead of
  // reading past them.
  set = std::clamp(set, 0, 3);
  return {ViewOptionWords()[set], ViewOptionWords2()[set], ThresholdOf(set)};
}

void PutViewOptionSet(int set, const ViewOptionSet& o) {
  set = std::clamp(set, 0, 3);
  ViewOptionWords()[set] = o.objectWord;
  ViewOptionWords2()[set] = o.secondWord;
  // A derived set has no threshold of its own; writing one here would overwrite that of set 0 or
  // 1.
  if (set < kDerivedSetBase) ThresholdOf(set) = o.moveThreshold;
}

// Rebuilds sets 2 and 3 from 0 and 1, and so has to run again whenever either of those changes.
// Edits made directly to a derived set do not last.
void DeriveSpecialViewOptionSets() {
  for (int set = 0; set < kDerivedSetBase; ++set) {
    ViewOptionSet o = GetViewOptionSet(set);
    // The first mask names the options taken over from the source set, the second those forced on.
    // Forcing 0x4000 and 0x40000000 turns their options off, since both are inverted: the bit set
    // means the box is unticked. 0x80000 is in neither mask, so large handles are not carried
    // over.
    o.objectWord = (o.objectWord & 0x1244B400u) | 0x60014001u;
    // Only the frame curve option survives from the second word; vertical auto zoom and track
    // colours are cleared with the rest.
    o.secondWord &= 0x2;
    PutViewOptionSet(set + kDerivedSetBase, o);
  }
}

// Caches a handle size for each of the four sets from its large handles bit: 8 x 10 when set, else
// 5 x 7. The cache does not follow the option words by itself and has to be recomputed after they
// change.
void ComputeHandleMetrics() {
  for (int set = 0; set < 4; ++set) {
    const bool large = (ViewOptionWords()[set] & kLargeHandles) != 0;
    ViewHandleWidths()[set] = large ? 8 : 5;
    ViewHandleHeights()[set] = large ? 10 : 7;
  }
}

// Accepts an edited or a derived number and reduces it to 0 or 1; the project's own wave view flag
// then decides whether the derived partner is used. Asking for 3 on a project without the flag
// gives 1, asking for 0 on one with it gives 2.
void SetViewOptionSet(ProjektInfo* p, int set) {
  if (p == nullptr) return;
  if (set > 1) set -= kDerivedSetBase;
  set = std::clamp(set, 0, 1);
  const int old = std::clamp(p->pi_ViewOptionSet, 0, 3);
  const int next = set + ((p->pi_Flags & kPiWaveView) != 0 ? kDerivedSetBase : 0);
  // Compared before the new number is stored, while the old set is still known. The view is
  // refitted only when auto zoom differs between the two sets, as when a set that has it gives way
  // to a derived one, where the bit is cleared.
  if (((ViewOptionWords2()[old] ^ ViewOptionWords2()[next]) & kVerticalAutoZoom) != 0) ShowAllVertically(p);
  p->pi_ViewOptionSet = next;
}

// ---- the dialog -------------------------------------------------------------------------

CDrawMode::CDrawMode(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kDrawModeDialog, parent, BDF_PROGRAM_DEFAULT),
      segmentMs(ColourIntervalMs()),
      editedSet(ActiveSetOf(project) == 0 ? 0 : 1),
      activeSet(ActiveSetOf(project)),
      sets{GetViewOptionSet(0), GetViewOptionSet(1)},
      project_(project) {}

// Fills the controls from one set without changing it. Callers follow it with EnableDependents,
// which reads the boxes set here.
void CDrawMode::LoadDisplayOptionControls(const ViewOptionSet& o) {
  HWND d = GetSafeHwnd();
  for (const OptionBox& b : kBoxes) {
    const bool on = ((b.second ? o.secondWord : o.objectWord) & b.bit) != 0;
    // An inverted box shows the opposite of its bit: with 0x4000 set, `on` is true and box 139 is
    // unticked.
    SetCheck(d, b.id, on != b.inverted);
  }
  // Ticks exactly one button of a group. Bits in the object word must match the whole masked
  // value, so a mix of two choices such as 0x300000 matches neither and falls back to the first.
  // Where several rows match, the last wins: track colours prevail over a colour bit that is also
  // set.
  const auto pick = [&](const Choice* first, const Choice* last, uint32_t mask, uint32_t secondMask) {
    const Choice* chosen = first;
    for (const Choice* c = first; c != last; ++c) {
      SetCheck(d, c->id, false);
      if ((c->bits != 0 && (o.objectWord & mask) == c->bits) || (c->secondBits != 0 && (o.secondWord & secondMask) != 0))
        chosen = c;
    }
    SetCheck(d, chosen->id, true);
  };
  pick(std::begin(kWaveShapes), std::end(kWaveShapes), kWaveShapeMask, 0);
  pick(std::begin(kColourChoices), std::end(kColourChoices), kColourMask, kColourSecondMask);
  SetNumber(d, kDrawModeThresholdEdit, o.moveThreshold);
}

// Writes the controls over an existing set rather than building a new one, so bits without a
// control, such as 0x10000, and fields that cannot be read keep their values.
void CDrawMode::StoreDisplayOptionControls(ViewOptionSet* o) const {
  HWND d = GetSafeHwnd();
  for (const OptionBox& b : kBoxes) {
    // A control the layout lacks keeps the stored option.
    if (::GetDlgItem(d, b.id) == nullptr) continue;
    uint32_t& word = b.second ? o->secondWord : o->objectWord;
    const bool on = Checked(d, b.id) != b.inverted;
    word = on ? word | b.bit : word & ~b.bit;
  }
  // No meters without the track controls that hold them.
  if ((o->objectWord & kSwitchControl) == 0) o->objectWord &= ~kPeakMeter;
  for (const Choice& c : kWaveShapes) {
    // The whole group is cleared before the chosen bits go in, because the choices exclude each
    // other. With no button ticked the stored shape stays.
    if (Checked(d, c.id)) o->objectWord = (o->objectWord & ~kWaveShapeMask) | c.bits;
  }
  for (const Choice& c : kColourChoices) {
    if (!Checked(d, c.id)) continue;
    o->objectWord = (o->objectWord & ~kColourMask) | c.bits;
    o->secondWord = (o->secondWord & ~kColourSecondMask) | c.secondBits;
  }
  double threshold = 0;
  // The value is held to 0..10000 ms and then cut to a whole number, so 12.7 becomes 12 and -5
  // becomes 0.
  if (ReadNumber(d, kDrawModeThresholdEdit, &threshold)) o->moveThreshold = static_cast<int32_t>(std::clamp(threshold, 0.0, 10000.0));
}

// Disabling a control does not untick it, so wave options chosen earlier are still stored while
// the wave shape is off and are there again when it comes back.
void CDrawMode::EnableDependents() {
  HWND d = GetSafeHwnd();
  Enable(d, 298, Checked(d, 138));
  const bool wave = Checked(d, 125);
  for (int id : kWaveShapeOptions) Enable(d, id, wave);
  Enable(d, 262, false);
}

void CDrawMode::ShowActive() {
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kDrawModeSetSelector, CB_SETCURSEL, static_cast<WPARAM>(editedSet), 0);
  // The tick says whether the set being edited is also the project's, so it has to be refreshed
  // when either of the two changes.
  SetCheck(d, kDrawModeActiveCheck, activeSet == editedSet);
  Enable(d, kDrawModeActiveCheck, project_ != nullptr);
}

BOOL CDrawMode::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  (void)RestoreWindowPlacement(this, kPlacement, false, false);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    (void)tabs_[i].Attach(CColorSetup::kPageTabs[i], this, ButtonFaceColour(), 0, 0xA0A0A0,
                          ::GetSystemMetrics(SM_CXEDGE), true, CColorSetup::kPageTabs[i] == kThisPage);
  }
  AttachDialogButton(ok_, IDOK, this);
  AttachDialogButton(cancel_, IDCANCEL, this);
  AttachDialogButton(help_, 57670, this);
  // The entries must exist before ShowActive selects one by index; their positions are the set
  // numbers.
  for (const char* name : {"Option set 1", "Option set 2"}) {
    ::SendDlgItemMessage(d, kDrawModeSetSelector, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  for (int id : kHiddenOptions) {
    if (HWND c = ::GetDlgItem(d, id)) ::ShowWindow(c, SW_HIDE);
  }
  LoadDisplayOptionControls(sets[static_cast<size_t>(editedSet)]);
  SetNumber(d, kDrawModeSegmentEdit, segmentMs);
  ShowActive();
  EnableDependents();
  (void)CenterWindowOnScreen(this);
  return TRUE;
}

BOOL CDrawMode::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  switch (id) {
    case 125:
    case 138:
      EnableDependents();
      return TRUE;
    case kTransparent:
      // A transparent wave shows the objects' colours alternating.
      for (const Choice& c : kColourChoices) SetCheck(d, c.id, c.id == kRedBlue);
      return TRUE;
    case kDrawModeSetSelector: {
      if (code != CBN_SELCHANGE) return TRUE;
      const int chosen = static_cast<int>(::SendDlgItemMessage(d, kDrawModeSetSelector, CB_GETCURSEL, 0, 0));
      // CB_GETCURSEL gives -1 when nothing is selected, which must not become an index into
      // `sets`.
      if (chosen != 0 && chosen != 1) return TRUE;
      // The controls show one set at a time. They are stored into the old set before `editedSet`
      // moves on; otherwise the edits made to it would be lost or land in the other one.
      StoreDisplayOptionControls(&sets[static_cast<size_t>(editedSet)]);
      editedSet = chosen;
      LoadDisplayOptionControls(sets[static_cast<size_t>(editedSet)]);
      ShowActive();
      EnableDependents();
      return TRUE;
    }
    case kDrawModeActiveCheck:
      // One of the two sets is always active for a project, so unticking the box hands it the
      // other: while set 0 is edited, activeSet becomes 1.
      if (project_ != nullptr) activeSet = Checked(d, kDrawModeActiveCheck) ? editedSet : 1 - editedSet;
      ShowActive();
      return TRUE;
    case kThisPage:
      return TRUE;
    default:
      break;
  }
  const unsigned page = id == kColourPage ? kCmdColourSetup : CColorSetup::PageCommand(id);
  if (page != 0 && id != kThisPage) {
    // Going to another settings page ends this one as OK does, so its edits are kept. The command
    // is only remembered here; RunDisplayOptions posts it once the dialog has closed.
    followUp = page;
    SaveWindowPlacement(this, kPlacement);
    OnOK();
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

// Collects the set on screen, the other one having been stored when the selector left it. Nothing
// reaches the global options yet; that happens in RunDisplayOptions after the modal loop ends.
void CDrawMode::OnOK() {
  HWND d = GetSafeHwnd();
  StoreDisplayOptionControls(&sets[static_cast<size_t>(editedSet)]);
  double typed = 0;
  // Text that holds no number keeps the length; any number is held to the bounds.
  if (ReadNumber(d, kDrawModeSegmentEdit, &typed)) segmentMs = static_cast<int32_t>(std::clamp(typed, 10.0, 10000.0));
  SaveWindowPlacement(this, kPlacement);
  EndDialog(IDOK);
}

BOOL RunDisplayOptions(ProjektInfo* project) {
  RegisterStandardControls();
  RegisterTemplate();
  CDrawMode dialog(project, AfxGetMainWnd());
  int result = IDCANCEL;
  {
    // The inner block ends the guard before the results are applied and the windows are refreshed.
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
  }
  if (result == IDOK) {
    // Has to be worked out before the two Put calls, which overwrite the stored words it compares
    // with.
    const bool zoomChanged = ((GetViewOptionSet(0).secondWord ^ dialog.sets[0].secondWord) & kVerticalAutoZoom) != 0 ||
                             ((GetViewOptionSet(1).secondWord ^ dialog.sets[1].secondWord) & kVerticalAutoZoom) != 0;
    PutViewOptionSet(0, dialog.sets[0]);
    PutViewOptionSet(1, dialog.sets[1]);
    ComputeHandleMetrics();
    DeriveSpecialViewOptionSets();
    // Comes after the derived sets are rebuilt, since a project in wave view is switched to one of
    // those and its auto zoom bit is read there.
    if (project != nullptr) SetViewOptionSet(project, dialog.activeSet);
    // Compared before the new interval is stored; afterwards the two values would no longer show a
    // change.
    const bool changed = dialog.segmentMs != ColourIntervalMs();
    SetColourIntervalMs(dialog.segmentMs);
    // Data of another length no longer fits: all of it is made anew.
    if (IsColourWaveformOn()) UpdateAllColourData(changed);
    if (SysBase != nullptr) {
      // The option words are shared, so every project in both lists is refreshed, not only the one
      // the dialog was opened for. Only arrangements are refitted vertically.
      for (ListHeader* list : {&SysBase->sb_PLProjekts, &SysBase->sb_Projekts}) {
        for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
          if (zoomChanged && p->pi_Kind == kProjektVirtual) ShowAllVertically(p);
          (void)RefreshProjectWindow(p, 3);
        }
      }
    }
  }
  // Another settings page opens after this one is gone.
  if (dialog.followUp != 0) {
    // Posted rather than sent, so the frame handles the command from its message loop after this
    // function has returned and the dialog object is gone.
    if (CWnd* frame = AfxGetMainWnd(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
      (void)::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, dialog.followUp, 0);
  }
  return result == IDOK ? TRUE : FALSE;
}

}  // namespace rx
