#pragma once
// The table of contents of a CD project as report text: disc title and
// artist, one line per start pause, track, index, pause and the CD end, with
// positions, lengths, titles, artists and the CD flags, and the total
// lengths. The text is the rich-edit control's plain content (tabs and
// CR LF); the dialog adds tab stops and underlines. User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

// Display flags (section "Special", "TOCDisplayFlags", default 1).
inline constexpr int kTocShowPauses = 1;
inline constexpr int kTocDetails = 2;
inline constexpr int kTocLengthToNextTrack = 4;
inline constexpr int kTocSmpte = 8;
inline constexpr size_t kTocTitleCut = 35;

// The start pause in the project's samples (the 44.1 kHz pause scaled).
[[nodiscard]] int64_t TocStartPause(const ProjektInfo* project);
// A marker position as the report shows it (start pause added).
[[nodiscard]] int64_t TocPosition(const ProjektInfo* project, int64_t position);

[[nodiscard]] std::string BuildTocReport(ProjektInfo* project, int flags, const std::string& date);

// The report's tab stops in twips.
inline constexpr int kTocTabStops[10] = {300, 600, 1300, 2200, 3100, 5000, 6000, 6300, 6600, 7000};
// Whether a line of the report is drawn underlined: the column heading and
// the CD end.
[[nodiscard]] bool IsTocUnderlinedLine(const std::string& line);
// The report as a rich-text document: its tab stops, the underlined lines,
// Windows-1252 text with the RTF specials escaped.
[[nodiscard]] std::string TocReportToRtf(const std::string& report);

}  // namespace rx
