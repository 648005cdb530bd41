#pragma once
// The format dialogs of import, export and conversion: the raw import
// format, the two dump export formats, the bit resolution of a conversion,
// the repair format of a damaged wave header, the choice of two mono
// projects to join, and the progress window of an audio copy. Each Run
// function answers "not shown" (-1 or false) when no user interface runs
// on the calling thread, so window-less callers (tests, batch) never wait.
// No Qt here: the engine calls these.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/import/import_hooks.h"
#include "engine/import/rawimport.h"

namespace rx {

// Dialog templates.
inline constexpr int kImportFormatDialog = 156;
inline constexpr int kExport8FormatDialog = 1537;
inline constexpr int kExport16FormatDialog = 157;
inline constexpr int kConvertBitsDialog = 125;
inline constexpr int kCopyAudioDialog = 1669;
inline constexpr int kLinkProjectsDialog = 706;
inline constexpr int kWaveFormatDialog = 697;

// Registers the templates above in the program's resource module (once).
void RegisterImportDialogTemplates();

// CImportFormat: starts with the state's word, rate and header skip; OK
// stores them back. The format word, or -1 (cancelled or not shown).
int32_t RunImportFormatDialog(RawImportState& state);

// CEx8 (bits 8) and CEx16 (bits 16): 0 for the first choice ("0...255",
// little-endian), 1 for the second, -1 cancelled or not shown.
int RunExportFormatDialog(int bits);

// CConvert: the chosen target bits (1 to 16, or 32 for float), -1 when
// cancelled or not shown.
int RunConvertBitsDialog(int sourceBits);

// CWaveFormat: the format written into a repaired wave header
// (WaveFormatChoice). True with the choice filled on OK.
bool RunWaveFormatDialog(const std::string& fileName, WaveFormatChoice& choice);

// CLinkProjects: the left and right mono projects (preselected on entry).
// `importCommand` (may be empty) runs the import command for the refresh
// button. True on OK with both chosen and still open.
bool RunLinkProjectsDialog(ProjektInfo*& left, ProjektInfo*& right,
                           const std::function<void()>& importCommand);
// The open wave projects that the join offers: one channel, not a view
// part or clipboard (file flags 0x8 / 0x8000).
std::vector<ProjektInfo*> LinkableMonoProjects();

// Makes the Run functions above the ones the engine's import, export and
// conversion ask (GetImportHooks). Once at start; again does no harm.
void InstallImportDialogs();

}  // namespace rx
