#pragma once
// Opening a file the user named (command line, drop, recent list, layout)
// by the kind the file check finds in it, whatever its name says: audio
// files and wave projects, RAM projects, arrangements, layout files and
// edit lists; any other file is refused with message 21270. User-interface
// thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

// An arrangement of its own (not the wave view of one).
[[nodiscard]] bool IsPlainArrangement(const ProjektInfo* p);

// flags: the project opened stays without a window of its own (a file
// dropped into an arrangement, where it becomes an object).
inline constexpr uint32_t kOpenNotShown = 0x80000;
// flags: a file the user named outside a project (command line, recent-file
// lists, the start and tip dialogs): seen in its own window. Layouts open
// their lines with the same bit (kOpenForLayout).
inline constexpr uint32_t kOpenForCommandLine = 0x40000;

// The project opened (or found open), null when the file was refused,
// could not be read (the cause shown with showErrors), was a layout or an
// edit list (read in place), or a ".m3u" play list (those come by a drop).
// A wave project of the file open in a window comes to the front; another
// open copy is closed and read again. An arrangement closes every project
// first (null when the user keeps one); when it cannot be read a new empty
// arrangement stands in. flags 0x1: an audio file goes into `target` (an
// arrangement) as an object; 0x40000: opened for a layout or the command
// line; kOpenNotShown: no window is brought up.
// A WAV file of more than two channels comes as one mono project per
// channel (a file each, where the user chooses), grouped on consecutive
// tracks of `target` when that is an arrangement, else of a new one.
ProjektInfo* OpenFileByType(const std::string& path, int loadFlag, int showErrors, ProjektInfo* target,
                            ProjektInfo** out, uint32_t flags);
// That split: the arrangement shown with the channels, or null when the
// user cancelled or the file was refused (told by the import).
ProjektInfo* OpenChannelsAsTracks(const std::string& path, ProjektInfo* target);
// Shows a project the user opened to see. An audio file (a wave project)
// comes in a view of its own, so that its edits stay undoable and out of
// the file until the view is saved; in its own wave window, edited in
// place, when audio files open as wave projects ("Factors" "Flags3" bit
// 30), decoded material too, as that mode always had it. A wave project a
// view shows already brings that view up. The project whose window shows
// it (the view, or the project itself).
ProjektInfo* ShowOpenedProject(ProjektInfo* project);

// Closes every project before another arrangement is opened: the
// arrangements first, each asking to save its changes, and the wave
// projects only when all arrangements went. 0 when the user kept one
// (Cancel): then every window stays as it was, its wave projects included.
int CloseAllForOpening();
// After a null OpenFileByType: true when it was the user who kept the open
// projects that an arrangement had to close, so nothing is wrong with the
// file (a recent entry stays).
[[nodiscard]] bool LastOpenKeptByUser();

// An audio file as a wave project, or into the arrangement `target`:
// the project file made from it before is loaded in its place (with the
// audio file as its source), else the file itself, else the generic
// readers (unless flags 0x800000 or 0x8000000). Without a path the user
// chooses a WAV file (null on cancel). A minimised target counts as none.
// Loaded alone, a file the generic readers took goes into a new
// arrangement, or into its own window when audio files open as wave
// projects; with insert into an arrangement it becomes an object there.
// With addToRecent (no arrangement target) the file goes to the recent
// list. flags 0x800000: the audio file itself; 0x4000000: no cue sheet.
// With a target and "Flags8" 0x800 (unless flags 0x800000 or 0x1000000) a
// path that is not there is looked for in the target's folder.
// The loaded project or null; the loading bit is clear on every way out.
ProjektInfo* LoadWaveProject(ProjektInfo* target, int reserved, const char* path, int insert, int addToRecent,
                             int loadFlag, uint32_t flags, uint32_t loadFlags);
inline constexpr uint32_t kRuntimeLoadingWave = 0x4000;
inline constexpr uint32_t kLoadAudioItself = 0x800000;
inline constexpr uint32_t kLoadNoGenericReaders = 0x8000000;
inline constexpr uint32_t kLoadNoPathResolving = 0x1000000;
// "Flags8": a path that is not there is looked for in the target's folder.
inline constexpr uint32_t kFlags8ResolveMediaPaths = 0x800;

// The help-assistant panel's message to a project view: wParam the
// action kind, lParam the text (a NUL-terminated string the panel owns).
inline constexpr unsigned kMsgAssistantAction = 1178;

// A tutorial video of the program's "Tutorials" folder by its file name.
// FALSE for a name that is not a plain file name of a video kind, a file
// that is not there, and while videos cannot be shown.
int PlayTutorialVideo(const std::string& name);

// The panel's action: 1 plays a tutorial video, 2 opens a web address or a
// document, 3 opens a document of the program's folder, 4 shows a help
// topic, 5 runs a command of the program's menus. The text comes from
// the panel's content, which the program does not control: each kind takes
// only what it is for (web addresses, documents of reading kinds below the
// folder, decimal numbers, commands a user could choose from the menus);
// anything else is refused and nothing runs. 1 when the action ran.
int RunAssistantAction(int kind, const char* text);

// Restores a window layout file: the main window's placement, the
// projects with theirs. FALSE when the file holds no window line.
bool LoadWindowLayout(const std::string& path, int placeMainWindow, int openProjects);

}  // namespace rx
