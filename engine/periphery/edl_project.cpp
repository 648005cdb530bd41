/*
 * Converts between open arrangements and edit decision lists, with EdlDocument as the form in
 * between. On export, ExportEdlCommand asks for a target and WriteEdl has BuildEdlDocument collect
 * sources, tracks, objects and markers before the file is written. On import, ImportEdlCommand
 * hands a path to ReadEdl, which opens the sources while the list is parsed, makes a new
 * arrangement and fills it. Tracks must exist before objects are placed, and markers before they
 * are numbered; the undo start is taken last. Paths being read are shared through g_reading under
 * its mutex.
 */
#include "engine/periphery/edl_project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "effects/chains/object_play_state.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/import/loader.h"
#include "engine/mixing/fade_curve_file.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/periphery/folders.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/automation_store.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"

namespace rx::periphery {
namespace {

// The track's mix flag word (si_MixFlags), the one the mix reads; the bus
// word si_TrackFlags holds the submix (0x1, 0x2) and aux (0x4) routing.
constexpr uint32_t kTrackMute = 0x1;
constexpr uint32_t kTrackSolo = 0x4;
constexpr uint32_t kTrackVolumeEnvelope = 0x4000;
constexpr uint32_t kTrackPanEnvelope = 0x40000;
constexpr const char* kCannotExpress =
    "RAM-Wave projects and L&R-Wave projects cannot be converted into an EDL project !";
constexpr const char* kEdlFilter = "EDL-files (*.edl)|*.edl|All Files (*.*)|*.*||";

// List fields hold 32 bits while project positions hold 64, so a position has to fit the signed
// 32-bit range to come through unchanged.
int32_t Low32(int64_t v) { return static_cast<int32_t>(v); }

// Calls f with each track in list order and an index counted from 0. The next track is read from t
// after f returns, so f must not unlink or free the track it is given.
template <typename F>
void ForEachTrack(const ProjektInfo* p, F f) {
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) f(t, index++);
}

// The list holds whole numbers, so the cast drops the fraction of a value: 99.7 becomes 99.
std::vector<EdlPoint> EnvelopePoints(const RubberBand& band) {
  std::vector<EdlPoint> out;
  for (const RubberListEntry* e = ListFirstAs<RubberListEntry>(&band.points); e; e = ListNextAs(e)) {
    out.push_back({Low32(e->position), static_cast<int32_t>(e->value)});
  }
  return out;
}

// Replaces the band's points rather than adding to them, since the old ones are freed first.
// Points are appended in the order given, without sorting. If an entry cannot be made, those
// already added stay.
void AddEnvelopePoints(RubberBand* band, const std::vector<EdlPoint>& points) {
  FreeEnvelopePoints(band);
  for (const EdlPoint& p : points) {
    RubberListEntry* e = CreateRubberListEntry(__FILE__, __LINE__);
    if (e == nullptr) return;
    e->position = p.position;
    e->value = static_cast<float>(p.value);
    ListAddTail(&band->points, &e->node, &band->count, kListIndexLists);
  }
}


// Lists being read: a list that (through whatever chain) names itself
// again is not read a second time.
std::mutex g_readingMutex;
std::set<std::string> g_reading;

class ReadingGuard {
 public:
  // insert reports false in second when the path is already present. entered_ keeps that answer,
  // and the caller has to ask entered() before reading.
  explicit ReadingGuard(std::string path) : path_(std::move(path)) {
    std::lock_guard<std::mutex> lock(g_readingMutex);
    entered_ = g_reading.insert(path_).second;
  }
  ~ReadingGuard() {
    // A guard that was refused must leave the entry alone: it belongs to the outer read, which is
    // still running.
    if (!entered_) return;
    std::lock_guard<std::mutex> lock(g_readingMutex);
    g_reading.erase(path_);
  }
  bool entered() const { return entered_; }

 private:
  std::string path_;
  bool entered_ = false;
};

// Gives both separator styles one spelling, so that the lookup in g_reading and the comparison of
// a source with the list's own path work on equal text. Only the characters change; the path is
// not resolved on disk.
std::string NormalisePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Turns one listed marker into an entry of the arrangement's first marker list, with its end on
// its start. An ISRC longer than the field is cut to fit by snprintf.
void AddMarker(ProjektInfo* p, const EdlMarker& m) {
  MarkerListEntry* e = CreateMarkerListEntry();
  if (e == nullptr) return;
  e->ml_Kind = kEntryMarker;
  e->ml_Position = m.position;
  e->ml_End = m.position;
  e->ml_TypeBits = m.typeBits;
  e->ml_StartChannel = e->ml_EndChannel = -1;
  std::snprintf(e->ml_Isrc, sizeof e->ml_Isrc, "%s", m.isrc.c_str());
  SetMarkerName(e, m.name.c_str());
  // Kept sorted by position, as the CD numbering expects.
  MarkerListEntry* after = ListLastAs<MarkerListEntry>(&p->pi_Markers[0]);
  while (after != nullptr && after->ml_Position > m.position) after = ListPrevAs(after);
  // The search runs back from the tail and stops at the first entry that is not later, so markers
  // at equal positions keep the order of the list. With entries at 100 and 300, a new one at 200
  // goes behind 100; after is null when all the others lie later or there are none.
  ListInsert(&p->pi_Markers[0], &e->node, after ? &after->node : nullptr, &p->pi_MarkerCount[0], kListIndexLists);
}

// Counts from 1 in list order, which is position order thanks to AddMarker, so it must run once
// all markers are in. Markers without the CD track bit neither take a number nor use one up.
void NumberCdTracks(ProjektInfo* p) {
  int16_t n = 0;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_TypeBits & kEdlMarkCdTrack) m->ml_Number = ++n;
  }
}

// Positions in the source as the list gives them: the object's source
// positions times its speed.
int32_t SourceSamples(int64_t position, float speed) {
  // A speed of zero or less leaves the position as it is. Position 22050 at speed 2.0 gives source
  // sample 44100, which SetObjectSpeed turns back by dividing.
  return Low32(speed > 0.0f ? std::llround(static_cast<double>(position) * speed) : position);
}

// Plays [first, last) of the source at `speed`, from the object's start to
// `end` (the listed Play-Out).
void SetObjectSpeed(PlayListEntry* e, ProjektInfo* arrangement, double speed, int64_t first, int64_t last,
                    int64_t end) {
  // Speed and flag bits are set before UpdateObjectStretchAlgorithm runs, because that call may
  // replace ple_Stretch and the result is checked right after it.
  e->ple_Stretch = static_cast<float>(speed);
  e->ple_Flags2 = (e->ple_Flags2 & ~0x10u) | 0x20u;
  UpdateObjectStretchAlgorithm(e, arrangement);
  // A speed too slow to stretch to is replaced there by the source's own;
  // the positions follow the speed the object keeps, or they would name
  // audio far behind the source's end.
  if (e->ple_Stretch != static_cast<float>(speed)) {
    speed = e->ple_Stretch > 0.0f ? e->ple_Stretch : 1.0;
    // The listed Play-Out no longer fits the replaced speed, so the end is worked out again:
    // source samples 1000 to 5000 at speed 1.0 end 4000 samples after the object's start.
    end = e->ple_StartZeit + std::llround(static_cast<double>(last - first) / speed);
  }
  // Source positions are stored in played samples, that is, divided by the speed. At speed 2.0 the
  // source part 44100 to 88200 is stored as 22050 to 44100, as long as the object plays.
  e->ple_SourceOffset = e->ple_SourceFrom = std::llround(static_cast<double>(first) / speed);
  e->ple_SourceEnd = e->ple_SourceTo = std::llround(static_cast<double>(last) / speed);
  e->ple_EndZeit = end;
}

// Null when the line cannot become an object (it is reported by the caller).
PlayListEntry* PlaceObject(ProjektInfo* arrangement, ProjektInfo* wave, const EdlObject& o) {
  // The part of the source, whichever way round the line names it; nothing
  // lies before the source's start.
  const int64_t first = std::max<int64_t>(0, std::min(o.recordIn, o.recordOut));
  // Record-In 500 with Record-Out 200 gives first 200 and last 500. A part that lies wholly before
  // 0 collapses to 0 and 0 and is refused by the next test.
  const int64_t last = std::max<int64_t>(0, std::max(o.recordIn, o.recordOut));
  if (last <= first || o.playIn < 0) return nullptr;
  // InsertNewObject gets neither the source nor its part as an argument; they are set up as the
  // active project and that project's range. All three values are saved here because the user may
  // have a range of their own in the wave.
  ProjektInfo* previousActive = GetActiveProject();
  const RangeInfo keptRange = wave->pi_RangeInfo;
  MarkerListEntry* keptEntry = wave->pi_CurrentRangeEntry;
  wave->pi_CurrentRangeEntry = nullptr;
  wave->pi_RangeInfo.ri_Left = first;
  wave->pi_RangeInfo.ri_Right = last;
  SetActiveProject(wave);
  // The list counts tracks from 1, the call from 0.
  PlayListEntry* e = InsertNewObject(arrangement, o.playIn, o.track - 1, 0, 0, 0, "", 0, nullptr,
                                     kFadeDefaults, 0);
  // Restored before the result is tested, so a failed placement also leaves the active project and
  // the wave's range as they were.
  SetActiveProject(previousActive);
  wave->pi_RangeInfo = keptRange;
  wave->pi_CurrentRangeEntry = keptEntry;
  if (e == nullptr) return nullptr;
  // The speed is what the play and record lengths say; the placement may
  // already have chosen it (a source of another rate).
  const int64_t play = int64_t{o.playOut} - o.playIn;
  // A Play-Out at or before Play-In gives no usable length, so the object then keeps the speed and
  // end that the placement chose.
  if (play >= 1 && !(wave->pi_FileFlags & 0x8)) {
    const double placed = e->ple_Stretch > 0.0f ? e->ple_Stretch : 1.0;
    // The length the object would play at the speed it already has, to be compared with the listed
    // length.
    const int64_t placedPlay = std::llround(static_cast<double>(last - first) / placed);
    // The list gives whole samples: a speed that yields the listed length to
    // the sample is the same speed.
    if (std::llabs(placedPlay - play) > 1) {
      // Speed is source samples per played sample: 88200 source samples listed to play for 44100
      // give 2.0. At a placed speed of 1.0 the lengths differ by 44100, far over the one sample
      // allowed for rounding, so the speed is set.
      SetObjectSpeed(e, arrangement, static_cast<double>(last - first) / static_cast<double>(play), first, last,
                     o.playOut);
    }
  }
  // Copied only now, since SetObjectSpeed may have moved ple_EndZeit.
  e->ple_EffEndZeit = e->ple_EndZeit;
  e->ple_Gain = o.gain;
  // Bits named in the mask come from the list alone, so whatever the placement chose for them is
  // cleared first. Other bits keep the placement's value unless o.flags sets them.
  e->ple_Flags = (e->ple_Flags & ~(kEdlObjLocked | kEdlObjMuteBits | kEdlObjAutoCrossfade | kEdlObjCrossfadeMismatch |
                                   kEdlObjFadeInDefault2 | kEdlObjFadeOutDefault2)) |
                 o.flags;
  // Each length goes into both of its fields, because BuildEdlDocument reads the Len field first
  // and falls back on the other when that is 0.
  e->ple_FadeIn = o.fadeIn;
  e->ple_FadeOut = o.fadeOut;
  e->ple_FadeInLen = o.fadeIn;
  e->ple_FadeOutLen = o.fadeOut;
  e->ple_FadeShape[0] = static_cast<int16_t>(o.fadeInShape);
  e->ple_FadeShape[1] = static_cast<int16_t>(o.fadeOutShape);
  // A curve the list names lies in the curve folder; the fade it shapes is
  // rebuilt from it at once, or the object would play its plain shape.
  const auto readCurve = [e](const std::string& name, int32_t lane, int fade) {
    // Without a curve name the fade keeps the plain shape set above.
    if (name.empty()) return;
    RubberBand* curve = FindAutomationLane(e, lane, true);
    if (curve == nullptr) return;
    (void)LoadFadeCurveFile(curve, name, nullptr, kCurveInPresetFolder | kCurveAddExtension);
    (void)UpdateObjectFadeEnvelope(e, fade);
  };
  // Comes after the fade lengths and shapes, so that the rebuild finds the listed values. The last
  // argument picks the fade, 0 for in and 1 for out, as in ple_FadeShape.
  readCurve(o.fadeInCurve, kFadeInCurveLane, 0);
  readCurve(o.fadeOutCurve, kFadeOutCurveLane, 1);
  SetObjectName(e, o.name.c_str());
  return e;
}

// Rebuilds the leading numbers of a line for the message, as EdlObject keeps the parsed values.
// Six 32-bit numbers of at most 11 characters, five spaces and the end mark need 72 bytes, so 96
// suffice.
std::string LineOfObject(const EdlObject& o) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d", o.source, o.track, o.playIn, o.playOut, o.recordIn,
                o.recordOut);
  return text;
}

// One message for all lines that were left out.
void ReportBadLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text = "These lines of the EDL file could not be read and were skipped:\n";
  // At most three lines of 80 characters are shown, to keep the message box small. Five bad lines
  // give the first three and then "...".
  for (size_t i = 0; i < lines.size() && i < 3; ++i) text += lines[i].substr(0, 80) + "\n";
  if (lines.size() > 3) text += "...\n";
  ShowMessageText(text.c_str(), 0x30);
}

}  // namespace

// The document is cleared once the project kind is accepted and filled step by step. After a
// refusal because of an object it is left partly filled, so callers must not use it when the
// result is false.
bool BuildEdlDocument(const ProjektInfo* arrangement, EdlDocument* doc, std::string* error) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual) {
    if (error) *error = "No virtual project";
    return false;
  }
  *doc = EdlDocument{};
  doc->title = arrangement->pi_Name;
  doc->sampleRate = arrangement->pi_Rate;
  doc->length = arrangement->pi_Length;
  // The order of this vector defines the source numbers, so doc->sources and the lookup for the
  // objects below must both follow it.
  const std::vector<ProjektInfo*> waves = WavesUsedByVip(arrangement);
  for (const ProjektInfo* w : waves) doc->sources.push_back(GetProjektFileName(w));
  bool ok = true;
  ForEachTrack(arrangement, [&](SampleInfo* t, int) {
    EdlTrack track;
    track.name = t->si_TrackName;
    track.solo = (t->si_MixFlags & kTrackSolo) != 0;
    track.mute = (t->si_MixFlags & kTrackMute) != 0;
    track.volume = t->si_MixSettings.volume;
    track.pan = t->si_MixSettings.pan;
    track.volumeEnvelope = (t->si_MixFlags & kTrackVolumeEnvelope) != 0;
    track.panEnvelope = (t->si_MixFlags & kTrackPanEnvelope) != 0;
    if (track.volumeEnvelope) track.volumePoints = EnvelopePoints(t->si_Envelopes[0]);
    if (track.panEnvelope) track.panPoints = EnvelopePoints(t->si_Envelopes[1]);
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      if (e->ple_Kind != kEntryObject) continue;
      // One object whose source fails these tests refuses the whole export; no shortened list is
      // offered. pi_Mode is the number of tracks in the source project.
      if ((e->ple_SI != nullptr && (e->ple_SI->si_Flags & (0x1 | 0x8))) ||
          (e->ple_PI != nullptr && e->ple_PI->pi_Mode > 1)) {
        ok = false;
        // Leaves the lambda for this track only. The remaining tracks are still visited, and ok
        // makes the function fail after the walk.
        return;
      }
      EdlObject o;
      const auto it = std::find(waves.begin(), waves.end(), e->ple_PI);
      // Numbers start at 1, so the third wave is source 3. A wave that is not found gets 0, a
      // number for which ReadEdl places no object.
      o.source = it == waves.end() ? 0 : static_cast<int32_t>(it - waves.begin()) + 1;
      // The current track is appended only after its objects, so the size plus one is its own
      // number counted from 1.
      o.track = static_cast<int32_t>(doc->tracks.size()) + 1;
      o.playIn = Low32(e->ple_StartZeit);
      o.playOut = Low32(e->ple_EndZeit);
      o.recordIn = SourceSamples(e->ple_SourceOffset, e->ple_Stretch);
      o.recordOut = SourceSamples(e->ple_SourceEnd, e->ple_Stretch);
      o.gain = e->ple_Gain;
      // The automatic crossfade bits are left out of this mask, so they do not reach the list.
      o.flags = e->ple_Flags & (kEdlObjLocked | kEdlObjMuteBits | kEdlObjFadeInDefault2 | kEdlObjFadeOutDefault2);
      o.fadeIn = e->ple_FadeInLen != 0 ? e->ple_FadeInLen : e->ple_FadeIn;
      o.fadeOut = e->ple_FadeOutLen != 0 ? e->ple_FadeOutLen : e->ple_FadeOut;
      o.fadeInShape = e->ple_FadeShape[0];
      o.fadeOutShape = e->ple_FadeShape[1];
      o.name = e->ple_Name != nullptr ? e->ple_Name : "";
      track.objects.push_back(std::move(o));
    }
    doc->tracks.push_back(std::move(track));
  });
  if (!ok) {
    if (error) *error = kCannotExpress;
    return false;
  }
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&arrangement->pi_Markers[0]); m; m = ListNextAs(m)) {
    // The list can hold entries of other kinds too; these are passed over.
    if (m->ml_Kind != kEntryMarker) continue;
    doc->markers.push_back({Low32(m->ml_Position), m->ml_TypeBits, m->ml_Isrc, m->ml_Name ? m->ml_Name : ""});
  }
  return true;
}

// Builds the document itself, so it takes the arrangement as it is at the moment of writing and
// can be called without ExportEdlCommand.
int WriteEdl(const ProjektInfo* arrangement, const std::string& path) {
  EdlDocument doc;
  std::string error;
  if (!BuildEdlDocument(arrangement, &doc, &error)) {
    ShowMessageText(error.c_str(), 0x30);
    return 0;
  }
  if (!WriteEdlFile(path, doc)) {
    ShowMessageText(("The file\n" + path + "\ncannot be written!").c_str(), 0x10);
    return 0;
  }
  return 1;
}

int ExportEdlCommand(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  EdlDocument probe;
  std::string error;
  // Objects that cannot be expressed stop the export before any dialog.
  if (!BuildEdlDocument(project, &probe, &error)) {
    ShowMessageText(error.c_str(), 0x30);
    return 0;
  }
  std::string name = project->pi_Name;
  SetExtensionEDL(name, true);
  std::string folder = GetProjektFolder(project);
  // Runs until the dialog is cancelled or a target is accepted. Folder and name live outside the
  // loop so that a second round starts from the last choice.
  for (;;) {
    platform::FileDialogRequest d;
    d.save = true;
    d.askReplace = false;  // asked below, with another try on Cancel
    d.title = "Save project as...";
    d.filter = kEdlFilter;
    d.initialFolder = folder;
    d.initialName = name;
    if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty() || d.paths.front().empty()) return 0;
    std::string path = d.paths.front();
    // The extension is settled before the existence test, so the question concerns the very file
    // that would be written.
    SetExtensionEDL(path, true);
    if (platform::FileExists(path)) {
      platform::RequesterRequest q;
      q.buttons = 2;
      q.text = AlreadyExistsText(path);
      q.captions = {OverwriteCaption(), CancelCaption()};
      // The answer is the index of the caption: 0 is overwrite, and anything else opens the save
      // dialog again at the refused path.
      if (platform::GetUserBridge().Requester(q) != 0) {
        SplitPathFolderAndFile(path, &folder, &name);
        continue;
      }
    }
    return WriteEdl(project, path);
  }
}

// Parses first and creates the arrangement only when the list proved usable, so a bad list leaves
// no empty project behind. The steps after that depend on each other: tracks, then objects and
// markers, then the length and the undo start.
ProjektInfo* ReadEdl(const std::string& givenPath) {
  const std::string path = NormalisePath(givenPath);
  ReadingGuard guard(path);
  if (!guard.entered()) return nullptr;
  std::vector<ProjektInfo*> sources;
  // Called by ReadEdlFile with a source's number, counted from 1, and its stored path; the result
  // says whether the source could be opened.
  const EdlSourceOpener opener = [&](int number, const std::string& stored) {
    std::string source = NormalisePath(stored);
    if (IsEdlFile(source) || source == path) return false;
    // Plain wave files only: kind 2 refuses every other type.
    ProjektInfo* wave = LoadHDProjekt(source, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
    // Sources may arrive with gaps: number 3 coming first makes three slots, the first two null. A
    // failed load also leaves null in its slot, and the placement below skips such slots.
    if (sources.size() < static_cast<size_t>(number)) sources.resize(static_cast<size_t>(number), nullptr);
    sources[static_cast<size_t>(number - 1)] = wave;
    return wave != nullptr;
  };
  EdlReadResult r = ReadEdlFile(path, opener);
  if (r.status == EdlReadStatus::kUnknownFormat || r.status == EdlReadStatus::kUnknownVersion) {
    ShowMessageText(EdlReadStatusText(r.status), 0x30);
    return nullptr;
  }
  if (r.status != EdlReadStatus::kOk) return nullptr;
  const EdlDocument& doc = r.doc;

  NewProjectRequest req;
  req.kind = kProjektVirtual;
  // Only a starting value; pi_Length is set from the list and the placed objects further down.
  req.length = 10000;
  req.bits = 16;
  req.flags = kSiRam;
  req.rate = doc.sampleRate;
  req.channels = static_cast<int32_t>(doc.tracks.size());
  req.templateIndex = 9;
  req.tempo = 120.0;
  req.ticksPerQuarter = 384;
  std::string name = GetPathFileName(path);
  SetExtensionVIP(name, true);
  req.name = name;
  req.folder = GetDefaultFolder(kFolderKindEdl, nullptr);
  ProjektInfo* arrangement = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (arrangement == nullptr) return nullptr;
  // The request makes at most two tracks; the list may name more.
  while (arrangement->pi_Mode < static_cast<int32_t>(doc.tracks.size())) {
    // pi_Mode grows only when a track is made, so without this exit a failure would keep the loop
    // running forever.
    if (CreateTrackLike(arrangement, ListLastAs<SampleInfo>(&arrangement->pi_Samples)) == nullptr) break;
  }
  arrangement->pi_Displays = 1;
  arrangement->pi_ActiveDisplay = 0;

  ForEachTrack(arrangement, [&](SampleInfo* t, int index) {
    // The new arrangement can have more tracks than the list; the surplus ones keep their
    // defaults.
    if (index >= static_cast<int>(doc.tracks.size())) return;
    const EdlTrack& track = doc.tracks[static_cast<size_t>(index)];
    if (!track.name.empty()) std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", track.name.c_str());
    // Mute and solo are replaced, other bits stay: 0x4001 with a track that is only solo becomes
    // 0x4004. The envelope bits are set further down, and only for envelopes the list has.
    t->si_MixFlags = (t->si_MixFlags & ~(kTrackMute | kTrackSolo)) | (track.solo ? kTrackSolo : 0) |
                       (track.mute ? kTrackMute : 0);
    t->si_MixSettings.volume = track.volume;
    t->si_MixSettings.pan = track.pan;
    if (track.volumeEnvelope) {
      t->si_MixFlags |= kTrackVolumeEnvelope;
      AddEnvelopePoints(&t->si_Envelopes[0], track.volumePoints);
    }
    if (track.panEnvelope) {
      t->si_MixFlags |= kTrackPanEnvelope;
      AddEnvelopePoints(&t->si_Envelopes[1], track.panPoints);
    }
  });
  // Starts with the lines the reader rejected; lines that parse but cannot be placed are added
  // below, so the user gets a single message.
  std::vector<std::string> badLines = r.badLines;
  for (const EdlTrack& track : doc.tracks) {
    for (const EdlObject& o : track.objects) {
      // An object without an opened source is left out and is not added to the bad lines, since
      // its line itself was readable.
      if (o.source < 1 || static_cast<size_t>(o.source) > sources.size()) continue;
      ProjektInfo* wave = sources[static_cast<size_t>(o.source - 1)];
      if (wave == nullptr) continue;
      if (PlaceObject(arrangement, wave, o) == nullptr) badLines.push_back(LineOfObject(o));
    }
  }
  for (const EdlMarker& m : doc.markers) AddMarker(arrangement, m);
  NumberCdTracks(arrangement);
  // The later of the listed length and the last object's end wins: a list of 100000 samples with
  // an object ending at 120000 gives 120000. No object is cut off by a listed length that is too
  // short.
  int64_t end = doc.length;
  ForEachTrack(arrangement, [&](SampleInfo* t, int) {
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      end = std::max(end, e->ple_EndZeit);
    }
  });
  arrangement->pi_Length = end;
  SyncTrackMixFlags(arrangement);
  UpdateMixerAll(arrangement);
  // Filling the arrangement is not an edit by the user, so it starts out as unchanged.
  arrangement->pi_ChangeCount = 0;
  // The state read is where the history starts, as for an opened
  // arrangement: without it the first edit could not be undone.
  (void)CreateUndoProjekt(arrangement, projectfile::kVipLoadUndoText, kUndoForce, 0, 0);
  ReportBadLines(badLines);
  return arrangement;
}

// A null or empty path brings up the dialog; any other path is read without asking.
int ImportEdlCommand(const char* givenPath) {
  std::string path = givenPath != nullptr ? givenPath : "";
  if (path.empty()) {
    platform::FileDialogRequest d;
    d.title = "Load EDL-File...";
    d.filter = kEdlFilter;
    d.initialFolder = GetDefaultFolder(kFolderKindEdl, nullptr);
    d.initialName = "*.edl";
    if (!platform::GetUserBridge().FileDialog(d) || d.paths.empty() || d.paths.front().empty()) return 0;
    path = d.paths.front();
    // Stored before the list is read, so the folder is remembered even if the import fails. A path
    // passed in by the caller does not change it.
    SetDefaultFolder(kFolderKindEdl, nullptr, GetPathFolder(path));
  }
  return ReadEdl(path) != nullptr ? 1 : 0;
}

}  // namespace rx::periphery
