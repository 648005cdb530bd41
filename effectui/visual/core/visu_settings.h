#pragma once
// The settings record of one analyser window, as the windows, the saved
// slots of the two groups, the profile and the ".vis" set-up files keep it.
// A record is read from and written to five profile sections, named from
// "Factors", "Colors", "Ranges", "FftStuff" and "Window": plain (a ".vis"
// file), of a slot ("Factors_P3", "Colors_R1") or of a kind's defaults in a
// group ("Factors_Def_P_Fft1"). The reader keeps fixed defaults for keys a
// file lacks and never takes a value no window could use: ranges are
// fractions 0..1, float keys are finite, the FFT size is one the FFT dialog
// offers and a palette is a bare name (no folder, no "..").
//
// User-interface thread (each call opens its file).
#include <cstdint>
#include <string>

namespace rx {

// One window's settings; type -1 is an empty slot.
struct VisuSettings {
  int32_t type = -1, flags = 0;
  int32_t peakDecay = 0, peakMax = 0, peakMin = 0, peakHold = 0, peakHoldDownDecay = 0, analyzerBands = 0;
  uint32_t gridColor = 0, waveColor = 0, backColor = 0, peakColor0 = 0, peakColor1 = 0, peakColor2 = 0,
           rmsColor = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t fftSize = 2048, fftOverlap = 0, fftSmoothingId = -1;
  std::string palette;  // at most 255 characters, a bare name
  float rangeXStart = 0.0f, rangeXEnd = 1.0f, rangeYStart = 0.0f, rangeYEnd = 1.0f;
  float referencePeak = 0.0f;
  bool operator==(const VisuSettings&) const = default;
};
inline constexpr int kPlaybackVisSlots = 10;
inline constexpr int kRecordVisSlots = 5;
// Mode flags of the reader.
inline constexpr int kVisModePreset = 0x1000;  // the plain sections of a ".vis" file
inline constexpr int kVisModePlayback = 4;
inline constexpr int kVisModeRecord = 2;
// The FFT sizes a window may have (the FFT dialog's list); any other read
// from a file becomes kDefaultFftSize.
inline constexpr int32_t kMinFftSize = 256;
inline constexpr int32_t kMaxFftSize = 16384;
inline constexpr int32_t kDefaultFftSize = 2048;
[[nodiscard]] bool IsOfferedFftSize(int32_t size);
// A palette name a file may give: not empty, at most 255 characters, no
// folder separator, no "..", no control character.
[[nodiscard]] bool IsAcceptablePaletteName(const std::string& name);
// The levels a window's dB range may take: far beyond what a float sample
// can show (about -760 dB) and the menus offer (-90 to +6 dB), but bounded.
inline constexpr int32_t kMinDrawableDb = -1000;
inline constexpr int32_t kMaxDrawableDb = 1000;
[[nodiscard]] bool IsDrawableDbLevel(int32_t db);

// Where a record is kept: a playback ('P') or record ('R') slot counted
// from 1, or none (group 0).
struct VisSlot {
  char group = 0;
  int number = 0;
};

// The desktop area without task bars: the default window rectangle.
struct VisWorkArea {
  int right = 1920, bottom = 1080;
};

// Reads one record. Sections: the plain ones with kVisModePreset; the
// slot's ("Factors_P3") for type index -1; else the per-type defaults
// ("Factors_Def_P_Fft1"). True when the type index is -1 or the type read
// equals it; false (nothing read) for a type without a name.
bool LoadVisuSettings(VisuSettings& record, VisSlot slot, const std::string& file, int typeIndex, int modeFlags,
                      const VisWorkArea& area);
// Writes one record into the sections the reader would read: plain ones
// with `plain`, the per-type sections of its own type with a type letter
// other than 0 and '?', else its slot's. Each key only when there is no
// reference or the reference's value differs.
void SaveVisuSettings(const VisuSettings& record, const VisuSettings* reference, VisSlot slot,
                      const std::string& file, char typeLetter, int plain);

// Flags of SetVisualisationDefaults beside kVisModePlayback and
// kVisModeRecord: the caller's record stands, only the built-in defaults
// are written over it.
inline constexpr int kVisDefaultsBuiltInOnly = 0x2000;
// Bit 0 of the flags: the tall meter rectangle of kind 2.
inline constexpr int kVisDefaultsTallMeter = 1;
// The defaults of a kind for a new window: unless kVisDefaultsBuiltInOnly,
// the kind's stored defaults of the group (kVisModePlayback 'P',
// kVisModeRecord 'R', else `recentLetter`) in `file` ("" the program
// profile); when they hold that kind they stand (true). Kind -1 reads the
// plain sections instead (kind 3 unless they name another) and stands.
// Otherwise the built-in defaults: the kind stored, the flags cleared,
// false for kinds 5, below 0 and above 9; true for the others.
bool SetVisualisationDefaults(VisuSettings& settings, int32_t kind, int flags, const std::string& file = {},
                              char recentLetter = 'P', const VisWorkArea& area = {});
// The default rectangle of a kind; false, the rectangle unchanged, for a
// kind without one (and kind 2 without kVisDefaultsTallMeter keeps its own).
bool SetDefaultWindowRect(VisuSettings& settings, int32_t kind, int flags);

// A ".vis" set-up file. Reading starts from `record` with the FFT fields,
// the palette, the ranges and the reference level at their set-up
// defaults and fills what the file holds; false, `record` untouched, when
// the file holds no set-up (no "OsciType" in "Factors") or cannot be read.
[[nodiscard]] bool LoadVisuSetupFile(VisuSettings& record, const std::string& path);
// Written into a work file beside `path`, read back, then moved over it:
// false, with any old file kept, when it could not be written whole.
[[nodiscard]] bool SaveVisuSetupFile(const VisuSettings& record, const std::string& path);

}  // namespace rx
