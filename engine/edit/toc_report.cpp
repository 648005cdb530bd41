/*
 * Builds the contents report in one pass over the project's first marker list and, as a separate
 * step, turns such text into RTF. During the pass the track number, the index and two flags carry
 * over from row to row and decide what the next marker prints. Stored positions are shifted by the
 * start pause for display, while lengths are not. The RTF step knows nothing of the project: it
 * recognises the rows to underline by their text alone, so the row texts written here and the
 * underline test must agree.
 */
#include "engine/edit/toc_report.h"

#include <cstdio>

#include "engine/core/lists.h"
#include "engine/edit/cd_text.h"
#include "engine/services/cd_markers.h"
#include "platform/base/textcodec.h"
#include "engine/core/time_texts.h"

namespace rx {

namespace {

constexpr uint32_t kCdEnd = kMarkerCdOther;
constexpr uint32_t kCopyProtection = 0x800000, kSecondGeneration = 0x40000000, kPreEmphasis = 0x1000000;

int Rate(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

// Whole seconds only, the rest is cut off: 164272500 samples at 44100 Hz are 3725 s, shown as
// 01:02:05. Negative values show as zero.
std::string Time(const ProjektInfo* p, int64_t samples, int flags) {
  if (samples < 0) samples = 0;
  if (flags & kTocSmpte) return FormatSmpte(Rate(p), samples);
  const int64_t s = samples / Rate(p);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", static_cast<long>(s / 3600), static_cast<long>(s / 60 % 60),
                static_cast<long>(s % 60));
  return text;
}

std::string Title(const MarkerListEntry* m, int flags) {
  std::string t = m->ml_Name != nullptr ? m->ml_Name : "";
  // The limit applies only with the details columns, which need the space; a cut title is 38 bytes
  // long with its dots.
  if ((flags & kTocDetails) && t.size() > kTocTitleCut) t = t.substr(0, kTocTitleCut) + "...";
  return t;
}

}  // namespace

int64_t TocStartPause(const ProjektInfo* project) {
  int64_t e = CdStartPauseTime();
  // A pause of 88200 samples becomes 88200 * 48000 / 44100 = 96000 in a 48 kHz project.
  // Multiplying first keeps the precision.
  if (Rate(project) != 44100) e = e * Rate(project) / 44100;
  return e;
}

int64_t TocPosition(const ProjektInfo* project, int64_t position) { return position + TocStartPause(project); }

std::string BuildTocReport(ProjektInfo* project, int flags, const std::string& date) {
  std::string out;
  if (project == nullptr) return out;
  out += "\t\t\t\t\t\tDate:  " + date + "\r\n";
  out += "CD Title:\t" + GetProjectCdTitle(project);
  if (const MarkerCdExtension* disc = project->pi_DiscCdText; disc != nullptr && disc->artist[0] != '\0') {
    out += std::string("\r\nCD Artist:\t") + disc->artist;
  }
  out += "\r\n\r\n\r\n";
  out += " T\t  I\t\tPosition\tLength\tTitle\tArtist";
  out += (flags & kTocDetails) ? "\tProt/Gen/Pre     \t " : "\t\t\t\t\t\t ";
  out += "\r\n";
  const int64_t length = GetProjectLength(project);
  int track = 1, index = 0;
  bool trackSeen = false, lineWritten = false;
  int64_t withoutPauses = 0;
  char buf[64];
  // Writes only the front part of a row. The caller adds the remaining columns and the line end,
  // and must raise track beforehand if the row belongs to the next track.
  const auto line = [&](bool showTrack, int idx, const char* kind, int64_t position) {
    if (showTrack) {
      std::snprintf(buf, sizeof buf, "%02d", track);
      out += buf;
    }
    std::snprintf(buf, sizeof buf, "\t%02d\t", idx);
    out += buf;
    out += kind;
    out += Time(project, TocPosition(project, position), flags);
    lineWritten = true;
  };
  // The negative position cancels the start pause, so this row shows time zero. It carries the
  // number of the first track and sets lineWritten, which makes the track row after it leave that
  // column blank.
  if (flags & kTocShowPauses) {
    line(true, 0, "Pause\t", -TocStartPause(project));
    out += "\r\n";
  }
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    // Tested before the length check so that an end marker at or beyond the project length is
    // still printed. Markers after it in the list are not reported.
    if ((m->ml_TypeBits & kCdEnd) != 0) {
      line(false, index + 1, "CD End\t", m->ml_Position);
      out += "\t\t\t\t\t\t \r\n";
      break;
    }
    if (m->ml_Position >= length) continue;
    if (IsCdPauseMarker(m) && trackSeen && (flags & kTocShowPauses)) {
      ++track;
      line(false, 0, "Pause\t", AlignToCdFrame(project, m->ml_Position, true));
      out += "\t\t\t\r\n";
      // The pause has already moved on to the next track number; clearing trackSeen keeps the
      // following track marker from counting it a second time.
      trackSeen = false;
    } else if (IsCdTrackMarker(m)) {
      const bool show = trackSeen || !lineWritten;
      if (trackSeen) ++track;
      line(show, 1, "Track\t", m->ml_Position);
      bool pause = false;
      // Asked for separately with mode 0, so the total without pauses does not change when the
      // length column is set to run to the next track.
      withoutPauses += GetCdTrackEnd(project, m->ml_Position, nullptr, 0, nullptr) - m->ml_Position;
      int64_t end = GetCdTrackEnd(project, m->ml_Position, nullptr, (flags & kTocLengthToNextTrack) ? 1 : 0, &pause);
      if (!(flags & kTocLengthToNextTrack) && pause) end = AlignToCdFrame(project, end, true);
      out += "\t" + Time(project, end - AlignToCdFrame(project, m->ml_Position, false), flags) + "\t" + Title(m, flags) +
             "\t" + (m->ml_CdExt != nullptr ? m->ml_CdExt->artist : "");
      if (flags & kTocDetails) {
        // The order must match the Prot/Gen/Pre heading above.
        for (uint32_t bit : {kCopyProtection, kSecondGeneration, kPreEmphasis}) {
          out += std::string("\t") + ((m->ml_TypeBits & bit) ? "yes" : "no");
        }
      }
      out += "\r\n";
      trackSeen = true;
      // The track row is index 1, so the first sub-index marker after it prints 02. Sub-index
      // markers before a track are skipped because trackSeen is still false.
      index = 1;
    } else if (IsCdSubIndexMarker(m) && trackSeen) {
      ++index;
      line(!lineWritten, index, "Index\t", m->ml_Position);
      out += "\t\t" + Title(m, flags) + "\t\r\n";
    }
  }
  out += "\r\n\r\nTotal length:\t\t" + Time(project, TocPosition(project, length), flags) + "\r\n";
  out += "Total length without pauses:\t" + Time(project, withoutPauses, flags) + "\r\n";
  return out;
}

bool IsTocUnderlinedLine(const std::string& line) {
  // Both patterns are copies of text that BuildTocReport writes; changing the heading or the end
  // row there without this test loses the underline.
  return line.rfind(" T\t  I\t", 0) == 0 || line.find("\tCD End\t") != std::string::npos;
}

std::string TocReportToRtf(const std::string& report) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard";
  char stop[24];
  for (int t : kTocTabStops) {
    std::snprintf(stop, sizeof stop, "\\tx%d", t);
    out += stop;
  }
  out += "\\f0\\fs18\r\n";
  size_t at = 0;
  while (at <= report.size()) {
    size_t end = report.find("\r\n", at);
    const bool last = end == std::string::npos;
    if (last) end = report.size();
    const std::string line = report.substr(at, end - at);
    // A report that ends in CR LF leaves an empty rest here, which must not become an extra
    // paragraph. An empty report gives a document with no lines.
    if (last && line.empty()) break;
    const bool underlined = IsTocUnderlinedLine(line);
    if (underlined) out += "{\\ul ";
    // Converted before escaping, since the hex escapes stand for Windows-1252 bytes: é arrives as
    // 0xE9 and is written as \'e9. Backslash and braces would otherwise be read as RTF control
    // characters.
    for (unsigned char c : platform::Utf8ToCp1252(line)) {
      if (c == '\t') {
        out += "\\tab ";
      } else if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        out += hex;
      } else {
        out += static_cast<char>(c);
      }
    }
    if (underlined) out += "}";
    out += last ? "\r\n" : "\\par\r\n";
    if (last) break;
    at = end + 2;
  }
  // Closes the group opened by the header, without which the document would be incomplete.
  out += "}\r\n";
  return out;
}

}  // namespace rx
