#pragma once
// The settings groups that other files store as well: saved visualisation
// windows (also in layout and ".vis" files), the view colours (also in
// colour and skin files) and the rows of the time displays (also in layout
// files). Each reader and writer is given its file; an empty name is the
// program ini. The colour and time-display readers keep a member's present
// value where the file has no key; the visualisation reader has fixed
// defaults. Writers given a reference write only what differs from it.
//
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

// One saved visualisation window; type -1 is an empty slot.
struct VisualisationSettings {
  int32_t type = -1, flags = 0;
  int32_t peakDecay = 0, peakMax = 0, peakMin = 0, peakHold = 0, peakHoldDownDecay = 0, analyzerBands = 0;
  uint32_t gridColor = 0, waveColor = 0, backColor = 0, peakColor0 = 0, peakColor1 = 0, peakColor2 = 0,
           rmsColor = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t fftSize = 2048, fftOverlap = 0, fftSmoothingId = -1;
  std::string palette;  // at most 255 characters
  float rangeXStart = 0.0f, rangeXEnd = 1.0f, rangeYStart = 0.0f, rangeYEnd = 1.0f;
  float referencePeak = 0.0f;
  bool operator==(const VisualisationSettings&) const = default;
};
inline constexpr int kPlaybackVisSlots = 10;
inline constexpr int kRecordVisSlots = 5;
// Mode flags of the reader.
inline constexpr int kVisModePreset = 0x1000;  // the plain sections of a ".vis" file
inline constexpr int kVisModePlayback = 4;
inline constexpr int kVisModeRecord = 2;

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
// ("Factors_Def_P_Fft1"). Yes when the type index is -1 or the type read
// equals it; no (nothing read) for a type without a name.
bool ReadVisualisationSettings(VisualisationSettings& record, VisSlot slot, const std::string& file, int typeIndex,
                               int modeFlags, const VisWorkArea& area);
// Writes one record into the sections the reader would read: plain ones
// with `plain`, the per-type sections of its own type with a type letter
// other than 0 and '?', else its slot's. Each key only when there is no
// reference or the reference's value differs.
void WriteVisualisationSettings(const VisualisationSettings& record, const VisualisationSettings* reference,
                                VisSlot slot, const std::string& file, char typeLetter, int plain);

// The view colours (0x00BBGGRR) of sections "Colors" and "Colors_P0",
// starting as the program's defaults: a first start without an ini draws
// with these, and the views take their colours from here.
struct ColourSet {
  uint32_t Envelopes = 0x000000, RubberBands = 0x00FFFF, PanoramaRubberBands = 0xFFFF00, Grid = 0x707070,
           ForeGround = 0xFF8081, BackGround = 0xC1C1C1, BackGround2 = 0xF80503, DlgBackGround = 0,
           DlgBackGround2 = 0, SelectedObjectForeGround = 0, SelectedObjectEnvelope = 0, LastObjectForeGround = 0,
           SelectedObjectColor = 0xFDFDFD, SelectedObjectColor2 = 0xA6A6A6, VipBackground = 0xA49090,
           VipBackground2 = 0xC0B6B6, VipBackgroundTransparent = 0x000000, VipBackgroundCrossFade = 0xDCDCDC,
           HighlightCrossFadeBackGround = 0x11FFCA, RulerTextColor = 0, TimeWindowFont = 0xD2D2D2,
           TimeWindowBack = 0x000000, Window = 0xC0C0C0;
  uint32_t OsciWaveColor = 0x00FF00, OsciBackColor = 0x000000, OsciGridColor = 0xC0C0C0, OsciPeakColor0 = 0x5B9C3C,
           OsciPeakColor1 = 0x54CAF0, OsciPeakColor2 = 0x0B36F0, OsciRmsColor = 0;
  bool operator==(const ColourSet&) const = default;
};
void ReadColorSettings(ColourSet& colours, const std::string& file);
void WriteColorSettings(const ColourSet& colours, const ColourSet* reference, const std::string& file);
// The colours a user sets up, in the order of the colour set-up's slots
// (slot i is button 724 + i).
inline constexpr int kColourSlotCount = 22;
inline constexpr uint32_t ColourSet::*kColourSlots[kColourSlotCount] = {
    &ColourSet::ForeGround, &ColourSet::Envelopes, &ColourSet::BackGround, &ColourSet::BackGround2,
    &ColourSet::SelectedObjectColor, &ColourSet::SelectedObjectColor2, &ColourSet::VipBackground,
    &ColourSet::VipBackground2, &ColourSet::VipBackgroundTransparent, &ColourSet::VipBackgroundCrossFade,
    &ColourSet::HighlightCrossFadeBackGround, &ColourSet::RubberBands, &ColourSet::PanoramaRubberBands,
    &ColourSet::Grid, &ColourSet::OsciWaveColor, &ColourSet::OsciBackColor, &ColourSet::OsciGridColor,
    &ColourSet::TimeWindowFont, &ColourSet::TimeWindowBack, &ColourSet::OsciPeakColor2, &ColourSet::OsciPeakColor1,
    &ColourSet::OsciPeakColor0,
};
// Gives the colours a user sets up their program defaults; the others
// (dialog backgrounds, ruler text, ...) keep what they have.
void RestoreDefaultColours(ColourSet& colours);

// The four time displays: a row count (0..5) and the time unit of each of
// five rows (0..23).
struct TimeDisplayRows {
  int32_t count[4] = {3, 3, 3, 1};
  int32_t rows[4][5] = {{0, 1, 2, 3, 8}, {4, 5, 9, 3, 8}, {6, 7, 10, 1, 2}, {0, 1, 2, 3, 0}};
  bool operator==(const TimeDisplayRows&) const = default;
};
void ReadTimeDisplaySettings(TimeDisplayRows& displays, const std::string& file);
void WriteTimeDisplaySettings(const TimeDisplayRows& displays, const TimeDisplayRows* reference,
                              const std::string& file);

}  // namespace rx
