#include "engine/output/mixdown.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "effects/resample/polyphase.h"
#include "engine/core/failure.h"
#include "engine/core/play_lock_within.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/compaction.h"
#include "engine/import/loader.h"
#include "engine/mixing/output_conversion.h"
#include "engine/output/mixdown_kernels.h"
#include "engine/output/mixdown_writer.h"
#include "engine/output/play_range.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/project/projects.h"
#include "engine/services/cd_markers.h"
#include "engine/services/import_diskspace.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/core/requesters.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

MultichannelBounce& Multichannel() {
  static MultichannelBounce w;
  return w;
}
std::atomic<bool> g_bounceRunning{false};

int64_t TailFrames(int rate) {
  return static_cast<int64_t>(GetMixdownSettings().milliSecondsAfterObject) * rate / 1000;
}

// The end of the last object of an arrangement, 0 without objects.
int64_t LastObjectEnd(const ProjektInfo* p) {
  return p->pi_Kind == kProjektVirtual ? GetProjectLength(p) : 0;
}

std::string WithExtension(const std::string& path, const std::string& ext) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  // The user's own spelling of the kind's extension (".MP3") stays.
  if (hasExt && path.size() - dot == ext.size() &&
      std::equal(ext.begin(), ext.end(), path.begin() + static_cast<std::ptrdiff_t>(dot),
                 [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
    return path;
  }
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  return stem + ext;
}

// Puts the source's range back on every way out (unless kept).
class RangeKeeper {
 public:
  explicit RangeKeeper(ProjektInfo* p) : p_(p), saved_(p->pi_RangeInfo) {}
  ~RangeKeeper() {
    if (restore_) p_->pi_RangeInfo = saved_;
  }
  RangeKeeper(const RangeKeeper&) = delete;
  RangeKeeper& operator=(const RangeKeeper&) = delete;
  void Keep() { restore_ = false; }

 private:
  ProjektInfo* p_;
  RangeInfo saved_;
  bool restore_ = true;
};

struct PlayModeKeeper {
  ProjektInfo* p;
  uint32_t saved;
  explicit PlayModeKeeper(ProjektInfo* project) : p(project), saved(project->pi_PlayMode) { p->pi_PlayMode = 8; }
  ~PlayModeKeeper() { p->pi_PlayMode = saved; }
  PlayModeKeeper(const PlayModeKeeper&) = delete;
  PlayModeKeeper& operator=(const PlayModeKeeper&) = delete;
};

struct ResamplerScope {
  bool open = false;
  ~ResamplerScope() {
    if (open) BounceResamplerClose();
  }
};

// The bounce unit of an arrangement, released on every way out.
struct BounceUnitScope {
  ProjektInfo* p = nullptr;
  ~BounceUnitScope() {
    if (p != nullptr) FinishBounceUnits(p);
    MixEnv().bounceBits.store(0);
  }
};

// An opened exporter's file goes again unless the bounce completed it.
struct ExporterFileScope {
  AudioExporter* exporter;
  std::string path;
  ~ExporterFileScope() {
    if (exporter != nullptr) exporter->Discard(path);
  }
};

struct RunningFlag {
  RunningFlag() { g_bounceRunning.store(true); }
  ~RunningFlag() { g_bounceRunning.store(false); }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
};

// Asks for the result's file name until one may be written; empty when
// the user cancels.
std::string AskFileName(const ProjektInfo* project, int askWaveName, int kind, AudioExporter* exporter,
                        uint32_t options, bool multichannel, bool* keepExisting) {
  MixdownSettings& ms = GetMixdownSettings();
  ProjectSettings& ps = GetProjectSettings();
  std::string ext = GetExportFileExtension(exporter != nullptr ? kind : kAudioKindWave);
  std::string filter = "WAV-files (*.wav)|*.wav|All files (*.*)|*.*||";
  std::string name = ProjectBaseName(project) + ext;
  if ((options & kBounceMultichannel) != 0) {
    ext = ".aob";
    name = "Ats_01_1.aob";
    filter = "*.aob|*.aob||";
  } else if (kind == kAudioKindDvdVideo) {
    ext = ".vob";
    name = ProjectBaseName(project) + ext;
    filter = "*.vob|*.vob||";
  } else if (exporter != nullptr) {
    const int id = GetExportFilterStringId(kind);
    filter = id != GetExportFilterStringId(kAudioKindWave) ? ResString(id) : "*" + ext + "|*" + ext + "||";
  }
  for (;;) {
    // The export folder is made when it is missing; one that cannot be
    // made ends the bounce like a cancel.
    if (!ms.exportFolder.empty() && !platform::FolderExists(ms.exportFolder) &&
        !platform::CreateFolderTree(ms.exportFolder)) {
      return {};
    }
    platform::FileDialogRequest request;
    request.save = true;
    // An existing file is asked about below, with the box that keeps the
    // question away, or not at all when the user chose so.
    request.askReplace = false;
    request.title = askWaveName ? "Set name for Wave file..." : "Choose a name for temporary Wave Project...";
    request.filter = filter;
    // Until the user chose a folder for exports, the project's own (a
    // file's view: the file's folder) rather than wherever the program
    // was started.
    request.initialFolder = !ms.exportFolder.empty() || project == nullptr ? ms.exportFolder : project->pi_Folder;
    request.initialName = name;
    if (!platform::GetUserBridge().FileDialog(request) || request.paths.empty()) return {};
    std::string path = request.paths.front();
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) ms.exportFolder = path.substr(0, slash + 1);
    if ((ps.flags2 & kFlags2NoExistCheck) != 0 || multichannel) return path;
    if (IsNameUsedByOpenProject(path)) {
      ShowMessageText("A file with the same name is already being used.\nPlease choose another file name.", 0x30);
      continue;
    }
    if (!platform::FileExists(path)) return path;
    if (kind == kAudioKindDvdVideo) {
      char text[1024];
      std::snprintf(text, sizeof text,
                    "The audio file:\n%s\nwas already created in an earlier session.\nWould you use this file "
                    "without rebuild audio ?",
                    path.c_str());
      const int answer = CThreeReq(text, "Create new", "Cancel", "Keep Audio", 0).DoModal();
      if (answer == 2 || answer == 0) {
        SetAbortRequest(1);
        return {};
      }
      if (answer == 5) *keepExisting = true;
      return path;
    }
    if ((ps.flags2 & kFlags2NoOverwriteQuestion) != 0) return path;
    // The box is "Don't show this message again": ticked, the question
    // stays away (showAgain comes back 0).
    int showAgain = 1;
    if (TwoReqTexts(AlreadyExistsText(path).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), &showAgain, 0) ==
        1) {
      if (showAgain == 0) ps.flags2 |= kFlags2NoOverwriteQuestion;
      return path;
    }
  }
}

// `values` values of a sample from `first`; past its end zeros. Memory
// samples are copied from their blocks, disk samples read through the cache.
bool ReadValues(SampleInfo* s, uint8_t* out, int64_t first, int64_t values) {
  const int width = s->si_Width;
  if ((s->si_Flags & kSiRam) == 0) return ReadPositionZeroFilled(s, out, values * width, first * width) == 1;
  const int64_t end = first + values;
  for (int64_t i = first; i < end;) {
    BlockEntry* b = i < s->si_Size ? FindBlockForSample(s, i) : nullptr;
    if (b == nullptr || b->be_Memory == nullptr || b->be_EndSample <= i) {
      std::memset(out + (i - first) * width, 0, static_cast<size_t>((end - i) * width));
      break;
    }
    const int64_t n = std::min(end, b->be_EndSample) - i;
    std::memcpy(out + (i - first) * width, b->be_Memory + (i - b->be_FirstSample) * width, static_cast<size_t>(n * width));
    i += n;
  }
  return true;
}

// The samples of a wave project read as interleaved stereo floats.
class WaveBlockReader {
 public:
  bool Open(ProjektInfo* p, int maxFrames) {
    SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
    if (first == nullptr) return false;
    samples_[0] = first;
    samples_[1] = first->si_Channels >= 2 ? nullptr : ListNextAs(first);
    for (SampleInfo* s : samples_) {
      if (s != nullptr && !(s->si_Width == 2 || (s->si_Width == 4 && s->si_Bits == 32))) return false;
    }
    raw_.assign(static_cast<size_t>(maxFrames) * 8, 0);
    return true;
  }
  bool Read(int64_t position, int frames, float* out) {
    for (int c = 0; c < 2; ++c) {
      SampleInfo* s = samples_[c];
      if (s == nullptr) continue;
      const int channels = s->si_Channels >= 2 ? 2 : 1;
      const int width = s->si_Width;
      const int64_t bytes = static_cast<int64_t>(frames) * channels * width;
      if (!ReadValues(s, raw_.data(), position * channels, bytes / width)) return false;
      for (int i = 0; i < frames; ++i) {
        for (int k = 0; k < channels; ++k) {
          const uint8_t* at = raw_.data() + (static_cast<size_t>(i) * channels + k) * width;
          float v;
          if (width == 2) {
            int16_t x;
            std::memcpy(&x, at, 2);
            v = static_cast<float>(x) * (1.0f / 32768.0f);
          } else {
            std::memcpy(&v, at, 4);
          }
          out[2 * i + c + k] = v;
        }
        if (channels == 1 && c == 0 && samples_[1] == nullptr) out[2 * i + 1] = out[2 * i];
      }
    }
    return true;
  }

 private:
  SampleInfo* samples_[2] = {};
  std::vector<uint8_t> raw_;
};

bool Silent16(const int16_t* v, int samples) {
  for (int i = 0; i < samples; ++i) {
    if (v[i] != 0) return false;
  }
  return true;
}

// A new object of the whole result on `track` at `position`.
PlayListEntry* AddResultObject(SampleInfo* track, ProjektInfo* result, int64_t position) {
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (o == nullptr) return nullptr;
  o->ple_PI = result;
  o->ple_SI = ListFirstAs<SampleInfo>(&result->pi_Samples);
  LockSample(o->ple_SI);
  o->ple_StartZeit = position;
  o->ple_EndZeit = o->ple_EffEndZeit = position + result->pi_Length;
  o->ple_SourceOffset = 0;
  o->ple_SourceEnd = result->pi_Length;
  UpdateObjectDerivedPositions(o, 3, 0x20000);
  InsertObjectSorted(o, track);
  return o;
}

// Switches the engine's sample format for one bounce and back.
class EngineFormatKeeper {
 public:
  EngineFormatKeeper() = default;
  EngineFormatKeeper(const EngineFormatKeeper&) = delete;
  EngineFormatKeeper& operator=(const EngineFormatKeeper&) = delete;
  ~EngineFormatKeeper() {
    if (kept_ >= 0) SetEngineSampleFormat(kept_);
  }
  void Use(int format) {
    if (EngineSampleFormat() == format) return;
    if (kept_ < 0) kept_ = EngineSampleFormat();
    SetEngineSampleFormat(format);
  }

 private:
  int kept_ = -1;
};

// The place of a track in its arrangement's list, -1 when it is not there.
int TrackIndexIn(const ProjektInfo* a, const SampleInfo* track) {
  int i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t; t = ListNextAs(t), ++i)
    if (t == track) return i;
  return -1;
}

// The first track without an object over [from, to), made when there is none.
SampleInfo* FreeTrackFor(ProjektInfo* a, int64_t from, int64_t to) {
  for (int i = 0; i < a->pi_Mode; ++i) {
    SampleInfo* t = GetTrackByIndex(a, i);
    bool free = t != nullptr;
    for (const PlayListEntry* o = t != nullptr ? ListFirstAs<PlayListEntry>(&t->si_Objects) : nullptr; o && free;
         o = ListNextAs(o)) {
      free = o->ple_EndZeit <= from || o->ple_StartZeit >= to;
    }
    if (free) return t;
  }
  return CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples));
}

// The source's markers over [from, from + span) into the result, moved to
// its start and scaled by the rate ratio; CD track markers only when asked.
void CopyMarkersIntoResult(const ProjektInfo* source, ProjektInfo* result, int64_t from, int64_t span, double ratio,
                           bool cdTrackMarkers) {
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&source->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_Position < from || m->ml_Position >= from + span) continue;
    if (!cdTrackMarkers && IsCdTrackMarker(m)) continue;
    MarkerListEntry* c = CreateMarkerListEntry();
    if (c == nullptr) return;
    c->ml_Kind = m->ml_Kind;
    c->ml_TypeBits = m->ml_TypeBits;
    c->ml_Flags = m->ml_Flags;
    c->ml_StartChannel = m->ml_StartChannel;
    c->ml_EndChannel = m->ml_EndChannel;
    c->ml_Number = m->ml_Number;
    std::memcpy(c->ml_Isrc, m->ml_Isrc, sizeof c->ml_Isrc);
    c->ml_Position = static_cast<int64_t>(static_cast<double>(m->ml_Position - from) * ratio);
    c->ml_End = static_cast<int64_t>(static_cast<double>(std::max(m->ml_End, m->ml_Position) - from) * ratio);
    SetMarkerName(c, m->ml_Name != nullptr ? m->ml_Name : "");
    ListAddTail(&result->pi_Markers[0], &c->node, &result->pi_MarkerCount[0], -1);
  }
}

bool InsertsResultObjects(const ProjektInfo* source) {
  return (GetProjectSettings().flags2 & kFlags2InsertObject) != 0 && source->pi_Kind == kProjektVirtual &&
         (source->pi_Flags & 0x4000000) == 0;
}

// Results as objects at `at` of the source arrangement: each on the track
// `pick` gives, shown in every pane, with one "Trackbouncing" undo step.
template <class Pick>
void InsertResultObjects(ProjektInfo* source, const std::vector<ProjektInfo*>& results, int64_t at, uint32_t options,
                         Pick pick) {
  bool placed = false;
  for (ProjektInfo* result : results) {
    SampleInfo* track = pick(result);
    if (track == nullptr) continue;
    PlayListEntry* o = AddResultObject(track, result, at);
    if (o == nullptr) continue;
    o->ple_Colour = 255;
    if (at + result->pi_Length > source->pi_Length) source->pi_Length = at + result->pi_Length;
    WidenVisibleTracksTo(source, TrackIndexIn(source, track));
    placed = true;
  }
  if (!placed) return;
  if ((options & kBounceNoUndo) == 0) {
    if (ProjektInfo* step = CreateUndoProjekt(source, 0, kUndoForce, 0, 0); step != nullptr) {
      const char* tab = std::strchr(step->pi_UndoName, '\t');
      const std::string clock = tab != nullptr ? tab : "";
      std::snprintf(step->pi_UndoName, sizeof step->pi_UndoName, "Trackbouncing%s", clock.c_str());
    }
  }
  if (GetShellHooks().repaintRange) GetShellHooks().repaintRange(source);
}

// Where the result goes: a new arrangement, an object in the source
// arrangement, or its own window.
void PlaceResult(ProjektInfo* source, ProjektInfo* result, const BounceRange& r, int whole, int rangeMode,
                 int placeResult, uint32_t options, int trackIndex) {
  const uint32_t flags2 = GetProjectSettings().flags2;
  if ((flags2 & kFlags2NewArrangement) != 0) {
    NewProjectRequest request;
    request.kind = kProjektVirtual;
    request.length = result->pi_Length;
    request.rate = result->pi_Rate;
    request.channels = 2;
    request.bits = 16;
    request.tempo = 120.0;
    request.ticksPerQuarter = 384;
    request.name = "NEW.VIP";
    request.folder = result->pi_Folder;
    ProjektInfo* a = SendNewProjectCommand(&request);
    GlobalNewProjektResult = nullptr;
    if (a == nullptr) return;
    a->pi_ProjectType = 9;
    (void)AddResultObject(ListFirstAs<SampleInfo>(&a->pi_Samples), result, 0);
    // The arrangement as made, result placed, starts its history: the
    // first edit in it can be undone.
    (void)CreateUndoProjekt(a, kNewProjectTextId, kUndoForce, 0, 0);
    return;
  }
  if (InsertsResultObjects(source)) {
    const int64_t at = !whole && rangeMode == 1 ? r.left : 0;
    InsertResultObjects(source, {result}, at, options, [&](ProjektInfo* res) {
      SampleInfo* track = trackIndex >= 0 ? GetTrackByIndex(source, trackIndex) : nullptr;
      return track != nullptr ? track : FreeTrackFor(source, at, at + res->pi_Length);
    });
    return;
  }
  if (placeResult) ShowProjektWindow(result, 1);
}

}  // namespace

// ---- settings and exporters --------------------------------------------------------------------

MixdownSettings& GetMixdownSettings() {
  static MixdownSettings s;
  return s;
}

void ReadMixdownSettings(const std::string& programIni) {
  platform::IniFile ini;
  ini.Load(programIni);
  const MixdownSettings defaults;
  MixdownSettings& s = GetMixdownSettings();
  auto word = [&](const char* key, uint32_t def) {
    return static_cast<uint32_t>(ini.GetInt("Factors", key, static_cast<int>(def)));
  };
  s.flags = word("Flags", defaults.flags);
  s.flags6 = word("Flags6", defaults.flags6);
  s.milliSecondsAfterObject = std::max(0, ini.GetInt("Factors", "MilliSecondsAfterObject", defaults.milliSecondsAfterObject));
  s.noDiskCachePrep = ini.GetInt("Setup", "NoZezozOzozoForBouncing", 0) != 0;
}

void SetMultichannelBounce(MultichannelBounce writer) { Multichannel() = std::move(writer); }

void PlaceMultichannelResults(ProjektInfo* source, const std::vector<ProjektInfo*>& results, int64_t at,
                              uint32_t options) {
  if (source == nullptr) return;
  if (InsertsResultObjects(source)) {
    InsertResultObjects(source, results, at, options, [&](ProjektInfo*) {
      return CreateTrackLike(source, ListFirstAs<SampleInfo>(&source->pi_Samples));
    });
    return;
  }
  for (ProjektInfo* result : results) ShowProjektWindow(result, 1);
}

bool IsBounceRunning() { return g_bounceRunning.load(); }
void SetBounceRunningFlag(bool running) { g_bounceRunning.store(running); }

std::string ProjectBaseName(const ProjektInfo* p) {
  std::string n = p->pi_Name;
  const std::size_t dot = n.find_last_of('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

bool IsNameUsedByOpenProject(const std::string& path) {
  if (SysBase == nullptr) return false;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(list); w; w = ListNextAs(w)) {
      if (GetProjektFileName(w) == path) return true;
    }
  }
  return false;
}

std::string BouncePeakText(int peak) {
  if (peak <= 0) {
    return "The audio data only contains zeros.\nNormalizing isn't possible.\n\nIf graphics data is being "
           "calculated, please wait for it to finish.\n";
  }
  const double db = 20.0 * std::log10(static_cast<double>(peak) / 32768.0);
  // "%.1g" printed -12 as "-1e+01": one decimal place is what is meant.
  char text[128];
  std::snprintf(text, sizeof text, "The maximum level amounts to %.1f dB.", db);
  std::string s = text;
  if (db > 0.0) s += "  ( > 0 dB !)";
  return s;
}

// ---- the range -------------------------------------------------------------------------------

BounceRange ComputeBounceRange(const ProjektInfo* p, int whole, int rangeMode, uint32_t options, int rate,
                               int bufferFrames) {
  BounceRange r;
  if (p == nullptr) return r;
  const int64_t length = p->pi_Length;
  const int projectRate = p->pi_Rate > 0 ? p->pi_Rate : 44100;
  const int64_t tail = TailFrames(projectRate);
  int target = rate;
  int64_t left = 0, n = 0, t = 0, end = 0;
  auto toLastObject = [&] {
    t = tail;
    const int64_t last = LastObjectEnd(p);
    n = last > 0 ? last : length;
  };
  if (whole) {
    n = length;
  } else {
    switch (rangeMode) {
      case 2: target = 44100; [[fallthrough]];
      case 0: toLastObject(); break;
      case 3: target = 44100; [[fallthrough]];
      case 1: {
        const RangeInfo& ri = p->pi_RangeInfo;
        if (ri.ri_Right > ri.ri_Left) {
          left = ri.ri_Left;
          n = ri.ri_Right - ri.ri_Left;
        } else {
          // Nothing marked: only the tail up to the project end is left.
          r.hasRange = false;
          left = ri.ri_Left >= length ? 0 : ri.ri_Left;
          end = length;
        }
        break;
      }
      case 4:
        if (CountCdTrackMarkers(p) > 0) {
          t = tail;
          left = GetFirstCdTrackMarker(p);
          n = std::max<int64_t>(0, GetProjectLength(p) - left);
        } else {
          toLastObject();
        }
        break;
      default: toLastObject(); break;
    }
  }
  if ((options & kBounceAddTail) != 0) t = tail;
  if (r.hasRange) end = left + n;
  if (end + t > length) t = std::max<int64_t>(0, length - end);
  n += t;
  end += t;
  r.left = left;
  r.sourceFrames = n;
  r.tail = t;
  r.rangeEnd = end + bufferFrames;
  r.targetRate = target > 0 ? target : projectRate;
  r.frames = n;
  if (target > 0 && target != projectRate) {
    r.ratio = static_cast<double>(target) / projectRate;
    r.frames = static_cast<int64_t>(static_cast<double>(n) * r.ratio);
  }
  return r;
}

// ---- the mixdown -------------------------------------------------------------------------------

namespace {

BounceOutcome RunBounce(ProjektInfo* project, int whole, int keepStereo, int rangeMode, int placeResult, int float32,
                        const char* fileName, int askWaveName, AudioExporter* exporter, int kind,
                        ProjektInfo* targetProject, int channelMode, uint32_t options, int rate, int trackIndex) {
  BounceOutcome out;
  if (project == nullptr || (project->pi_Kind != kProjektWave && project->pi_Kind != kProjektVirtual)) return out;
  // One bounce at a time: a second one (from a message pumped by the first)
  // would share the bounce unit and the resampler.
  if (IsBounceRunning()) return out;
  {
    // The render starts the chains and runs the plug-ins under the play
    // lock; a plug-in hung in its processing on the playing thread keeps it
    // for good, and the render would wait with it for ever. Refused then,
    // with nothing written.
    const PlayLockWithin answered(kPlugInWaitMs);
    if (!answered.Held()) {
      TellPlugInsDoNotAnswer("nothing was rendered");
      return out;
    }
  }
  RunningFlag running;
  ProjektInfo* const target = targetProject;
  if (target != nullptr && target->pi_Kind != kProjektWave) return out;
  MixdownSettings& ms = GetMixdownSettings();
  const bool multichannel = channelMode == 4 || (options & kBounceMultichannel) != 0;

  // A file of another kind goes through that kind's exporter; without a
  // codec for the kind nothing can be written.
  std::unique_ptr<AudioExporter> ownExporter;
  if (exporter == nullptr && kind != kAudioKindWave && target == nullptr && !multichannel) {
    ownExporter = CreateAudioExporter(kind);
    if (!ownExporter) {
      ShowMessageText(kExportFormatUnusableText, 0x10);
      SetAbortRequest(1);
      return out;
    }
    ownExporter->SetTagsFrom(project);
    exporter = ownExporter.get();
  }

  // 1. Preparation.
  const bool wideAsked = (options & (kBounce24Bit | kBounce32Bit)) != 0 || float32 != 0;
  const bool widenEngine = EngineSampleFormat() == kEngine16 && (options & kBounceKeepWidth) != 0 && wideAsked;
  if (EngineSampleFormat() == kEngine16 && !widenEngine) {
    options &= ~(kBounce24Bit | kBounce32Bit);
    float32 = 0;
  } else if ((options & kBounce24Bit) != 0 && kind == kAudioKindDvdVideo) {
    float32 = 1;
  }
  StopPlayback(0x11);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
  // The engine the user chose is back after the bounce; while no unit runs,
  // the float engine may take over.
  EngineFormatKeeper engineFormat;
  if (widenEngine) engineFormat.Use(kEngineFloat);
  const bool peakReport = (ms.flags & kFlagsPeakReport) != 0 && rangeMode != 2;
  SetAbortRequest(0);
  RangeKeeper range(project);

  // 2. Range; 3. rate.
  const bool arrangement = project->pi_Kind == kProjektVirtual;
  // The bounce unit takes the buffer length playback would (from memory or
  // from disk); the range and the work buffers allow for the longer one.
  const TransportSettings& ts = GetTransportSettings();
  const int bufferFrames = std::max({16, ts.ramBuffer, ts.testBuffer, arrangement ? 0 : 4096});
  int blockFrames = arrangement ? bufferFrames : 4096;
  const BounceRange r = ComputeBounceRange(project, whole, rangeMode, options, rate, bufferFrames);
  project->pi_RangeInfo.ri_Left = r.left;
  project->pi_RangeInfo.ri_Right = r.rangeEnd;
  project->pi_RangeInfo.ri_StartChannel = -1;
  project->pi_RangeInfo.ri_EndChannel = -1;
  (void)SetPlaySpeed(1.0);
  const bool convert = r.ratio != 1.0;
  const int projectRate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int roomFrames = static_cast<int>(bufferFrames * std::max(1.0, r.ratio) * 2 + 10);
  ResamplerScope resampler;
  if (convert) {
    if (!BounceResamplerOpen(projectRate, r.targetRate, bufferFrames, 0)) return out;
    resampler.open = true;
  }

  // 8. A target decides the channels and the sample format itself. A float
  // target is rendered by the float engine, so that it gets more than 16
  // bits; the engine the user chose is back after the bounce.
  if (const SampleInfo* t = target != nullptr ? ListFirstAs<SampleInfo>(&target->pi_Samples) : nullptr) {
    if (target->pi_Mode < 2 && t->si_Channels < 2 && (channelMode == 0 || channelMode == 6)) channelMode = 3;
    if (t->si_Bits == 32 && t->si_Width == 4) {
      float32 = 1;
      engineFormat.Use(kEngineFloat);
    }
    if (t->si_Bits <= 8) options |= kBounce8Bit;
    options &= ~(kBounce24Bit | kBounce32Bit);
  }

  // 4. Result description.
  int channels = 2;
  if (channelMode >= 1 && channelMode <= 3) channels = 1;
  const int type = project->pi_ProjectType;
  if (arrangement && !keepStereo && (type == 1 || type == 2 || type == 3 || type == 8 || type == 10)) channels = 1;
  MixdownWriter::Format format;
  format.channels = channels;
  format.rate = r.targetRate;
  format.bits = (options & kBounce8Bit) != 0 ? 8 : 16;
  if (float32) {
    format.bits = 32;
    format.isFloat = true;
  }
  if ((options & kBounce24Bit) != 0 && exporter != nullptr && kind == kAudioKindDvdVideo) {
    // The DVD stream takes 24-bit PCM: the float mix is converted on its
    // way to the exporter, which gets the bytes of the format it was opened with.
    format.bits = 24;
    format.isFloat = false;
  }
  if ((options & (kBounce24Bit | kBounce32Bit)) != 0 && exporter == nullptr) {
    // The wide integer results of the wave exporter.
    format.bits = (options & kBounce32Bit) != 0 ? 32 : 24;
    format.isFloat = false;
  }

  // 5. File name.
  std::string path = fileName != nullptr ? fileName : "";
  if (target != nullptr) path = GetProjektFileName(target);
  if (exporter != nullptr && !path.empty()) path = WithExtension(path, GetExportFileExtension(kind));
  // A given name that an open project (the source itself, too) reads from
  // would be renamed over under it: the name is asked for instead.
  if (target == nullptr && !multichannel && !path.empty() && IsNameUsedByOpenProject(path)) path.clear();
  bool keepExisting = false;
  // 7. The free-space check: another place, or the end.
  const int64_t bytes = r.frames * channels * ((format.bits + 7) / 8);
  for (; target == nullptr;) {
    if (path.empty()) {
      path = AskFileName(project, askWaveName, kind, exporter, options, multichannel, &keepExisting);
      if (path.empty()) return out;
    }
    if (multichannel || keepExisting) break;
    const std::size_t slash = path.find_last_of('/');
    const int space = CheckDiskSpaceForProjekt(slash == std::string::npos ? "." : path.substr(0, slash + 1), bytes);
    if (space == 1) break;
    if (space == 0) {
      AppendCrashLog("BouncingIntern - No CPI", 0);
      return out;
    }
    path.clear();
  }
  out.path = path;

  // 6. Multichannel and DVD-Audio output.
  if (multichannel) {
    if (!Multichannel()) return out;
    out.result = Multichannel()(project, r, r.targetRate, kind, exporter, options, float32, path);
    out.made = out.result != nullptr;
    return out;
  }

  // 24- and 32-bit PCM are written as the wave exporter writes them: a
  // file, not a wave project that could be opened on it.
  const bool load = target == nullptr && (exporter == nullptr || kind == kAudioKindWave) &&
                    (format.isFloat || format.bits <= 16);
  if (!keepExisting) {
    // Edits still in cached pages must be on disk, where the render reads
    // them; a disk that refuses them ends the bounce before any file is made.
    if (!FlushPagesBeforeRender(project)) return out;
    // 9. Exporter opening.
    if (exporter != nullptr) {
      const ExportStreamFormat f = MakeExportStreamFormat(channels, r.targetRate, format.bits, format.isFloat);
      if (ExporterBeginFile(exporter, path, f, kind) < 0) {
        ShowMessageText(kExportFormatUnusableText, 0x10);
        SetAbortRequest(1);
        return out;
      }
    }
    // 16. Nothing of a bounce that does not end well stays, not even what
    // an exporter wrote so far.
    ExporterFileScope exporterFile{exporter, path};
    MixdownWriter writer;
    const int64_t targetAt = target == nullptr                         ? 0
                             : (options & kBounceAtTargetEnd) != 0 ? target->pi_Length
                                                                   : target->pi_RangeInfo.ri_Left;
    if (target != nullptr ? !writer.OpenInto(target, targetAt, format, roomFrames)
                          : !writer.Open(path, format, roomFrames, exporter)) {
      out.error = writer.Error();
      return out;
    }
    writer.SetFrameLimit(r.frames);
    writer.measurePeak = peakReport;

    // 10. Render set-up.
    PlayModeKeeper playMode(project);
    BounceUnitScope unitScope;
    AudioOutUnit* unit = nullptr;
    WaveBlockReader wave;
    if (arrangement) {
      if (!PrepareBounceUnits(project, 0)) {
        AppendCrashLog("BouncingIntern - PlayUnits not open", 0);
        FinishBounceUnits(project);
        return out;
      }
      unitScope.p = project;
      unit = GetOutputUnit(0);
      if (unit == nullptr || unit->framesPerBuffer <= 0 || unit->framesPerBuffer > bufferFrames) {
        AppendCrashLog("BouncingIntern - PlayUnits not open", 0);
        return out;
      }
      blockFrames = unit->framesPerBuffer;
      unit->ringIndex = std::max(0, unit->bufferCount - 1);
      uint32_t bits = 0;
      if ((options & kBounceSetState) != 0) bits = (options & kBounceStateBit8) != 0 ? 0x8 : 0x4;
      if (channelMode == 6 && bits != 0) bits |= 0x20;
      MixEnv().bounceBits.store(bits);
      if ((project->pi_Flags & 0x4000000) == 0 && !ms.noDiskCachePrep) PrepareDiskCache(project, r.left, false, true);
    } else if (!wave.Open(project, bufferFrames)) {
      return out;
    }
    std::vector<float> block(2 * static_cast<size_t>(bufferFrames), 0.0f);
    std::vector<float> converted(convert ? 2 * static_cast<size_t>(roomFrames) : 0, 0.0f);
    BounceMixContext context;
    context.writeBlock = &WriteMixdownBlock;
    context.destination = &writer;
    context.format1 = writer.Format1();
    context.format2 = static_cast<uint32_t>(channelMode);

    // 11. Progress.
    const bool progress = r.frames > 80000;
    if (progress) {
      // "Calculating Audio..." has no string of its own: the display's default.
      constexpr int kTextExportProject = 21276, kTextAtSaving = 21318, kTextCopyProject = 21371;
      int caption = 0;
      if (exporter != nullptr && (GetProjectSettings().flags2 & (kFlags2InsertObject | kFlags2NewArrangement)) == 0) {
        caption = kTextExportProject;
      } else if ((project->pi_Flags & 0x4000000) != 0 || (options & kBounceCaptionSaving) != 0) {
        caption = kTextAtSaving;
      }
      if ((options & kBounceCaptionCopy) != 0) caption = kTextCopyProject;
      if ((options & kBounceCaptionExport) != 0) caption = kTextExportProject;
      StartProgress(0, static_cast<int64_t>((r.frames - r.tail) / blockFrames / r.ratio) + 1, caption, 0, 0, 0);
    }

    // 12. The blocks.
    ResetEscapeState();
    const bool engine16 = EngineSampleFormat() == kEngine16;
    int64_t left = r.sourceFrames + (convert ? static_cast<int64_t>(r.ratio * 64) : 0);
    const int64_t tailStart = r.sourceFrames - r.tail;
    int64_t done = 0, step = 0;
    bool aborted = false;
    while (left > 0 && Playback().abortRequest.load() == 0) {
      int n = static_cast<int>(std::min<int64_t>(left, blockFrames));
      if (progress) SetProgress(++step, true);
      if (CheckEscapeKey() && TwoReqTexts("Shall the Bouncing process be interrupted?", "Pause", "Continue", nullptr, 0) == 1) {
        SetAbortRequest(1);
        aborted = true;
        break;
      }
      const int16_t* block16 = nullptr;
      const float* blockFloat = block.data();
      if (arrangement) {
        if (!UpdateUnitPlayRange(unit, nullptr) || !RenderUnitBuffer(unit, 1, -1, 0, engine16 ? 0 : 1)) {
          SetAbortRequest(1);
          aborted = true;
          break;
        }
        // A 16-bit result at the project's rate is the device buffer that
        // playback would send: the same conversion with the same dither.
        if (engine16 || (!format.isFloat && format.bits == 16 && !convert && channels == 2)) {
          block16 = reinterpret_cast<const int16_t*>(unit->renderTargets[unit->ringIndex]);
        } else {
          blockFloat = unit->mixBuffer;
        }
      } else if (!wave.Read(r.left + done, n, block.data())) {
        SetAbortRequest(1);
        aborted = true;
        break;
      }
      // A silent tail ends the bounce early.
      bool last = false;
      if (r.tail > 0 && done + n > tailStart) {
        const int from = static_cast<int>(std::max<int64_t>(0, tailStart - done));
        const bool silent = block16 != nullptr ? Silent16(block16 + 2 * from, 2 * (n - from))
                                               : IsFloatChannelSilent(blockFloat + 2 * from, 2 * (n - from), 1) != 0;
        if (silent) {
          n = from;
          last = true;
        }
      }
      if (n > 0) {
        if (block16 != nullptr) {
          if (convert) {
            (void)BounceResample16(&context, block16, nullptr, 2 * n);
          } else {
            WriteMixdownBlock16(&writer, block16, 2 * n, static_cast<uint32_t>(channelMode));
          }
        } else if (convert) {
          const int bytes = BounceResampleFloat(blockFloat, converted.data(), 2 * n);
          WriteMixdownBlock(&writer, converted.data(), bytes / 4, writer.Format1(), static_cast<uint32_t>(channelMode));
        } else {
          WriteMixdownBlock(&writer, blockFloat, 2 * n, writer.Format1(), static_cast<uint32_t>(channelMode));
        }
        if (writer.Failed()) {
          // The disk refused the block: the user learns why the bounce ended.
          out.error = writer.Error();
          ReportRenderWriteError(out.error);
          aborted = true;
          break;
        }
      }
      done += n;
      left -= n;
      if (last) break;
    }
    if (Playback().abortRequest.load() != 0) aborted = true;

    // 13. Finish.
    if (progress) EndProgress();
    if (aborted) {
      writer.Discard();
      return out;
    }
    if (!writer.Commit()) {
      out.error = writer.Error();
      ReportRenderWriteError(out.error);
      return out;
    }
    exporterFile.exporter = nullptr;
    if ((options & kBounceKeepRange) != 0) range.Keep();
    out.made = true;
    if (target != nullptr) out.result = target;
    if (peakReport) ShowMessageText(BouncePeakText(writer.peak).c_str(), 0x40);
  } else {
    out.made = true;
  }

  // 14. The written file becomes the result project.
  if (load) {
    std::string p = path;
    out.result = LoadHDProjekt(p, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
    if (out.result == nullptr) {
      (void)platform::DeleteFile(path);
      out.made = false;
      return out;
    }
    // 13. Markers: the whole project's for whole bounces and up to the last
    // object, else the rendered range's.
    const bool all = whole || rangeMode == 0 || rangeMode == 2;
    CopyMarkersIntoResult(project, out.result, all ? 0 : r.left, all ? project->pi_Length : r.sourceFrames, r.ratio,
                          (options & kBounceNoCdMarkers) == 0);
    PlaceResult(project, out.result, r, whole, rangeMode, placeResult, options, trackIndex);
  }
  return out;
}

}  // namespace

BounceOutcome BounceWithOutcome(ProjektInfo* project, int whole, int keepStereo, int rangeMode, int placeResult,
                                int float32, const char* fileName, int askWaveName, AudioExporter* exporter, int kind,
                                ProjektInfo* targetProject, int channelMode, uint32_t options, int rate,
                                int trackIndex) {
  return RunBounce(project, whole, keepStereo, rangeMode, placeResult, float32, fileName, askWaveName, exporter, kind,
                   targetProject, channelMode, options, rate, trackIndex);
}

ProjektInfo* BouncingIntern(ProjektInfo* project, int whole, int keepStereo, int rangeMode, int placeResult,
                            int float32, const char* fileName, int askWaveName, AudioExporter* exporter, int kind,
                            ProjektInfo* targetProject, int channelMode, uint32_t options, int rate, int trackIndex) {
  return RunBounce(project, whole, keepStereo, rangeMode, placeResult, float32, fileName, askWaveName, exporter, kind,
                   targetProject, channelMode, options, rate, trackIndex)
      .result;
}

}  // namespace rx
