#pragma once
// The files of the offline FFT filter and the offline dehisser, all in the
// effect preset folder: the filter's last state ("fftfilt.tfi" settings,
// "fftfilt.tfix" curves), its presets (".fff" with ".ffx" curves, also
// dehisser-family ".frf" with ".frfx"), and the dehisser's ".deh" presets
// and ".dhf" presets with their ".dhfx" filter curve. Settings are profile
// texts; curve files are little-endian floats without a header.
//
// User-interface thread. Every value read from a file is checked: an FFT
// size no run takes or an unknown framing keeps the value in force, and the
// other fields are limited to what the dialogs offer.
#include <cstdint>
#include <string>
#include <vector>

#include "effects/dsp/offline_fft_buffers.h"

inline constexpr const char* kSpectralFilterSection = "Spektral-Filter-Parameter";
inline constexpr const char* kDehisserSection = "Dehisser";
inline constexpr const char* kFftFilterStateName = "fftfilt";
inline constexpr const char* kNotSavedPresetEntry = "Not saved parameters (Offline Editing)";  // string 220
inline constexpr const char* kSpectralSimPresetText = "Reviv Azovuv presets cannot be processed here.";  // 41680
inline constexpr const char* kPresetDeleteQuestion = "This Pre-set will be deleted. are you sure?";   // 21437

// The folder of every file here (ends in '/').
std::string OfflinePresetFolder();

// The key values as they are written ("%ld", floats truncated toward
// zero, Volold "%lf"), in the order of writing.
std::vector<std::pair<std::string, std::string>> SpectralFilterKeys(const OfflineSpectralSettings& s,
                                                                    float appliedLevel);
// Reads a settings file into s and *appliedLevel (missing keys keep the
// field; Vol becomes 0.0 and Volold 1.0 when missing), with every value
// checked. Returns the Resolution the file asked for (also one refused).
int32_t ReadSpectralFilterSettings(const std::string& path, OfflineSpectralSettings* s, float* appliedLevel);

// Which curves a preset's companion holds.
enum class PresetCurves {
  kFilterCurves,  // the three filter curves, always
  kByEditMode,    // Edit_Mode 2 the filter curves, 3 the output curves, else nothing
};
// Writes the companion and the settings as a pair: the curves go to a
// temporary file first, the settings are written only when that worked, and
// the curves are renamed into place last. False (nothing changed) when
// either could not be written. `view` is the settings record the curves
// belong to (null: the working block's), which the denoiser keeps apart.
bool WriteSpectralFilterFiles(const std::string& settingsPath, const std::string& curvePath, PresetCurves curves,
                              const OfflineSpectralSettings* view = nullptr);
// Reads at most three blocks of N/2 floats of the companion into the curves
// (a short file fills what it holds), sized and chosen by `view` as above.
// False when it does not open.
bool ReadSpectralFilterCurves(const std::string& curvePath, PresetCurves curves,
                              const OfflineSpectralSettings* view = nullptr);

// The companion a settings path reads: ".frf" with "x" appended, else the
// extension replaced by "ffx". Writing always takes "ffx".
std::string PresetCurvePathForRead(const std::string& settingsPath);
std::string PresetCurvePathForWrite(const std::string& settingsPath);
// A saved name gets ".fff" only when it has no extension.
std::string PresetSettingsPathForWrite(const std::string& chosen);

// The last state. Save writes both files; Load (not at the first opening
// of a program run) reads them into the working block. Load answers false
// when there was nothing to read.
bool SaveOfflineFftFilterState();
bool LoadOfflineFftFilterState();
// True once a dialog opened in this program run (the first opening reads
// no state); the dialog's initialisation calls it.
bool FirstOfflineFftFilterOpening();
void ForgetOfflineFftFilterOpenings();  // tests

// The settings pane's own set-ups. Read: the keys, the size index, the
// curves made to fit, `analyse` (when given: the spectra of the three sets
// measured anew at the size read, before the curves are combined with
// them), the companion (".ffx", else ".fffx"; neither is no error) into the
// filter curves for Edit_Mode 2 and 3, the outputs recombined; for
// Edit_Mode 3 every set limited to its analysed level and scaled by 0.2.
// False when the file does not exist (nothing changes).
// Write: ".fff" added to a name without extension, the companion by
// Edit_Mode, both as a pair; false (nothing changed) on failure.
bool ReadOfflineFftSetup(const std::string& path, void (*analyse)(void*) = nullptr, void* context = nullptr);
bool WriteOfflineFftSetup(const std::string& chosen);

// Loads a filter preset through the Load command: false and the message
// for a spectral simulation preset; false when the file is missing.
bool LoadOfflineFftPreset(const std::string& path, std::string* message);
// The names of the preset list: entry 0 the "not saved" entry, then the
// base names of the files matching the wildcard, each once.
std::vector<std::string> OfflinePresetList(const std::string& wildcard);
// Deletes the preset `name` (entry text) with each of the extensions;
// entry 0 and a single blank delete nothing. True when something was deleted.
bool DeleteOfflinePreset(const std::string& name, const std::vector<std::string>& extensions);

// ---- the dehisser --------------------------------------------------------------
bool WriteDehPreset(const std::string& path);
enum class DehRead { kFromList, kFromLoad };
// False when the file does not exist.
bool ReadDehPreset(const std::string& path, DehRead how);
// The settings and the companion (N/2 floats of the filter curve).
bool WriteDhfPreset(const std::string& path);
// The companion first (up to N/2 floats; a shorter one, as older files hold
// 1024 values, fills what it has), then the keys. False, with the open's
// message, when the preset is missing or locked; a companion that does not
// open is reported too, and the curve then keeps its values.
bool ReadDhfPreset(const std::string& path);

// Limits of the fields the pane edits.
[[nodiscard]] int16_t LimitThreshold(int32_t v);
[[nodiscard]] int16_t LimitMaxRange(int32_t v);
[[nodiscard]] int16_t LimitMinRange(int32_t v);

// The FFT filter dialog's opening and closing of the working block: the
// opening restores the saved block, sets Mode 1 and a fresh block, and reads
// the last state unless it is the first opening of the program run; the
// closing writes the state and keeps the block. False when the state files
// could not be written.
void BeginOfflineFftFilterSession();
bool EndOfflineFftFilterSession();
