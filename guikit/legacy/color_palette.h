#pragma once
// Colour palette files (".BAL16") of the colour dialog: the 16 custom
// colours as the section "Colors" with keys "Color<i>_R", "_G" and "_B"
// (decimal, 0..255) in the preset folder "fx-preset/" of the settings.
//
// User-interface thread only: they read and write small files.
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kPaletteColours = 16;
inline constexpr const char* kPaletteExtension = ".BAL16";
// The save dialog's title and filter texts.
inline constexpr int kPaletteSaveTitleId = 425;
inline constexpr int kPaletteSaveFilterId = 424;

// The folder the palettes lie in, ending with '/'.
[[nodiscard]] std::string PaletteFolder();
// Reads the 16 colours: a missing key counts as 0, each value is read as a
// decimal number of at most 99 characters and only its low 8 bits are
// used. FALSE, with the colours unchanged, when the file cannot be read.
BOOL ReadPaletteFile(const std::string& path, COLORREF colours[kPaletteColours]);
// Writes the 48 keys; FALSE when the file cannot be written.
BOOL WritePaletteFile(const std::string& path, const COLORREF colours[kPaletteColours]);
// Asks for a file name (the file dialog hook, "Setup.BAL16" in the palette
// folder offered) and writes the colours there, ".BAL16" added to a name
// without extension. A cancelled dialog writes nothing: FALSE.
BOOL SavePaletteAs(const COLORREF colours[kPaletteColours]);

}  // namespace rx
