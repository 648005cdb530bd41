#pragma once
// The FFT filter's preset files: a profile text file (".frf", section
// "FFT-Filter-Parameter") with the filter's settings, and beside it a curve
// file (the same path with "x" appended) of FFTSize / 2 little-endian
// 32-bit floats: the filter curve (buffer 10 "bufferfilter"), or with the
// spectral simulation the learned spectrum (buffer 29). Reading brings a
// curve of another size or rate onto the filter's bins by frequency.
//
// User-interface thread only: they read and write files and may ask the
// user. `filter` is the FFT filter effect whose parameters and buffers are
// read and written; `fftSize` the engine's FFT size (2048 without one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CAudioEffect;

inline constexpr const char* kFftPresetSection = "FFT-Filter-Parameter";
// The section of the dehisser's and the offline filter's presets.
inline constexpr const char* kSpectralPresetSection = "Spektral-Filter-Parameter";
// The path buffer the FFT filter's save command fills.
inline constexpr size_t kFftPresetPathBytes = 260;

// The binary curve beside a preset: its path with "x" appended (".frfx"
// beside ".frf", ".dhfx" beside ".dhf").
std::string PresetCompanionFile(const std::string& presetPath);

// Applies the keys of the file to the filter (missing keys give their
// defaults) and reads its curve. False for an empty path (the user is told)
// or without a filter.
bool LoadFftPreset(CAudioEffect* filter, const std::string& path, int32_t sampleRate, int32_t fftSize);
// Writes the filter's settings and its curve; an empty path asks the user
// for one (false on cancel). The extension becomes "frf"; a spectral-
// simulation preset's name gets " (Clone)" unless it names the clone
// already. The final path goes back into *path. False without a filter or
// path buffer, and when the preset or its curve could not be written (the
// user is told of the curve): the old preset and curve are then kept.
bool SaveFftPreset(CAudioEffect* filter, std::string* path, int32_t sampleRate, int32_t fftSize);
// Deletes the preset and its curve file after the user agreed; with
// requireUserSaved only a preset the spectral simulation wrote. False for
// an empty path (the user is told), a refusal or a cancel.
bool DeleteFftPreset(const std::string& path, bool requireUserSaved);
// Writes the keys given, then "SpectralSim", "FFTSize" and "FFTSampleRate",
// into the preset's section and the curve into its file, both or neither:
// the curve bytes written, 0 when the filter holds no curve or either file
// could not be written (the old ones are then kept and the user told).
int64_t SavePresetCurve(CAudioEffect* filter, const std::string& presetPath, const std::string& curvePath,
                        const char* section, bool spectral, int32_t sampleRate, int32_t fftSize,
                        const std::vector<std::pair<std::string, std::string>>& keys = {});
// The size of the curve file in bytes, 0 when it cannot be read or is
// larger than any curve (64 MiB; the buffers are then left as they are). The curve
// goes into buffer 28 (spectral; and a copy into 29) or 10, cleared first
// to 0 or 1, resampled from the file's bins onto the filter's.
int64_t LoadPresetCurve(CAudioEffect* filter, const std::string& presetPath, const std::string& curvePath,
                        const char* section, bool spectral, int32_t targetRate, int32_t fftSize);

// The FFT processor dialog's own presets: the fuller key set ("Version"
// 8920, the view ranges and scales) in the same section, or in
// "Spektral-Filter-Parameter" for ".dhf" and ".fff" files.
const char* FftProcessorPresetSection(const std::string& path);
// Reads a preset into the filter. A spectral-simulation preset is handed
// to the filter's own load; when that fails the simulation flag (parameter
// 29) keeps the value it had. Otherwise every key is read (missing keys
// take their defaults; the version-guarded ones only from "Version" 8900),
// and the curve from `companion`, or the flat curve when it is missing.
// False for a missing or unreadable preset, a companion that exists but
// cannot be read, or a simulation preset the filter could not load.
bool ReadFftProcessorPreset(CAudioEffect* filter, const std::string& path, const std::string& companion,
                            int32_t sampleRate, int32_t fftSize);
// Writes every key of the dialog and the filter curve beside it
// (path + "x"). False, with the user told and the old preset and curve
// kept, when either could not be written.
bool WriteFftProcessorPreset(CAudioEffect* filter, const std::string& path, int32_t sampleRate, int32_t fftSize);
