#pragma once
// The settings groups that other files store as well: the view colours
// (also in colour and skin files) and the rows of the time displays (also
// in layout files); the saved analyser windows come with their record
// (LoadVisuSettings, SaveVisuSettings). Each reader and writer is given its
// file; an empty name is the program ini. The readers keep a member's
// present value where the file has no key. Writers given a reference write
// only what differs from it.
//
// User-interface thread.
#include <cstdint>
#include <string>

#include "effectui/visual/core/visu_settings.h"

namespace rx {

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
// Flags2: set while the automatic sample colours are off. The program's
// default colours come with them on.
inline constexpr uint32_t kFlags2NoAutomaticColours = 0x2000;
// The program's colours back to their defaults, the automatic sample
// colours on (the colour set-up's default button and the menu command).
void RestoreProgramDefaultColours();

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
