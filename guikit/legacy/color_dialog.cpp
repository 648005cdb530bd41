/*
 * Adds palettes to the system colour chooser by running it in a loop. A right click shows the
 * palette menu, OnPaletteCommand records the choice in pending_ and the chooser is closed with OK;
 * DoModal then saves if asked, clears pending_ and opens the chooser again. A run that ends with
 * nothing pending gives the caller its result.
 */
#include "guikit/legacy/color_dialog.h"

#include <algorithm>
#include <cstring>

#include "guikit/skin/skin_elements.h"
#include "platform/base/files.h"
#include "platform/base/strings.h"
#include "platform/ui/dlg/choosers.h"
#include "platform/ui/menu/menu.h"

namespace rx {
namespace {

constexpr int kTitleId = 1146;
constexpr int kSaveItemId = 1123;
constexpr UINT kFullOpen = 0x2;  // CC_FULLOPEN

std::string TableText(int id, const char* fallback) {
  return platform::HasStringTableText(id) ? platform::StringTableText(id) : std::string(fallback);
}

}  // namespace

std::vector<std::string> CPZColorDialog::PaletteNames() const {
  const std::string folder = PaletteFolder();
  platform::CreateFolderTree(folder);
  return platform::FindFiles(folder, std::string("*") + kPaletteExtension);
}

int CPZColorDialog::BuildPaletteMenu(HMENU menu) const {
  if (!menu) return 0;
  const std::vector<std::string> names = PaletteNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string title = names[i].substr(0, names[i].size() - std::strlen(kPaletteExtension));
    AppendMenu(menu, MF_STRING, kPaletteMenuFirst + UINT(i), title.c_str());
  }
  SetMenuTitle(menu, TableText(kTitleId, "Color palettes").c_str(), "");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kPaletteSaveCommand, TableText(kSaveItemId, "Save current user colors as...").c_str());
  return int(names.size());
}

BOOL CPZColorDialog::OnPaletteCommand(UINT command) {
  if (command == kPaletteSaveCommand) {
    pending_ = kSaveRequested;
    return TRUE;
  }
  const std::vector<std::string> names = PaletteNames();
  // The first test also keeps the unsigned subtraction from wrapping; 34602 picks names[2].
  if (command < kPaletteMenuFirst || command - kPaletteMenuFirst >= names.size()) return FALSE;
  // A failed read leaves pending_ alone, and the right-click handler then does not press OK.
  if (!ReadPaletteFile(PaletteFolder() + names[command - kPaletteMenuFirst], GetSavedCustomColors())) return FALSE;
  pending_ = kPaletteLoaded;
  return TRUE;
}

INT_PTR CPZColorDialog::RunChooser() { return CColorDialog::DoModal(); }

void CPZColorDialog::OnChooserRightClick(HWND dialog, POINT screen) {
  HMENU menu = CreatePopupMenu();
  BuildPaletteMenu(menu);
  // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed.
  const UINT command =
      UINT(TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, dialog, nullptr));
  DestroyMenu(menu);
  if (!command || !OnPaletteCommand(command)) return;
  if (pending_ == kPaletteLoaded) SendMessage(dialog, CHOOSER_RX_SHOWCUSTOM, 0, 0);
  SendMessage(dialog, CHOOSER_RX_PRESS, IDOK, 0);
}

INT_PTR CPZColorDialog::DoModal() {
  for (;;) {
    // Set before the run because the chooser reads its flags when it opens; the flag then stays
    // for later runs.
    if (expanded_) m_flags |= kFullOpen;
    const INT_PTR result = RunChooser();
    // The OK came from the menu handler and not from the user's button, so this result is dropped.
    if (pending_ == kPaletteLoaded) {
      pending_ = kNone;
      continue;
    }
    if (pending_ == kSaveRequested) {
      std::copy(GetSavedCustomColors(), GetSavedCustomColors() + kPaletteColours, saved_);
      // A cancelled save writes nothing; the chooser comes back either way.
      (void)SavePaletteAs(saved_);
      pending_ = kNone;
      continue;
    }
    return result;
  }
}

}  // namespace rx
