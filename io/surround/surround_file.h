#pragma once
// The surround set-up file (".sur", ini text): section "SurroundPan" with
// the set-up's modes, main source, levels and LFE in display units, then
// one section per speaker named by the decimal value of its position code
// (so a speaker is found again by where it stands), with its level,
// delays, mute flag and, in matrix mode, its matrix volumes. Files before
// version 8 keep internal units and number the speaker keys in
// "SurroundPan". Also the conversions between the set-up's units and the
// display units the panner's fields show.
//
// User-interface thread.
#include <string>

#include "engine/mixing/surround_setup.h"

namespace rx::platform {
class IniFile;
}

namespace rx {

inline constexpr int kSurroundFileVersion = 9001;

enum SurroundValueKind : int {
  kSurroundValueX = 0,
  kSurroundValueY = 1,
  kSurroundValueWidth = 2,
  kSurroundValueDelay = 3,
  kSurroundValueTenths = 4,
  kSurroundValuePanLaw = 5,
};
[[nodiscard]] double SurroundDisplayValue(int kind, double value, int pannerMode, int rate);
[[nodiscard]] double SurroundInternalValue(int kind, double value, int pannerMode, int rate);

// The keys of a set-up over the layout's speakers into `ini` (keys and
// sections the file names otherwise stay).
void StoreSurroundSetup(const SpeakerLayout& layout, const SurroundSetup& setup, platform::IniFile* ini);
// Reads the keys of `ini` into the set-up; absent keys take the file's
// defaults, out-of-range modes are replaced. Nothing else of the set-up
// changes.
void LoadSurroundSetup(const SpeakerLayout& layout, const platform::IniFile& ini, SurroundSetup* setup);

// Writes the set-up into the file at `path` (an existing file keeps what
// the set-up does not name). False when it could not be written.
[[nodiscard]] bool WriteSurroundSetupFile(ProjektInfo* project, const SurroundSetup* setup, const std::string& path);
// Loads the file into `setup`, or into the track's set-up when that is
// null, and recomputes the speaker gains. A missing file gives the
// defaults. False without a set-up or layout, or for an unreadable file.
bool ReadSurroundSetupFile(ProjektInfo* project, SampleInfo* track, const std::string& path, SurroundSetup* setup);

}  // namespace rx
