#pragma once
// The entry points of the effect section window (the project page under
// the project windows and the object page, the object editor) that the
// rest of the program calls; the window itself is CAudioFXPage
// (effectui/rack/audio_fx_page.h). User-interface thread only.
namespace rx {

struct ProjektInfo;
struct PlayListEntry;
class CAudioFXPage;

// The object the object page shows while the shown project is an
// arrangement, else null. With `check` the object must still lie in one
// of the project's tracks: a vanished one gives null, and the project
// page lets go of its chain.
PlayListEntry* GetAudioFXPageObject(int check);
// The shown object is going away: the object page lets go of it and of
// its chain (nothing is restored or ended; the object's chains go with it).
void ClearAudioFXObjectPage();
// The record pools free an object: the object page lets go of it first
// when it shows it. The page's code installs the hook as it is loaded;
// empty, no page shows an object (a program without the effect section),
// and nothing is told.
struct RackPageHooks {
  void (*objectGoing)(PlayListEntry* object) = nullptr;
};
RackPageHooks& GetRackPageHooks();
// Tells the installed hook of a going object; nothing for no object.
void TellRackPageObjectGoes(PlayListEntry* object);
// Shows an object without binding its chain (tests, and callers that only
// mark the object the editor refers to).
void SetAudioFXPageObject(PlayListEntry* object);

// Binds a page: mode -1 lets go, 0 binds only when nothing is bound yet,
// 1 binds (the same object keeps its edit copies), 2 binds anew even for
// the same object or project; index -1 means the object page with an
// object, else the project page. takeUndo takes an undo step first.
void ShowAudioFXPage(ProjektInfo* project, PlayListEntry* object, int mode, int takeUndo, int index);
// Repaints the open pages and hands the two values on to the open rack.
void RefreshAudioFXRack(int a, int b);
// Refreshes a page's controls from its chain (0 project, 1 object page).
void UpdateAudioFXPage(int index);
// 0 import, 1 effect, 2 export; a negative value makes the current
// section anew.
void SelectAudioFXSection(int which);
// 1 while the project page shows the effect section, 2 the export
// section, else 0.
[[nodiscard]] int GetAudioFXSectionKind();
// The work step the main window's caption shows lit: 0 import, 1 cleaning,
// 2 export. The sections are the steps, so the answer is the section's.
[[nodiscard]] inline int GetRackWorkStep() { return GetAudioFXSectionKind(); }

}  // namespace rx
