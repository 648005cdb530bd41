#pragma once
// What the effect section window needs of the shell: the menu path and the
// shortcut texts of its tooltips, the help-assistant actions, the object
// page's help, the project captions, the menus' commands and popup lists
// of its pages, the usage counts of its buttons, and the main frame's
// heartbeat that feeds its meters, time display, transport buttons and the
// rack's preset demonstration.
// User-interface thread only.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// The program ini's key (section "Factors") of the export kind the save
// button writes.
inline constexpr const char* kRememberedExportKindKey = "DefaultExportFormatType";

// Fills the hooks again on every call, so hooks set back to their defaults
// (a test, a reset) are whole once more, and adds the heartbeat handler
// once per process. Called when the start-up makes the effect section.
void WireEffectSection();
// The popup menus of the transport's play button and the CD meter's
// medium button, added to the program's resources unless a menu of that
// name is there already.
void AddEffectSectionMenus();
// One heartbeat step of the effect section (the handler's body): levels of
// the playing project's tracks to the meters, its play position (else the
// start of its range) to the time display, the transport buttons when
// playback started or stopped, the program's processor load to the CPU
// text once a second, the CD meter again when the shown project's content
// end moved (looked at four times a second), then the rack's preset
// demonstration.
void EffectSectionHeartbeat(uint32_t nowMs);

}  // namespace rx
