#pragma once
// The CD-Text of a CD project: the disc record the project keeps, one
// record per CD track start marker, the project's CD title, and the
// CD-Text file (".cdt"): an ini file with a section "Track0" for the disc
// and "Track1", "Track2" ... for the track starts of marker list 0 in list
// order. Line breaks inside a text are stored as the bytes 0x8D 0x8A.
// User-interface thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/records.h"

namespace rx::platform {
class IniFile;
}

namespace rx {

// Field sizes of the record (bytes with the terminator).
inline constexpr size_t kCdTextFieldSize = 128;
inline constexpr size_t kCdTextMessageSize = 512;
inline constexpr size_t kCdTextShortFieldSize = 64;
// A text value is read with at most this many bytes, then cut to its field.
inline constexpr size_t kCdTextReadLimit = 4096;
inline constexpr uint8_t kNoId3Genre = 255;

// The project's CD title (empty when none is set).
[[nodiscard]] std::string GetProjectCdTitle(const ProjektInfo* project);
// Cut to 127 bytes; false without memory.
bool SetProjectCdTitle(ProjektInfo* project, const char* title);

// The disc record; with `create` a missing one is made zero-filled with the
// CD title as its title. Null without one (or without memory).
MarkerCdExtension* GetDiscCdText(ProjektInfo* project, bool create);

// The record as project files store it, little-endian: a track record of
// kCdTrackRecordBytes ("ccdt" after a CD track start marker), the disc
// record of kCdDiscRecordBytes ("pcdt", with the disc id and the
// supplementary genre behind the track layout).
inline constexpr size_t kCdTrackRecordBytes = 1544;
inline constexpr size_t kCdDiscRecordBytes = 1800;
[[nodiscard]] std::string PackCdTextRecord(const MarkerCdExtension& record, size_t bytes);
// Fields the bytes do not reach stay zero; every text stays terminated.
void UnpackCdTextRecord(std::string_view bytes, MarkerCdExtension* out);
// The CD title and the disc record of one project into another (a wave
// view and the wave it shows); false without memory.
bool CopyProjectCdText(const ProjektInfo* from, ProjektInfo* to);

// Track starts of marker list 0 in list order.
[[nodiscard]] std::vector<MarkerListEntry*> CdTrackStarts(ProjektInfo* project);

// The file's sections into the record (disc fields only with `disc`) and
// the "TrackTitle" value into `title`. Missing texts give empty texts,
// missing integers 0; every text is cut to its field.
void ReadCdTextSection(const platform::IniFile& file, const char* section, bool disc, MarkerCdExtension* out,
                       std::string* title);
// The record's keys into the section, in the file's key order.
void WriteCdTextSection(platform::IniFile* file, const char* section, bool disc, const MarkerCdExtension& record,
                        const std::string& title);

// Writes the disc (made when missing) as "Track0" and every track start
// (records made when missing, the marker's name as "TrackTitle"). An
// existing file is replaced whole. False when it cannot be written.
[[nodiscard]] bool SaveCdTextFile(ProjektInfo* project, const std::string& path);
// Reads "Track0" into the disc record (its title becomes the CD title only
// when the project has none) and "Track%d" into the track starts there are
// (their names from "TrackTitle"); sections beyond them are ignored. False
// when the file cannot be read.
[[nodiscard]] bool LoadCdTextFile(ProjektInfo* project, const std::string& path);
// The same from a parsed file.
void ApplyCdTextFile(ProjektInfo* project, const platform::IniFile& file);

}  // namespace rx
