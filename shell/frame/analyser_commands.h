#pragma once
// The main frame's analyser commands: the options, meter times, band
// count and set-up files of the most recently used analyser window. The
// analyser windows install their access; without one every command does
// nothing. User-interface thread.
#include <functional>
#include <string>

#include "platform/ui/win/winapi.h"
#include "shell/settings/settings_groups.h"

class CCmdUI;

namespace rx {

struct AnalyserAccess {
  // The record of the most recently used analyser window, null when none.
  std::function<VisuSettings*()> record;
  // The window takes the changed record: 1 for meter settings, 0 otherwise.
  std::function<void(int meter)> apply;
  // The window changes its type before a record of another type is applied.
  std::function<void(int type)> changeType;
  // A further window beside the most recent one; every window cleared.
  std::function<void()> openNew = nullptr;
  std::function<void()> resetAll = nullptr;
};
void SetAnalyserAccess(AnalyserAccess access);
// The record of the most recently used analyser window, null when none.
[[nodiscard]] VisuSettings* ActiveAnalyserRecord();
// That window takes its changed record (1 for meter settings).
void ApplyActiveAnalyser(int meter);

// Fall time is stored in milliseconds per 10 dB scaled by this factor.
inline constexpr double kFallTimeScale = 0.868;

// Reads a ".vis" set-up into the active analyser: the type read first
// switches the window's type when it differs. FALSE when there is no
// analyser or the file holds no set-up.
bool LoadVisualisationSetup(const std::string& path);
// Writes the record as a ".vis" set-up: into a work file beside it, read
// back, then moved over the old one. FALSE, with any old file kept, when
// it could not be written.
bool SaveVisualisationSetup(const VisuSettings& record, const std::string& path);
// The folder the set-up dialogs start in (the root preset folder).
[[nodiscard]] std::string AnalyserPresetFolder();

// The analyser popup's lists, entry n from 0 as the preset menus list the
// files of the preset folder: the n-th ".vis" set-up is loaded as with the
// load command, the n-th ".pal" palette becomes the active analyser's
// palette. FALSE, with nothing changed, for an entry past the list or
// without an analyser.
bool LoadVisualisationPresetEntry(int entry);
bool SetVisualisationPaletteEntry(int entry);
// The name of palette entry n (empty past the list), and whether it is the
// active analyser's palette.
[[nodiscard]] std::string VisualisationPaletteEntryName(int entry);
[[nodiscard]] bool IsVisualisationPaletteEntryActive(int entry);

[[nodiscard]] bool IsAnalyserCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunAnalyserCommand(unsigned id);
BOOL UpdateAnalyserCommand(unsigned id, CCmdUI* update);

}  // namespace rx
