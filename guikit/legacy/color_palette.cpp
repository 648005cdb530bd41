/*
 * Reads and writes sixteen colours as decimal channel values in an ini file, and asks the user
 * where a palette is to be saved. Reader and writer build their key names with the same helper, so
 * a change to the name scheme reaches both. Saving by dialog goes from folder to name to full path
 * and ends in the plain writer, whose result it returns.
 */
#include "guikit/legacy/color_palette.h"

#include <cstdlib>
#include <string>

#include "guikit/legacy/legacy_hooks.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

constexpr const char* kSection = "Colors";
constexpr size_t kValueLimit = 99;
constexpr const char* kChannels[3] = {"R", "G", "B"};

std::string KeyOf(int colour, int channel) { return "Color" + std::to_string(colour) + "_" + kChannels[channel]; }

// Decimal digits with an optional sign, as a long integer reads them;
// whatever follows is ignored.
long ReadLong(std::string text) {
  if (text.size() > kValueLimit) text.resize(kValueLimit);
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

std::string PaletteFolder() { return platform::SettingsFolder() + "/fx-preset/"; }

BOOL ReadPaletteFile(const std::string& path, COLORREF colours[kPaletteColours]) {
  if (!colours || !platform::FileExists(path)) return FALSE;
  platform::IniFile ini;
  if (!ini.Load(path)) return FALSE;
  for (int i = 0; i < kPaletteColours; ++i) {
    int c[3];
    // The mask wraps an out-of-range number instead of clamping it: 300 is stored as 44 and -1 as
    // 255.
    for (int ch = 0; ch < 3; ++ch)
      c[ch] = int(ReadLong(ini.GetString(kSection, KeyOf(i, ch), "0")) & 0xFF);
    colours[i] = RGB(c[0], c[1], c[2]);
  }
  return TRUE;
}

BOOL WritePaletteFile(const std::string& path, const COLORREF colours[kPaletteColours]) {
  if (!colours) return FALSE;
  platform::IniFile ini;
  // The new values are laid over what Load took from the path; if it fails, nothing is saved.
  if (!ini.Load(path)) return FALSE;
  for (int i = 0; i < kPaletteColours; ++i) {
    const int c[3] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i])};
    for (int ch = 0; ch < 3; ++ch) ini.Set(kSection, KeyOf(i, ch), std::to_string(c[ch]));
  }
  return ini.SaveAs(path) ? TRUE : FALSE;
}

BOOL SavePaletteAs(const COLORREF colours[kPaletteColours]) {
  std::string folder = PaletteFolder();
  std::string name = std::string("Setup") + kPaletteExtension;
  // Comes before the dialog, so a cancel does not undo it.
  platform::CreateFolderTree(folder);
  // Cancelled: nothing is written, not even under the offered name.
  if (!ShowLegacyFileDialog(kPaletteSaveTitleId, &folder, &name, kPaletteSaveFilterId, 0)) return FALSE;
  std::string path = name;
  if (path.empty() || (path.front() != '/' && !folder.empty()))
    path = folder + (folder.back() == '/' ? "" : "/") + name;
  // A dot counts only after the last separator: "/my.set/warm" becomes "/my.set/warm.BAL16", while
  // "warm.txt" keeps its ending.
  const size_t slash = path.find_last_of("/\\");
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += kPaletteExtension;
  return WritePaletteFile(path, colours);
}

}  // namespace rx
