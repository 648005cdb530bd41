/*
 * Answers which project and output unit the transport works with and where play stands, names
 * output devices, and sets unit 0 up for an offline render. Most functions only read or store the
 * words in Playback() and walk OutputUnits(). The outputUnitMode word decides how units are looked
 * up, and the per-project output counts decide how SelectOutputUnitMode sets it. Those counts sit
 * in a map replaced as a whole, so readers take no lock. PrepareBounceUnits forces the count and
 * the mode to single output, and FinishBounceUnits puts the count back.
 */
#include "engine/playback/play_project.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "effects/compute/audible_buffer.h"
#include "effects/compute/master_block_feed.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/io_interface.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/audio/wave.h"
#include "platform/base/published_record.h"

namespace rx {

void SetPlaybackProject(ProjektInfo* project) { Playback().playProject.store(project); }

ProjektInfo* GetPlaybackProject() {
  PlaybackGlobals& g = Playback();
  if (g.preload.load() != 0 || g.playing.load() != 0 || g.bounceState.load() != 0) {
    ProjektInfo* p = g.playProject.load();
    // The stored pointer can outlast its project, so it is handed out only while one of the two
    // checks still knows it.
    return IsValidVip(p) || IsValidPhysicalPI(p) ? p : nullptr;
  }
  return GetActiveProject();
}

void SelectOutputUnitMode(const ProjektInfo* project) {
  if (project == nullptr) return;
  // A wave project gets mode 0 whatever its count; another kind gets mode 1 as soon as its count
  // differs from 1.
  const bool several = project->pi_Kind != kProjektWave && GetProjectOutputCount(project) != 1;
  Playback().outputUnitMode.store(several ? 1 : 0);
}

AudioOutUnit* GetOutputUnit(int index) {
  // In mode 0 the index is ignored, so even -1 yields unit 0; the range check applies to the other
  // modes.
  if (Playback().outputUnitMode.load() == 0) return &OutputUnits()[0];
  return index >= 0 && index < kOutputUnitCount ? &OutputUnits()[index] : nullptr;
}

// The project serves only as a null test here. Mode 0 gives unit 0 without looking at inUse, while
// mode 1 gives the lowest-numbered unit in use, or null when there is none.
AudioOutUnit* GetPlayUnitOfProject(const ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  switch (Playback().outputUnitMode.load()) {
    case 0: return &OutputUnits()[0];
    case 1:
      for (int i = 0; i < GetAudioOutUnitCount() && i < kOutputUnitCount; ++i) {
        if (OutputUnits()[i].inUse != 0) return &OutputUnits()[i];
      }
      return nullptr;
    default: return nullptr;
  }
}

AudioOutUnit* FindPlayingUnitForOutput(int device) {
  // A unit opened for a preload or a bounce is not reported while the playing word is still 0.
  if (device < 0 || Playback().playing.load() == 0) return nullptr;
  for (int i = 0; i < GetAudioOutUnitCount() && i < kOutputUnitCount; ++i) {
    AudioOutUnit& u = OutputUnits()[i];
    if (u.outputDevice == device && u.state.load() != kUnitClosed) return &u;
  }
  return nullptr;
}

int IsOutputPlaying(int device) { return FindPlayingUnitForOutput(device) != nullptr ? 1 : 0; }

int IsOutputPairUsed(const ProjektInfo* project, int pair, int byUnit) {
  if (project == nullptr) return 1;
  // This comes before the byUnit test, so with a single output pair 0 counts as used whatever
  // state its unit is in.
  if (GetProjectOutputCount(project) <= 1) return pair == 0 ? 1 : 0;
  if (byUnit) return pair >= 0 && pair < kOutputUnitCount && OutputUnits()[pair].state.load() != kUnitClosed ? 1 : 0;
  // A bus track carries what its submix tracks send it, so the tracks that
  // reach the output themselves are the ones that count.
  int32_t n = 0;
  // At most pi_Mode entries of the list are looked at, even if it holds more.
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && n < project->pi_Mode;
       t = ListNextAs(t), ++n) {
    if ((t->si_TrackFlags & kBusToSubmix) == 0 && t->si_OutputNumber == pair && !IsTrackOff(t)) return 1;
  }
  return 0;
}

// Without SysBase the count is 0, so the loops over units bounded by it do not run.
int GetAudioOutUnitCount() { return SysBase != nullptr ? SysBase->sb_WaveOutDevices : 0; }
int GetAudioInUnitCount() { return SysBase != nullptr ? SysBase->sb_WaveInDevices : 0; }

int64_t GetPlayPosition(const ProjektInfo* project, uint32_t flags) {
  if (project == nullptr) return 0;
  const bool raw = (flags & 1) != 0;
  if (const AudioOutUnit* u = GetPlayUnitOfProject(project)) {
    const int64_t position = u->playPosition.load();
    // Position 0 is a real position; only negative values fall through to the cursor or, with the
    // raw flag, to the value itself.
    if (position >= 0) return position;
    return raw ? position : project->pi_RangeInfo.ri_Left;
  }
  return raw ? 0 : project->pi_RangeInfo.ri_Left;
}

int64_t GetPlayClockPosition() {
  const PlaybackGlobals& g = Playback();
  // The milliseconds at clockTime plus those passed since, turned into frames below: 500 ms
  // stored, 250 ms passed and a rate of 48000 give 750 * 48000 / 1000 = 36000.
  const double ms = static_cast<double>(audio::TimeGetTime() - g.clockTime.load()) + g.clockMs.load();
  return static_cast<int64_t>(ms * g.clockRate.load() / 1000.0);
}

int SetAbortRequest(int value) {
  Playback().abortRequest.store(value);
  return value;
}

int SetPlayingFlag(int value) {
  // The displays that follow what plays drop their levels and dots once
  // play stops.
  if (Playback().playing.exchange(value) != 0 && value == 0) {
    TrackAudibleBuffer(AudibleBufferTracker::kRestart, 0, audio::TimeGetTime());
    ThePlaybackLevelFeed().RequestReset();
  }
  return value;
}

// ---- device names --------------------------------------------------------------------

int GetWaveOutDeviceName(int device, char* buffer, std::size_t size, uint32_t flags) {
  if (buffer == nullptr || size == 0) return 0;
  audio::WaveCaps caps;
  if (IO_GetOutputDevCaps(device, &caps) != audio::kWaveNoError) caps = audio::WaveCaps{};
  std::snprintf(buffer, size, "%s", caps.name);
  if ((flags & 6) != 0) SplitStereoDeviceName(buffer, flags);
  return 0;
}

void SplitStereoDeviceName(char* name, uint32_t flags) {
  const bool left = (flags & 2) != 0;
  const bool right = !left && (flags & 4) != 0;
  if (name == nullptr || (!left && !right)) return;
  std::string s = name;
  // The search starts at 1 so that the left part is never empty. "A++ B" gives "A" on the left and
  // "B" on the right, with the leading spaces dropped.
  const std::size_t pp = s.size() > 1 ? s.find("++", 1) : std::string::npos;
  if (pp != std::string::npos) {
    if (left) {
      s.resize(pp);
    } else {
      s = s.substr(pp + 2);
      s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    }
    std::strcpy(name, s.c_str());
    return;
  }
  bool digit = false;
  // Cuts the other member's number out around the last '+'. For "Out 1+2" the left walk erases '+'
  // and '2', leaving "Out 1"; the right walk erases '+' and '1' and stops at the space, leaving
  // "Out 2".
  const std::size_t plus = s.rfind('+');
  if (plus != std::string::npos && plus > 0) {
    std::size_t at = plus;
    int plusesMet = 0;
    while (at < s.size() && at > 0) {
      const char c = s[at];
      bool remove = false;
      if (c >= '0' && c <= '9') {
        remove = true;
        digit = true;
      } else if (c == ' ') {
        remove = left || (at > 0 && (s[at - 1] == ' ' || s[at - 1] == '('));
      } else if (c == '+') {
        remove = ++plusesMet == 1;
      }
      if (!remove) break;
      s.erase(at, 1);
      // The left member walks right over what follows the '+', the right
      // member left over what precedes it.
      if (right) --at;
    }
  }
  // Without a digit erased the edits in s are dropped and the untouched name gets a suffix: "A+B"
  // becomes "A+B-L".
  if (!digit) s = std::string(name) + (left ? "-L" : "-R");
  std::strcpy(name, s.c_str());
}

// ---- output counts and bounce units -------------------------------------------------------

namespace {
// Every refill asks (whether all units ended), so the counts other than 1
// are a record published whole: a buffer reads it without a lock.
using OutputCounts = std::map<const ProjektInfo*, int>;
platform::PublishedRecord<OutputCounts>& Counts() {
  static platform::PublishedRecord<OutputCounts> counts;
  return counts;
}
std::mutex& CountWriters() {
  static std::mutex m;
  return m;
}
}  // namespace

int GetProjectOutputCount(const ProjektInfo* project) {
  const platform::PublishedRecord<OutputCounts>::Read counts(Counts());
  if (!counts) return 1;
  const auto it = counts->find(project);
  return it != counts->end() ? it->second : 1;
}

void SetProjectOutputCount(ProjektInfo* project, int count) {
  // Writers copy the latest map, change the copy and publish it; without the lock, two at once
  // would start from the same map and one change would be lost.
  std::lock_guard lock(CountWriters());
  const OutputCounts* latest = Counts().Latest();
  auto next = latest != nullptr ? std::make_unique<OutputCounts>(*latest) : std::make_unique<OutputCounts>();
  // A missing entry reads as 1, so a count of 1 is stored by erasing. The pointer is only a key
  // and is never followed.
  if (count == 1) next->erase(project); else (*next)[project] = count;
  (void)Counts().Exchange(std::move(next));
}

namespace {

// Whether the bounce now prepared started the host's filter chains, so that
// its end stops them (a failed preparation started none).
bool g_bounceRunsChains = false;

}  // namespace

int PrepareBounceUnits(ProjektInfo* project, int secondMode) {
  if (project == nullptr) return 0;
  PlaybackGlobals& g = Playback();
  // A nonzero state makes GetPlaybackProject answer with the play project instead of the active
  // one from here on.
  g.bounceState.store(128);
  struct ResetOnThrow {
    bool armed = true;
    // Runs on the plain return 0 below as well as on a throw, so a failed preparation leaves the
    // state idle.
    ~ResetOnThrow() {
      if (armed) Playback().bounceState.store(0);
    }
  } guard;
  // Saved before the count is forced to 1, since FinishBounceUnits restores from this word.
  g.savedOutputCount.store(GetProjectOutputCount(project));
  if (g.savedOutputCount.load() != 1) SetProjectOutputCount(project, 1);
  for (int i = 0; i < GetAudioOutUnitCount() && i < kOutputUnitCount; ++i) OutputUnits()[i].inUse = 0;
  g.outputUnitMode.store(0);
  AudioOutUnit* unit = &OutputUnits()[0];
  unit->inUse = 1;
  unit->lead = 1;
  if (!OpenUnitForProject(unit, project, -1, 0, 0, 0x40000) || !PreloadUnit(unit, -1, 0x40000)) return 0;
  unit->outputDevice = GetTransportSettings().playDevice;
  // The filter chains run through the render as through a play: started
  // here, on the thread that renders, never by a block of the render.
  if (!g_bounceRunsChains) TellHostPlayState(true);
  g_bounceRunsChains = true;
  g.bounceState.store(secondMode ? 2 : 1);
  guard.armed = false;
  return 1;
}

void FinishBounceUnits(ProjektInfo* project) {
  Playback().bounceState.store(0);
  // The exchange clears the flag, so a second finish does not tell the host to stop again.
  if (std::exchange(g_bounceRunsChains, false)) TellHostPlayState(false);
  for (int i = 0; i < kOutputUnitCount; ++i) {
    // The count is still the bounce's 1 here, so only unit 0 passes; a null project passes for
    // every unit. The saved count therefore goes back after this loop.
    if (IsOutputPairUsed(project, i, 1)) StopUnit(&OutputUnits()[i]);
  }
  CloseAllAudioOutUnits();
  if (project != nullptr) SetProjectOutputCount(project, Playback().savedOutputCount.load());
}

}  // namespace rx
