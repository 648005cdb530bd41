#pragma once
// Opening a file the user named (command line, drop, recent list) by its
// kind: wave projects, arrangements and audio files become projects; any
// other file is refused with message 21270. User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

// flags: the project opened stays without a window of its own (a file
// dropped into an arrangement, where it becomes an object).
inline constexpr uint32_t kOpenNotShown = 0x80000;

// The project opened (or found open), null when the file was refused or
// could not be read (the cause was shown). `target`: the arrangement an
// audio file is meant for (kept for the view code; not used yet).
ProjektInfo* OpenFileByType(const std::string& path, int addToRecent, int quiet, ProjektInfo* target,
                            ProjektInfo** out, uint32_t flags);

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
// The loaded project or null; the loading bit is clear on every way out.
ProjektInfo* LoadWaveProject(ProjektInfo* target, int reserved, const char* path, int insert, int addToRecent,
                             int loadFlag, uint32_t flags, uint32_t loadFlags);
inline constexpr uint32_t kRuntimeLoadingWave = 0x4000;
inline constexpr uint32_t kLoadAudioItself = 0x800000;
inline constexpr uint32_t kLoadNoGenericReaders = 0x8000000;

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
