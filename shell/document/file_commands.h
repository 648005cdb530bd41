#pragma once
// The document's file and program commands of this version: the time unit
// of the project (with the wave projects an arrangement uses), the play
// and record windows, the complete copy of an arrangement, its edit
// decision list, its converter and its save as a template, joining two
// mono projects into one stereo project, and opening the entries of the
// recent-file list. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;

[[nodiscard]] bool IsFileCommand(uint32_t id);
[[nodiscard]] bool FileCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui, bool virtualWithOption);
int RunFileCommand(ProjektInfo* project, uint32_t id);

// Sets the project's time unit; the SMPTE units 3 to 5 become 13 (25
// frames). An arrangement passes the unit on to each open wave project it
// uses that showed its old unit.
void SetProjektTimeUnit(ProjektInfo* project, int unit, bool redraw);

// The marked range (nothing marked: the whole project) of a wave project
// as a new project in a file the user names; an existing file only after
// the overwrite question. The new project, or null when cancelled or when
// the copy failed.
ProjektInfo* CopyRangeToNewFile(ProjektInfo* project, int option);

// Writes the arrangement's edit decision list beside it and hands it to
// the converter program of "EDLconvertPath" ("Setup") with "-f<format>".
// 1 started; 0 without a converter, when the list could not be written
// or the program did not start.
int RunEdlConverter(ProjektInfo* project, int format);

}  // namespace rx
