/*
 * Keeps the state behind a beat and tempo wizard: cursor and visible section, tapped tempo, bar
 * offset and status text. Section and cursor are moved within startMarker and endMarker, and the
 * scroll fraction follows the section. TapTempo gathers tap positions over several calls, lets the
 * beat list turn them into a tempo and tells its caller through a TapOutcome what to do with
 * playback and timers. WriteBeatListToMarkers finally turns the selected beats into grid entries
 * of a project. Without a beat list the methods fall back to defaults or their own stored values.
 */
#include "effects/beats/beat_wizard_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "engine/edit/wave_chunks.h"
#include "engine/core/records.h"

namespace rx {

namespace {

constexpr uint32_t kDisplayBack = 0xE0DCD9;  // RGB(217, 220, 224) as 0x00BBGGRR

}  // namespace

void BeatWizardState::Reset() {
  displayForeColour = 0;
  displayBackColour = kDisplayBack;
  // A remix pair of equal colours would be invisible, so it gets the defaults; a pair that differs
  // survives the reset.
  if (remixForeColour == remixBackColour) {
    remixForeColour = 0;
    remixBackColour = kDisplayBack;
  }
  statusText.clear();
  position = -1;
  // -1 means that no series is running, so the next TapTempo call opens one; 0 would mean an
  // opened series.
  tapCount = -1;
  tapPositions.clear();
  followedAgent = -999;
  analysisStatus = 0;
  fileTempo = 0.0;
  targetObject = nullptr;
  targetArrangement = nullptr;
  options = kWizardRewriteMarkers;
}

// Gives 120 without a beat list. When the selected tempo is practically 0 and the file tempo
// option is set, the value from the project's loop info is returned, but wizardTempo itself stays
// at 0.
float BeatWizardState::GetWizardTempo() {
  wizardTempo = beatList ? beatList->GetSelectedTempo() : 120.0f;
  if (std::fabs(wizardTempo) < 1e-6f && IsOptionSet(kWizardFileTempo) && project)
    return static_cast<float>(GetLoopInfoValue(project->pi_LoopInfo, 0));
  return wizardTempo;
}

// Stores the nearest valid bar and reports whether the index was valid: index 5 with count 4
// stores 3 and returns false. A count of 0 leaves only index 0.
bool BeatWizardState::SetBarOffset(int index, int count) {
  const int clamped = std::clamp(index, 0, std::max(count - 1, 0));
  barOffset = barPhase = clamped;
  if (beatList) beatList->SetSequenceBarOffset(clamped);
  return clamped == index;
}

int BeatWizardState::GetBarOffset() {
  // The list's offset wins over the stored copy, which is refreshed on the way.
  if (beatList) barOffset = beatList->GetSequenceBarOffset();
  return barOffset;
}

void BeatWizardState::SetWizardStatusText(const std::string& text) {
  // Leaving out the first letter catches both "Unlocked" and "unlocked". Empty text also clears
  // the option.
  SetOption(kWizardStatusLocked, !text.empty() && text.find("nlocked") == std::string::npos);
  statusText = text;
}

void BeatWizardState::SetLockedStatus(bool locked, float tempo) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%.2f", locked ? "Locked: " : "Unlocked: ", tempo);
  SetOption(kWizardTapLocked, locked);
  statusText = text;
}

void BeatWizardState::SetWizardPosition(int64_t pos, bool keepView, int64_t rate) {
  // The upper bound is never below startMarker, since std::clamp needs ordered bounds.
  pos = std::clamp(pos, startMarker, std::max(startMarker, endMarker));
  rangeStart = position = pos;
  // The section moves only when the position has left it, so small steps do not shift the display.
  if (pos < sectionStart || pos > sectionEnd) {
    int64_t start;
    if (!keepView) {
      start = std::max(startMarker, pos - windowLength / 2);
      if (start + 7 * rate > endMarker) start = endMarker - windowLength;
    } else if (pos > sectionEnd) {
      // Past the right edge the position becomes the new right edge: with a window of 1000 and
      // startMarker 0, position 5000 shows 4000 to 5000. Past the left edge it becomes the left
      // edge.
      start = std::max(startMarker, std::min(pos, endMarker) - windowLength);
    } else {
      start = std::max(pos, startMarker);
    }
    sectionStart = start;
    sectionEnd = start + windowLength;
    // The distance the section can travel; the fraction is 0 at startMarker and 1 when the section
    // ends at endMarker. A range no longer than the window leaves nothing to scroll and must not
    // be divided by.
    const int64_t span = endMarker - windowLength - startMarker;
    scrollFraction = span > 0 ? static_cast<double>(start - startMarker) / static_cast<double>(span) : 0.0;
  }
  playWindow = std::min(rate, endMarker - startMarker);
}

void BeatWizardState::ScrollWizardDisplay(double fraction, bool setPosition) {
  // In this mode the fraction covers the whole range and moves only the cursor. A fraction of 1
  // lands on endMarker and is ignored.
  if (setPosition) {
    const int64_t at = startMarker + static_cast<int64_t>(fraction * static_cast<double>(endMarker - startMarker));
    if (at >= startMarker && at < endMarker) position = at;
    return;
  }
  // Reverses the fraction of SetWizardPosition: for a range of 0 to 10000, a window of 2000 and
  // fraction 0.5, the centre is 5000 and the section 4000 to 6000.
  const int64_t centre = startMarker + windowLength / 2 +
                         static_cast<int64_t>(fraction * static_cast<double>(endMarker - windowLength - startMarker));
  if (centre < startMarker || centre >= endMarker) return;
  sectionStart = centre - windowLength / 2;
  sectionEnd = centre + windowLength / 2;
  if (sectionStart < startMarker) sectionStart = startMarker, sectionEnd = startMarker + windowLength;
  if (sectionEnd > endMarker) sectionStart = endMarker - windowLength, sectionEnd = endMarker;
  scrollFraction = fraction;
}

// The step grows with the tick number: at rate 44100, tick 0 moves 441 positions and tick 120 or
// more moves 22050.
int64_t BeatWizardState::CursorStep(int tick, int64_t rate) {
  int divisor = 2;
  if (tick < 20) divisor = 100;
  else if (tick < 40) divisor = 60;
  else if (tick < 60) divisor = 40;
  else if (tick < 80) divisor = 20;
  else if (tick < 100) divisor = 10;
  else if (tick < 120) divisor = 5;
  return rate / divisor;
}

void BeatWizardState::EndTapSeries() {
  tapCount = -1;
  tapPositions.clear();
  tapSpan = tapFirstPos = tapLastPos = 0;
  tapTotal = 0;
}

TapOutcome BeatWizardState::TapTempo(int64_t now, bool playing, int64_t playPosition, int64_t rate) {
  TapOutcome out;
  if (!project) return out;
  // Keeps the division by rate below from dividing by zero.
  rate = std::max<int64_t>(rate, 1);
  out.restartTapReset = 2000;
  // The opening call only sets the reference position and time; tempo measuring starts with the
  // calls after it.
  if (tapCount == -1) {
    tapCount = 0;
    if (playing) {
      tapReference = playPosition + rangeStart;
    } else {
      tapReference = startMarker;
      out.startPlayback = true;
    }
    // The time left until endMarker in milliseconds, as rate counts positions per second.
    out.startToEnd = static_cast<int>((endMarker - tapReference) * 1000 / rate);
    tapStartTime = now;
    tapPositions.assign(1, tapReference);
    if (beatList) out.tempo = beatList->TempoFromTaps(tapPositions);
    return out;
  }
  // Read before the increment, so muting is first asked for on the third call of a series.
  out.muteMetronome = tapCount >= 1;
  ++tapCount;
  out.restartSeries = 2000;
  if (tapCount == 1 && playing) {
    tapFirstTime = now;
    // Elapsed milliseconds become positions: reference 44100, 500 ms and rate 44100 give 66150.
    tapCountingPos = tapReference + (now - tapStartTime) * rate / 1000;
    tapPositions.push_back(tapCountingPos);
  }
  if (tapCount > 1) {
    const int64_t e = now - tapFirstTime;
    // No time has passed since the first tap, so there is no span to measure; the series itself
    // stays open.
    if (e <= 0) {
      out.muteMetronome = false;
      tapSpan = tapFirstPos = tapLastPos = 0;
      tapTotal = 0;
      return out;
    }
    // Counted from the first tap and not from the previous one, so rounding does not add up over
    // the series.
    const int64_t at = tapCountingPos + e * rate / 1000;
    if (at >= endMarker || (tapCount > 4 && e > 5000)) {
      EndTapSeries();
      out.seriesEnded = true;
      out.muteMetronome = false;
      return out;
    }
    tapFirstPos = tapCountingPos / 4;
    tapLastPos = at / 4;
    tapSpan = e / 4;
    tapTotal = tapCount;
    tapPositions.push_back(at);
  }
  if (beatList && tapPositions.size() >= 2) {
    // Locked when the tapped tempo lies within 2 % of the selected one.
    const float tapped = beatList->TempoFromTaps(tapPositions);
    const float listed = beatList->GetSelectedSequenceId() >= 0 ? beatList->GetSelectedTempo() : 0.0f;
    // With a listed tempo of 120 the limit is 2.4: a tapped 122 locks and 123 does not. Without a
    // selected sequence listed is 0 and nothing locks.
    out.locked = listed > 0.0f && std::fabs(tapped - listed) < 0.02f * listed;
    out.tempo = out.locked ? listed : tapped;
    SetLockedStatus(out.locked, out.tempo);
    if (out.locked) out.muteMetronome = false;
  }
  return out;
}

int BeatWizardState::WriteBeatListToMarkers(ProjektInfo* target) {
  if (!target || !beatList) return 0;
  (void)DeleteBeatGridMarkers(target, 0, 0, true, kBeatInfoBarStart | kBeatInfoQuarter);
  std::vector<int64_t> positions;
  std::vector<BeatInfoWord> words;
  // The old bar and quarter entries are already gone here, so a return of 0 leaves the grid
  // without them.
  if (!beatList->ExportSelectedBeats(&positions, &words) || positions.size() != words.size()) return 0;
  int added = 0;
  int64_t last = -1;
  for (size_t i = 0; i < positions.size(); ++i) {
    // Takes strictly rising positions only: 0, 500, 500, 400, 900 writes 0, 500 and 900. This
    // matters because AddNamedBeatGridMarker would make a second entry for a repeated position.
    if (positions[i] <= last) continue;
    // A word with both bits becomes a bar only.
    const uint32_t kind = (words[i] & kBeatInfoBarStart) ? kBeatInfoBarStart : kBeatInfoQuarter;
    if (AddNamedBeatGridMarker(target, positions[i], nullptr, kind)) {
      ++added;
      last = positions[i];
    }
  }
  return added;
}

// Every caller gets the same object, built on the first call, so a change made through one
// reference is seen by all.
BeatWizardState& GetBeatWizardState() {
  static BeatWizardState state;
  return state;
}

}  // namespace rx
