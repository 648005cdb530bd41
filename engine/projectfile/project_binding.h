#pragma once
// Open projects and their files: a read document becomes a live project
// (tracks, objects, ranges, markers, project info, master mix state) and a
// live project becomes the document its save writes. The parts of a file
// whose subsystems are not part of this program yet (track envelopes and
// chains, plug-in chunks, surround set-ups, the master chain) stay with the
// project as they were read, so that a save writes them back unchanged.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/projectfile/lock_file.h"
#include "engine/projectfile/project_file.h"
#include "engine/projectfile/referenced_files.h"

namespace rx {
struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;
}

namespace rx::projectfile {

// An object's tempo, pitch, stretch algorithm and formant as its record in
// the project file holds them (offsets 336, 348, 352, 364). The settings
// live with the effects, above the engine, which install these; without
// them the record keeps what it was loaded with and only the stored tempo
// factor is written.
struct ObjectTempoRecordHooks {
  // flags2 comes in as the object's second flag word and goes out with its
  // tempo and pitch change bits (0x40, 0x100000) as the settings hold them.
  std::function<void(PlayListEntry*, float* tempo, float* pitch, int32_t* code, float* formant, uint32_t* flags2)>
      read;
  // Called once the object lies on its track; flags2 is the record's second
  // flag word (tempo change 0x40, pitch change 0x100000).
  std::function<void(PlayListEntry*, float tempo, float pitch, int32_t code, float formant, uint32_t flags2)> apply;
};
ObjectTempoRecordHooks& GetObjectTempoRecordHooks();

// Load option bits (the in/out option word of the reader).
constexpr uint32_t kLoadMerge = 0x1;
constexpr uint32_t kLoadPlaybackRefresh = 0x8;
constexpr uint32_t kLoadNoUndo = 0x10;
constexpr uint32_t kLoadSecondState = 0x20;
constexpr uint32_t kLoadQuiet = 0x40;
constexpr uint32_t kLoadSkipAll = 0x100;
constexpr uint32_t kLoadMovedFolder = 0x4000;
constexpr uint32_t kLoadAll = 0x8000;  // "Load all": no more questions about objects beyond their source
constexpr uint32_t kLoadMixWordMissing = 0x10000;
constexpr uint32_t kLoadTrackByNumber = 0x20000;
constexpr uint32_t kLoadSameProject = 0x100000;
constexpr uint32_t kLoadNoLock = 0x200000;

// The string-table text of the undo step a load records.
constexpr int kVipLoadUndoText = 562;

// What the load needs of the rest of the program; tests replace these.
struct ProjectFileHooks {
  // Opens the wave project behind a referenced file (type 0 hard-disk, 1
  // RAM). Unset: only wave projects already open are found.
  std::function<ProjektInfo*(const std::string& path, int type)> openWave;
  // Asks where a missing file went. Unset: the file is skipped.
  std::function<LocateAnswer(const std::string& shownName, std::string* chosen)> askLocate;
  // The program title written into lock files.
  std::string programTitle = "restorix";
  // Adds a loaded file to the recent-file list. Unset: no list.
  std::function<void(const std::string& path)> addToRecentFiles;
  // The colour-waveform chunks ("cson", whole, one per channel that has
  // colour data) a wave project's save writes. Unset: a hard-disk save keeps
  // the chunks of the file it replaces, a RAM save writes none.
  std::function<std::vector<std::string>(const ProjektInfo* project)> colourChunks;
  // Takes one "cson" body into the loaded wave project (its samples are
  // read). Unset: the chunks stay unread.
  std::function<void(ProjektInfo* project, std::string_view body)> readColourChunk;
  // Called before an arrangement's document is built (a save, a mixer
  // set-up): brings the records the file carries (the tracks' control
  // tables) up to date with what the layers above keep. Unset: the records
  // are written as they are.
  std::function<void(ProjektInfo* project)> beforeSave;
};
ProjectFileHooks& GetProjectFileHooks();

// The program-wide list of referenced files that could not be found.
MissingFileList& GetMissingFileList();

// Reads a RIFF project file. Virtual projects are created; object files,
// mixer set-ups and track effect files go into `target` (the track effect
// file into track `trackNumber`, objects of an object file at `rangeStart`,
// negative: the target's range start). Null on failure.
ProjektInfo* ReadProjektFile(const std::string& path, bool interactive, ProjektInfo* target, int32_t trackNumber,
                             int64_t rangeStart, uint32_t* options);

// The one entry for opening a virtual project file (RIFF or an older binary
// form): takes the project lock first, so that a second program sees the
// project in use while it loads. A project that another program holds, or
// that has more tracks than this program keeps, opens read-only and the user
// is told why.
// With `activate` the project becomes the active one and its window comes
// to the front; with `addToRecent` the path joins the recent-file list.
ProjektInfo* LoadPlayListProjekt(const std::string& path, bool addToRecent, bool activate, uint32_t* options);

// Applies a read virtual-project document to a new project (tracks must
// already exist). False when an object refers to a track that is not there.
bool ApplyVipDocument(ProjektInfo* project, const ProjectFileDocument& doc, const std::string& path,
                      bool interactive, uint32_t* options);

// The project-level parts of a hard-disk or RAM wave project's file (project
// info, ranges, markers) applied to the wave project the loader made; the
// project counts as saved. Read-only files make the project read-only.
void ApplyWaveProjectDocument(ProjektInfo* wave, const ProjectFileDocument& doc, bool fileReadOnly);
// The file's colour-waveform chunks handed to the colour-waveform reader,
// once the samples are read and their overviews built (a rebuild of the
// overviews may drop the colour data). What the reader makes of a chunk is
// not checked: a chunk it refuses is computed again when it is needed.
void ApplyColourChunks(ProjektInfo* wave, const ProjectFileDocument& doc);

// The document a save of the virtual project writes. option2 bit 0: no
// file list and no objects.
bool BuildVipDocument(ProjektInfo* project, uint32_t option2, const std::string& storedPath,
                      ProjectFileDocument* doc, std::string* error);

// The document a save of a RAM wave project writes: its header, the
// "imrk" key when the project has one, every track's samples in "data"
// (masked with that key), ranges, markers, the window's view memories and
// project info. False with a message when a track's samples could not all
// be read.
bool BuildRamProjectDocument(ProjektInfo* project, ProjectFileDocument* doc, std::string* error);

// The project file of a wave project: its folder and name with the
// project-file extension of its storage (".HDP", ".rap" ...); a scrambled
// project keeps its name.
std::string ProjektFilePath(const ProjektInfo* project);

// The document a save of a hard-disk wave project writes: the header
// naming its sample file, ranges, markers, view memories, project info and
// one "lwav" per track whose sample file is split, and the colour-waveform
// chunks of its samples (before the "lwav"s). The chunks of the file at
// `path` that this program does not make (surround, CD data, INFO) are kept.
bool BuildHdProjectDocument(ProjektInfo* project, const std::string& path, ProjectFileDocument* doc,
                            std::string* error);

// Writes a hard-disk wave project's file. Without `force` a read-only
// project is left as it is and the result is true. False when the
// project has no tracks or the write failed.
[[nodiscard]] bool WriteHDProjektChunks(ProjektInfo* project, const std::string& path, bool force,
                                        std::string* error);

// Writes a wave project to its own project file (ProjektFilePath). 1 at
// once while its overview is still being made; 0 on failure.
int SaveProjektFile(ProjektInfo* project, bool interactive);

// Writes the project to a path (through a temporary file and a rename):
// a virtual project, a hard-disk wave project (its dirty pages first) or a
// RAM wave project.
int WriteProjektFile(ProjektInfo* project, const std::string& path, bool interactive, uint32_t option2,
                     const std::string* storedPath);

// Saves a virtual project to its own folder and name, releasing and
// retaking its lock around the write; the project, or null when nothing
// was saved.
ProjektInfo* SaveVipProjekt(ProjektInfo* project, bool interactive, uint32_t option2);

// A virtual project saved under a new path (Save As) is that file from now
// on: its later saves go there, and a lock it holds moves with it.
void MoveVipProjektFile(ProjektInfo* project, const std::string& path);

// The file of a virtual project: the one it was read from or last saved
// to; one that has none yet goes by the folder and name its first save
// takes (".VIP" added to a name without it). Empty for other projects.
[[nodiscard]] std::string VipProjektFilePath(const ProjektInfo* project);

// Brings a file that is loaded into a project into the project's folder:
// a file already there (or below) stays; an equal file of that name (same
// size and time) there is taken; otherwise the file is copied in under its
// name, or with "_00", "_01" ... when another file has it. True with `path`
// naming the file in the folder; false when the copy failed or was
// cancelled. Not on the audio thread: copies files.
bool FindCopyOfFile(const ProjektInfo* project, std::string* path);

// Mixer set-ups and track effect files.
bool WriteMixerSetupFile(ProjektInfo* project, const std::string& path, bool withSnapshots, SampleInfo* track);
bool ReadMixerSetupFile(ProjektInfo* project, const std::string& path, SampleInfo* track);

// Writes the selected objects of an arrangement, with the files they play
// from and everything kept with them, as an object file. False when no
// object is selected or the write failed.
bool WriteObjectFile(ProjektInfo* project, const std::string& path);

// The commands behind the menus: each asks for a file name (the user may
// cancel: nothing happens), then writes or reads. UI thread.
// A mixer set-up, or with `track` that track's effect file.
bool SaveMixerSetupFile(ProjektInfo* project, bool withSnapshots, SampleInfo* track);
// Always true; a cancelled dialog or a file of the wrong kind changes nothing.
bool LoadMixerSetupFile(ProjektInfo* project, SampleInfo* track);
bool SaveObjectFileCommand(ProjektInfo* project);
// Places the file's objects on the first track of the range, at its start.
bool LoadObjectFileCommand(ProjektInfo* project);

// Which track each stored track record of a merged set-up goes to (-1:
// none). With the same project the identity words decide; a stored identity
// that matches no track leaves the record for the track in order, and a
// track already matched is not used twice.
struct TrackIdentity {
  int32_t words[2] = {0, 0};
};
std::vector<int> MatchMergedTracks(const std::vector<TrackIdentity>& stored, const std::vector<TrackIdentity>& open,
                                   bool sameProject);

// The lock a loaded virtual project holds (null when none), and the release
// of everything the file layer keeps for a project that goes away.
ProjektLock* GetProjektLock(ProjektInfo* project);
void ReleaseProjektFileState(ProjektInfo* project);

}  // namespace rx::projectfile
