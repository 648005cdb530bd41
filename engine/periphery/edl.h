#pragma once
// Edit decision lists: an arrangement as a line-oriented text file (".EDL").
// The writer produces version 1.5; the reader accepts the three known
// format names. Both work on an EdlDocument so that the text rules can be
// checked (and fuzzed) without open projects; edl_project.h moves it to and
// from a virtual project.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rx::periphery {

// Object flag bits that the list carries.
inline constexpr uint32_t kEdlObjLocked = 0x4;
inline constexpr uint32_t kEdlObjMuteBits = 0x200080;
inline constexpr uint32_t kEdlObjAutoCrossfade = 0x100;
inline constexpr uint32_t kEdlObjCrossfadeMismatch = 0x80000000u;
inline constexpr uint32_t kEdlObjFadeInDefault2 = 0x2000000;
inline constexpr uint32_t kEdlObjFadeOutDefault2 = 0x4000000;
// Marker type bits.
inline constexpr uint32_t kEdlMarkCdTrack = 0x200;
inline constexpr uint32_t kEdlMarkSubIndex = 0x400;
inline constexpr uint32_t kEdlMarkPause = 0x800;
inline constexpr uint32_t kEdlMarkOtherCd = 0x1000;
inline constexpr uint32_t kEdlMarkCopyPermitted = 0x800000;
inline constexpr uint32_t kEdlMarkEmphasis = 0x1000000;

struct EdlObject {
  int32_t source = 0;  // number in the source table, 1-based, 0 none
  int32_t track = 1;   // 1-based
  int32_t playIn = 0, playOut = 0;
  int32_t recordIn = 0, recordOut = 0;
  uint32_t gain = 65535;  // 65535 is unity
  uint32_t flags = 0;     // object flag bits above
  int32_t fadeIn = 0, fadeInShape = 0;
  int32_t fadeOut = 0, fadeOutShape = 0;
  std::string fadeInCurve;   // empty: default curve
  std::string fadeOutCurve;
  std::string name;
  // Set by the reader when the play and record lengths differ.
  bool stretched = false;
  double stretch = 1.0;
};

struct EdlPoint {
  int32_t position = 0;
  int32_t value = 0;
};

struct EdlTrack {
  std::string name;
  bool solo = false;
  bool mute = false;
  int32_t volume = 0x7fff;  // fixed volume value, 0x7fff unity
  int32_t pan = 0;     // fixed pan value
  bool volumeEnvelope = false;  // track flag 0x4000
  bool panEnvelope = false;     // track flag 0x40000
  std::vector<EdlPoint> volumePoints;
  std::vector<EdlPoint> panPoints;
  std::vector<EdlObject> objects;  // in track order
};

struct EdlMarker {
  int32_t position = 0;
  uint32_t typeBits = 0;
  std::string isrc;
  std::string name;
};

struct EdlDocument {
  std::string title;
  int32_t sampleRate = 44100;
  int64_t length = 0;  // project length in frames
  std::vector<std::string> sources;  // entry n is sources[n - 1]
  std::vector<EdlTrack> tracks;
  std::vector<EdlMarker> markers;
};

// The text of the list, lines ending in CR LF, strings in UTF-8 (the caller
// turns it into the 8-bit code page).
std::string WriteEdlText(const EdlDocument& doc);

enum class EdlReadStatus {
  kOk = 0,
  kUnknownFormat,   // "Unknown EDL-Format"
  kUnknownVersion,  // "Unknown EDL-Version"
  kIncomplete,      // no sample rate or no track count
};
const char* EdlReadStatusText(EdlReadStatus status);

struct EdlReadResult {
  EdlReadStatus status = EdlReadStatus::kIncomplete;
  int version = 0;  // times 100
  EdlDocument doc;
  // For every source entry: whether the opener accepted it.
  std::vector<bool> sourceOpened;
  // Object lines that could not be read (too few fields, no such track), as
  // they stand in the file; they are left out and reported.
  std::vector<std::string> badLines;
};

// Tells whether a source path of the table can be used (opens it); by
// default every entry counts as opened. Objects of unusable sources are left
// out.
using EdlSourceOpener = std::function<bool(int number, const std::string& path)>;

// Reads a list (text already in UTF-8). Never reads past `text`.
EdlReadResult ReadEdlText(std::string_view text, const EdlSourceOpener& opener = {});

// The list as a file in the 8-bit code page: false when it could not be
// written completely (an older file of that name is then left as it was).
bool WriteEdlFile(const std::string& path, const EdlDocument& doc);
// Reads a list file; a missing or unreadable file reads as kUnknownFormat.
EdlReadResult ReadEdlFile(const std::string& path, const EdlSourceOpener& opener = {});

// True when the path ends in ".EDL" (any case).
bool IsEdlFile(std::string_view path);

// Copies the text between the first double quote and the next one (at most
// limit - 1 characters; limit 0: no limit) and returns the offset just
// behind the copied part (the length of `text` when no quote is found).
size_t ExtractQuoted(std::string_view text, std::string* out, size_t limit);

// Gain word <-> dB as the list writes them.
double EdlGainToDb(uint32_t gain);
uint32_t EdlDbToGain(double db);
double EdlVolumeToDb(int32_t value);
int32_t EdlDbToVolume(double db);
double EdlPanToText(int32_t value);
int32_t EdlTextToPan(double pan);

}  // namespace rx::periphery

namespace rx {
using periphery::IsEdlFile;
}  // namespace rx
