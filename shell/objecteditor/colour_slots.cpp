/*
 * Lets the user edit the program's colours in a dialog and puts them in force while it is open.
 * ShowColorSetup registers the template, copies the settings into working and lastSetup, runs the
 * dialog, then stores or takes back the result. In between, choices, resets and loaded files go
 * straight into Settings().Colours, with working as the dialog's copy for the buttons and applied
 * telling whether Cancel has something to undo. Code that changes the settings directly must read
 * working back and repaint, or the next choice would write old colours over the new ones.
 */
#include "shell/objecteditor/colour_slots.h"

#include <filesystem>
#include <initializer_list>
#include <utility>
#include <system_error>

#include "engine/core/failure.h"
#include "engine/edit/object_walk.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/filedialogs.h"
#include "guikit/controls/dialog_colours.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/frame/analyser_commands.h"
#include "shell/frame/colour_commands.h"
#include "shell/frame/window_placement.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"
#include "shell/view/popup_builders.h"

namespace rx {

namespace {

constexpr uint32_t kSystemInterfaceColours = 0x40000000;  // of Flags4
constexpr uint32_t kToolkitOptionOff = 0x20000000;        // of Flags6
constexpr const char* kPlacementName = "System";
// Filling the list and reading the choice both use this text, which is how the entry that names no
// file is recognised.
constexpr const char* kBlankEntry = " ";
constexpr const char* kResetPopup = "POPUP_COLOR_RESET";

// Indexed by slot number, the same index that picks the member in kColourSlots, the button in
// slotButtons_ and the control id kFirstSlot + slot. Reordering one of them alone would put a
// label beside another slot's colour.
constexpr const char* kSlotNames[kColourSlotCount] = {
    "Sample waveform", "Sample envelope", "Object background, top", "Object background, bottom",
    "Selected object, top", "Selected object, bottom", "Arrangement background, top",
    "Arrangement background, bottom", "Arrangement, transparent", "Crossfade editor background",
    "Crossfade areas", "Volume curve", "Pan curve", "Grid", "Visualisation foreground",
    "Visualisation background", "Visualisation grid", "Time display foreground", "Time display background",
    "Visualisation peak, top", "Visualisation peak, middle", "Visualisation peak, bottom",
};

constexpr int kTitleLoadColours = 20008, kFilterColourFiles = 20009, kTitleSaveColours = 20010;
constexpr uint32_t kSaveDialog = 0x1;
constexpr const char* kColourFileExtension = ".col";
constexpr const char* kDefaultColourFile = "colors.col";

// The slots by group, each group in a titled frame: objects, arrangement,
// visualisation, time display.
struct SlotGroup {
  int title, frame;
  const char* text;
  short x, y;
  std::initializer_list<int> slots;
};
// Each index from 0 to 21 stands in exactly one group; a slot left out would get no button in the
// template, though OnInitDialog still tries to attach one. Visualisation jumps from 16 to 19
// because 17 and 18 belong to the time display.
const SlotGroup kSlotGroups[] = {
    {1184, 1188, "Objects", 8, 4, {0, 1, 2, 3, 4, 5}},
    {1185, 1189, "Arrangement", 184, 4, {6, 7, 8, 9, 10, 11, 12, 13}},
    {1186, 1190, "Visualisation", 8, 100, {14, 15, 16, 19, 20, 21}},
    {1187, 1191, "Time display", 184, 126, {17, 18}},
};
constexpr short kGroupWidth = 172, kRowHeight = 13;

// The labels a hidden slot takes with it.
int SlotLabel(int slot) {
  switch (CColorSetup::kFirstSlot + slot) {
    case CColorSetup::kCrossfadeSlot: return CColorSetup::kSpareLabel;
    case 727: return CColorSetup::kObjectBottomLabel;
    case 729: return CColorSetup::kSelectedBottomLabel;
    default: return -1;
  }
}

void RegisterTemplate() {
  using namespace dlgt;
  // Has to be registered before the dialog is run, since CColorSetup names its template by
  // kColourSetupDialog alone.
  DialogTemplate t = dlgt::Frame("Color settings", 364, 298);
  // The check box and the buttons come first: the dialog gives its first
  // item the focus, and a colour button with the focus would be made the
  // default button and lose the drawing of its colour.
  Check(t, CColorSetup::kAutomaticColours, "Automatic sample colours", 16, 206, 150);
  Push(t, CColorSetup::kApply, "&Apply", 12, 256, 32);
  Push(t, CColorSetup::kRestoreLast, "Restore &Last Setup", 46, 256, 88);
  Push(t, CColorSetup::kRestoreOriginal, "Restore &Original Setup", 136, 256, 104);
  Push(t, CColorSetup::kHelp, "&Help", 242, 256, 32);
  Push(t, IDOK, "OK", 276, 256, 36);
  Push(t, IDCANCEL, "Cancel", 314, 256, 36);
  Combo(t, CColorSetup::kColourFiles, 192, 206, 120);
  Push(t, CColorSetup::kDeleteColourFile, "Delete", 316, 205, 36);
  Push(t, CColorSetup::kLoad, "&Load", 192, 224, 40);
  Push(t, CColorSetup::kSave, "&Save", 236, 224, 40);
  Check(t, CColorSetup::kSystemColours, "System colours for the interface", 16, 220, 150);
  Check(t, CColorSetup::kToolkitOption, "Skinned dialog controls", 16, 234, 150);
  // The settings pages' tabs, this page's own pressed.
  for (size_t i = 0; i < std::size(CColorSetup::kPageTabs); ++i)
    Push(t, CColorSetup::kPageTabs[i], CColorSetup::kPageTabTexts[i], static_cast<short>(6 + 44 * i), 278, 42, 14);
  // Positions follow from the group's corner. Objects starts at y 4, so its rows lie at 16, 29 and
  // so on up to 81. Adding a slot moves nothing else: the group below has a fixed y and must be
  // shifted by hand.
  for (const SlotGroup& g : kSlotGroups) {
    Static(t, g.title, g.text, static_cast<short>(g.x + 6), g.y, 80);
    int row = 0;
    for (const int slot : g.slots) {
      const short y = static_cast<short>(g.y + 12 + kRowHeight * row++);
      Static(t, SlotLabel(slot), kSlotNames[slot], static_cast<short>(g.x + 8), static_cast<short>(y + 2), 118);
      Push(t, CColorSetup::kFirstSlot + slot, "", static_cast<short>(g.x + 130), y, 30, 11);
    }
    // The frame starts 4 below the title's top, so that the title sits on its upper edge. Objects
    // with six slots gets 12 + 13 * 6 = 90 units, from 8 to 98, just above Visualisation at 100;
    // Arrangement with eight gets 116 and ends at 124, above Time display at 126.
    Frame(t, g.frame, g.x, static_cast<short>(g.y + 4), kGroupWidth,
          static_cast<short>(12 + kRowHeight * static_cast<int>(g.slots.size())));
  }
  Static(t, 1196, "Interface", 14, 194, 60);
  Frame(t, 1195, 8, 198, kGroupWidth, 50);
  Static(t, 1193, "Colour files", 190, 194, 60);
  Frame(t, 1194, 184, 198, kGroupWidth, 50);
  Frame(t, 1192, 8, 250, 348, 24);
  Register(kColourSetupDialog, std::move(t));
}

void RedrawColourViews() {
  RedrawAllProjects();
  // The big time display does not exist in this version; the analysers
  // take their colours again.
  ApplyActiveAnalyser(1);
}

}  // namespace

// kColourSlots holds pointers to members of ColourSet, so a slot number reaches its field without
// a switch.
ColorSlots ReadColorSlots() {
  ColorSlots slots{};
  const ColourSet& c = Settings().Colours;
  for (int i = 0; i < kColourSlotCount; ++i) slots[i] = c.*kColourSlots[i];
  return slots;
}

void ApplyColorSlots(const ColorSlots& slots) {
  ColourSet& c = Settings().Colours;
  // Both must be noted before the loop overwrites them, because ApplyDefaultObjectColours is given
  // the colours that were in force until now; read later, they would equal the new ones.
  const uint32_t oldSample = c.ForeGround, oldBackground = c.BackGround;
  for (int i = 0; i < kColourSlotCount; ++i) c.*kColourSlots[i] = slots[i];
  ApplyDefaultObjectColours(oldSample, oldBackground);
  RedrawColourViews();
}

// 0xFFFFFFFF marks a slot without a colour yet. ShowColorSetup replaces both sets before the
// dialog opens, and OnCommand offers black for a slot that still holds the mark.
CColorSetup::CColorSetup(CWnd* parent) : CBeautyDialog(kColourSetupDialog, parent, BDF_PROGRAM_DEFAULT) {
  working.fill(0xFFFFFFFF);
  lastSetup.fill(0xFFFFFFFF);
}

// The button answers the query from its own member, so the state it reports does not depend on
// what the base class keeps.
LRESULT CPageTabButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == BM_GETCHECK) return checked ? BST_CHECKED : BST_UNCHECKED;
  return CColorButton::WindowProc(msg, wParam, lParam);
}

// Expects working and automaticColours to be filled in already: the slot buttons take their
// colours and the box its state from them here.
BOOL CColorSetup::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  // Hidden, but still part of working and of the loop below, so that applying the set writes this
  // slot's present colour back instead of skipping it.
  for (const int id : {static_cast<int>(kCrossfadeSlot), static_cast<int>(kSpareLabel)})
    if (HWND item = ::GetDlgItem(GetSafeHwnd(), id)) ::ShowWindow(item, SW_HIDE);
  for (int i = 0; i < kColourSlotCount; ++i)
    (void)slotButtons_[i].Attach(kFirstSlot + i, this, working[i], 0x000000, 0xA0A0A0, 1);
  AttachDialogButton(apply_, kApply, this);
  AttachDialogButton(restoreLast_, kRestoreLast, this);
  AttachDialogButton(restoreOriginal_, kRestoreOriginal, this);
  AttachDialogButton(load_, kLoad, this);
  AttachDialogButton(save_, kSave, this);
  AttachDialogButton(delete_, kDeleteColourFile, this);
  AttachDialogButton(ok_, IDOK, this);
  AttachDialogButton(cancel_, IDCANCEL, this);
  AttachDialogButton(help_, kHelp, this);
  // The last argument is true for this page's own tab alone, which therefore appears pressed.
  for (size_t i = 0; i < tabs_.size(); ++i)
    (void)tabs_[i].Attach(kPageTabs[i], this, ButtonFaceColour(), 0, 0xA0A0A0, ::GetSystemMetrics(SM_CXEDGE), true,
                          kPageTabs[i] == kThisPage);
  for (size_t i = 0; i < frames_.size(); ++i) (void)frames_[i].Attach(kGroupFrames[i], this, kFrameEtched);
  ::CheckDlgButton(GetSafeHwnd(), kAutomaticColours, automaticColours ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(GetSafeHwnd(), kSystemColours, SettingsFlag(4, kSystemInterfaceColours) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(GetSafeHwnd(), kToolkitOption, SettingsFlag(6, kToolkitOptionOff) ? BST_UNCHECKED : BST_CHECKED);
  FillColourFiles();
  (void)RestoreWindowPlacement(this, kPlacementName, false, false);
  return TRUE;
}

// Translates a tab into the main window's command for that settings page. 0 means the id is no
// such tab, and OnCommand then leaves it to the base class.
unsigned CColorSetup::PageCommand(int tabButton) {
  static constexpr std::pair<int, unsigned> kPages[] = {{662, 32948}, {658, 33816}, {657, 33879}, {663, 33880},
                                                        {660, 32808}, {659, 33521}, {664, 39820}};
  for (const auto& [button, command] : kPages)
    if (button == tabButton) return command;
  return 0;
}

void CColorSetup::FillColourFiles() {
  const HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kColourFiles, CB_RESETCONTENT, 0, 0);
  // The list is emptied first because its entries' data are read as pointers to strings; no entry
  // may outlive the names deleted here.
  DeleteArrayElements(&colourFileNames_);
  ::SendDlgItemMessage(d, kColourFiles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kBlankEntry));
  (void)CollectPresetFiles(d, kColourFiles, kColourFileExtension, &colourFileNames_, "");
}

namespace {

// The file of the chosen entry: the stored name behind a translated text,
// else the text itself. Empty for no entry or the blank one.
std::string ChosenColourFile(HWND d, int list) {
  // Without a selection the message gives CB_ERR, which is -1, and the result is empty like that
  // of the blank entry.
  const int sel = static_cast<int>(::SendDlgItemMessage(d, list, CB_GETCURSEL, 0, 0));
  if (sel < 0) return {};
  char text[260] = {};
  ::SendDlgItemMessage(d, list, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
  if (std::string(text) == kBlankEntry) return {};
  const auto* stored = reinterpret_cast<const std::string*>(::SendDlgItemMessage(d, list, CB_GETITEMDATA, sel, 0));
  // Item data can be null, or CB_ERR when the query fails; neither may be followed as a pointer,
  // so both fall back on the text shown. An entry "dark" without a stored name becomes the preset
  // folder followed by "dark.col".
  const std::string name = stored != nullptr && stored != reinterpret_cast<const std::string*>(CB_ERR) && !stored->empty()
                               ? *stored
                               : std::string(text);
  return GetPresetFolder("") + name + kColourFileExtension;
}

}  // namespace

void CColorSetup::LoadChosenColourFile() {
  const std::string path = ChosenColourFile(GetSafeHwnd(), kColourFiles);
  if (!path.empty()) TakeColoursFrom(path);
}

void CColorSetup::DeleteChosenColourFile() {
  const std::string path = ChosenColourFile(GetSafeHwnd(), kColourFiles);
  if (path.empty()) return;
  (void)DeleteChosenPreset(GetSafeHwnd(), kColourFiles, [&](const std::string&) { return path; });
  FillColourFiles();
  Invalidate(TRUE);
}

// Copies working into the buttons' faces, so it has to follow each change of working. A button
// without a window still gets its colour but is not invalidated.
void CColorSetup::RepaintSlots() {
  for (int i = 0; i < kColourSlotCount; ++i) {
    slotButtons_[i].faceColour = working[i];
    if (slotButtons_[i].GetSafeHwnd() != nullptr) ::InvalidateRect(slotButtons_[i].GetSafeHwnd(), nullptr, TRUE);
  }
}

// Slot buttons are recognised by their id range before the switch. Ids that neither the switch nor
// PageCommand knows go to the base class.
BOOL CColorSetup::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id >= kFirstSlot && id <= kLastSlot) {
    // A reference, so the assignment below changes working itself; colour is a separate copy, and
    // a cancelled choice leaves the slot as it was.
    uint32_t& slot = working[id - kFirstSlot];
    uint32_t colour = slot == 0xFFFFFFFF ? 0 : slot;
    if (ChooseColour(&colour)) {
      slot = colour;
      RepaintSlots();
      // Each choice shows at once, as with Apply.
      ApplyColorSlots(working);
      applied = true;
    }
    return TRUE;
  }
  switch (id) {
    case kApply:
      ApplyColorSlots(working);
      applied = true;
      return TRUE;
    case kRestoreLast:
    case kRestoreLastItem:
      // Afterwards the settings hold the colours from the opening of the dialog again, so applied
      // goes back to false and Cancel has nothing left to undo.
      ApplyColorSlots(lastSetup);
      working = ReadColorSlots();
      RepaintSlots();
      applied = false;
      return TRUE;
    // The popup offers the last setup (42065) and the defaults (42066);
    // without it the defaults are what "original" means.
    case kRestoreOriginal:
      if (!ShowPopupMenu(kResetPopup, -1, -1, TPM_LEFTBUTTON, this)) ResetColours();
      return TRUE;
    case kResetColours: ResetColours(); return TRUE;
    case kDefaultColoursToObjects:
      if (ProjektInfo* mixed = GetMixerProjekt()) {
        const ColourSet& c = Settings().Colours;
        bool changed = false;
        objectwalk::ForEachObjectOf(mixed, false, [&](ProjektInfo*, PlayListEntry* o, bool) {
          // The comparison has to come before the two assignments, after which nothing would
          // differ. Once changed is true the comparison is skipped, but the colours are still
          // written to the remaining objects.
          changed = changed || o->ple_Colour1 != c.ForeGround || o->ple_Colour != c.BackGround;
          o->ple_Colour1 = c.ForeGround;
          o->ple_Colour = c.BackGround;
        });
        // The colours are saved with the arrangement: closing it must ask.
        if (changed) ++mixed->pi_ChangeCount;
        (void)RefreshProjectWindow(mixed, 1);
      }
      return TRUE;
    case kLoad: LoadColourFile(); return TRUE;
    case kSave: SaveColourFile(); return TRUE;
    case kColourFiles:
      // The box sends other notifications too, such as opening its list; loading on those would
      // overwrite the user's colours without a choice.
      if (HIWORD(wParam) == CBN_SELCHANGE) LoadChosenColourFile();
      return TRUE;
    case kDeleteColourFile: DeleteChosenColourFile(); return TRUE;
    case kSystemColours:
      // Written on the click itself, not at OK, and not part of what ShowColorSetup restores after
      // Cancel.
      SetSettingsFlagBits(4, kSystemInterfaceColours, ::IsDlgButtonChecked(GetSafeHwnd(), kSystemColours) == BST_CHECKED);
      return TRUE;
    case kToolkitOption:
      // The bit means off while the box means on, hence the reversed test: a checked box clears
      // the bit.
      SetSettingsFlagBits(6, kToolkitOptionOff, ::IsDlgButtonChecked(GetSafeHwnd(), kToolkitOption) != BST_CHECKED);
      return TRUE;
    // Caught here so that a click on the tab of the page already open does not close the dialog.
    case kThisPage: return TRUE;
    default:
      if (const unsigned page = PageCommand(id); page != 0) {
        // Changing pages counts as OK: the colours are kept and the dialog closes. The command
        // waits in followUp until ShowColorSetup has finished with the settings.
        followUp = page;
        SaveWindowPlacement(this, kPlacementName);
        OnOK();
        return TRUE;
      }
      return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

void CColorSetup::ResetColours() {
  ColourSet& c = Settings().Colours;
  // Taken before the defaults overwrite them, for the call to ApplyDefaultObjectColours below.
  const uint32_t oldSample = c.ForeGround, oldBackground = c.BackGround;
  RestoreDefaultColours(c);
  // The defaults come with the automatic sample colours on: the box shows
  // them so, and OK stores the box (Cancel keeps the setting as it was).
  automaticColours = true;
  ::CheckDlgButton(GetSafeHwnd(), kAutomaticColours, BST_CHECKED);
  ApplyDefaultObjectColours(oldSample, oldBackground);
  RedrawColourViews();
  working = ReadColorSlots();
  RepaintSlots();
  applied = true;
}

LRESULT CColorSetup::OnCtlColor(HDC dc, HWND control) const {
  return reinterpret_cast<LRESULT>(PlainControlColours(dc, GetSafeHwnd(), control, kGroupTitles));
}

// The WM_CTLCOLOR messages have consecutive numbers, so two comparisons cover the whole family.
// They carry the device context in wParam and the control's window in lParam, and their result is
// the background brush.
LRESULT CColorSetup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // List boxes keep the class library's colours.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && msg != WM_CTLCOLORLISTBOX)
    return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// A dot counts as an extension only after the last slash: "sets.v2/mine" becomes
// "sets.v2/mine.col", while "mine.txt" becomes "mine.col". A name such as "dark.blue" therefore
// loses its last part and ends as "dark.col".
std::string ColourFilePath(const std::string& chosen) {
  const size_t slash = chosen.find_last_of("/\\");
  const size_t dot = chosen.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? chosen.substr(0, dot) : chosen) + kColourFileExtension;
}

void CColorSetup::LoadColourFile() {
  std::string folder = GetPresetFolder(""), name = kDefaultColourFile, chosen;
  if (ShowFileDialog(kTitleLoadColours, folder, name, "", kFilterColourFiles, 0, nullptr, &chosen) != 1 ||
      chosen.empty())
    return;
  TakeColoursFrom(ColourFilePath(chosen));
}

void CColorSetup::TakeColoursFrom(const std::string& path) {
  // Keys the file does not have keep their colours.
  ColourSet& c = Settings().Colours;
  const uint32_t oldSample = c.ForeGround, oldBackground = c.BackGround;
  // Reads straight into the settings in force, which is why working is read back from them below
  // and applied is set, so that Cancel can return to lastSetup.
  ReadColorSettings(c, path);
  ApplyDefaultObjectColours(oldSample, oldBackground);
  RedrawColourViews();
  working = ReadColorSlots();
  RepaintSlots();
  applied = true;
}

void CColorSetup::SaveColourFile() {
  std::string folder = GetPresetFolder(""), name = kDefaultColourFile, chosen;
  std::error_code ec;
  // With the error code this overload does not throw when the folder cannot be made; the failure
  // then shows when the file is written.
  std::filesystem::create_directories(folder, ec);
  if (ShowFileDialog(kTitleSaveColours, folder, name, "", kFilterColourFiles, kSaveDialog | kFileDialogAskReplace,
                     nullptr, &chosen) != 1 ||
      chosen.empty())
    return;
  const std::string path = ColourFilePath(chosen);
  // The whole set in one replacement of the file: a save cut short (a full
  // disk, the program killed) leaves the file as it was, never a mix of
  // the old set and the new one.
  bool saved = false;
  {
    platform::ProfileWriteBatch batch(path);
    // Saves the settings in force rather than working; the two agree because a chosen colour is
    // applied at once.
    WriteColorSettings(Settings().Colours, nullptr, path);
    saved = batch.Commit();
  }
  if (!saved || !platform::FileExists(path))
    (void)ShowMessageText(("The colour settings could not be saved as:\n" + path).c_str(), MB_OK | MB_ICONEXCLAMATION);
  // Runs after a failure as well, so the list shows what the folder really holds.
  FillColourFiles();
}

void CColorSetup::OnOK() {
  // Must be read before the dialog ends: ShowColorSetup looks at the member after DoModal, when
  // the check box no longer exists.
  automaticColours = ::IsDlgButtonChecked(GetSafeHwnd(), kAutomaticColours) == BST_CHECKED;
  EndDialog(IDOK);
}

void ShowColorSetup() {
  RegisterStandardControls();
  RegisterTemplate();
  CColorSetup dialog(AfxGetMainWnd());
  // The flag says no automatic colours, so it is turned round here and again when it is stored.
  dialog.automaticColours = !SettingsFlag(2, kFlags2NoAutomaticColours);
  // Both sets start equal. working follows the user's changes, while lastSetup stays untouched as
  // the set that Cancel and Restore Last Setup return to.
  dialog.working = dialog.lastSetup = ReadColorSlots();
  INT_PTR result = IDCANCEL;
  {
    // The inner block ends the guard before the colours are applied and the views redrawn.
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result == IDOK) {
    const uint32_t flags2 = GetSettingsFlags(2);
    // A checked box clears this one bit and an unchecked box sets it; the other bits pass through
    // as they were.
    SetSettingsFlags(2, dialog.automaticColours ? flags2 & ~kFlags2NoAutomaticColours : flags2 | kFlags2NoAutomaticColours);
    ApplyColorSlots(dialog.working);
  } else if (dialog.applied) {
    // Reached on Cancel after something was put in force, for example one chosen slot colour. With
    // nothing applied the settings are still as they were, and the redraw is spared.
    ApplyColorSlots(dialog.lastSetup);
  }
  if (dialog.followUp == 0) return;
  // Posted, not sent: the command is handled from the message loop after this function has
  // returned, so the next page does not open inside this call.
  if (CWnd* frame = AfxGetMainWnd(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
    (void)::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, dialog.followUp, 0);
}

}  // namespace rx
