#pragma once
// Project files: the "WOLB" RIFF form of every project kind, read into and
// written from a document of fixed records. Chunks whose contents belong to
// other subsystems (mix records, plug-in chains, surround, CD, colour
// waveform data) are kept whole, in their order, so that a project read and
// saved again loses nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/projectfile/project_records.h"

namespace rx::projectfile {

enum class ProjectFileKind : int {
  kUnknown = 0,
  kVirtual = 100,   // ".VIP", "SVIP"
  kHardDisk = 101,  // ".HDP" and sub-kinds, "SHDP"
  kRam = 102,       // ".rap", "SRAP"
  kObject = 103,    // ".OBJ", "SOBJ"
  kMixer = 110,     // ".MIX", "SMIX"
  kTrackFx = 111,   // ".TRK", "TMIX"
};

const char* HeaderChunkId(ProjectFileKind kind);

struct StoredObject {
  ObjectChunk objc;
  int32_t version = 0;              // writer version in force for this object's chunks
  std::vector<std::string> chunks;  // "oequ", "ocmp", "AUFX", plug-in, lanes, "tsur" - whole chunks
  bool operator==(const StoredObject&) const = default;
};

struct StoredTrack {
  TrackInfoChunk trci;
  int32_t version = 0;              // writer version in force for this track's chunks
  std::vector<std::string> chunks;  // "tsur", "mmsr", "nsml", "AUFX", plug-ins, EQ, dynamics, echo, aux, envelopes
  std::vector<StoredObject> objects;
  bool operator==(const StoredTrack&) const = default;
};

struct StoredMarker {
  CursorChunk crsr;
  std::string ccdt;  // the 1544-byte CD extension, empty when the marker has none
  bool operator==(const StoredMarker&) const = default;
};

struct StoredView {
  bool zoomOnly = false;  // "stvz" (zoom part alone) rather than "stve"
  ViewMemoryChunk rec;
  bool operator==(const StoredView&) const = default;
};

struct ProjectFileDocument {
  ProjectFileKind kind = ProjectFileKind::kVirtual;
  ProjectFileHeader header;      // "SVIP", "SOBJ", "SMIX", "TMIX"
  WaveProjectHeader waveHeader;  // "SHDP", "SRAP"
  std::vector<FileEntryChunk> files;
  std::vector<StoredTrack> tracks;
  std::vector<StoredObject> looseObjects;  // object files: the "objs" lists of the form
  std::vector<RangeChunk> ranges;
  std::vector<StoredMarker> markers[2];  // "crss", "crsd"
  std::vector<StoredView> views;
  std::vector<ViewSpanChunk> viewSpans;  // "stvw": the views' 64-bit sections
  bool hasInfo = false;
  ProjectInfoChunk info;
  std::string cdData;                   // "pcdt" data, empty when none
  std::vector<std::string> masterMix;  // master mix chunks, whole, in file order
  std::string masterChain;              // the master "AUFX" list, whole; empty when none
  std::vector<std::string> lead;        // "mp3t" / "imrk", "data" before the ranges
  std::vector<std::string> tail;        // INFO list, "tuno", "chrp", "cson", "lwav"

  ProjectFileDocument();
  bool operator==(const ProjectFileDocument&) const = default;
};

struct ProjectReadOptions {
  // Most tracks the arrangement keeps (0: no limit). A file with more is
  // loaded with this many tracks and read-only, so that a save cannot
  // overwrite the tracks that were left out.
  int trackLimit = 2;
  bool merge = false;  // mixer set-ups and track effect files merged into an open project
};

struct ProjectReadResult {
  bool ok = false;
  ProjectFileDocument doc;
  bool readOnly = false;
  uint32_t loadOptions = 0;  // 0x10000: a track record lacked its mix word
  std::vector<std::string> messages;  // texts the user is to be shown
  std::string error;
};

// The kind named by the first chunk of a "WOLB" form; kUnknown otherwise.
ProjectFileKind ProbeProjectFileKind(std::string_view bytes);

// Serialises the document in the chunk order of its kind. Empty on failure.
std::string WriteProjectFileBytes(const ProjectFileDocument& doc);
ProjectReadResult ReadProjectFileBytes(std::string_view bytes, const ProjectReadOptions& options = {});

// A "PROI" chunk body into its record: defaults, then the stored bytes (up to
// the record's size), then the read rules; `withoutLayoutMark` (a wave
// project header older than the layout mark) masks the project flags.
void ReadProjectInfoRecord(std::string_view data, bool withoutLayoutMark, ProjectInfoChunk* info);
// The raw "PROI" chunk of a project file, for showing a project's data
// without loading it: `buffer` (ProjectInfoChunk::kSize bytes) is zeroed and
// takes up to that many bytes of the chunk. False when the file cannot be
// read, is no project file or has no "PROI". Any thread; reads the file.
bool ReadProjectInfoChunkOnly(const std::string& path, uint8_t* buffer);

// Writes through a temporary file and a rename: a failed or interrupted save
// leaves the previous file whole. False with a message on failure.
bool SaveProjectFile(const std::string& path, const ProjectFileDocument& doc, std::string* error = nullptr);
ProjectReadResult LoadProjectFile(const std::string& path, const ProjectReadOptions& options = {});


}  // namespace rx::projectfile
