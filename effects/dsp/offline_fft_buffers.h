#pragma once
// The one working block of the offline spectral dialogs (FFT filter,
// dehisser, denoiser) and their shared run: the settings record, the curve
// sets of the three display sets with their state, and the saved blocks in
// which the dialogs keep their settings between openings. Only one offline
// spectral dialog is open at a time, so one block serves all of them.
//
// Threads: the user-interface thread, except the morph counters, which the
// run changes, and the curves, which the real-time test reads on the
// playback side (the dialogs stop the test before they free anything).
#include <cstdint>

// The settings, named after the keys of section "Spektral-Filter-Parameter";
// the defaults are those of the first opening of the FFT filter dialog.
struct OfflineSpectralSettings {
  int32_t Resolution = 2048;  // FFT size N
  int16_t Analyse_Precision = 0;
  int16_t Drawmode = 1;
  int16_t Freq_lin_vs_log = 2;
  int16_t dB_lin_vs_log = 2;
  float Scrollx = 1.0f;
  float Scrolly = 600.0f;
  float Zoomy_Filter = 500.0f;
  int16_t Zoomx = 0;
  int16_t Zoomy = 600;
  int16_t Notes_vs_kHz = 1;
  int16_t Threshold = -120;
  int16_t Edit_Mode = 2;  // 1 analyse, 2 filter, 3 direct/match
  int16_t Max_Range = 30;
  int16_t Min_Range = -114;
  int16_t Channels = 3;  // 1 left, 2 right, 3 both
  int16_t Gitter = 2;
  int16_t Number_Figures = 2;
  int32_t Filter_Precision = 3;
  int16_t Analyse_Accuracy = 1;  // 2: Hann-windowed analysis frames
  int16_t Anal_Frames = 1;       // seconds analysed for the static set
  int16_t Mode = 1;              // 1 static, 2 dynamic start, 3 dynamic end
  int16_t Morph_Mode = 2;
  float Vol = 0.0f;  // dB
  // Not stored in the filter's files; compared by the paint snapshot.
  float snapshotReal = 0.0f;
  int32_t snapshotInt = 0;
  // The offline dehisser's own settings.
  float absorption = 10.0f;  // 1 .. 100
  float mix = 15.0f;         // reduction in dB, 0 .. 30
  int16_t bypassDehiss = 0;
  int16_t bypassFilter = 0;
  int16_t inverse = 0;
  int16_t smoothIfPossible = 0;
  int16_t range = 1;
  float levelFigure = 0.0f;  // dB
};
using SpectralFilterSettings = OfflineSpectralSettings;

// The curve sets and the state of the working block. Curves hold
// allocatedSize floats (bins 0 .. N/2 - 1 used); gains are linear, 1.0
// leaves a bin unchanged; output = analysis x filter.
struct OfflineSpectralBuffers {
  // spectrum 1..3, gain 1..3 and filtered 1..3 of the three display sets.
  float* inStatic = nullptr;
  float* filterStatic = nullptr;
  float* outStatic = nullptr;
  float* inStart = nullptr;
  float* filterStart = nullptr;
  float* outStart = nullptr;
  float* inEnd = nullptr;
  float* filterEnd = nullptr;
  float* outEnd = nullptr;
  float* work[4] = {nullptr, nullptr, nullptr, nullptr};  // dehiss and denoise state
  float* staging = nullptr;  // kTestRingValues values handed to playback by the test

  int32_t allocatedSize = 0;  // the N the arrays are laid out for (0 = none)
  int32_t viewResolution = 0; // the N of the graph and the curve operations
  int32_t drawnSize = 0;
  int16_t runValues[4] = {0, 0, 0, 0};
  int16_t sizeChanged = 0;
  int16_t fresh = 1;      // the next allocation builds the curves anew
  int16_t allocated = 0;  // every array exists
  int16_t resolutionIndex = 3;  // N = 256 << index
  int16_t pendingRun = 0;
  int16_t paneOpen = 0;
  int16_t notesChosen = 0;
  float appliedLevel = 1.0f;  // "Volold": the gain of Vol inside the filter curves

  float spectrumMin = 0.0f, spectrumMax = 0.0f;
  float morphBlocks = 1.0f, morphBlock = 1.0f;  // T and K of the morph
  int32_t firstPassOfTwo = 0;
  int32_t denoiseRestart = 0, dehissRestart = 0;
  int32_t lengthMessageArmed = 1;
  float dehissFilterGain = 0.0f;  // "Vol2old": the level figure's gain inside gain 1
};
using OfflineCurveSets = OfflineSpectralBuffers;

inline constexpr int32_t kTestRingValues = 131072;
inline constexpr int32_t kMemWorkBuffer = 12;

// The program-wide working block and settings.
OfflineSpectralBuffers& OfflineBuffers();
OfflineSpectralSettings& OfflineSettings();

// The FFT sizes the files and the run take: powers of two 256 .. 32768.
[[nodiscard]] bool IsOfflineFftSize(int32_t n);
// 0 for 256 .. 9 for 131072; -1 for anything else.
[[nodiscard]] int32_t OfflineFftSizeIndex(int32_t n);
// The framings of the run: 2, 3, 4, 5, 7, 8 or 10.
[[nodiscard]] bool IsOfflineFilterPrecision(int32_t p);

// The saved blocks of the FFT filter and the dehisser: settings without Mode
// and the state values marked saved; never buffers.
struct OfflineSavedBlock {
  OfflineSpectralSettings settings;
  int32_t allocatedSize = 0;
  int32_t drawnSize = 0;
  int16_t runValues[4] = {0, 0, 0, 0};
  int16_t resolutionIndex = 3;
  float appliedLevel = 1.0f;
};
OfflineSavedBlock& FftFilterSavedBlock();
OfflineSavedBlock& DehisserSavedBlock();
void SaveFftFilterSpectralBlock(const OfflineSpectralBuffers& state, const OfflineSpectralSettings& settings);
void SaveDehisserSpectralBlock(const OfflineSpectralBuffers& state, const OfflineSpectralSettings& settings);
// Copies a dialog block into the working block (Mode and the unsaved fields
// stay) and readies it for a new opening: fresh 1, allocated and pendingRun 0.
void RestoreSpectralBlock(const OfflineSavedBlock& block, OfflineSpectralBuffers* state,
                          OfflineSpectralSettings* settings);

// Makes the curve sets fit Resolution: the first allocation after an
// opening gives gains 1 and outputs and analyses 0; a change of N keeps the
// filter and output curves (resampled) and loses the analyses. False when
// an array could not be made (allocated then stays 0).
bool AllocOfflineSpectralBuffers();
// Frees every curve array that is set (also while fresh) and clears
// allocated; a second call frees nothing. FreeOfflineSpectralBuffers
// (offline_fft_modes.h) calls it with the run's buffers.
void ReleaseOfflineCurveSets();
// The new filter and output curves of a size change from the old ones (M/2
// values each): repeated for a larger N, averaged for a smaller one.
void ResampleCurvePair(const float* oldFilter, const float* oldOutput, float* newOutput, float* newFilter, int32_t m,
                       int32_t n);
