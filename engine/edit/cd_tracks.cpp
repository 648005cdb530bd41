/*
 * Works on marker list 0 of a project: labels and exports its track starts, and changes their
 * codes, flags and positions. Codes are judged by IsValidIsrc and positions by
 * CheckCdTrackPosition, with AlignToCdFrame putting candidates on the CD frame grid first. The
 * list is kept in order of position, so a moved marker is taken out, inserted again and the tracks
 * renumbered. Labels rely on that order and on those numbers.
 */
#include "engine/edit/cd_tracks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/marker_list.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "engine/periphery/cd_rules.h"
#include "engine/core/time_units.h"

namespace rx {

namespace {

// The fallback keeps the step in NewTrackPosition above 0 for a project without a rate; with a
// step of 0 each try would test the same place.
int64_t Rate(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

constexpr const char kIllegalIsrc[] =
    "Illegal ISRC%s !\n\nISRC must consist of 12 characters. The first 5 characters may be upper case letters A-Z "
    "or digits 0-9, the last 7 characters must be digits.";

}  // namespace

void SetMarkerKindFromName(MarkerListEntry* entry) {
  if (entry == nullptr || entry->ml_Name == nullptr) return;
  if (strcasecmp(entry->ml_Name, "Bar") == 0) {
    // Setting one kind clears the other, so an entry does not end up as both bar and quarter.
    entry->ml_TypeBits = (entry->ml_TypeBits | kMarkerBarKind) & ~kMarkerQuarterKind;
  } else if (strcasecmp(entry->ml_Name, "Quar") == 0) {
    entry->ml_TypeBits = (entry->ml_TypeBits | kMarkerQuarterKind) & ~kMarkerBarKind;
  }
}

int64_t GetMarkerDisplayOffset(const PlayListEntry* object) {
  if (object == nullptr) return 0;
  return object->ple_OrigSourceStart >= 0 ? object->ple_OrigSourceStart : 0;
}

bool IsListedMarker(const MarkerListEntry* entry, uint32_t filter, bool allTracks) {
  if (!IsCdTrackMarker(entry)) return false;
  // `allTracks` lifts the filter and nothing more; entries that are not track starts stay out
  // either way.
  return allTracks || (filter & MarkerKindBit(entry)) == 0;
}

std::string FormatMarkerKindLabel(ProjektInfo* project, const MarkerListEntry* entry) {
  char text[32] = "";
  if (IsCdTrackMarker(entry)) {
    std::snprintf(text, sizeof text, "T:%2ld", static_cast<long>(entry->ml_Number));
  } else if (IsCdSubIndexMarker(entry) && project != nullptr) {
    // A track start counts as index 1 and each sub-index behind it adds one, so the first
    // sub-index after track 3 reads "S: 3  2". A sub-index before any track start shows track 0.
    long track = 0, index = 1;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (IsCdTrackMarker(m)) {
        track = m->ml_Number;
        index = 1;
      } else if (IsCdSubIndexMarker(m)) {
        ++index;
      }
      // The test comes after the counting so that the entry itself is included.
      if (m == entry) break;
    }
    std::snprintf(text, sizeof text, "S:%2ld %2ld", track, index);
  } else if (IsCdPauseMarker(entry)) {
    std::snprintf(text, sizeof text, "P:");
  }
  return text;
}

std::string IllegalIsrcMessage(const std::string& text) {
  const std::string format = ResString(kIllegalIsrcTextId, kIllegalIsrc);
  const size_t at = format.find("%s");
  // The text is spliced in rather than used through printf, so percent signs in it or elsewhere in
  // the message stay plain characters. A message without %s is returned as it is.
  return at == std::string::npos ? format : format.substr(0, at) + text + format.substr(at + 2);
}

bool CommitIsrc(ProjektInfo* project, MarkerListEntry* entry, std::string* text) {
  if (entry == nullptr || text == nullptr) return false;
  // Eight bytes more than the field let a slightly longer input be normalised first; the length is
  // tested again afterwards. On every refusal `text` keeps what the user typed.
  char buffer[sizeof entry->ml_Isrc + 8] = "";
  if (text->size() >= sizeof buffer) return false;
  std::memcpy(buffer, text->c_str(), text->size() + 1);
  // An invalid text stays in the field for the user to mend; storing it
  // would put a code on the disc that no player or registry accepts.
  if (IsValidIsrc(buffer) == 0 || std::strlen(buffer) >= sizeof entry->ml_Isrc) return false;
  *text = buffer;
  // Committing the same code again leaves the change counter alone, so the project does not count
  // as changed.
  if (std::strcmp(entry->ml_Isrc, buffer) != 0) {
    std::memcpy(entry->ml_Isrc, buffer, std::strlen(buffer) + 1);
    if (project != nullptr) ++project->pi_ChangeCount;
  }
  return true;
}

int64_t NewTrackPosition(ProjektInfo* project, int64_t cursor) {
  const int64_t length = GetProjectLength(project);
  const int64_t step = Rate(project) * kCdTrackMinDistanceMs / 1000;
  int64_t candidate = AlignToCdFrame(project, cursor, false);
  // The aligned cursor is the first candidate and the loop can advance 19 times, so the 20th is
  // returned without a check. The step of 4 s is 300 CD frames, 176400 samples at 44100 Hz, so an
  // advanced candidate stays on the grid.
  for (int tries = 1; tries < kNewTrackTries && !CheckCdTrackPosition(project, nullptr, candidate); ++tries) {
    candidate += step;
    if (candidate >= length) candidate = 0;
  }
  return candidate;
}

int CommitTrackStart(ProjektInfo* project, MarkerListEntry* entry, int64_t position) {
  if (project == nullptr || entry == nullptr) return 0;
  position = std::max<int64_t>(position, 0);
  if (position >= GetProjectLength(project)) {
    if (project->pi_Kind == kProjektVirtual) {
      (void)SetProjektLengthAndRedraw(project, position + Rate(project), 0);
    }
    position = std::max<int64_t>(0, GetProjectLength(project) - 1);
  }
  // Pauses and other CD entries are aligned with `next` set, track starts and sub-indexes without
  // it. Markers with none of these bits are not aligned.
  if ((entry->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther)) != 0) {
    const bool next = (entry->ml_TypeBits & (kMarkerCdPause | kMarkerCdOther)) != 0;
    position = AlignToCdFrame(project, position, next);
  }
  // A refused position leaves the marker where it was: the window shows
  // the old start again.
  if (IsCdTrackMarker(entry) && !CheckCdTrackPosition(project, entry, position)) return -1;
  // Compared after the alignment, so a new start that falls on the marker's present frame position
  // counts as unchanged.
  if (position == entry->ml_Position) return 0;
  // The new position must be set before the insertion, which sorts by it, and the entry must leave
  // the list before it is linked in again. Numbers come last, as they depend on the final order.
  entry->ml_Position = entry->ml_End = position;
  ListRemove(&entry->node, &project->pi_MarkerCount[0], kListIndexLists);
  InsertMarkerSorted(project, entry, 0);
  SortMarkersAndNumberCdTracks(project);
  return 1;
}

bool ApplyToAllTracks(ProjektInfo* project, uint32_t bits, const TrackFieldStates& fields) {
  if (project == nullptr) return false;
  const auto setBit = [](MarkerListEntry* m, uint32_t bit, bool on) {
    m->ml_TypeBits = on ? m->ml_TypeBits | bit : m->ml_TypeBits & ~bit;
  };
  int step = 0;
  // If several step bits are set, the smallest step wins.
  if (bits & kApplyIsrcStep1) step = 1;
  else if (bits & kApplyIsrcStep10) step = 10;
  else if (bits & kApplyIsrcStep100) step = 100;
  else if (bits & kApplyIsrcStep1000) step = 1000;
  const bool isrc = (bits & (kApplyIsrcStep1 | kApplyIsrcStep10 | kApplyIsrcStep100 | kApplyIsrcStep1000 |
                             kApplyIsrcAsIs)) != 0;
  char base[24] = "";
  std::snprintf(base, sizeof base, "%.*s", static_cast<int>(sizeof base - 1), fields.isrc.c_str());
  // `base` is tested for emptiness again because IsValidIsrc normalises it in place and can leave
  // it empty. Without numbering each track start gets `base` unchanged, so an empty field clears
  // the codes.
  const bool numbered = step > 0 && base[0] != '\0' && IsValidIsrc(base) == 1 && base[0] != '\0';
  // The first 5 characters are the fixed prefix; the 7 digits behind them are the number.
  long number = numbered ? std::strtol(base + 5, nullptr, 10) : 0;
  bool wrote = false;
  int k = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (bits & kApplyCopyProtection) setBit(m, kMarkerCopyProtection, fields.copyProtection);
    if (bits & kApplySecondGeneration) setBit(m, kMarkerSecondGeneration, fields.secondGeneration);
    if (bits & kApplyPreEmphasis) setBit(m, kMarkerPreEmphasis, fields.preEmphasis);
    // Flags have been set by now on entries of every kind; what follows is for track starts, so k
    // counts those alone.
    if (!isrc || !IsCdTrackMarker(m)) continue;
    std::snprintf(m->ml_Isrc, sizeof m->ml_Isrc, "%s", base);
    if (numbered) {
      // k is 0 for the first track start, which keeps the typed number. From 9999998 with step 10
      // the second gets 10000008 - 10000000 = 8, written as "0000008".
      long sum = number + static_cast<long>(k) * step;
      while (sum > 9999999) sum -= 10000000;
      char digits[24];
      std::snprintf(digits, sizeof digits, "%07ld", sum);
      std::snprintf(m->ml_Isrc + 5, sizeof m->ml_Isrc - 5, "%.7s", digits);
      ++k;
    }
    wrote = true;
  }
  // Reports ISRC writes only: a call that changed nothing but flags gives false.
  return wrote;
}

std::string MarkerListExportText(ProjektInfo* project, uint32_t filter, bool allTracks, int64_t offset,
                                 const std::string& programName, const std::string& date) {
  std::string out;
  if (project == nullptr) return out;
  char head[1024];
  std::snprintf(head, sizeof head, "%s - Marker List   \t\t\t%s\r\nProject: \"%s\"\r\n\r\n", programName.c_str(),
                date.c_str(), (std::string(project->pi_Folder) + project->pi_Name).c_str());
  out += head;
  out +=
      "*********************************************************\r\nType\tStart Time\tName\r\n"
      "*********************************************************\r\n\r\n";
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (!IsListedMarker(m, filter, allTracks)) continue;
    // The offset shifts the printed time and leaves the marker alone. IsListedMarker lets track
    // starts through and nothing else, so the labels here are of the "T:" form.
    out += FormatMarkerKindLabel(project, m) + " \t" + FormatPositionInProjektUnit(project, m->ml_Position + offset) +
           " \t" + (m->ml_Name != nullptr ? m->ml_Name : "") + "\r\n";
  }
  return out;
}

}  // namespace rx
