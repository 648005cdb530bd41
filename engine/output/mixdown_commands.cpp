/*
 * Wraps the shared mixdown for particular commands and decides which tracks a track bounce
 * includes. The bounce wrappers work out file name, range mode and quiet flags, pass them to
 * BouncingIntern or BounceWithOutcome, and then rename files, close projects or reset mixer state
 * as their command needs. MixRangeIntoWaveProject instead drives the output unit itself, block by
 * block, into a wave project that is already open. The marking functions work on each track's mix
 * flag word: MarkTracksForBounce saves the bits it will overwrite, excludes every track and then
 * lets the chosen ones back in, and ClearBounceTrackMarks must follow to restore the saved bits.
 */
#include "engine/output/mixdown_commands.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_writer.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/mix_state.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

std::mutex& RoleMutex() {
  static std::mutex m;
  return m;
}
// The source is built on the first call, so it can be installed before other statics of the
// program exist. Reads and writes both go through RoleMutex.
TrackRoleSource& Roles() {
  static TrackRoleSource s;
  return s;
}

// The installed source is copied under the lock and called after the lock is released, so a source
// that itself calls SetTrackRoleSource does not deadlock. With no source the group stays -1 and
// only the bus bit can be set.
TrackRole RoleOf(const ProjektInfo* a, int index) {
  TrackRoleSource source;
  {
    std::lock_guard lock(RoleMutex());
    source = Roles();
  }
  if (source) return source(a, index);
  TrackRole r;
  if (IsBusTrack(GetTrackByIndex(a, index))) r.bits = kRoleBus;
  return r;
}

// pi_Mode holds the number of tracks of an arrangement. Null counts as 0, so the loops built on
// this do nothing for a null arrangement.
int TrackCount(const ProjektInfo* a) { return a != nullptr ? a->pi_Mode : 0; }

// The marks share the mix flag word with the user's own switches (0x200
// effects bypassed, 0x400 track off, 0x10000 surround): what a track had
// there before the marking is given back when the marks are cleared.
struct SavedMarkBits {
  // Both pointers serve only as keys for comparison and are not followed, so an entry may outlive
  // its track.
  const ProjektInfo* arrangement;
  const SampleInfo* track;
  uint32_t bits;
};
std::vector<SavedMarkBits>& SavedMarks() {
  static std::vector<SavedMarkBits> saved;
  return saved;
}

// Must run before any mark is set. A second marking without a clear in between finds the
// arrangement listed and saves nothing, since by then the words hold marks instead of the user's
// switches.
void SaveMarkBits(const ProjektInfo* a) {
  std::vector<SavedMarkBits>& saved = SavedMarks();
  for (const SavedMarkBits& m : saved) {
    if (m.arrangement == a) return;  // marked already: the first state counts
  }
  for (int i = 0; i < TrackCount(a); ++i) {
    if (const SampleInfo* t = GetTrackByIndex(a, i)) saved.push_back({a, t, t->si_MixFlags & kTrackBounceMarks});
  }
}

}  // namespace

// Only bits that are set now are remembered. A nested scope therefore finds them clear, remembers
// 0 and gives nothing back, which leaves the restoring to the outermost scope.
QuietBounceScope::QuietBounceScope()
    : flags_(GetMixdownSettings().flags & kFlagsResultWindows),
      flags2_(GetProjectSettings().flags2 & kFlags2ResultWindows) {
  GetMixdownSettings().flags &= ~flags_;
  GetProjectSettings().flags2 &= ~flags2_;
}

// The bits are ORed in, so other flag changes made during the scope survive.
QuietBounceScope::~QuietBounceScope() {
  GetMixdownSettings().flags |= flags_;
  GetProjectSettings().flags2 |= flags2_;
}

// ---- e-mail and quiet bounces -------------------------------------------------------------------

int ExportProjectForMail(ProjektInfo* project, const char* fileName, int quality) {
  if (project == nullptr || fileName == nullptr) return 0;
  std::unique_ptr<AudioExporter> exporter = CreateAudioExporter(kAudioKindWindowsMedia);
  if (!exporter) return 0;
  exporter->SetTagsFrom(project);
  // Any non-zero quality turns the first argument into 1, while the second carries the value
  // itself. A result of 0 ends the export before anything is rendered.
  if (exporter->Configure(quality != 0 ? 1 : 0, quality) == 0) return 0;
  BounceOutcome made;
  {
    QuietBounceScope quiet;
    // A wave project goes through the exporter whole, an arrangement as
    // its mix up to the last object.
    const int whole = project->pi_Kind == kProjektWave ? 1 : 0;
    made = BounceWithOutcome(project, whole, 0, 0, 0, 0, fileName, 1, exporter.get(), kAudioKindWindowsMedia,
                             nullptr, 0, 0, 0, -1);
  }
  // Success is read from `made`, not from the result project, because a kind that is not loaded
  // back gives a null result even when its file is complete.
  if (!made.made) return 0;
  // The file was written under the kind's extension.
  if (made.path != fileName &&
      platform::RenameFile(made.path, fileName, true) != platform::FileResult::kOk) {
    return 0;
  }
  if (made.result != nullptr) DiscardTemporaryBounce(made.result);
  return 1;
}

ProjektInfo* BounceQuietly(ProjektInfo* project, const char* fileName, int rangeFlag, int temporaryFlag,
                           int placeResult, AudioExporter* exporter, int kind, int float32, int channelMode,
                           uint32_t options) {
  QuietBounceScope quiet;
  // Both flags are inverted on the way in: rangeFlag 0 becomes range mode 1, and temporaryFlag 0
  // becomes askWaveName 1. The return value is computed before the quiet scope ends, so the whole
  // render runs with the result windows off.
  return BouncingIntern(project, 0, 0, rangeFlag == 0 ? 1 : 0, placeResult, float32, fileName,
                        temporaryFlag == 0 ? 1 : 0, exporter, kind, nullptr, channelMode, options, 0, -1);
}

ProjektInfo* BounceToTemporaryWave(ProjektInfo* project, int float32) {
  if (project == nullptr) return nullptr;
  MixdownSettings& ms = GetMixdownSettings();
  std::string path = ms.temporaryFolder + ProjectBaseName(project) + ".wav";
  const int64_t length = project->pi_Length;
  const int64_t last = GetProjectLength(project);
  // The last object's end counts only when it is positive and never beyond the project length. An
  // arrangement without objects takes its full length.
  const int64_t frames = last > 0 ? std::min(last, length) : length;
  // Bytes of one stereo frame: two 4-byte floats or two 16-bit samples.
  const int64_t frameBytes = float32 ? 8 : 4;
  const int64_t size = frames * frameBytes;
  constexpr int64_t kMostBytes = 0x7FFFFC00;
  int rangeMode = 0;
  if (size > kMostBytes) {
    ShowMessageText("The created file cannot be larger than 2 GB.\nThe Length of the Audio material is limited to "
                    "the maximum.",
                    0x30);
    project->pi_RangeInfo.ri_Left = 0;
    // The limit in frames depends on the sample format: 0x7FFFFC00 bytes are 536870656 frames at 4
    // bytes and 268435328 at 8. The cut is made through the marked range, which is why the range
    // mode changes to 1.
    project->pi_RangeInfo.ri_Right = kMostBytes / frameBytes;
    rangeMode = 1;
  }
  const int64_t free = platform::GetDiskFreeBytes(ms.temporaryFolder.empty() ? "." : ms.temporaryFolder);
  // The margin above the data is 1/64 of its size plus 64 KB: 64,000,000 bytes ask for 65,065,536
  // free. A negative figure for the free space does not count as too little. A name held by an
  // open project also leads to asking, so that project's file is not written over.
  const bool ask = (free >= 0 && free < size + size / 64 + 65536) || IsNameUsedByOpenProject(path);
  if (ask) {
    path.clear();
    ms.defaultProjectName = "Temp";
  }
  ProjektInfo* result;
  {
    QuietBounceScope quiet;
    result = BouncingIntern(project, 0, 0, rangeMode, 0, float32, ask ? nullptr : path.c_str(), 1, nullptr,
                            kAudioKindWave, nullptr, 0, 0, 0, -1);
  }
  ms.defaultProjectName = project->pi_Name;
  return result;
}

void DiscardTemporaryBounce(ProjektInfo* project) {
  if (project == nullptr) return;
  // The name is copied out before the project is closed, as it cannot be read from the project
  // afterwards.
  const std::string path = GetProjektFileName(project);
  CloseProjekt(project, 1);
  if (!path.empty()) (void)platform::DeleteFile(path);
}

void CloseBounceKeepingFile(ProjektInfo* bounced, const std::string& path) {
  if (bounced == nullptr) return;
  // Built before the close for the same reason: folder and name belong to the project.
  std::string base = std::string(bounced->pi_Folder) + bounced->pi_Name;
  // Only a dot inside the file name, and not its first character, starts an extension.
  // "/out/mix.wav" gives "/out/mix", while "/out.d/mix" and "/out/.mix" stay whole. Without a
  // slash, npos + 1 wraps to 0 and the same test holds.
  if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > base.find_last_of('/') + 1) base.resize(dot);
  (void)CloseProjekt(bounced, 1);
  // Only the bounce's own side files go, never the wave file made.
  for (const char* ext : {".H0", ".HDP", ".rap"}) {
    std::error_code ec;
    const std::filesystem::path side = base + ext;
    // symlink_status does not follow links, so a symbolic link under a side file's name is left
    // alone. The error code overload keeps a missing file from throwing.
    if (side != std::filesystem::path(path) && std::filesystem::is_regular_file(std::filesystem::symlink_status(side, ec))) {
      std::filesystem::remove(side, ec);
    }
  }
}

ProjektInfo* RunBounceDialogMixdown(ProjektInfo* project, int whole, int keepStereo, int rangeMode, int placeResult,
                                    int float32, AudioExporter* exporter, int kind, ProjektInfo* targetProject,
                                    int channelMode, uint32_t options, int rate, const char* fileName,
                                    int trackIndex) {
  if (project == nullptr) return nullptr;
  const ProjectSettings& ps = GetProjectSettings();
  int askWaveName = 0;
  std::string name = fileName != nullptr ? fileName : "";
  // Automatic naming applies only when the caller gave no name. If the automatic name is already
  // taken, the name stays empty and null is passed on, but the range mode is still set to 0.
  if ((ps.flags7 & 0x1) != 0 && name.empty()) {
    const std::string folder = GetMixdownSettings().exportFolder;
    if (kind == kAudioKindDvdVideo) {
      name = folder + "DVDExport.VOB";
      askWaveName = 1;
      if ((options & kBounce24Bit) != 0) float32 = 1;
    } else {
      const std::string automatic = folder + ProjectBaseName(project) + GetExportFileExtension(kind);
      if (!platform::FileExists(automatic)) name = automatic;
    }
    rangeMode = 0;
  }
  const RangeInfo& ri = project->pi_RangeInfo;
  // Tested after the automatic naming, so with nothing marked this mode replaces the 0 set there
  // as well.
  if ((ps.flags7 & 0x2) != 0 && ri.ri_Right <= ri.ri_Left) rangeMode = 4;
  // A file that is not loaded back (24- and 32-bit PCM, an exporter's
  // format) is made without a result project: the mixer is reset all the same.
  const BounceOutcome made = BounceWithOutcome(project, whole, keepStereo, rangeMode, placeResult, float32,
                                               name.empty() ? nullptr : name.c_str(), askWaveName, exporter, kind,
                                               targetProject, channelMode, options, rate, trackIndex);
  if (!made.made) return nullptr;
  ProjektInfo* const result = made.result;
  if (MasterMixState* m = GetMasterMixState(project, 0, 0); m != nullptr) {
    m->flags &= ~0x10000000u;
    m->volumeFactor[0] = m->volumeFactor[1] = 1.0f;
  }
  // The surround tracks' panners start afresh after the bounce ran them.
  if (const auto reset = GetSurroundPannerHooks().setTrackSurround) {
    int index = 0;
    // Bounded by the list's end as well as by the track count; index follows the list position
    // because the hook takes a track number.
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && index < project->pi_Mode;
         t = ListNextAs(t), ++index) {
      if ((t->si_MixFlags & kTrackSurround) != 0) reset(project, index);
    }
  }
  return result;
}

// ---- into an open wave project ------------------------------------------------------------------

int MixRangeIntoWaveProject(ProjektInfo* arrangement, ProjektInfo* wave, int64_t position) {
  if (arrangement == nullptr || wave == nullptr || wave->pi_Kind != kProjektWave) return 0;
  RangeInfo& ri = arrangement->pi_RangeInfo;
  if (ri.ri_Right <= ri.ri_Left) {
    ShowMessageText("No range is marked.", 0x30);
    return 0;
  }
  const int64_t length = ri.ri_Right - ri.ri_Left;
  if (position < 0) return 0;
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
  // The play mode belongs to the arrangement and is changed for the render only, so each return
  // from here on has to put it back.
  const uint32_t savedMode = arrangement->pi_PlayMode;
  arrangement->pi_PlayMode = 8;
  const RangeInfo savedRange = ri;
  if (!PrepareBounceUnits(arrangement, 0)) {
    FinishBounceUnits(arrangement);
    arrangement->pi_PlayMode = savedMode;
    return 0;
  }
  AudioOutUnit* unit = GetOutputUnit(0);
  const int frames = unit->framesPerBuffer;
  // The loop below does not advance the ring index, so every block is rendered into this one slot
  // and read from it again before the next. The max keeps the index at 0 when there are no
  // buffers.
  unit->ringIndex = std::max(0, unit->bufferCount - 1);
  // The rendered buffers are 16-bit stereo: the wave project must hold
  // that, as one interleaved sample or two channel samples.
  MixdownWriter writer;
  MixdownWriter::Format format;
  format.rate = wave->pi_Rate;
  int ok = writer.OpenInto(wave, position, format, frames) ? 1 : 0;
  const bool progress = ok && length / frames > 1;
  // 100000 frames in blocks of 4096 give 24 + 1 = 25 steps, the last one for the remaining 1696
  // frames. Renders shorter than two blocks show no progress.
  if (progress) StartProgress(0, length / frames + 1, 0, 0, 0, 0);
  int64_t left = length, step = 0;
  // Clears a request left from earlier, which would otherwise end the loop before its first block.
  SetAbortRequest(0);
  while (ok && left > 0 && Playback().abortRequest.load() == 0) {
    if (progress) SetProgress(++step, true);
    if (!UpdateUnitPlayRange(unit, nullptr) || !RenderUnitBuffer(unit, 0, -1, 0, 0)) {
      ok = 0;
      break;
    }
    const int64_t n = std::min<int64_t>(left, frames);
    // The count is in samples, two for each frame. The last block passes only what is left of the
    // range, although the unit rendered a full buffer.
    WriteMixdownBlock16(&writer, reinterpret_cast<const int16_t*>(unit->renderTargets[unit->ringIndex]),
                        static_cast<int>(2 * n), 0);
    if (writer.Failed()) ok = 0;
    left -= n;
  }
  // Frames also remain when opening or rendering failed. An abort that arrives after the last
  // block changes nothing, since by then left is 0.
  if (left > 0) ok = 0;  // aborted
  if (!ok) SetAbortRequest(1);
  // The commit happens only after a complete render; Discard then runs on either outcome.
  if (ok && !writer.Commit()) ok = 0;
  writer.Discard();
  if (progress) EndProgress();
  FinishBounceUnits(arrangement);
  arrangement->pi_PlayMode = savedMode;
  ri = savedRange;
  if (ok && GetShellHooks().repaintRange) GetShellHooks().repaintRange(wave);
  return ok;
}

// ---- track bounce marks ---------------------------------------------------------------------------

void SetTrackRoleSource(TrackRoleSource source) {
  std::lock_guard lock(RoleMutex());
  Roles() = std::move(source);
}

// Lets a whole group back into the bounce, head first. Each call clears its head's excluded mark
// before looking at members, and members without that mark are skipped, so the recursion ends even
// if groups refer to each other.
void UnmarkGroupMembers(ProjektInfo* a, int head) {
  SampleInfo* h = GetTrackByIndex(a, head);
  if (h == nullptr) return;
  h->si_MixFlags &= ~kTrackBounceExcluded;
  const int group = RoleOf(a, head).group;
  for (int i = 0; i < TrackCount(a); ++i) {
    if (i == head) continue;
    const TrackRole r = RoleOf(a, i);
    if ((r.bits & kRoleMember) == 0 || r.group != group) continue;
    SampleInfo* t = GetTrackByIndex(a, i);
    if (t == nullptr || (t->si_MixFlags & kTrackBounceExcluded) == 0) continue;
    if ((r.bits & kRoleHead) != 0) {
      UnmarkGroupMembers(a, i);  // a nested group comes whole
    } else {
      t->si_MixFlags &= ~kTrackBounceExcluded;
    }
  }
}

// Handles the tracks that send to the bus, and through feeders that are buses themselves also the
// tracks behind them. For a feeding group head, flag 1 brings in its members too, but only the
// head gets the feeder mark.
void MarkBusFeeders(ProjektInfo* a, int bus, int flag) {
  SampleInfo* b = GetTrackByIndex(a, bus);
  if (b == nullptr) return;
  for (int i = 0; i < TrackCount(a); ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    if (t == nullptr || i == bus || !HasAuxSendTo(t, b)) continue;
    const TrackRole r = RoleOf(a, i);
    if (flag) {
      if ((t->si_MixFlags & kTrackBounceExcluded) == 0) continue;  // already in: no loop through buses
      if ((r.bits & kRoleHead) != 0) {
        UnmarkGroupMembers(a, i);
      } else {
        t->si_MixFlags &= ~kTrackBounceExcluded;
      }
      t->si_MixFlags |= kTrackBounceBusFeeder;
      if ((r.bits & kRoleBus) != 0) MarkBusFeeders(a, i, 1);
    } else {
      if ((t->si_MixFlags & 0x80000) != 0) continue;  // already moved
      // Moving the bit keeps a record of which tracks had it: 0x14 becomes 0x80004, and a track
      // without 0x10 is left as it is.
      if ((t->si_MixFlags & 0x10) != 0) t->si_MixFlags = (t->si_MixFlags & ~0x10u) | 0x80000;
      if ((r.bits & kRoleBus) != 0) MarkBusFeeders(a, i, 0);
    }
  }
}

void MarkTracksForBounce(ProjektInfo* a, int first, int last) {
  if (a == nullptr || TrackCount(a) == 0) return;
  // One negative bound is enough to drop both. The marked range counts only if it has a length and
  // valid channels; otherwise the current track alone is taken.
  if (first < 0 || last < 0) {
    const RangeInfo& ri = a->pi_RangeInfo;
    if (ri.ri_Right > ri.ri_Left && ri.ri_StartChannel >= 0 && ri.ri_EndChannel >= 0) {
      first = ri.ri_StartChannel;
      last = ri.ri_EndChannel;
    } else {
      first = last = a->pi_CurrentTrack;
    }
  }
  SaveMarkBits(a);
  for (int i = 0; i < TrackCount(a); ++i) {
    if (SampleInfo* t = GetTrackByIndex(a, i)) t->si_MixFlags |= kTrackBounceExcluded;
  }
  for (int i = first; i <= last; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    if (t == nullptr) continue;
    const TrackRole r = RoleOf(a, i);
    // The group number is its head's track index, so this finds members whose head is not among
    // the chosen tracks. With tracks 2 to 4 chosen, track 3 in group 1 gets the outside-head mark,
    // and its excluded mark is not cleared here.
    if ((r.bits & kRoleMember) != 0 && (r.group < first || r.group > last)) {
      t->si_MixFlags |= kTrackBounceOutsideHead;
    } else if ((r.bits & kRoleHead) != 0) {
      UnmarkGroupMembers(a, i);
    } else {
      // A chosen track may already carry the feeder mark from a bus earlier in the range; being
      // chosen itself, it loses it. If the bus comes later, MarkBusFeeders skips the track as
      // already in, so both orders end alike.
      t->si_MixFlags &= ~(kTrackBounceExcluded | kTrackBounceBusFeeder);
    }
    if ((r.bits & kRoleBus) != 0) MarkBusFeeders(a, i, 1);
  }
}

void ClearBounceTrackMarks(ProjektInfo* a) {
  std::vector<SavedMarkBits>& saved = SavedMarks();
  for (int i = 0; i < TrackCount(a); ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    if (t == nullptr) continue;
    // All mark bits go first, then the saved ones return. A track with no saved entry, such as one
    // added after the marking, ends with none of these bits.
    t->si_MixFlags &= ~kTrackBounceMarks;
    for (const SavedMarkBits& m : saved) {
      if (m.arrangement == a && m.track == t) t->si_MixFlags |= m.bits;
    }
  }
  // Dropping the entries lets the next marking save a fresh state; those of other arrangements
  // stay.
  std::erase_if(saved, [a](const SavedMarkBits& m) { return m.arrangement == a; });
}

void UnmuteBusWithAudibleFeeder(ProjektInfo* a, int bus) {
  SampleInfo* b = GetTrackByIndex(a, bus);
  if (b == nullptr) return;
  for (int i = 0; i < TrackCount(a); ++i) {
    const SampleInfo* t = GetTrackByIndex(a, i);
    if (t == nullptr || i == bus || !HasAuxSendTo(t, b)) continue;
    const uint32_t f = t->si_MixFlags;
    // A feeder counts when 0x10 is clear and either 0x4 is set or 0x1 is clear: 0x0 and 0x5 pass,
    // 0x1 and 0x14 do not. The first one that passes is enough, and without one the bus keeps its
    // bit.
    if ((f & 0x10) == 0 && ((f & 0x4) != 0 || (f & 0x1) == 0)) {
      b->si_MixFlags &= ~0x10u;
      return;
    }
  }
}

}  // namespace rx
