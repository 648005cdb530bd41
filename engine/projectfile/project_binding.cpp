#include "engine/projectfile/project_binding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/project_chains.h"
#include "effects/services/projfile_effects.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/stored/stored_chains.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/cd_text.h"
#include "engine/import/exporter.h"
#include "engine/import/hdpload.h"
#include "engine/mixing/mix_chains.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_stream.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/import/viewmemory.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/project/objects.h"
#include "engine/recording/record_state.h"
#include "engine/project/projects.h"
#include "engine/projectfile/envelope_chunks.h"
#include "engine/projectfile/marker_source.h"
#include "engine/projectfile/master_mix_chunks.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/projectfile/old_formats.h"
#include "engine/projectfile/referenced_files.h"
#include "engine/projectfile/track_control_chunks.h"
#include "engine/projectfile/track_mix_chunks.h"
#include "engine/projectfile/video_link_chunk.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_checks.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "engine/services/project_engine.h"
#include "engine/project/project_io.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"
#include "platform/base/files.h"
#include "platform/base/strings.h"
#include "platform/base/userbridge.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx::projectfile {

ObjectTempoRecordHooks& GetObjectTempoRecordHooks() {
  static ObjectTempoRecordHooks hooks;
  return hooks;
}

namespace {

// What a project keeps of its file beyond its records: the stored records
// whose words this program does not use, the chunks of subsystems not built
// here, and the lock.
struct Carry {
  int64_t created = 0;
  std::string path;              // the file the project was read from or last saved to
  ProjectFileDocument doc;       // header, info, views, master chain, tail; tracks without objects
  std::map<int32_t, StoredObject> objects;       // by object id
  // By object id, for objects whose source was missing: what a save made of
  // the object right after the load. While a save still makes that, the
  // user left the object alone and its record goes back as it was read.
  std::map<int32_t, ObjectChunk> missingAsLoaded;
  std::vector<std::string> trackChainForms;      // by track: the loaded chain as it wrote then, empty without one
  // By carried track: the open track it was read into. A track keeps what
  // was carried for it when the user moves it to another place.
  std::vector<const SampleInfo*> trackOwners;
  std::map<int32_t, std::string> objectChainForms;  // by object id: its loaded chains as they wrote then
  ProjektLock lock;
};

std::mutex& CarryLock() {
  static std::mutex m;
  return m;
}
std::map<const ProjektInfo*, std::unique_ptr<Carry>>& Carries() {
  static std::map<const ProjektInfo*, std::unique_ptr<Carry>> c;
  return c;
}

// The carry of an open virtual project; entries of projects that are gone
// are dropped (their locks released).
Carry* FindCarry(const ProjektInfo* p, bool create) {
  std::lock_guard<std::mutex> g(CarryLock());
  auto& all = Carries();
  for (auto it = all.begin(); it != all.end();) {
    if (it->first != p && !IsValidVip(it->first)) {
      DeleteProjektLockFile(it->second->lock);
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  auto it = all.find(p);
  // A carry whose project went away and whose record was reused by another
  // project must never send that project's save to the old file.
  if (it != all.end() && it->second->created != p->pi_Created) {
    DeleteProjektLockFile(it->second->lock);
    all.erase(it);
    it = all.end();
  }
  if (it != all.end()) return it->second.get();
  if (!create) return nullptr;
  auto c = std::make_unique<Carry>();
  c->created = p->pi_Created;
  Carry* raw = c.get();
  all.emplace(p, std::move(c));
  return raw;
}

std::string Folder(const std::string& path) {
  const size_t s = path.find_last_of('/');
  return s == std::string::npos ? std::string("./") : path.substr(0, s + 1);
}
std::string FileName(const std::string& path) {
  const size_t s = path.find_last_of('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}
std::string Stem(const std::string& name) {
  const size_t d = name.find_last_of('.');
  return d == std::string::npos ? name : name.substr(0, d);
}
bool SameTextNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}
std::string WithoutSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

int TrackCount(const ProjektInfo* p) { return p->pi_Mode; }

std::vector<SampleInfo*> Tracks(const ProjektInfo* p) {
  std::vector<SampleInfo*> t;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) t.push_back(s);
  return t;
}

// The open wave project of a referenced file: same folder and the same
// name, with or without its extension.
ProjektInfo* FindOpenWave(const std::string& folder, const std::string& name) {
  if (SysBase == nullptr) return nullptr;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
    if (WithoutSlash(w->pi_Folder) != WithoutSlash(folder)) continue;
    const std::string pn = w->pi_Name;
    if (SameTextNoCase(pn, name) || SameTextNoCase(Stem(pn), Stem(name))) return w;
  }
  return nullptr;
}

ProjektInfo* OpenReferenced(const std::string& path, int type) {
  if (ProjektInfo* w = FindOpenWave(Folder(path), FileName(path))) return w;
  auto& hooks = GetProjectFileHooks();
  return hooks.openWave ? hooks.openWave(path, type) : nullptr;
}

// Asks where a referenced file went: search for it, skip it, or skip every
// file this load still misses. A cancelled search asks again.
LocateAnswer AskUserForFile(const std::string& shown, std::string* chosen) {
  auto& bridge = platform::GetUserBridge();
  for (int round = 0; round < 100; ++round) {
    platform::RequesterRequest q;
    q.buttons = 3;
    q.text = "The Audio-file \"" + shown +
             "\" of the project cannot be openend.\n\nDo you want to search in another Index or do you prefer to "
             "skip it?";
    q.captions = {"Search", "Skip all", "Skip"};
    const int answer = bridge.Requester(q);
    if (answer == 1) return LocateAnswer::kSkipAll;
    if (answer != 0) return LocateAnswer::kSkip;
    platform::FileDialogRequest f;
    f.title = "Load Audio file...";
    f.filter = "All files (*.*)|*.*||";
    f.initialFolder = Folder(shown);
    f.initialName = FileName(shown);
    if (bridge.FileDialog(f) && !f.paths.empty()) {
      *chosen = f.paths.front();
      return LocateAnswer::kChosen;
    }
  }
  return LocateAnswer::kSkip;
}

void ShowText(const std::string& text, bool interactive) {
  if (interactive) ShowMessageText(text.c_str(), 0x30);
}

// The master faders' linear gains, left and right, as floats in "PROI"
// 504 and 508.
constexpr size_t kMasterGainAt[2] = {504, 508};
// +60 dB: far above the faders' +6 dB, room for a master normalised to
// quiet peaks.
constexpr float kMaxMasterGain = 1000.0f;

void PutMasterGains(const MasterMixState& ms, ProjectInfoChunk* info) {
  for (int c = 0; c < 2; ++c) {
    // A fader at "off" is written as -0.0: two empty words are what files
    // that kept no gains hold (read as unity), and both faders off must not
    // come back at full level.
    const float gain = ms.volumeFactor[c] == 0.0f ? -0.0f : ms.volumeFactor[c];
    uint32_t bits;
    std::memcpy(&bits, &gain, sizeof bits);
    info->SetU32(kMasterGainAt[c], bits);
  }
}

// Both words 0 is a file that kept no gains (earlier writers of this
// program left the words empty): its master plays at unity, not silent. A
// word that is no gain (not finite, negative, above +60 dB) counts
// as unity too.
void TakeMasterGains(const ProjectInfoChunk& info, MasterMixState* ms) {
  const uint32_t bits[2] = {info.U32(kMasterGainAt[0]), info.U32(kMasterGainAt[1])};
  for (int c = 0; c < 2; ++c) {
    float gain;
    std::memcpy(&gain, &bits[c], sizeof gain);
    const bool usable = (bits[0] | bits[1]) != 0 && std::isfinite(gain) && gain >= 0.0f && gain <= kMaxMasterGain;
    ms->volumeFactor[c] = usable ? gain : 1.0f;
  }
}

// ---- live records from stored ones --------------------------------------------------

// A merged set-up brings only mute, solo and the surround switch of a
// track's flags; an opened project gives the whole word back (the session
// bit 0x200 was cleared when it was written).
constexpr uint32_t kMergedTrackFlags = 0x10005u;

bool IsRecordChannel(int32_t mode) {
  return mode == kInputLeft || mode == kInputRight || mode == kInputStereo || mode == kInputMonoMix;
}

// A stored record name is only ever a file name in the record folder: a
// folder part (of a file written elsewhere or made by hand) is dropped and
// control characters become "_", so that no take is written outside it.
std::string StoredRecordName(std::string name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '_';
  }
  return name == "." || name == ".." ? std::string() : name;
}

void ApplyTrack(SampleInfo* t, const StoredTrack& st, bool merged) {
  const TrackInfoChunk& r = st.trci;
  const uint32_t flags = r.U32(TrackInfoChunk::kFlags) & ~0x200u;
  t->si_MixFlags = merged ? (t->si_MixFlags & ~kMergedTrackFlags) | (flags & kMergedTrackFlags) : flags;
  const std::string name = r.Text(TrackInfoChunk::kName, 31);
  std::memset(t->si_TrackName, 0, sizeof t->si_TrackName);
  std::memcpy(t->si_TrackName, name.data(), std::min(name.size(), sizeof t->si_TrackName - 1));
  t->si_MixSettings.flags = r.U32(TrackInfoChunk::kMixFlags);
  // A damaged word beyond the volume's range would play the track at
  // thousands of times its level.
  t->si_MixSettings.volume = std::clamp(r.I32(TrackInfoChunk::kVolume), kLeastVolumeWord, kMostVolumeWord);
  // The static value of the pan envelope is the track's pan; a value no
  // control sets is held to the mixer's range.
  t->si_MixSettings.pan = std::clamp(r.I32(TrackInfoChunk::kEnvelope1), -32768, 32768);
  const uint32_t bus = r.U32(TrackInfoChunk::kBusFlags);
  t->si_TrackFlags = (t->si_TrackFlags & ~(0x6u | kBusToSubmix)) | (bus & 0x6u);
  // The devices the track dialog chose, held to the devices there are now.
  // A track that played into a submix bus plays on the first device: no
  // submix bus is kept by a load.
  t->si_InputDevice = std::clamp(r.I32(TrackInfoChunk::kInDevice), 0, std::max(0, audio::WaveInDeviceCount() - 1));
  t->si_OutputNumber = (bus & kBusToSubmix) != 0
                           ? 0
                           : std::clamp(r.I32(TrackInfoChunk::kOutDevice), 0, std::max(0, audio::WaveOutDeviceCount() - 1));
  t->si_CreatedWords[0] = r.I32(TrackInfoChunk::kIdentity);
  t->si_CreatedWords[1] = r.I32(TrackInfoChunk::kIdentity + 4);
  // A file without a record channel (0) or with none of the four leaves
  // the track's own, and one without a record name the track's record name.
  if (const int32_t mode = r.I32(TrackInfoChunk::kRecordChannel); IsRecordChannel(mode)) t->si_InputMode = mode;
  if (const std::string recordName = StoredRecordName(r.Text(TrackInfoChunk::kFileName, TrackInfoChunk::kFileNameSize));
      !recordName.empty()) {
    std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "%s", recordName.c_str());
  }
  // The mix chunks: EQ, parametric bands, dynamics, echo, aux sends and
  // the surround set-up. The echo's buffer words are the writer's addresses
  // and are never taken: the buffers are made afresh once the project is
  // read (ReinitProjectRealtimeStates).
  ApplyTrackMixChunks(st.chunks, r.I32(TrackInfoChunk::kAuxSends), &t->si_MixSettings);
  ApplyTrackControlChunks(st.chunks, t);
}

// The four track envelopes from their "cntr" and "rubb" chunks; points of
// files before 7300 keep their value as an integer.
void ApplyEnvelopes(SampleInfo* t, const StoredTrack& st) {
  RubberBand* current = nullptr;
  for (const std::string& whole : st.chunks) {
    RiffReader r(whole);
    RiffChunk c;
    if (!r.Next(&c) || c.IsList()) continue;
    const auto* d = reinterpret_cast<const uint8_t*>(c.data.data());
    if (c.Is("cntr")) {
      current = nullptr;
      if (c.data.size() < 12) continue;
      const int32_t n = static_cast<int32_t>(GetU32(d));
      if (n < 0 || n > 3) continue;
      current = &t->si_Envelopes[n];
      FreeEnvelopePoints(current);
      current->laneFlags = (current->laneFlags & 0x300u) | (GetU32(d + 8) & ~0x300u);
    } else if (c.Is("rubb") && current != nullptr && c.data.size() >= 12) {
      RubberListEntry* pt = CreateRubberListEntry(__FILE__, __LINE__);
      if (pt == nullptr) return;
      pt->position = static_cast<int64_t>(uint64_t(GetU32(d)) | uint64_t(GetU32(d + 4)) << 32);
      float value = static_cast<float>(static_cast<int32_t>(GetU32(d + 8)));
      if (st.version >= 7300 && c.data.size() >= 24) {
        const uint32_t bits = GetU32(d + 20);
        std::memcpy(&value, &bits, 4);
      }
      pt->value = value;
      pt->pointFlags = c.data.size() >= 16 ? GetU32(d + 12) : 0;
      ListAddTail(&current->points, &pt->node, &current->count, kListIndexLists);
    }
  }
}

// The envelope chunks of a track as its envelopes are now.
std::vector<std::string> EnvelopeChunks(const SampleInfo* t) {
  std::vector<std::string> out;
  for (int n = 0; n < 4; ++n) {
    const RubberBand& e = t->si_Envelopes[n];
    out.push_back(EnvelopeHeadChunk(n, e.laneFlags));
    for (const RubberListEntry* pt = ListFirstAs<RubberListEntry>(&e.points); pt; pt = ListNextAs(pt)) {
      const float v = pt->value;
      const double rounded = std::isfinite(v) ? std::clamp(std::round(static_cast<double>(v)), -2147483648.0, 2147483647.0)
                                              : 0.0;
      out.push_back(EnvelopePointChunk(n, pt->position, static_cast<int32_t>(rounded), pt->pointFlags, v));
    }
  }
  return out;
}

void StoreTrack(const SampleInfo* t, StoredTrack* st) {
  TrackInfoChunk& r = st->trci;
  r.SetText(TrackInfoChunk::kName, 30, t->si_TrackName);
  r.SetU32(TrackInfoChunk::kMixFlags, t->si_MixSettings.flags);
  r.SetU32(TrackInfoChunk::kFlags, t->si_MixFlags & ~0x200u);
  r.SetI32(TrackInfoChunk::kVolume, t->si_MixSettings.volume);
  r.SetI32(TrackInfoChunk::kEnvelope1, t->si_MixSettings.pan);
  // The track's kind (stereo, mono, left, right) in its track word at 92:
  // the reader makes the track so, and a stereo object stays movable on it.
  r.SetU32(TrackInfoChunk::kKind, t->si_Flags & kTrackKindFlags);
  const uint32_t busBits = 0x6u | kBusToSubmix;
  r.SetU32(TrackInfoChunk::kBusFlags, (r.U32(TrackInfoChunk::kBusFlags) & ~busBits) | (t->si_TrackFlags & busBits));
  r.SetI32(TrackInfoChunk::kInDevice, t->si_InputDevice);
  r.SetI32(TrackInfoChunk::kOutDevice, t->si_OutputNumber);
  r.SetI32(TrackInfoChunk::kIdentity, t->si_CreatedWords[0]);
  r.SetI32(TrackInfoChunk::kIdentity + 4, t->si_CreatedWords[1]);
  r.SetI32(TrackInfoChunk::kRecordChannel, IsRecordChannel(t->si_InputMode) ? t->si_InputMode : 0);
  r.SetText(TrackInfoChunk::kFileName, TrackInfoChunk::kFileNameSize, t->si_RecordFileName);
  if (r.I32(TrackInfoChunk::kMixWord) == TrackInfoChunk::kMixWordMissing) r.SetI32(TrackInfoChunk::kMixWord, 32767);
  // The mix as the user left it replaces the copies the file brought.
  const TrackMixSettings& tms = t->si_MixSettings;
  r.SetI32(TrackInfoChunk::kAuxSends, TrackAuxSendCount(tms));
  float mixParams[3];
  for (int i = 0; i < 3; ++i) mixParams[i] = r.F32(TrackInfoChunk::kMixParams + 4 * i);
  ReplaceTrackMixChunks(&st->chunks, SurroundChunk(tms.surround), TrackMixChunks(tms, mixParams));
}

// The switch word's bits that are the user's settings: separate gains, the
// object's effects off and the remix mark (its EQ switch has a place of its
// own in the file, below). The others are states of a running dialog or
// play.
constexpr uint32_t kStoredSwitchBits = kObjectSeparateGains | kObjectEffectsOff | kObjectRemix;

// The object's stereo placement: its pan mode bits stand in the flag word,
// the two-channel volume mode in the switch word, pan and width after the
// gain. Files without them hold zeros there: a centred object.
void ReadObjectPlacement(const ObjectChunk& r, PlayListEntry* o) {
  o->ple_Flags1 |= r.U32(ObjectChunk::kSwitchWord) & kStoredSwitchBits;
  // The file's own place of the EQ switch is the second flag word (older
  // versions are converted into it); in the record it is the switch word's.
  if ((r.U32(ObjectChunk::kFlags2) & kObjectEqOn) != 0) o->ple_Flags1 |= kObjectEqOn;
  o->ple_Flags2 &= ~kObjectEqOn;
  o->ple_Pan = std::clamp(r.I32(ObjectChunk::kPan), -32768, 32768);
  const float width = r.F32(ObjectChunk::kWidth);
  o->ple_Width = std::isfinite(width) ? std::clamp(width, -1.0f, 1.0f) : 0.0f;
}

void StoreObjectPlacement(const PlayListEntry* o, ObjectChunk* r) {
  const uint32_t word = r->U32(ObjectChunk::kSwitchWord) & ~kStoredSwitchBits;
  r->SetU32(ObjectChunk::kSwitchWord, word | (o->ple_Flags1 & kStoredSwitchBits));
  r->SetI32(ObjectChunk::kPan, o->ple_Pan);
  r->SetF32(ObjectChunk::kWidth, o->ple_Width);
}

// Time and track plus one, so that the zeros of a record that has none
// (an older save, an object that is no take) read as none (-1).
int64_t StoredPlusOne(int64_t v) { return v < 0 ? 0 : v + 1; }
int64_t ReadPlusOne(int64_t stored) { return stored <= 0 ? -1 : stored - 1; }

void ReadObjectTake(const ObjectChunk& r, PlayListEntry* o) {
  o->ple_OriginalTime = ReadPlusOne(r.I64(ObjectChunk::kOriginalTime));
  o->ple_TakeCreated = r.U32(ObjectChunk::kTakeCreated);
  o->ple_RecordTrack = static_cast<int32_t>(std::clamp<int64_t>(ReadPlusOne(r.U32(ObjectChunk::kRecordTrack)), -1, 0x7FFFFFFF));
}

void StoreObjectTake(const PlayListEntry* o, ObjectChunk* r) {
  r->SetI64(ObjectChunk::kOriginalTime, StoredPlusOne(o->ple_OriginalTime));
  r->SetU32(ObjectChunk::kTakeCreated, static_cast<uint32_t>(std::clamp<int64_t>(o->ple_TakeCreated, 0, 0xFFFFFFFF)));
  r->SetU32(ObjectChunk::kRecordTrack, static_cast<uint32_t>(StoredPlusOne(o->ple_RecordTrack)));
}

PlayListEntry* MakeObject(const ObjectChunk& r, SampleInfo* source, ProjektInfo* wave) {
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (o == nullptr) return nullptr;
  o->ple_Id = NewObjectId();
  o->ple_SI = source;
  o->ple_PI = source ? wave : nullptr;
  o->ple_SourceOffset = r.I32(ObjectChunk::kSourceStart);
  o->ple_SourceEnd = r.I32(ObjectChunk::kSourceEnd);
  o->ple_SourceFrom = o->ple_SourceOffset;
  o->ple_SourceTo = o->ple_SourceEnd;
  o->ple_OrigSourceStart = o->ple_SourceOffset;
  o->ple_OrigSourceEnd = o->ple_SourceEnd;
  o->ple_StartZeit = r.I64(ObjectChunk::kStart);
  o->ple_EndZeit = r.I64(ObjectChunk::kEnd);
  o->ple_EffEndZeit = o->ple_EndZeit;
  o->ple_Flags = r.U32(ObjectChunk::kFlags) & ~0x1000u;
  o->ple_Flags2 = r.U32(ObjectChunk::kFlags2);
  // The 16-bit group number (0 none): objects grouped by the user move
  // together again after a reopen.
  o->ple_Group = static_cast<uint16_t>(r.U32(ObjectChunk::kGroup) & 0xFFFF);
  o->ple_FadeIn = static_cast<int32_t>(r.I64(ObjectChunk::kFadeIn));
  o->ple_FadeOut = static_cast<int32_t>(r.I64(ObjectChunk::kFadeOut));
  o->ple_FadeShape[0] = r.I16(112);
  o->ple_FadeShape[1] = r.I16(116);
  const double gain = static_cast<double>(r.F32(ObjectChunk::kGain)) * 32768.0 + 0.1;
  o->ple_Gain = gain <= 0 ? 0u : gain >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(gain);
  o->ple_Crossfade = r.F32(192);
  o->ple_Crossfade2 = 1.0 - static_cast<double>(r.F32(196));
  const float tempo = r.F32(ObjectChunk::kTempo);
  o->ple_Stretch = (std::isfinite(tempo) && tempo > 0.0f) ? tempo : 1.0f;
  ReadObjectPlacement(r, o);
  ReadObjectTake(r, o);
  SetObjectName(o, r.Text(ObjectChunk::kName, 30).c_str());
  return o;
}

void StoreObject(const PlayListEntry* o, int32_t fileNumber, int32_t channel, StoredObject* so) {
  ObjectChunk& r = so->objc;
  r.SetI32(ObjectChunk::kFileNumber, fileNumber);
  r.SetI32(ObjectChunk::kChannel, channel);
  r.SetI32(ObjectChunk::kSourceStart, static_cast<int32_t>(o->ple_SourceOffset));
  r.SetI32(ObjectChunk::kSourceEnd, static_cast<int32_t>(o->ple_SourceEnd));
  r.SetI64(ObjectChunk::kStart, o->ple_StartZeit);
  r.SetI64(ObjectChunk::kEnd, o->ple_EndZeit);
  r.SetI32(ObjectChunk::kOnDisk, (o->ple_SI && (o->ple_SI->si_Flags & kSiDisk)) ? 0x80 : 0);
  r.SetU32(ObjectChunk::kFlags, o->ple_Flags);
  r.SetU32(ObjectChunk::kFlags2, o->ple_Flags2);
  r.SetU32(ObjectChunk::kGroup, o->ple_Group);
  r.SetI64(ObjectChunk::kFadeIn, o->ple_FadeIn);
  r.SetI64(ObjectChunk::kFadeOut, o->ple_FadeOut);
  r.SetI16(112, o->ple_FadeShape[0]);
  r.SetI16(116, o->ple_FadeShape[1]);
  r.SetF32(ObjectChunk::kGain, static_cast<float>(o->ple_Gain / 32768.0));
  r.SetF32(192, static_cast<float>(o->ple_Crossfade));
  r.SetF32(196, static_cast<float>(1.0 - o->ple_Crossfade2));
  r.SetF32(ObjectChunk::kTempo, o->ple_Stretch);
  StoreObjectPlacement(o, &r);
  StoreObjectTake(o, &r);
  if (const auto& read = GetObjectTempoRecordHooks().read) {
    float tempo = o->ple_Stretch, pitch = 0.0f, formant = 0.0f;
    int32_t code = 0;
    uint32_t flags2 = o->ple_Flags2;
    read(const_cast<PlayListEntry*>(o), &tempo, &pitch, &code, &formant, &flags2);
    r.SetU32(ObjectChunk::kFlags2, flags2);
    // A disk source plays at the object's own factor, a memory source at
    // the factor of its tempo settings; an object whose source is missing
    // keeps the factor it was loaded with.
    if (o->ple_SI && !(o->ple_SI->si_Flags & kSiDisk) && std::isfinite(tempo) && tempo > 0.0f) {
      r.SetF32(ObjectChunk::kTempo, tempo);
    }
    r.SetF32(ObjectChunk::kPitch, pitch);
    r.SetI32(ObjectChunk::kAlgorithm, code);
    r.SetI32(ObjectChunk::kAlgorithmEnd, 0xFFFF);
    r.SetF32(ObjectChunk::kFormant, formant);
  }
  r.SetU32(ObjectChunk::kFlags2, (r.U32(ObjectChunk::kFlags2) & ~kObjectEqOn) | (o->ple_Flags1 & kObjectEqOn));
  r.SetText(ObjectChunk::kName, 30, o->ple_Name ? o->ple_Name : "");
  r.SetText(204, 128, o->ple_Name ? o->ple_Name : "");
}

// An object whose source could not be found is written as it was read
// while the user leaves it alone (only its place in the file list may
// differ). One the user edited keeps what only the source could tell: the
// channel it plays and whether that lies on disk.
void KeepMissingSourceRecord(const Carry& carry, int32_t id, int32_t number, ObjectChunk* r) {
  const auto read = carry.objects.find(id);
  const auto asLoaded = carry.missingAsLoaded.find(id);
  if (read == carry.objects.end() || asLoaded == carry.missingAsLoaded.end()) return;
  const ObjectChunk& stored = read->second.objc;
  ObjectChunk untouched = asLoaded->second;
  untouched.SetI32(ObjectChunk::kFileNumber, number);
  untouched.SetI32(ObjectChunk::kChannel, r->I32(ObjectChunk::kChannel));
  if (untouched == *r) {
    *r = stored;
  } else {
    r->SetI32(ObjectChunk::kChannel, stored.I32(ObjectChunk::kChannel));
    r->SetI32(ObjectChunk::kOnDisk, stored.I32(ObjectChunk::kOnDisk));
  }
  r->SetI32(ObjectChunk::kFileNumber, number);
}

bool IsChainList(const std::string& whole) {
  RiffReader r(whole);
  RiffChunk c;
  return r.Next(&c) && c.IsList("AUFX");
}

// What an object's effect chains write now; empty without chains.
std::string EncodeObjectChains(const PlayListEntry* o) {
  if (o->ple_Effects == nullptr || o->ple_EffectCount <= 0) return {};
  RiffWriter w;
  if (!effects::WriteEffectChainsRiff(&w, o->ple_Effects, o->ple_EffectCount, false)) return {};
  return w.Take();
}

// What an owner's chains write now (`now`, empty without chains) takes the
// place of the chain list among its stored chunks or, where they had none,
// goes before the first chunk that is not one of `leading`. Chains that
// write what they wrote when loaded (`loadedForm`) keep the stored bytes: a
// list this program could not read whole is not replaced by the defaults
// that stood in for it. An owner without chains keeps a list nothing was
// loaded from, and drops one whose chains were loaded and are gone: those
// were another owner's (a track deleted after the load moved this one into
// its place) or were taken away.
void PutChainList(std::vector<std::string>* chunks, std::string now, const std::string& loadedForm,
                  std::initializer_list<const char*> leading) {
  auto at = std::find_if(chunks->begin(), chunks->end(), IsChainList);
  if (now.empty()) {
    if (at != chunks->end() && !loadedForm.empty()) chunks->erase(at);
    return;
  }
  if (at != chunks->end()) {
    if (!loadedForm.empty() && now == loadedForm) return;
    *at = std::move(now);
    return;
  }
  at = std::find_if(chunks->begin(), chunks->end(), [leading](const std::string& whole) {
    RiffReader r(whole);
    RiffChunk c;
    return r.Next(&c) && std::none_of(leading.begin(), leading.end(), [&c](const char* id) { return c.Is(id); });
  });
  chunks->insert(at, std::move(now));
}

// The object's effect chains go after its EQ and dynamics, before its
// plug-ins, lanes and surround set-up: the regions of its spectral repair
// and every other setting of its effects come back with the project.
void StoreObjectChains(const PlayListEntry* o, const std::string& loadedForm, StoredObject* so) {
  PutChainList(&so->chunks, EncodeObjectChains(o), loadedForm, {"oequ", "ocmp"});
}

// Places a loaded object on its track, in start order.
void PlaceObject(SampleInfo* track, PlayListEntry* o) {
  ObjectListEdit edit;
  PlayListEntry* after = ListLastAs<PlayListEntry>(&track->si_Objects);
  while (after != nullptr && after->ple_StartZeit > o->ple_StartZeit) after = ListPrevAs(after);
  if (o->ple_SI) LockSample(o->ple_SI);
  ListInsert(&track->si_Objects, &o->node, after ? &after->node : nullptr, &track->si_ObjectCount, kListIndexLists);
}

// The tempo and pitch the object's record holds live in its chains' tempo
// stage, so they are given after the chains of the file are in place.
void ApplyObjectTempoRecord(PlayListEntry* o, const ObjectChunk& r) {
  if (const auto& apply = GetObjectTempoRecordHooks().apply) {
    apply(o, o->ple_Stretch, r.F32(ObjectChunk::kPitch), r.I32(ObjectChunk::kAlgorithm), r.F32(ObjectChunk::kFormant),
          r.U32(ObjectChunk::kFlags2));
  }
}

int64_t SourceLength(const PlayListEntry* o) {
  return o->ple_SI->si_Size / std::max<int32_t>(1, o->ple_SI->si_Channels);
}

// An object reaching 32 samples or more beyond its source (a looping one
// excepted) is asked about and fitted.
bool ReachesBeyondSource(const PlayListEntry* o) {
  if (o->ple_SI == nullptr || (o->ple_Flags & 0x40)) return false;
  const double length = static_cast<double>(SourceLength(o));
  const double tempo = o->ple_Stretch;
  return o->ple_SourceEnd * tempo >= length + 32.0 || o->ple_SourceOffset * tempo > length;
}

// 0 continue, 1 leave the object out, 2 continue and ask no more.
int AskObjectBeyondSource(const PlayListEntry* o, int track) {
  platform::RequesterRequest q;
  q.buttons = 3;
  const std::string file = o->ple_PI ? std::string(o->ple_PI->pi_Folder) + o->ple_PI->pi_Name : std::string();
  q.text = "Object entry is longer than the Wave project!\n\nObject: \"" + std::string(o->ple_Name ? o->ple_Name : "") +
           "\"   Track: " + std::to_string(track + 1) + "   VIP Position: " + std::to_string(o->ple_StartZeit) +
           "\nFile: " + file;
  q.captions = {"Continue", "Cancel", "Load all"};
  const int answer = platform::GetUserBridge().Requester(q);
  return answer == 1 ? 1 : answer == 2 ? 2 : 0;
}

// An object that reaches beyond its source is fitted to it, unless it loops.
void FitObjectToSource(PlayListEntry* o, const ObjectChunk& r) {
  if (!ReachesBeyondSource(o)) return;
  const int64_t length = SourceLength(o);
  const int64_t span = o->ple_SourceEnd - o->ple_SourceOffset;
  if (o->ple_SourceOffset > length) o->ple_SourceOffset = std::max<int64_t>(0, length - span);
  if (o->ple_SourceEnd > length) o->ple_SourceEnd = length;
  const int64_t newSpan = std::max<int64_t>(0, o->ple_SourceEnd - o->ple_SourceOffset);
  o->ple_EndZeit = o->ple_StartZeit + std::min(r.I64(ObjectChunk::kEnd) - r.I64(ObjectChunk::kStart), newSpan);
  o->ple_EffEndZeit = o->ple_EndZeit;
  o->ple_Stretch = 1.0f;
}

// The section each pane showed when the project was saved, so that it opens
// where the user left it. A pane without one (zero width, as older files
// hold) keeps its own, which the window fits to the whole project.
void ApplyPaneViews(ProjektInfo* p, const ProjectInfoChunk& r) {
  for (int pane = 0; pane < 3; ++pane) {
    const size_t at = ProjectInfoChunk::kPaneViews + ProjectInfoChunk::kPaneViewSize * static_cast<size_t>(pane);
    const int64_t first = r.I64(at + ProjectInfoChunk::kViewFirst);
    const int64_t last = r.I64(at + ProjectInfoChunk::kViewLast);
    const int32_t upper = r.I32(at + ProjectInfoChunk::kViewUpper);
    const int32_t lower = r.I32(at + ProjectInfoChunk::kViewLower);
    const bool section = first >= 0 && last > first;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      ViewMapping& v = t->si_Views[pane];
      if (section) {
        v.vm_First = first;
        v.vm_Last = last;
      }
      if (lower < upper) {
        v.vm_ValueTop = static_cast<float>(upper);
        v.vm_ValueBottom = static_cast<float>(lower);
      }
    }
  }
}

void StorePaneViews(const ProjektInfo* p, ProjectInfoChunk* r) {
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (first == nullptr) return;
  for (int pane = 0; pane < 3; ++pane) {
    const size_t at = ProjectInfoChunk::kPaneViews + ProjectInfoChunk::kPaneViewSize * static_cast<size_t>(pane);
    const ViewMapping& v = first->si_Views[pane];
    r->SetI32(at + ProjectInfoChunk::kViewUpper, static_cast<int32_t>(v.vm_ValueTop));
    r->SetI32(at + ProjectInfoChunk::kViewLower, static_cast<int32_t>(v.vm_ValueBottom));
    r->SetI64(at + ProjectInfoChunk::kViewFirst, v.vm_First);
    r->SetI64(at + ProjectInfoChunk::kViewLast, v.vm_Last);
  }
}

void ApplyInfo(ProjektInfo* p, const ProjectInfoChunk& r) {
  const int panes = r.I32(ProjectInfoChunk::kPanes);
  p->pi_Displays = std::clamp(panes, 1, 3);
  p->pi_ActiveDisplay = std::clamp(r.I32(4), 0, p->pi_Displays - 1);
  p->pi_ViewOptionSet = r.I32(8);
  if (p->pi_Kind == kProjektVirtual && !(p->pi_Flags & kPiWaveView) && r.I32(ProjectInfoChunk::kRate) > 0) {
    p->pi_Rate = r.I32(ProjectInfoChunk::kRate);
  }
  p->pi_TimeSigNum = r.I32(ProjectInfoChunk::kBeatsPerBar);
  p->pi_TimeSigDen = r.I32(ProjectInfoChunk::kBeatUnit);
  p->pi_Tempo = r.F32(ProjectInfoChunk::kTempo);
  p->pi_TicksPerQuarter = r.I32(ProjectInfoChunk::kTicks);
  p->pi_TimeUnit = r.I32(ProjectInfoChunk::kTimeUnit);
  // No longer than a save writes: a grid step beyond that would throw
  // snapped positions past what 64 bits hold.
  const double gridLength = r.F64(ProjectInfoChunk::kGridLength);
  p->pi_GridLength = std::isfinite(gridLength) && gridLength > 0.0
                         ? std::min(gridLength, 2147483647.0)
                         : std::max(0, r.I32(ProjectInfoChunk::kGridLength32));
  p->pi_GridOrigin = r.I32(ProjectInfoChunk::kGridOrigin);
  p->pi_GridFactor = r.I16(ProjectInfoChunk::kGridPartitions);
  p->pi_SnapFlags = static_cast<uint16_t>(r.I16(ProjectInfoChunk::kSnapFlags));
  p->pi_SnapMode = r.I32(ProjectInfoChunk::kSnapMode);
  const uint32_t stored = r.U32(ProjectInfoChunk::kFlags) & ~0x30u;
  p->pi_Flags = ((stored | (p->pi_Flags & 0x20000030u)) & 0xFBF9FFFFu);
  const double zoom = r.F64(ProjectInfoChunk::kZoom);
  p->pi_Zoom = (std::isfinite(zoom) && zoom > 0.0) ? zoom : 1.0;
  p->pi_Created = static_cast<uint32_t>(r.I32(ProjectInfoChunk::kCreated));
  p->pi_Modified = static_cast<uint32_t>(r.I32(ProjectInfoChunk::kSaved));
  p->pi_DiscNumber = r.I32(ProjectInfoChunk::kDiscNumber);
  const std::string disc = r.Text(ProjectInfoChunk::kDiscText, 16);
  std::memset(p->pi_DiscText, 0, sizeof p->pi_DiscText);
  std::memcpy(p->pi_DiscText, disc.data(), std::min(disc.size(), sizeof p->pi_DiscText - 1));
  const std::string album = r.Text(ProjectInfoChunk::kAlbumTitle, 224);
  if (p->pi_AlbumTitle != nullptr) {
    MyGlobalFreeMemPtr(p->pi_AlbumTitle, static_cast<int64_t>(std::strlen(p->pi_AlbumTitle) + 1), mem::kPoolMemory);
    p->pi_AlbumTitle = nullptr;
  }
  if (!album.empty()) {
    auto* t = static_cast<char*>(MyGlobalAllocMemPtr(static_cast<int64_t>(album.size() + 1), mem::kPoolMemory));
    if (t != nullptr) {
      std::memcpy(t, album.c_str(), album.size() + 1);
      p->pi_AlbumTitle = t;
    }
  }
  p->pi_Flags2 = r.U32(ProjectInfoChunk::kFlags2);
  ApplyPaneViews(p, r);
}

void StoreInfo(const ProjektInfo* p, ProjectInfoChunk* r) {
  r->SetI32(ProjectInfoChunk::kPanes, p->pi_Displays);
  r->SetI32(4, p->pi_ActiveDisplay);
  r->SetI32(8, p->pi_ViewOptionSet);
  r->SetI32(ProjectInfoChunk::kRate, p->pi_Rate);
  r->SetI32(ProjectInfoChunk::kBeatsPerBar, p->pi_TimeSigNum);
  r->SetI32(ProjectInfoChunk::kBeatUnit, p->pi_TimeSigDen);
  r->SetF32(ProjectInfoChunk::kTempo, static_cast<float>(p->pi_Tempo));
  r->SetI32(ProjectInfoChunk::kTicks, p->pi_TicksPerQuarter);
  const int32_t unit = p->pi_TimeUnit;
  r->SetI32(ProjectInfoChunk::kTimeUnit, unit >= 12 && unit <= 16 ? 3 : unit);
  const double gridLength = std::isfinite(p->pi_GridLength) ? std::clamp(p->pi_GridLength, 0.0, 2147483647.0) : 0.0;
  r->SetF64(ProjectInfoChunk::kGridLength, gridLength);
  r->SetI32(ProjectInfoChunk::kGridLength32, static_cast<int32_t>(gridLength));
  // The grid's lines start within its first step, which 32 bits hold.
  r->SetI32(ProjectInfoChunk::kGridOrigin,
            static_cast<int32_t>(std::clamp<int64_t>(p->pi_GridOrigin, INT32_MIN, INT32_MAX)));
  // The page that edits the partitions keeps them within four digits.
  r->SetI16(ProjectInfoChunk::kGridPartitions,
            static_cast<int16_t>(std::clamp<int32_t>(p->pi_GridFactor, INT16_MIN, INT16_MAX)));
  r->SetI16(ProjectInfoChunk::kSnapFlags, static_cast<int16_t>(p->pi_SnapFlags & 0xFFFFu));
  r->SetI32(ProjectInfoChunk::kSnapMode, p->pi_SnapMode);
  r->SetU32(ProjectInfoChunk::kFlags, p->pi_Flags & ~0x20000u);
  r->SetF64(ProjectInfoChunk::kZoom, p->pi_Zoom);
  r->SetI32(ProjectInfoChunk::kCreated, static_cast<int32_t>(p->pi_Created));
  // The time of this save, which the project-info view shows as "saved".
  r->SetI32(ProjectInfoChunk::kSaved, static_cast<int32_t>(std::time(nullptr)));
  r->SetI32(ProjectInfoChunk::kDiscNumber, p->pi_DiscNumber);
  r->SetText(ProjectInfoChunk::kDiscText, 16, p->pi_DiscText);
  r->SetText(ProjectInfoChunk::kAlbumTitle, 224, p->pi_AlbumTitle ? p->pi_AlbumTitle : "");
  r->SetU32(ProjectInfoChunk::kFlags2, p->pi_Flags2);
  StorePaneViews(p, r);
  // The record folder the user chose for the arrangement; none when its
  // takes go into its own folder, which follows it wherever it is saved.
  const bool ownRecord = p->pi_Kind == kProjektVirtual && periphery::HasOwnRecordFolder(p);
  r->SetText(ProjectInfoChunk::kDialogFolder, ProjectInfoChunk::kDialogFolderSize,
             ownRecord ? periphery::GetDefaultFolder(periphery::kFolderKindRecord, p) : std::string());
}

// The arrangement's own record folder from its file: one under the folder
// the file was saved from moves with the arrangement; one that cannot be
// written (not a path of this system, climbing out with "..", or below a
// folder that cannot be written) is not taken, and the takes go into the
// arrangement's folder.
void ApplyRecordFolder(ProjektInfo* p, const ProjectFileDocument& d, const std::string& path) {
  if (!d.hasInfo) return;
  std::string folder = NormaliseStoredPath(d.info.Text(ProjectInfoChunk::kDialogFolder, ProjectInfoChunk::kDialogFolderSize));
  if (folder.empty()) return;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  (void)RelocateMovedPath(NormaliseStoredPath(d.header.Text(ProjectFileHeader::kPath, 260)), Folder(path), &folder);
  if (!IsPathAllowed(folder, 1)) return;
  periphery::SetDefaultFolder(periphery::kFolderKindRecord, p, folder);
}

MarkerListEntry* MakeRange(const RangeChunk& r) {
  auto* m = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryRange));
  if (m == nullptr) return nullptr;
  m->ml_Position = r.I64(RangeChunk::kStart);
  m->ml_End = r.I64(RangeChunk::kEnd);
  m->ml_StartChannel = r.I32(RangeChunk::kFirstTrack);
  m->ml_EndChannel = r.I32(RangeChunk::kLastTrack);
  uint32_t flags = r.U32(RangeChunk::kFlags);
  if (r.IsTake()) flags |= 0x200;
  m->ml_Flags = flags | 0x4;
  m->ml_OriginalTime = ReadPlusOne(r.I64(RangeChunk::kOriginalTime));
  m->ml_Created = r.U32(RangeChunk::kCreated);
  m->ml_RecordTrack = static_cast<int32_t>(std::clamp<int64_t>(ReadPlusOne(r.U32(RangeChunk::kRecordTrack)), -1, 0x7FFFFFFF));
  SetMarkerName(m, r.Text(RangeChunk::kName, 30).c_str());
  return m;
}

RangeChunk StoreRange(const MarkerListEntry* m) {
  RangeChunk r;
  r.SetI64(RangeChunk::kStart, m->ml_Position);
  r.SetI64(RangeChunk::kEnd, m->ml_End);
  r.SetI32(RangeChunk::kFirstTrack, m->ml_StartChannel);
  r.SetI32(RangeChunk::kLastTrack, m->ml_EndChannel);
  r.SetText(RangeChunk::kName, 30, m->ml_Name ? m->ml_Name : "");
  r.SetU32(RangeChunk::kFlags, m->ml_Flags | 0x4);
  r.SetI64(RangeChunk::kOriginalTime, StoredPlusOne(m->ml_OriginalTime));
  r.SetU32(RangeChunk::kCreated, static_cast<uint32_t>(std::clamp<int64_t>(m->ml_Created, 0, 0xFFFFFFFF)));
  r.SetU32(RangeChunk::kRecordTrack, static_cast<uint32_t>(StoredPlusOne(m->ml_RecordTrack)));
  return r;
}

// The grid list's entries keep their kind word in ml_CueId (they are no cue
// points); the marker word carries it in the file.
constexpr int kGridList = 1;

MarkerListEntry* MakeMarker(const CursorChunk& r, int list) {
  auto* m = reinterpret_cast<MarkerListEntry*>(CreatePlayListEntry(__FILE__, __LINE__, kEntryMarker));
  if (m == nullptr) return nullptr;
  m->ml_Position = r.I64(CursorChunk::kPosition);
  m->ml_End = m->ml_Position;
  m->ml_TypeBits = r.U32(CursorChunk::kType);
  m->ml_Number = static_cast<int16_t>(r.U32(CursorChunk::kNumber) & 0xFFFF);
  m->ml_Flags = r.U32(CursorChunk::kFlags);
  if (list == kGridList) m->ml_CueId = r.U32(CursorChunk::kMarkerWord);
  SetMarkerName(m, r.Name().c_str());
  return m;
}

CursorChunk StoreMarker(const MarkerListEntry* m, int list) {
  CursorChunk r;
  r.SetI64(CursorChunk::kPosition, m->ml_Position);
  r.SetU32(CursorChunk::kType, m->ml_TypeBits);
  r.SetName(m->ml_Name ? m->ml_Name : "");
  r.SetU32(CursorChunk::kNumber, static_cast<uint16_t>(m->ml_Number));
  r.SetU32(CursorChunk::kFlags, m->ml_Flags);
  r.SetText(CursorChunk::kLongName, 128, m->ml_Name ? m->ml_Name : "");
  if (list == kGridList) r.SetU32(CursorChunk::kMarkerWord, m->ml_CueId);
  return r;
}

// Submix buses are not supported and only one aux bus is: the others lose
// their flag, and the user is told.
void LimitBuses(ProjektInfo* p, bool interactive) {
  bool submix = false, aux = false, firstAux = true;
  for (SampleInfo* t : Tracks(p)) {
    if (t->si_TrackFlags & 0x2) {
      t->si_TrackFlags &= ~0x2u;
      submix = true;
    }
    if (t->si_TrackFlags & 0x4) {
      if (firstAux) {
        firstAux = false;
      } else {
        t->si_TrackFlags &= ~0x4u;
        aux = true;
      }
    }
  }
  if (submix) ShowText("This program allows only a maximal number of 0 Submix Busses.", interactive);
  if (aux) ShowText("This program allows only a maximal number of 1 AUX Busses.", interactive);
}

TAFXStreamInfo OfflineStream(int32_t rate) {
  TAFXStreamInfo info{};
  info.flags = 16;
  info.sampleRate = rate > 0 ? rate : 44100;
  return info;
}

// The object's chains from the list its file holds; what they write once
// loaded is given back (empty without a list), so that a save can tell an
// edited chain from one left alone. A list that does not read leaves the
// object's default chain, and the list stays in the object's chunks to be
// written back.
std::string LoadObjectChains(ProjektInfo* p, PlayListEntry* o, const StoredObject& so) {
  const auto it = std::find_if(so.chunks.begin(), so.chunks.end(), IsChainList);
  if (it == so.chunks.end()) return {};
  RiffReader r(*it);
  RiffChunk c;
  if (!r.Next(&c) || !effects::InitObjectAudioFX(p, o, nullptr, -1)) return EncodeObjectChains(o);
  int32_t count = 0;
  CAudioEffect** chains = effects::GetObjectAudioFXChains(o, &count);
  if (chains == nullptr || count <= 0) return EncodeObjectChains(o);
  const TAFXStreamInfo info = OfflineStream(p->pi_Rate);
  std::vector<CAudioEffect*> read(static_cast<size_t>(count), nullptr);
  if (!effects::ReadEffectChainsRiff(c, read.data(), count, &info)) return EncodeObjectChains(o);
  // Only chains that came whole replace the defaults: the mix expects every
  // slot of the array filled.
  for (int32_t i = 0; i < count; ++i) {
    if (read[i] == nullptr) continue;
    effects::SetChainsLoadingFlag(&read[i], 1, false);
    effects::UpdateLoadedChain(read[i], effects::kChainKindObject, &info);
    if (chains[i] != nullptr) chains[i]->Release();
    chains[i] = read[i];
  }
  return EncodeObjectChains(o);
}

// A loaded object is made whole (its file's chains, then the tempo and
// pitch of its record, which live in the chains' tempo stage) before it is
// placed on its track: the arrangement may be playing, and the mix finds
// the object only with its chains in place, never swapped under it.
bool IsVstChunk(const std::string& chunk) { return chunk.size() >= 8 && chunk.compare(0, 4, "vstx") == 0; }

// The stored plug-ins of a track's or an object's list become its slot
// table; the chunks kept for a save are then those the host could not
// make (written back as they came) beside the rest of the list.
void TakeFileSlotPlugins(std::vector<std::string>* chunks, const std::string& path, void** table) {
  const auto& take = GetMasterPluginHooks().takeSlotStored;
  if (!take || !std::any_of(chunks->begin(), chunks->end(), IsVstChunk)) return;
  std::vector<std::string> vst, kept;
  for (std::string& c : *chunks) (IsVstChunk(c) ? vst : kept).push_back(std::move(c));
  for (std::string& c : take(vst, path, table)) kept.push_back(std::move(c));
  *chunks = std::move(kept);
}

// What a save writes of a live slot table, after the list's other chunks.
void StoreSlotPlugins(const void* table, std::vector<std::string>* chunks) {
  const auto& write = GetMasterPluginHooks().slotChunksToWrite;
  if (!write || table == nullptr) return;
  for (std::string& c : write(table)) chunks->push_back(std::move(c));
}

void PlaceLoadedObject(ProjektInfo* p, SampleInfo* track, PlayListEntry* o, const StoredObject& so,
                       const ObjectChunk& record, Carry* carry, const std::string& path) {
  carry->objectChainForms[o->ple_Id] = LoadObjectChains(p, o, so);
  ApplyObjectTempoRecord(o, record);
  StoredObject kept = so;
  // Heard from its first block: in place before the mix can find it.
  TakeFileSlotPlugins(&kept.chunks, path, &o->ple_PluginSlots);
  PlaceObject(track, o);
  carry->objects[o->ple_Id] = std::move(kept);
}

std::string EncodeChain(CAudioEffect* chain) {
  RiffWriter w;
  CAudioEffect* chains[1] = {chain};
  if (!effects::WriteEffectChainsRiff(&w, chains, 1, false)) return {};
  return w.Take();
}

// The track's effect chain from the list its track list holds. What the
// chain wrote when it was read is given back, so that a save can tell an
// edited chain from one the user left alone (whose stored bytes stay).
// A list that does not read leaves the track without a chain, and the
// stored list is written back.
std::string LoadTrackChain(ProjektInfo* p, SampleInfo* t, const StoredTrack& st) {
  const auto it = std::find_if(st.chunks.begin(), st.chunks.end(), IsChainList);
  if (it == st.chunks.end()) return {};
  RiffReader r(*it);
  RiffChunk c;
  const TAFXStreamInfo info = OfflineStream(p->pi_Rate);
  CAudioEffect* chains[1] = {nullptr};
  if (!r.Next(&c) || !effects::ReadEffectChainsRiff(c, chains, 1, &info) || chains[0] == nullptr) return {};
  const std::string asRead = EncodeChain(chains[0]);
  effects::SetChainsLoadingFlag(chains, 1, false);
  effects::UpdateLoadedChain(chains[0], effects::kChainKindTrack, &info);
  if (!effects::InitTrackAudioFX(p, t, nullptr, 0)) {
    chains[0]->Release();
    return {};
  }
  int32_t count = 0;
  CAudioEffect** live = effects::GetTrackAudioFXChains(t, &count);
  if (live == nullptr || count <= 0) {
    chains[0]->Release();
    return {};
  }
  if (live[0] != nullptr) live[0]->Release();
  live[0] = chains[0];
  return asRead == *it ? asRead : EncodeChain(chains[0]);
}

// The track's chain goes after its surround and control chunks.
void StoreTrackChain(SampleInfo* t, const std::string& loadedForm, StoredTrack* st) {
  int32_t count = 0;
  CAudioEffect** live = effects::GetTrackAudioFXChains(t, &count);
  std::string now = live != nullptr && count > 0 && live[0] != nullptr ? EncodeChain(live[0]) : std::string();
  PutChainList(&st->chunks, std::move(now), loadedForm, {"tsur", "mmsr", "nsml"});
}

// The master chain of a read file, brought up to date; files from before
// the master chain existed get one made from their old master records.
void LoadMasterChain(MasterMixState* ms, const std::string& stored, int32_t version, int32_t rate, uint32_t opt) {
  if (ms->masterChain != nullptr) ms->masterChain->Release();
  ms->masterChain = nullptr;
  ms->storedChain = stored;
  ms->loadedChainForm.clear();
  const TAFXStreamInfo info = OfflineStream(rate);
  if (!stored.empty()) {
    RiffReader r(stored);
    RiffChunk c;
    CAudioEffect* chains[1] = {nullptr};
    if (!r.Next(&c) || !c.IsList("AUFX") || !effects::ReadEffectChainsRiff(c, chains, 1, &info) || !chains[0]) {
      return;  // the stored bytes stay and are written back
    }
    const std::string asRead = EncodeChain(chains[0]);
    effects::SetChainsLoadingFlag(chains, 1, false);
    effects::UpdateLoadedChain(chains[0], effects::kChainKindMaster, &info);
    ms->masterChain = chains[0];
    // A chain that writes exactly what was stored carries every update into
    // the next save; one that lost effects this program cannot make keeps
    // the stored bytes until the user edits it.
    ms->loadedChainForm = asRead == stored ? asRead : EncodeChain(chains[0]);
    return;
  }
  if (version < 7190 && ms->hasOldRecords && !(opt & kLoadTrackByNumber)) {
    CAudioEffect* chain = CreateAudioEffect(1, &info, 2);
    auto* c = dynamic_cast<CAudioEffChain*>(chain);
    if (c == nullptr) {
      if (chain) chain->Release();
      return;
    }
    c->SetEffectIds(rx::effects::kMasterChainIds, 15);
    ConvertOldMasterSettings(c, OldMasterSettingsFrom(*ms));
    ms->masterChain = c;
  }
}

std::string StoredMasterChain(const MasterMixState& ms) {
  if (ms.masterChain == nullptr) return ms.storedChain;
  const std::string now = EncodeChain(ms.masterChain);
  if (!ms.storedChain.empty() && now == ms.loadedChainForm) return ms.storedChain;
  return now.empty() ? ms.storedChain : now;
}

// The CD-Text a CD track start carries goes into its "ccdt" (and comes
// back from it), the disc's into "pcdt": what the user typed in the CD-Text
// editor or the track list outlives the program run.
std::string StoredMarkerCdText(const MarkerListEntry* m, const std::string* carried) {
  if (m->ml_CdExt != nullptr && IsCdTrackMarker(m)) return PackCdTextRecord(*m->ml_CdExt, kCdTrackRecordBytes);
  return carried != nullptr && IsCdTrackMarker(m) ? *carried : std::string();
}
void ApplyMarkerCdText(MarkerListEntry* m, const std::string& ccdt) {
  if (ccdt.empty() || !IsCdTrackMarker(m)) return;
  if (MarkerCdExtension* r = MarkerCdText(m)) UnpackCdTextRecord(ccdt, r);
}
void ApplyDiscCdText(ProjektInfo* p, const std::string& pcdt) {
  if (pcdt.empty()) return;
  if (MarkerCdExtension* r = GetDiscCdText(p, true)) UnpackCdTextRecord(pcdt, r);
}
std::string StoredDiscCdText(const ProjektInfo* p) {
  return p->pi_DiscCdText != nullptr ? PackCdTextRecord(*p->pi_DiscCdText, kCdDiscRecordBytes) : std::string();
}

}  // namespace

ProjectFileHooks& GetProjectFileHooks() {
  static ProjectFileHooks h;
  return h;
}

MissingFileList& GetMissingFileList() {
  static MissingFileList list;
  return list;
}

ProjektLock* GetProjektLock(ProjektInfo* project) {
  Carry* c = FindCarry(project, false);
  return c ? &c->lock : nullptr;
}

void ReleaseProjektFileState(ProjektInfo* project) {
  std::lock_guard<std::mutex> g(CarryLock());
  auto it = Carries().find(project);
  if (it == Carries().end()) return;
  DeleteProjektLockFile(it->second->lock);
  Carries().erase(it);
}

std::vector<int> MatchMergedTracks(const std::vector<TrackIdentity>& stored, const std::vector<TrackIdentity>& open,
                                   bool sameProject) {
  std::vector<int> out(stored.size(), -1);
  std::vector<bool> used(open.size(), false);
  // Identities first, so that a record without a match cannot take the
  // track another record belongs to; the rest go to free tracks in order.
  if (sameProject) {
    for (size_t i = 0; i < stored.size(); ++i) {
      for (size_t k = 0; k < open.size(); ++k) {
        if (!used[k] && open[k].words[0] == stored[i].words[0] && open[k].words[1] == stored[i].words[1]) {
          used[k] = true;
          out[i] = static_cast<int>(k);
          break;
        }
      }
    }
  }
  size_t next = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (out[i] >= 0) continue;
    while (next < open.size() && used[next]) ++next;
    if (next >= open.size()) break;
    used[next] = true;
    out[i] = static_cast<int>(next);
  }
  return out;
}

namespace {

// The sound file a hard-disk wave project file plays that is not where the
// project file says (nor beside it): the name the user knows and looks
// for. Empty for any other file, and when the sound is there.
std::string MissingSampleFile(const std::string& projectPath) {
  char head[16] = {};
  std::ifstream f(projectPath, std::ios::binary);
  if (!f.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WOLBSHDP", 8) != 0) {
    return {};
  }
  WaveProjectHeader h;
  if (!ReadWaveProjectHeader(projectPath, &h) || !FindHdSampleFile(projectPath, h).empty()) return {};
  const std::string stored = NormaliseStoredPath(h.Text(WaveProjectHeader::kSampleFile, 260));
  if (!stored.empty() && stored[0] == '/') return stored;
  // A name without a folder (or none) is looked for beside the project file.
  std::string ext = GetPathExtension(FileName(stored));
  if (ext.empty()) ext = ".WAV";
  std::string beside = projectPath;
  ChangeFileExtension(beside, ext, true);
  return beside;
}

// The wave projects a file's "phys" list names, by file number: found
// where they are now (moved folders, the user's answer), opened, or listed
// as missing. For a project's own file (`ownFile`) the numbers count only
// for its entries; an object file read into an open arrangement leaves the
// arrangement's numbers and missing files as they are.
std::map<int32_t, ProjektInfo*> ResolveFileEntries(const ProjectFileDocument& d, const std::string& path,
                                                   bool interactive, bool ownFile, uint32_t* opt) {
  MissingFileList objectFileMissing;
  MissingFileList& missing = ownFile ? GetMissingFileList() : objectFileMissing;
  if (ownFile) {
    missing.ResetNumbers();
    if (SysBase != nullptr) {
      for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) w->pi_Number = -1;
    }
  }
  LocateContext lc;
  lc.projectFolder = WithoutSlash(Folder(path));
  lc.storedProjectPath = NormaliseStoredPath(d.header.Text(ProjectFileHeader::kPath, 260));
  lc.isOpen = [](const std::string& folder, const std::string& name) { return FindOpenWave(folder, name) != nullptr; };
  if (interactive) {
    lc.ask = GetProjectFileHooks().askLocate ? GetProjectFileHooks().askLocate : AskUserForFile;
  }
  lc.skipAll = (*opt & kLoadSkipAll) != 0;
  std::map<int32_t, ProjektInfo*> byNumber;
  for (size_t i = 0; i < d.files.size(); ++i) {
    const int32_t number = static_cast<int32_t>(i);
    LocateResult found = LocateReferencedFile(lc, d.files[i], number, &missing);
    if (!found.found) continue;
    const int type = d.files[i].I16(FileEntryChunk::kType) == 1 ? 1 : 0;
    ProjektInfo* w = FindOpenWave(Folder(found.path), FileName(found.path));
    // A wave project file whose sound file is gone plays nothing: the user
    // is asked about the sound file by its own name (the project file was
    // found and is not what went away), and may point at where it went.
    const std::string gone = w == nullptr ? MissingSampleFile(found.path) : std::string();
    if (!gone.empty()) {
      while (w == nullptr && !lc.skipAll && lc.ask) {
        ++lc.questions;
        std::string chosen;
        const LocateAnswer a = lc.ask(gone, &chosen);
        if (a == LocateAnswer::kSkipAll) lc.skipAll = true;
        if (a != LocateAnswer::kChosen) break;
        w = OpenReferenced(chosen, type);
      }
    } else if (w == nullptr) {
      w = OpenReferenced(found.path, type);
    }
    if (w == nullptr) {
      // The reference stays as the file held it, for the save that follows.
      missing.Add(found.path, number, &d.files[i]);
      continue;
    }
    if (ownFile) w->pi_Number = number;
    byNumber[number] = w;
  }
  if (lc.skipAll) *opt |= kLoadSkipAll;
  if (lc.movedFolder) *opt |= kLoadMovedFolder;
  return byNumber;
}

}  // namespace

namespace {
// The document's video link, when it has one, becomes the project's.
void ApplyVideoLink(ProjektInfo* p, const ProjectFileDocument& d) {
  for (const std::string& c : d.tail) {
    if (c.compare(0, 4, "vlnk") == 0) (void)ApplyVideoLinkChunk(p, c);
  }
}
}  // namespace

bool ApplyVipDocument(ProjektInfo* p, const ProjectFileDocument& d, const std::string& path, bool interactive,
                      uint32_t* options) {
  uint32_t opt = options ? *options : 0;
  Carry* carry = FindCarry(p, true);
  carry->path = path;
  ApplyVideoLink(p, d);
  p->pi_Displays = 1;
  p->pi_ActiveDisplay = 0;
  const int tracks = TrackCount(p);
  for (int pane = 0; pane < 3; ++pane) {
    p->pi_VisibleStartChannels[pane] =
        std::clamp(d.header.I32(ProjectFileHeader::kFirstVisible + 4 * pane), 0, std::max(0, tracks - 1));
    p->pi_VisibleEndChannels[pane] = std::clamp(d.header.I32(ProjectFileHeader::kLastVisible + 4 * pane), 0, tracks);
  }
  p->pi_RangeInfo.ri_Left = d.header.RangeStart();
  p->pi_RangeInfo.ri_Right = d.header.RangeEnd();
  int32_t infoVersion = 0;
  if (d.hasInfo) {
    ApplyInfo(p, d.info);
    infoVersion = d.info.I32(ProjectInfoChunk::kWriterVersion);
  }
  ApplyRecordFolder(p, d, path);
  ApplyDiscCdText(p, d.cdData);
  carry->created = p->pi_Created;  // the project's identity comes from its file
  // The window's snapshots come from the view memories (after the info:
  // they are kept by the project's creation time).
  ApplyStoredViews(p, d.views, d.viewSpans);

  MissingFileList& missing = GetMissingFileList();
  std::map<int32_t, ProjektInfo*> byNumber = ResolveFileEntries(d, path, interactive, true, &opt);

  // The project's mix starts afresh before the tracks take theirs from the
  // file: freeing it afterwards would drop the aux sends just read.
  FreeProjectMixState(p);

  // Tracks and their objects.
  carry->doc = d;
  carry->doc.tracks.clear();
  carry->trackChainForms.clear();
  carry->trackOwners.clear();
  const std::vector<SampleInfo*> live = Tracks(p);
  for (size_t i = 0; i < d.tracks.size() && i < live.size(); ++i) {
    const StoredTrack& st = d.tracks[i];
    ApplyTrack(live[i], st, false);
    ApplyEnvelopes(live[i], st);
    carry->trackChainForms.push_back(LoadTrackChain(p, live[i], st));
    StoredTrack kept = st;
    kept.objects.clear();
    TakeFileSlotPlugins(&kept.chunks, path, &live[i]->si_MixSettings.dxChain);
    // The envelopes live in the track now; a save writes them from there.
    kept.chunks.erase(std::remove_if(kept.chunks.begin(), kept.chunks.end(), IsEnvelopeChunk), kept.chunks.end());
    carry->doc.tracks.push_back(std::move(kept));
    carry->trackOwners.push_back(live[i]);
    for (const StoredObject& so : st.objects) {
      const int32_t number = so.objc.I32(ObjectChunk::kFileNumber);
      ProjektInfo* wave = byNumber.count(number) ? byNumber[number] : nullptr;
      SampleInfo* source = wave ? GetTrack(wave, so.objc.I32(ObjectChunk::kChannel)) : nullptr;
      PlayListEntry* o = MakeObject(so.objc, source, wave);
      if (o == nullptr) return false;
      if (interactive && !(opt & kLoadAll) && ReachesBeyondSource(o)) {
        const int answer = AskObjectBeyondSource(o, static_cast<int>(i));
        if (answer == 1) {
          FreePlayListEntry(o, 0);
          continue;
        }
        if (answer == 2) opt |= kLoadAll;
      }
      FitObjectToSource(o, so.objc);
      PlaceLoadedObject(p, live[i], o, so, so.objc, carry, path);
      if (source == nullptr) {
        // The object names its file by its place in the missing files
        // (from 1); copies made of it name it too.
        if (const MissingFileEntry* e = missing.FindByNumber(number)) {
          o->ple_MissingIndex = static_cast<int32_t>(e - missing.Entries().data()) + 1;
        }
        StoredObject asLoaded = so;
        StoreObject(o, 0, 0, &asLoaded);
        carry->missingAsLoaded[o->ple_Id] = asLoaded.objc;
      }
    }
  }
  carry->doc.files.clear();

  for (const RangeChunk& r : d.ranges) {
    if (MarkerListEntry* m = MakeRange(r)) ListAddTail(&p->pi_Ranges, &m->node, &p->pi_RangeCount, kListIndexLists);
  }
  for (int list = 0; list < 2; ++list) {
    for (const StoredMarker& sm : d.markers[list]) {
      MarkerListEntry* m = MakeMarker(sm.crsr, list);
      if (m == nullptr) continue;
      ListAddTail(&p->pi_Markers[list], &m->node, &p->pi_MarkerCount[list], kListIndexLists);
      ApplyMarkerCdText(m, sm.ccdt);
    }
  }
  carry->doc.ranges.clear();
  carry->doc.markers[0].clear();
  carry->doc.markers[1].clear();

  // The master mix: a new state for this project (made afresh above),
  // filled from the file.
  if (MasterMixState* ms = GetMasterMixState(p, true)) {
    if (d.hasInfo) {
      ms->flags = d.info.U32(ProjectInfoChunk::kMasterMixFlags);
      TakeMasterGains(d.info, ms);
    }
    DecodeMasterMixChunks(d.masterMix, ms, opt);
    ConvertMasterDynamicsSwitch(ms, infoVersion);
    LoadMasterChain(ms, d.masterChain, infoVersion, p->pi_Rate, opt);
    carry->doc.masterChain.clear();
  }
  carry->doc.masterMix.clear();
  ReinitProjectRealtimeStates(p, 0);
  ResetProjectMixForPlay(p, kMixResetStatesOnly);
  // The master's stored plug-ins become the table the mix runs.
  if (const auto& take = GetMasterPluginHooks().takeStored) take(p, GetMasterMixState(p, false), path);

  LimitBuses(p, interactive);
  if (options) *options = opt;
  return true;
}

void ApplyWaveProjectDocument(ProjektInfo* wave, const ProjectFileDocument& d, bool fileReadOnly) {
  if (wave == nullptr) return;
  if (d.hasInfo) ApplyInfo(wave, d.info);
  ApplyVideoLink(wave, d);
  ApplyDiscCdText(wave, d.cdData);
  for (const RangeChunk& r : d.ranges) {
    if (MarkerListEntry* m = MakeRange(r)) {
      ListAddTail(&wave->pi_Ranges, &m->node, &wave->pi_RangeCount, kListIndexLists);
    }
  }
  for (int list = 0; list < 2; ++list) {
    for (const StoredMarker& sm : d.markers[list]) {
      if (MarkerListEntry* m = MakeMarker(sm.crsr, list)) {
        ListAddTail(&wave->pi_Markers[list], &m->node, &wave->pi_MarkerCount[list], kListIndexLists);
        ApplyMarkerCdText(m, sm.ccdt);
      }
    }
  }
  if (fileReadOnly) wave->pi_Flags |= kPiNoWrite;
  wave->pi_HasFile = 1;
}

void ApplyColourChunks(ProjektInfo* wave, const ProjectFileDocument& d) {
  const auto& read = GetProjectFileHooks().readColourChunk;
  if (wave == nullptr || !read) return;
  for (const std::string& c : d.tail) {
    // A kept chunk is whole: id, size, body and a pad byte after an odd body.
    if (c.size() < 8 || c.compare(0, 4, "cson") != 0) continue;
    const auto* b = reinterpret_cast<const uint8_t*>(c.data());
    const uint32_t size = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
    read(wave, std::string_view(c).substr(8, size));
  }
}

namespace {
// The project's own colour chunks replace any the document carries; the
// "lwav"s, when there are any, are appended after them.
void PutColourChunks(const ProjektInfo* p, ProjectFileDocument* d) {
  const auto& chunks = GetProjectFileHooks().colourChunks;
  if (!chunks) return;
  d->tail.erase(std::remove_if(d->tail.begin(), d->tail.end(),
                               [](const std::string& c) { return c.compare(0, 4, "cson") == 0; }),
                d->tail.end());
  for (std::string& c : chunks(p)) d->tail.push_back(std::move(c));
}

// The project's video link replaces the one the document carries.
void PutVideoLink(const ProjektInfo* p, ProjectFileDocument* d) {
  d->tail.erase(std::remove_if(d->tail.begin(), d->tail.end(),
                               [](const std::string& c) { return c.compare(0, 4, "vlnk") == 0; }),
                d->tail.end());
  std::string c = VideoLinkChunk(p);
  if (!c.empty()) d->tail.push_back(std::move(c));
}

}  // namespace

ProjektInfo* ReadProjektFile(const std::string& path, bool interactive, ProjektInfo* target, int32_t trackNumber,
                             int64_t rangeStart, uint32_t* options) {
  uint32_t local = 0;
  uint32_t& opt = options ? *options : local;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return nullptr;
  ProjectReadOptions ro;
  ro.merge = (opt & kLoadMerge) != 0;
  ProjectReadResult res = ReadProjectFileBytes(bytes, ro);
  if (!res.ok) {
    if (res.error == "This is not a %s file!") ShowText("This is not a %v file!", interactive);
    return nullptr;
  }
  opt |= res.loadOptions;
  const ProjectFileDocument& d = res.doc;
  switch (d.kind) {
    case ProjectFileKind::kVirtual: {
      NewProjectRequest req;
      req.kind = kProjektVirtual;
      req.folder = Folder(path);
      req.name = Stem(FileName(path));
      req.length = std::max<int64_t>(0, d.header.I64(ProjectFileHeader::kLength));
      req.channels = std::max(1, d.header.I32(ProjectFileHeader::kTracks));
      req.rate = d.header.I32(ProjectFileHeader::kRate) > 0 ? d.header.I32(ProjectFileHeader::kRate) : 44100;
      req.bits = 16;
      req.tempo = 120.0;
      req.ticksPerQuarter = 384;
      for (const StoredTrack& st : d.tracks) req.trackKinds.push_back(st.trci.U32(TrackInfoChunk::kKind) & kTrackKindFlags);
      ProjektInfo* p = SendNewProjectCommand(&req);
      GlobalNewProjekt = nullptr;
      GlobalNewProjektResult = nullptr;
      if (p == nullptr) return nullptr;
      ReleaseProjektFileState(p);  // nothing of an earlier project at this record
      p->pi_StateFlags |= 0x4000000u;  // loading
      for (const auto& m : res.messages) ShowText(m, interactive);
      if (!ApplyVipDocument(p, d, path, interactive, &opt)) {
        p->pi_StateFlags &= ~0x4000000u;
        return p;
      }
      if (res.readOnly) p->pi_Flags |= kPiNoWrite;
      p->pi_HasFile = 1;
      if (!(opt & (kLoadMerge | kLoadNoUndo))) CreateUndoProjekt(p, kVipLoadUndoText, kUndoForce, 0, 0);
      p->pi_StateFlags &= ~0x4000000u;
      return p;
    }
    case ProjectFileKind::kMixer:
    case ProjectFileKind::kTrackFx: {
      if (target == nullptr || target->pi_Kind != kProjektVirtual) return nullptr;
      const int64_t length = target->pi_Length;
      const std::vector<SampleInfo*> live = Tracks(target);
      Carry* carry = FindCarry(target, true);
      bool same = false;
      if (d.kind == ProjectFileKind::kMixer) {
        MasterMixState* ms = GetMasterMixState(target, true);
        if (d.hasInfo) {
          same = static_cast<int64_t>(static_cast<uint32_t>(d.info.I32(ProjectInfoChunk::kCreated))) ==
                 target->pi_Created;
          if (ms) {
            ms->flags = d.info.U32(ProjectInfoChunk::kMasterMixFlags);
            TakeMasterGains(d.info, ms);
          }
        }
        if (ms) {
          ms->pluginChunks.clear();
          DecodeMasterMixChunks(d.masterMix, ms, opt);
          if (!d.masterChain.empty()) {
            LoadMasterChain(ms, d.masterChain, d.hasInfo ? d.info.I32(ProjectInfoChunk::kWriterVersion) : 0,
                            target->pi_Rate, opt);
          }
          // The set-up's master plug-ins take the place of those playing,
          // in the master chain the set-up left.
          if (const auto& take = GetMasterPluginHooks().takeStored) take(target, ms, path);
        }
        if (same) opt |= kLoadSameProject;
      }
      std::vector<int> targets;
      if (d.kind == ProjectFileKind::kTrackFx || (opt & kLoadTrackByNumber)) {
        if (trackNumber < 0 || trackNumber >= static_cast<int>(live.size()) || d.tracks.empty()) return nullptr;
        targets.assign(d.tracks.size(), -1);
        targets[0] = trackNumber;
      } else {
        std::vector<TrackIdentity> stored, open;
        for (const auto& st : d.tracks) {
          stored.push_back({{st.trci.I32(TrackInfoChunk::kIdentity), st.trci.I32(TrackInfoChunk::kIdentity + 4)}});
        }
        for (SampleInfo* t : live) open.push_back({{t->si_CreatedWords[0], t->si_CreatedWords[1]}});
        targets = MatchMergedTracks(stored, open, same);
      }
      if (carry->doc.tracks.size() < live.size()) carry->doc.tracks.resize(live.size());
      if (carry->trackChainForms.size() < live.size()) carry->trackChainForms.resize(live.size());
      if (carry->trackOwners.size() < live.size()) carry->trackOwners.resize(live.size(), nullptr);
      for (size_t i = 0; i < d.tracks.size(); ++i) {
        const int k = targets[i];
        if (k < 0) continue;
        SampleInfo* t = live[k];
        // A merge changes the mix of the track, not its name or identity.
        char name[128];
        std::memcpy(name, t->si_TrackName, sizeof name);
        const int32_t identity[2] = {t->si_CreatedWords[0], t->si_CreatedWords[1]};
        ApplyTrack(t, d.tracks[i], true);
        // The set-up's effect chain takes the track's place; a set-up without
        // one leaves the track its own.
        carry->trackChainForms[k] = LoadTrackChain(target, t, d.tracks[i]);
        std::memcpy(t->si_TrackName, name, sizeof name);
        t->si_CreatedWords[0] = identity[0];
        t->si_CreatedWords[1] = identity[1];
        StoredTrack& kept = carry->doc.tracks[k];
        carry->trackOwners[static_cast<size_t>(k)] = t;
        // The set-up brings mix chunks only; the track's envelopes stay.
        kept.chunks = d.tracks[i].chunks;
        kept.chunks.erase(std::remove_if(kept.chunks.begin(), kept.chunks.end(), IsEnvelopeChunk),
                          kept.chunks.end());
        // Its track plug-ins take the place of the track's, as the master's
        // do; without any the track keeps its own.
        TakeFileSlotPlugins(&kept.chunks, path, &t->si_MixSettings.dxChain);
        kept.trci = d.tracks[i].trci;
        StoreTrack(t, &kept);
      }
      target->pi_Length = length;
      return target;
    }
    case ProjectFileKind::kObject: {
      if (target == nullptr || target->pi_Kind != kProjektVirtual) return nullptr;
      const int32_t first = GetRangeTrack(target);
      SampleInfo* track = GetTrack(target, first);
      if (track == nullptr) return nullptr;
      const int64_t at = rangeStart >= 0 ? rangeStart : target->pi_RangeInfo.ri_Left;
      std::map<int32_t, ProjektInfo*> byNumber = ResolveFileEntries(d, path, interactive, false, &opt);
      Carry* carry = FindCarry(target, true);
      // The file's groups become groups of their own here: a number the
      // arrangement already uses would join the loaded objects to its group.
      std::map<uint16_t, uint16_t> groups;
      for (const StoredObject& so : d.looseObjects) {
        const int32_t number = so.objc.I32(ObjectChunk::kFileNumber);
        ProjektInfo* wave = byNumber.count(number) ? byNumber[number] : nullptr;
        SampleInfo* source = wave ? GetTrack(wave, so.objc.I32(ObjectChunk::kChannel)) : nullptr;
        PlayListEntry* o = MakeObject(so.objc, source, wave);
        if (o == nullptr) break;
        if (o->ple_Group != 0) {
          auto [g, made] = groups.try_emplace(o->ple_Group, 0);
          if (made) {
            // The objects of this load are not in the arrangement yet, so
            // the lowest free number is the same for each of its groups.
            uint16_t id = GetUnusedGroupId();
            const auto taken = [&](uint16_t v) {
              return std::any_of(groups.begin(), groups.end(), [v](const auto& e) { return e.second == v; });
            };
            while (taken(id) && id < 59999) ++id;
            g->second = id;
          }
          o->ple_Group = g->second;
        }
        const int64_t len = o->ple_EndZeit - o->ple_StartZeit;
        o->ple_StartZeit = at;
        o->ple_EndZeit = at + len;
        o->ple_EffEndZeit = o->ple_EndZeit;
        o->ple_Flags &= ~0x1u;  // deselected
        if (interactive && !(opt & kLoadAll) && ReachesBeyondSource(o)) {
          const int answer = AskObjectBeyondSource(o, GetRangeTrack(target));
          if (answer == 1) {
            FreePlayListEntry(o, 0);
            continue;
          }
          if (answer == 2) opt |= kLoadAll;
        }
        ObjectChunk placed = so.objc;
        placed.SetI64(ObjectChunk::kStart, o->ple_StartZeit);
        placed.SetI64(ObjectChunk::kEnd, o->ple_EndZeit);
        FitObjectToSource(o, placed);
        // Its chains are heard from now on, as an arrangement's load gives
        // them; its EQ, dynamics, chains, lanes and surround set-up go with
        // it into the arrangement's next save.
        PlaceLoadedObject(target, track, o, so, placed, carry, path);
      }
      target->pi_ChangeCount += 1;
      return target;
    }
    default:
      // Wave projects are loaded by the wave-project loader.
      return nullptr;
  }
}

ProjektInfo* LoadPlayListProjekt(const std::string& path, bool addToRecent, bool activate, uint32_t* options) {
  uint32_t local = 0;
  uint32_t& opt = options ? *options : local;
  const bool interactive = !(opt & kLoadQuiet);
  // An interrupted save of this or another project left its temporary file.
  platform::RemoveStaleTemporaries(GetPathFolderOrCurrent(path));
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return nullptr;
  const ProjectFileKind kind = ProbeProjectFileKind(bytes);
  const OldProjectFormat old = kind == ProjectFileKind::kUnknown ? ProbeOldProjectFormat(bytes) : OldProjectFormat::kNone;
  if (kind != ProjectFileKind::kVirtual && old == OldProjectFormat::kNone) {
    ShowText("This file format is not supported. The file cannot be loaded !", interactive);
    return nullptr;
  }
  // The lock is taken before the read, so that no other program takes the
  // project for writing while it loads.
  ProjektLock lock;
  if (!(opt & kLoadNoLock)) lock = WriteProjektLockFile(path, GetProjectFileHooks().programTitle);
  ProjektInfo* p = nullptr;
  if (kind == ProjectFileKind::kVirtual) {
    opt |= kLoadSecondState;
    p = ReadProjektFile(path, interactive, nullptr, 0, -1, &opt);
  } else {
    ProjectReadResult res = ReadOldProjectBytes(bytes);
    if (res.ok) {
      NewProjectRequest req;
      req.kind = kProjektVirtual;
      req.folder = Folder(path);
      req.name = Stem(FileName(path));
      req.length = std::max<int64_t>(0, res.doc.header.I64(ProjectFileHeader::kLength));
      req.channels = std::max(1, res.doc.header.I32(ProjectFileHeader::kTracks));
      req.rate = res.doc.header.I32(ProjectFileHeader::kRate) > 0 ? res.doc.header.I32(ProjectFileHeader::kRate) : 44100;
      req.tempo = 120.0;
      req.ticksPerQuarter = 384;
      p = SendNewProjectCommand(&req);
      GlobalNewProjekt = nullptr;
      GlobalNewProjektResult = nullptr;
      if (p != nullptr) {
        ReleaseProjektFileState(p);
        for (const auto& m : res.messages) ShowText(m, interactive);
        ApplyVipDocument(p, res.doc, path, interactive, &opt);
        if (res.readOnly) p->pi_Flags |= kPiNoWrite;
        p->pi_HasFile = 1;
        if (!(opt & kLoadNoUndo)) CreateUndoProjekt(p, kVipLoadUndoText, kUndoForce, 0, 0);
      }
    }
  }
  if (p == nullptr) {
    DeleteProjektLockFile(lock);
    return nullptr;
  }
  if (lock.lockedByOther) {
    // Another program holds the project: saving over it would lose its work.
    p->pi_Flags |= kPiNoWrite;
    ShowText(LockedProjectMessage(path), interactive);
  }
  if (Carry* c = FindCarry(p, true)) {
    DeleteProjektLockFile(c->lock);
    c->lock = lock;
    c->path = path;
  }
  if (addToRecent && GetProjectFileHooks().addToRecentFiles) GetProjectFileHooks().addToRecentFiles(path);
  if (activate) {
    if (!IsPlaybackRunning() && !IsRecordingRunning()) SetActiveProject(p);
    ActivateProjektWindow(p, 0);
  }
  return p;
}

bool BuildVipDocument(ProjektInfo* p, uint32_t option2, const std::string& storedPath, ProjectFileDocument* out,
                      std::string* error) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) {
    if (error) *error = "Only with real project!";
    return false;
  }
  // What lives above the engine (the mixer's links) goes into the records
  // first, so that the document carries it.
  if (const auto& before = GetProjectFileHooks().beforeSave) before(p);
  Carry* carry = FindCarry(p, false);
  ProjectFileDocument d = carry ? carry->doc : ProjectFileDocument();
  d.kind = ProjectFileKind::kVirtual;
  const std::vector<SampleInfo*> live = Tracks(p);
  ProjectFileHeader& h = d.header;
  h.SetI64(ProjectFileHeader::kLength, p->pi_Length);
  h.SetI32(ProjectFileHeader::kTracks, static_cast<int32_t>(live.size()));
  // The file keeps the mode word; a reader gives every loaded project the
  // default mode. A record never made as a project writes the default too.
  h.SetI32(ProjectFileHeader::kMode, p->pi_ModeWord != 0 ? p->pi_ModeWord : kProjectModeDefault);
  h.SetI32(ProjectFileHeader::kRate, p->pi_Rate);
  for (int pane = 0; pane < 3; ++pane) {
    h.SetI32(ProjectFileHeader::kFirstVisible + 4 * pane, p->pi_VisibleStartChannels[pane]);
    h.SetI32(ProjectFileHeader::kLastVisible + 4 * pane, p->pi_VisibleEndChannels[pane]);
  }
  h.SetRange(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  h.SetText(ProjectFileHeader::kPath, 260, storedPath);

  // File list: the open wave projects objects play from, then the missing
  // files objects still refer to.
  const bool withObjects = !(option2 & 1);
  d.files.clear();
  std::map<const ProjektInfo*, int32_t> numbers;
  std::map<int32_t, int32_t> missingToNumber;
  int32_t next = 0;
  if (withObjects && SysBase != nullptr) {
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
      bool used = false;
      for (SampleInfo* t : live) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o && !used; o = ListNextAs(o)) {
          used = o->ple_Kind == kEntryObject && o->ple_PI == w;
        }
      }
      w->pi_Number = -1;
      if (!used) continue;
      w->pi_StateFlags &= ~0x200000u;
      w->pi_Number = next;
      numbers[w] = next++;
      FileEntryChunk f;
      f.SetText(FileEntryChunk::kFolder, 130, WithoutSlash(w->pi_Folder));
      f.SetText(FileEntryChunk::kName, 128, w->pi_Name);
      f.SetI16(FileEntryChunk::kType, (w->pi_FileFlags & 0x1) ? 1 : 0);
      f.SetText(FileEntryChunk::kFullPath, 260, std::string(w->pi_Folder) + w->pi_Name);
      d.files.push_back(f);
    }
    // Each entry of the missing files that an object still names, in the
    // list's order: objects read without their source, their copies, and
    // objects whose wave project went away while the program ran.
    const std::vector<MissingFileEntry>& entries = GetMissingFileList().Entries();
    for (size_t k = 0; k < entries.size(); ++k) {
      const int32_t index = static_cast<int32_t>(k) + 1;
      bool used = false;
      for (SampleInfo* t : live) {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o && !used; o = ListNextAs(o)) {
          used = o->ple_Kind == kEntryObject && o->ple_PI == nullptr && o->ple_MissingIndex == index;
        }
      }
      if (!used) continue;
      missingToNumber[index] = next++;
      const MissingFileEntry& e = entries[k];
      if (e.hasRecord) {
        d.files.push_back(e.record);
        continue;
      }
      FileEntryChunk f;
      const std::string stored = NormaliseStoredPath(e.storedPath);
      f.SetText(FileEntryChunk::kFolder, 130, WithoutSlash(Folder(stored)));
      f.SetText(FileEntryChunk::kName, 128, FileName(stored));
      f.SetText(FileEntryChunk::kFullPath, 260, stored);
      d.files.push_back(f);
    }
  }

  // Tracks with their objects.
  // What was carried for an open track: found by the track, so a track the
  // user moved keeps its own (its chain as read, the chunks this program
  // does not read); a track the load did not make takes its place's, unless
  // that belongs to another open track.
  auto carriedIndex = [&](size_t i) -> int {
    if (!carry) return -1;
    const std::vector<const SampleInfo*>& owners = carry->trackOwners;
    for (size_t k = 0; k < owners.size() && k < carry->doc.tracks.size(); ++k)
      if (owners[k] == live[i]) return static_cast<int>(k);
    if (i >= carry->doc.tracks.size()) return -1;
    const SampleInfo* owner = i < owners.size() ? owners[i] : nullptr;
    if (owner != nullptr && std::find(live.begin(), live.end(), owner) != live.end()) return -1;
    return static_cast<int>(i);
  };
  std::vector<StoredTrack> tracks;
  for (size_t i = 0; i < live.size(); ++i) {
    StoredTrack st;
    const int carried = carriedIndex(i);
    if (carried >= 0) {
      st = carry->doc.tracks[static_cast<size_t>(carried)];
    } else {
      st.trci.SetDefaults();
      st.trci.SetI32(TrackInfoChunk::kMixWord, 32767);
    }
    st.objects.clear();
    StoreTrack(live[i], &st);
    ReplaceTrackControlChunks(&st.chunks, live[i]);
    StoreTrackChain(live[i],
                    carried >= 0 && static_cast<size_t>(carried) < carry->trackChainForms.size()
                        ? carry->trackChainForms[static_cast<size_t>(carried)]
                        : std::string(),
                    &st);
    st.chunks.erase(std::remove_if(st.chunks.begin(), st.chunks.end(), IsEnvelopeChunk), st.chunks.end());
    for (std::string& c : EnvelopeChunks(live[i])) st.chunks.push_back(std::move(c));
    StoreSlotPlugins(live[i]->si_MixSettings.dxChain, &st.chunks);
    if (withObjects) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&live[i]->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject) continue;
        StoredObject so;
        if (carry && carry->objects.count(o->ple_Id)) so = carry->objects[o->ple_Id];
        int32_t number = -1, channel = 0;
        if (o->ple_PI != nullptr && numbers.count(o->ple_PI)) {
          number = numbers[o->ple_PI];
          channel = -1;
          int k = 0;
          for (SampleInfo* s = ListFirstAs<SampleInfo>(&o->ple_PI->pi_Samples); s; s = ListNextAs(s), ++k) {
            if (s == o->ple_SI) channel = k;
          }
          if (channel < 0) {
            if (error) *error = "Trouble with PI and SI number in SaveObject !";
            return false;
          }
        } else if (o->ple_PI == nullptr && missingToNumber.count(o->ple_MissingIndex)) {
          number = missingToNumber[o->ple_MissingIndex];
        }
        StoreObject(o, number, channel, &so);
        if (o->ple_SI == nullptr && carry != nullptr) KeepMissingSourceRecord(*carry, o->ple_Id, number, &so.objc);
        std::string loadedForm;
        if (carry != nullptr) {
          const auto form = carry->objectChainForms.find(o->ple_Id);
          if (form != carry->objectChainForms.end()) loadedForm = form->second;
        }
        StoreObjectChains(o, loadedForm, &so);
        StoreSlotPlugins(o->ple_PluginSlots, &so.chunks);
        st.objects.push_back(std::move(so));
      }
    }
    tracks.push_back(std::move(st));
  }
  d.tracks = std::move(tracks);

  d.ranges.clear();
  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); m; m = ListNextAs(m)) d.ranges.push_back(StoreRange(m));
  for (int list = 0; list < 2; ++list) {
    d.markers[list].clear();
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m)) {
      StoredMarker sm;
      sm.crsr = StoreMarker(m, list);
      sm.ccdt = StoredMarkerCdText(m, nullptr);
      d.markers[list].push_back(std::move(sm));
    }
  }
  // The window's snapshots as they are now; without any, what the file had.
  if (GetProjektViewMemories(p, nullptr)) {
    d.views = StoreProjektViews(p);
    d.viewSpans = StoreProjektViewSpans(p);
  }

  if (!d.hasInfo) {
    d.hasInfo = true;
    d.info = ProjectInfoChunk{};
    d.info.ApplyReadRules();  // a new project's words are those a load would give it
  }
  StoreInfo(p, &d.info);
  d.cdData = StoredDiscCdText(p);
  MasterMixState* ms = GetMasterMixState(p, false);
  MasterMixState defaults;
  if (ms == nullptr) {
    for (auto& ch : defaults.channels) ch.echo = DefaultMixEcho();
    ms = &defaults;
  }
  d.info.SetU32(ProjectInfoChunk::kMasterMixFlags, ms->flags & ~0x20000000u);
  PutMasterGains(*ms, &d.info);
  d.info.SetI32(ProjectInfoChunk::kOutputMode, 1);
  d.masterMix = EncodeMasterMixChunks(*ms, true);
  if (ms != &defaults) d.masterChain = StoredMasterChain(*ms);
  PutVideoLink(p, &d);
  *out = std::move(d);
  return true;
}

namespace {

// One of the seven filler words of "imrk": three draws of 15 bits each.
uint32_t ImrkFiller() {
  static std::mutex m;
  static std::mt19937 gen{std::random_device{}()};
  std::lock_guard<std::mutex> g(m);
  std::uniform_int_distribution<uint32_t> draw(0, 0x7FFF);
  const uint32_t r1 = draw(gen), r2 = draw(gen), r3 = draw(gen);
  return (r1 << 18) + r2 * 256 + r3;
}

// Every track's samples, one after the other, as the sample writer puts
// them into a file (masked with the project's key when it has one).
bool StoredSampleData(ProjektInfo* p, std::string* out, std::string* error) {
  const std::string tmp = platform::TempFileName(platform::TempFolder(), "rap");
  if (tmp.empty()) {
    *error = "Error occurred while writing data!";
    return false;
  }
  MmioHandle h = MyOpen(tmp, kMmioCreate | kMmioReadWrite, false);
  // The sample writer runs while this flag is set; the user's Esc clears it.
  ProcessRunFlag.store(1);
  bool ok = h != nullptr;
  int64_t expected = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s && ok; s = ListNextAs(s)) {
    expected += SampleDataBytes(s);
    ok = WriteRawSampleData(p, s, h, tmp, 0) == 1;
    // The sample writer stops early without failing when the user cancels;
    // a short "data" chunk would lose the project's samples.
    ok = ok && MmioLength(h) == expected;
  }
  if (ok) {
    out->resize(static_cast<size_t>(expected));
    ok = expected == 0 || MmioReadAt(h, out->data(), expected, 0) == expected;
  }
  if (h != nullptr) MyClose(h);
  std::remove(tmp.c_str());
  if (!ok) *error = "Error occurred while writing data!";
  return ok;
}

// A wave project's window snapshots, RAM and hard-disk alike: the loader
// brings both back, so a writer that left them out would lose them.
void PutWaveViews(ProjektInfo* p, ProjectFileDocument* d) {
  std::vector<StoredView> views = StoreProjektViews(p);
  if (views.empty()) return;
  d->views = std::move(views);
  d->viewSpans = StoreProjektViewSpans(p);
}

}  // namespace

bool BuildRamProjectDocument(ProjektInfo* p, ProjectFileDocument* out, std::string* error) {
  std::string why;
  if (!error) error = &why;
  if (p == nullptr || out == nullptr || p->pi_Kind != kProjektWave || !(p->pi_FileFlags & 0x1)) {
    *error = "Only RAM wave projects are written as RAM project files.";
    return false;
  }
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (first == nullptr) {
    *error = "The project has no tracks.";
    return false;
  }
  FlushProjektPages(p);
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kRam;
  WaveProjectHeader& h = d.waveHeader;
  h.SetDefaults();
  int32_t channels = 0;
  for (SampleInfo* s = first; s; s = ListNextAs(s)) ++channels;
  h.SetI64(WaveProjectHeader::kLength, p->pi_Length);
  h.SetI32(WaveProjectHeader::kChannels, channels);
  h.SetI32(WaveProjectHeader::kRate, p->pi_Rate);
  h.SetU32(WaveProjectHeader::kFileFlags, p->pi_FileFlags);
  h.SetSampleFormat(first->si_Bits);
  h.SetText(WaveProjectHeader::kSampleFile, 260, "");

  const uint32_t key = GetProjektScrambleKey(p);
  if (key != 0) {
    uint8_t imrk[32];
    for (int i = 0; i < 8; ++i) PutU32(imrk + 4 * i, i == 3 ? key : ImrkFiller());
    d.lead.push_back(WholeChunk("imrk", imrk, sizeof imrk));
  }
  std::string samples;
  if (!StoredSampleData(p, &samples, error)) return false;
  d.lead.push_back(WholeChunk("data", samples.data(), samples.size()));
  for (const std::string& c : d.lead) {
    if (c.empty()) {
      *error = "Error occurred while writing data!";
      return false;
    }
  }

  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); m; m = ListNextAs(m)) d.ranges.push_back(StoreRange(m));
  for (int list = 0; list < 2; ++list) {
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m)) {
      StoredMarker sm;
      sm.crsr = StoreMarker(m, list);
      sm.ccdt = StoredMarkerCdText(m, nullptr);
      d.markers[list].push_back(std::move(sm));
    }
  }
  PutWaveViews(p, &d);
  d.hasInfo = true;
  d.info.ApplyReadRules();
  StoreInfo(p, &d.info);
  d.cdData = StoredDiscCdText(p);
  PutColourChunks(p, &d);
  PutVideoLink(p, &d);
  *out = std::move(d);
  return true;
}

std::string ProjektFilePath(const ProjektInfo* p) {
  if (p == nullptr) return {};
  std::string path = JoinPath(p->pi_Folder, p->pi_Name);
  // A scrambled project keeps the name it was given.
  if (GetProjektScrambleKey(p) == 0) SetProjektFileExtension(path, p->pi_FileFlags & ~0x8u);
  return path;
}

namespace {

// A hard-disk project that is read-only is written only when asked to be:
// its file may lie on a medium that must not change.
bool IsUnwritableHdProject(const ProjektInfo* p) {
  return (p->pi_FileFlags & kSiDisk) && (p->pi_Flags & kPiReadOnlyData) && !(p->pi_Flags & 0x1000000u) &&
         !(p->pi_StateFlags & 0x8000000u);
}

// One "lwav" per track whose sample file is split: the track number, the
// number of files and the data bytes each holds.
std::string PartLengthsChunk(SampleInfo* s, int32_t track) {
  const SampleFileInfo* fi = s->si_Extension;
  if (fi == nullptr || fi->sfi_Parts <= 0) return {};
  const int parts = std::min(fi->sfi_Parts + 1, kLargeWaveMaxParts + 1);
  const int64_t total = SampleDataBytes(s);
  uint8_t rec[72] = {};
  PutU32(rec, static_cast<uint32_t>(track));
  PutU32(rec + 4, static_cast<uint32_t>(parts));
  for (int n = 0; n < parts; ++n) {
    const int64_t start = static_cast<int64_t>(n) * LargeWaveMaxPartBytes;
    const int64_t bytes = std::clamp<int64_t>(total - start, 0, LargeWaveMaxPartBytes);
    PutU32(rec + 8 + 4 * n, static_cast<uint32_t>(bytes));
  }
  return WholeChunk("lwav", rec, sizeof rec);
}

}  // namespace

bool BuildHdProjectDocument(ProjektInfo* p, const std::string& path, ProjectFileDocument* out, std::string* error) {
  std::string why;
  if (!error) error = &why;
  if (p == nullptr || out == nullptr || p->pi_Kind != kProjektWave || !(p->pi_FileFlags & kSiDisk)) {
    *error = "Only hard-disk wave projects are written as hard-disk project files.";
    return false;
  }
  SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (first == nullptr) {
    *error = "The project has no tracks.";
    return false;
  }
  // What the file holds that this program does not make (surround data,
  // CD data, INFO texts) goes into the new file as it was; the project's own
  // records replace the rest.
  ProjectFileDocument d;
  if (platform::FileExists(path)) {
    ProjectReadResult old = LoadProjectFile(path);
    if (old.ok && old.doc.kind == ProjectFileKind::kHardDisk) d = std::move(old.doc);
  }
  d.kind = ProjectFileKind::kHardDisk;
  d.lead.erase(std::remove_if(d.lead.begin(), d.lead.end(),
                              [](const std::string& c) { return c.compare(0, 4, "mp3t") != 0; }),
               d.lead.end());
  d.tail.erase(std::remove_if(d.tail.begin(), d.tail.end(),
                              [](const std::string& c) {
                                return c.compare(0, 4, "lwav") == 0 || c.compare(0, 4, "rxwb") == 0;
                              }),
               d.tail.end());
  WaveProjectHeader& h = d.waveHeader;
  h.SetDefaults();
  int32_t tracks = 0;
  for (SampleInfo* s = first; s; s = ListNextAs(s)) ++tracks;
  const int32_t channels = (first->si_Flags & kSiStereo) ? 2 : tracks;
  h.SetI64(WaveProjectHeader::kLength, p->pi_Length);
  h.SetI32(WaveProjectHeader::kChannels, channels);
  h.SetI32(WaveProjectHeader::kRate, p->pi_Rate);
  h.SetU32(WaveProjectHeader::kFileFlags, p->pi_FileFlags);
  h.SetSampleFormat(first->si_Bits);
  h.SetText(WaveProjectHeader::kSampleFile, 260, first->si_Extension ? first->si_Extension->sfi_Name : "");

  d.ranges.clear();
  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); m; m = ListNextAs(m)) d.ranges.push_back(StoreRange(m));
  for (int list = 0; list < 2; ++list) {
    std::map<std::pair<int64_t, uint32_t>, std::string> cd;
    for (const StoredMarker& sm : d.markers[list]) {
      if (!sm.ccdt.empty()) cd[{sm.crsr.I64(CursorChunk::kPosition), sm.crsr.U32(CursorChunk::kType)}] = sm.ccdt;
    }
    d.markers[list].clear();
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m)) {
      StoredMarker sm;
      sm.crsr = StoreMarker(m, list);
      const auto it = cd.find({m->ml_Position, m->ml_TypeBits});
      sm.ccdt = StoredMarkerCdText(m, it != cd.end() ? &it->second : nullptr);
      d.markers[list].push_back(std::move(sm));
    }
  }
  PutWaveViews(p, &d);
  if (!d.hasInfo) {
    d.hasInfo = true;
    d.info = ProjectInfoChunk{};
    d.info.ApplyReadRules();
  }
  StoreInfo(p, &d.info);
  d.cdData = StoredDiscCdText(p);
  PutColourChunks(p, &d);
  int32_t number = 0;
  for (SampleInfo* s = first; s; s = ListNextAs(s), ++number) {
    std::string lwav = PartLengthsChunk(s, number);
    if (!lwav.empty()) d.tail.push_back(std::move(lwav));
  }
  if (p->pi_StateFlags & kPiStateMarkersInHeader) {
    static constexpr uint8_t kVersion[4] = {1, 0, 0, 0};
    d.tail.push_back(WholeChunk("rxwb", kVersion, sizeof kVersion));
  }
  PutVideoLink(p, &d);
  *out = std::move(d);
  return true;
}

bool WriteHDProjektChunks(ProjektInfo* p, const std::string& path, bool force, std::string* error) {
  if (p == nullptr || ListFirstAs<SampleInfo>(&p->pi_Samples) == nullptr) {
    if (error) *error = "The project has no tracks.";
    return false;
  }
  if (!force && IsUnwritableHdProject(p)) return true;
  ProjectFileDocument d;
  if (!BuildHdProjectDocument(p, path, &d, error)) return false;
  return SaveProjectFile(path, d, error);
}

int WriteProjektFile(ProjektInfo* p, const std::string& path, bool interactive, uint32_t option2,
                     const std::string* storedPath) {
  ProjectFileDocument d;
  std::string error;
  if (p != nullptr && p->pi_Kind == kProjektWave && (p->pi_FileFlags & kSiDisk)) {
    const bool force = (p->pi_Flags & 0x4000000u) || (p->pi_FileFlags & 0x20000000u);
    if (!force && IsUnwritableHdProject(p)) return 1;
    if (WriteAllPagesForProjekt(p) == 0 || !WriteHDProjektChunks(p, path, force, &error)) {
      ShowText("Error occurred while writing data!", interactive);
      return 0;
    }
    p->pi_HasFile = 1;
    return 1;
  }
  if (p != nullptr && p->pi_Kind == kProjektWave && (p->pi_FileFlags & 0x1)) {
    if (!BuildRamProjectDocument(p, &d, &error)) {
      ShowText(error, interactive);
      return 0;
    }
  } else if (!BuildVipDocument(p, option2, storedPath ? *storedPath : path, &d, &error)) {
    if (interactive) ShowText(error, true);
    return 0;
  }
  if (!SaveProjectFile(path, d, &error)) {
    ShowText("Error occurred while writing data!", interactive);
    return 0;
  }
  // Files made for a view's unsaved edits that the saved arrangement plays
  // are the user's from now on.
  periphery::KeepViewEditsPlayedBy(p);
  p->pi_HasFile = 1;
  return 1;
}

int SaveProjektFile(ProjektInfo* p, bool interactive) {
  if (p == nullptr || p->pi_Kind != kProjektWave) return 0;
  // The overview is still being made for the window; the file follows.
  if (p->pi_StateFlags & kPiStateRebuildOverview) return 1;
  return WriteProjektFile(p, ProjektFilePath(p), interactive, 0, nullptr);
}

namespace {

// Every wave project an object of the arrangement plays from, once each.
std::vector<ProjektInfo*> SourceProjects(ProjektInfo* p) {
  std::vector<ProjektInfo*> out;
  for (SampleInfo* t : Tracks(p)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && o->ple_PI != nullptr &&
          std::find(out.begin(), out.end(), o->ple_PI) == out.end()) {
        out.push_back(o->ple_PI);
      }
    }
  }
  return out;
}

bool HasObjects(ProjektInfo* p) {
  for (SampleInfo* t : Tracks(p)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) return true;
    }
  }
  return false;
}

// Objects with no wave project open and no missing file to name would be
// saved without any reference to their audio: only the user can say that
// this is what they want.
bool AskSaveWithoutSources(ProjektInfo* p, bool interactive) {
  const bool anyWave = SysBase != nullptr && ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts) != nullptr;
  if (anyWave || !GetMissingFileList().Entries().empty() || !HasObjects(p)) return true;
  for (ProjektInfo* w : SourceProjects(p)) {
    if (w->pi_Flags & 0x8) return true;
  }
  if (!interactive) return false;
  return TwoReqTexts("No physical project is loaded in VIP !\nAll file references are empty !\n\nWould you continue "
                     "saving?",
                     "Continue", "Cancel", nullptr, 0) == 1;
}

// A changed RAM wave project the arrangement plays from is written to its
// own file first, so that the saved arrangement refers to what it plays.
bool SaveChangedRamSources(ProjektInfo* p, bool interactive) {
  for (ProjektInfo* w : SourceProjects(p)) {
    if (!(w->pi_FileFlags & kSiRam) || w->pi_ChangeCount <= 0) continue;
    // The sample writer runs while this flag is set; the user's Esc clears it.
    ProcessRunFlag.store(1);
    if (SaveProjektToFile(JoinPath(w->pi_Folder, w->pi_Name), w) == 0) {
      ShowText("Error occurred while writing data!", interactive);
      return false;
    }
    w->pi_HasFile = 1;
    w->pi_ChangeCount = 0;
  }
  return true;
}

// Every object must play from a wave project with a file of its own: the
// arrangement only names its sources. A RAM project without a file may be
// saved on the spot when the user saves interactively and nothing plays.
bool CanSaveTrackObjects(ProjektInfo* p, bool interactive) {
  for (ProjektInfo* w : SourceProjects(p)) {
    if (w->pi_HasFile == 1) continue;
    if (interactive && (w->pi_FileFlags & kSiRam) && !IsPlaybackRunning()) {
      const auto& save = GetShellHooks().saveProjekt;
      if (save && save(w) != 0 && w->pi_HasFile == 1) continue;
    }
    ShowText("The arrangement plays from \"" + std::string(w->pi_Name) +
                 "\", which has no file of its own yet. Save that project first.",
             interactive);
    return false;
  }
  return true;
}

}  // namespace

ProjektInfo* SaveVipProjekt(ProjektInfo* p, bool interactive, uint32_t option2) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) {
    ShowText("Only with real project!", interactive);
    return nullptr;
  }
  if (p->pi_Flags & kPiNoWrite) {
    // Opened read-only (held by another program, or loaded with fewer tracks
    // than the file has): saving over the file would lose what it holds.
    ShowText("This project was opened read-only. Save it under another name.", interactive);
    return nullptr;
  }
  if (!AskSaveWithoutSources(p, interactive)) return nullptr;
  if (!SaveChangedRamSources(p, interactive)) return nullptr;
  if (!CanSaveTrackObjects(p, interactive)) return nullptr;
  Carry* carry = FindCarry(p, true);
  const std::string target = VipProjektFilePath(p);
  ProjectFileDocument d;
  std::string error;
  if (!BuildVipDocument(p, option2, target, &d, &error)) {
    ShowText(error, interactive);
    return nullptr;
  }
  const bool held = carry->lock.Held();
  DeleteProjektLockFile(carry->lock);
  const bool ok = SaveProjectFile(target, d, &error);
  if (held) carry->lock = WriteProjektLockFile(target, GetProjectFileHooks().programTitle);
  if (!ok) {
    ShowText("Error occurred while writing data!", interactive);
    return nullptr;
  }
  periphery::KeepViewEditsPlayedBy(p);
  carry->path = target;
  p->pi_HasFile = 1;
  return p;
}

std::string VipProjektFilePath(const ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return {};
  if (const Carry* carry = FindCarry(p, false); carry != nullptr && !carry->path.empty()) return carry->path;
  // A project that came from no file is saved under its name, which holds
  // its extension once it has been saved.
  std::string target = JoinPath(p->pi_Folder, p->pi_Name);
  if (!SameTextNoCase(GetPathExtension(p->pi_Name), ".VIP")) target += ".VIP";
  return target;
}

void MoveVipProjektFile(ProjektInfo* p, const std::string& path) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual || path.empty()) return;
  Carry* carry = FindCarry(p, true);
  if (carry->path == path) return;
  const bool held = carry->lock.Held();
  DeleteProjektLockFile(carry->lock);
  if (held) carry->lock = WriteProjektLockFile(path, GetProjectFileHooks().programTitle);
  carry->path = path;
}

namespace {

// "name_07" becomes "name": the number a previous search appended.
std::string WithoutCopyNumber(const std::string& title) {
  const size_t n = title.size();
  if (n >= 3 && title[n - 3] == '_' && std::isdigit(static_cast<unsigned char>(title[n - 2])) &&
      std::isdigit(static_cast<unsigned char>(title[n - 1]))) {
    return title.substr(0, n - 3);
  }
  return title;
}

}  // namespace

bool FindCopyOfFile(const ProjektInfo* p, std::string* path) {
  if (p == nullptr || path == nullptr || path->empty()) return false;
  std::string folder = p->pi_Folder;
  AppendBackslash(folder);
  if (path->size() >= folder.size() && SameTextNoCase(path->substr(0, folder.size()), folder)) return true;
  const std::string name = FileName(*path);
  const std::string ext = GetPathExtension(name);
  const std::string title = WithoutCopyNumber(name.substr(0, name.size() - ext.size()));
  std::string candidate = folder + name;
  for (int number = 0; platform::FileExists(candidate); ++number) {
    if (IsSameFileByTime(candidate, *path)) {
      *path = candidate;
      return true;
    }
    if (number >= 999) return false;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", number);
    candidate = folder + title + suffix + ext;
  }
  if (CopyFileWithProgress(*path, candidate) == 0) return false;
  *path = candidate;
  return true;
}

bool WriteObjectFile(ProjektInfo* p, const std::string& path) {
  ProjectFileDocument vip;
  std::string error;
  if (!BuildVipDocument(p, 0, path, &vip, &error)) return false;
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kObject;
  d.header.SetI64(ProjectFileHeader::kLength, vip.header.I64(ProjectFileHeader::kLength));
  d.header.SetI32(ProjectFileHeader::kTracks, vip.header.I32(ProjectFileHeader::kTracks));
  d.header.SetI32(ProjectFileHeader::kMode, 9);
  d.header.SetI32(ProjectFileHeader::kRate, vip.header.I32(ProjectFileHeader::kRate));
  d.header.SetText(ProjectFileHeader::kPath, 260, path);
  // The selected objects, and only the files they play from.
  std::map<int32_t, int32_t> renumbered;
  const std::vector<SampleInfo*> live = Tracks(p);
  for (size_t i = 0; i < live.size() && i < vip.tracks.size(); ++i) {
    size_t k = 0;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&live[i]->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject) continue;
      StoredObject so = vip.tracks[i].objects[k++];
      if (!(o->ple_Flags & 0x1)) continue;
      const int32_t number = so.objc.I32(ObjectChunk::kFileNumber);
      if (number >= 0 && static_cast<size_t>(number) < vip.files.size()) {
        if (!renumbered.count(number)) {
          renumbered[number] = static_cast<int32_t>(d.files.size());
          d.files.push_back(vip.files[number]);
        }
        so.objc.SetI32(ObjectChunk::kFileNumber, renumbered[number]);
      } else {
        so.objc.SetI32(ObjectChunk::kFileNumber, -1);
      }
      d.looseObjects.push_back(std::move(so));
    }
  }
  if (d.looseObjects.empty()) return false;
  return SaveProjectFile(path, d, &error);
}

namespace {

// The file dialog of the set-up and object-file commands; false when the
// user cancelled. A chosen name without an extension gets `ext`.
bool AskFileName(bool save, int titleId, const std::string& filter, const std::string& folder,
                 const std::string& name, const std::string& ext, std::string* chosen) {
  platform::FileDialogRequest f;
  f.save = save;
  f.title = platform::StringTableText(titleId);
  f.filter = filter;
  f.initialFolder = folder;
  f.initialName = name;
  if (!platform::GetUserBridge().FileDialog(f) || f.paths.empty()) return false;
  *chosen = f.paths.front();
  if (GetPathExtension(FileName(*chosen)).empty()) *chosen += ext;
  return true;
}

constexpr const char* kMixerFilter = "Mixer Setup(*.mix)|*.mix;|All files (*.*)|*.*||";
constexpr const char* kObjectFilter = "Object-files (*.obj)|*.obj|All Files (*.*)|*.*||";
constexpr int kMemoryMixerTitle = 20001, kLoadMixerTitle = 20002, kSaveProjectAsTitle = 21293,
              kLoadProjectTitle = 13;

}  // namespace

bool SaveMixerSetupFile(ProjektInfo* p, bool withSnapshots, SampleInfo* track) {
  if (p == nullptr) return false;
  const std::string ext = track ? ".TRK" : ".MIX";
  const std::string folder = track ? GetPresetFolder("TrackFX") : std::string(p->pi_Folder);
  std::string path;
  if (!AskFileName(true, kMemoryMixerTitle, track ? "" : kMixerFilter, folder, std::string(p->pi_Name) + ext, ext,
                   &path)) {
    return false;
  }
  // The user chose the file: a disk that is full or refuses it must say so,
  // not close the dialog as if the set-up were kept.
  if (!WriteMixerSetupFile(p, path, withSnapshots, track)) {
    ShowText("Error occurred while writing data!", true);
    return false;
  }
  return true;
}

bool LoadMixerSetupFile(ProjektInfo* p, SampleInfo* track) {
  if (p == nullptr) return true;
  const std::string ext = track ? ".TRK" : ".MIX";
  const std::string folder = track ? GetPresetFolder("TrackFX") : std::string(p->pi_Folder);
  std::string path;
  if (AskFileName(false, kLoadMixerTitle, track ? "" : kMixerFilter, folder, std::string(p->pi_Name) + ext, ext,
                  &path)) {
    ReadMixerSetupFile(p, path, track);
  }
  return true;
}

bool SaveObjectFileCommand(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return false;
  std::string path;
  if (!AskFileName(true, kSaveProjectAsTitle, kObjectFilter, p->pi_Folder, std::string(p->pi_Name) + ".OBJ", ".OBJ",
                   &path)) {
    return false;
  }
  return WriteObjectFile(p, path);
}

bool LoadObjectFileCommand(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return false;
  std::string path;
  if (!AskFileName(false, kLoadProjectTitle, kObjectFilter, p->pi_Folder, "", ".OBJ", &path)) return false;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes) || ProbeProjectFileKind(bytes) != ProjectFileKind::kObject) return false;
  uint32_t opt = kLoadSecondState;
  return ReadProjektFile(path, true, p, 0, -1, &opt) != nullptr;
}

bool WriteMixerSetupFile(ProjektInfo* p, const std::string& path, bool withSnapshots, SampleInfo* track) {
  ProjectFileDocument vip;
  std::string error;
  if (!BuildVipDocument(p, 1, path, &vip, &error)) return false;
  ProjectFileDocument d;
  d.header.SetI64(ProjectFileHeader::kLength, vip.header.I64(ProjectFileHeader::kLength));
  d.header.SetI32(ProjectFileHeader::kTracks, vip.header.I32(ProjectFileHeader::kTracks));
  d.header.SetI32(ProjectFileHeader::kMode, 9);
  d.header.SetI32(ProjectFileHeader::kRate, vip.header.I32(ProjectFileHeader::kRate));
  d.header.SetText(ProjectFileHeader::kPath, 260, path);
  if (track != nullptr) {
    d.kind = ProjectFileKind::kTrackFx;
    const std::vector<SampleInfo*> live = Tracks(p);
    const auto it = std::find(live.begin(), live.end(), track);
    if (it == live.end()) return false;
    d.tracks.push_back(vip.tracks[it - live.begin()]);
  } else {
    d.kind = ProjectFileKind::kMixer;
    d.hasInfo = true;
    d.info = vip.info;
    d.cdData = vip.cdData;
    MasterMixState* ms = GetMasterMixState(p, false);
    d.masterMix = ms ? EncodeMasterMixChunks(*ms, withSnapshots) : vip.masterMix;
    d.masterChain = vip.masterChain;
    d.tracks = vip.tracks;
  }
  return SaveProjectFile(path, d, &error);
}

bool ReadMixerSetupFile(ProjektInfo* p, const std::string& path, SampleInfo* track) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  const ProjectFileKind kind = ProbeProjectFileKind(bytes);
  if (kind != (track ? ProjectFileKind::kTrackFx : ProjectFileKind::kMixer)) return false;
  uint32_t opt = kLoadMerge | kLoadSecondState;
  int32_t number = 0;
  if (track != nullptr) {
    opt |= kLoadTrackByNumber;
    number = -1;
    int k = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++k) {
      if (t == track) number = k;
    }
    if (number < 0) return false;
  }
  return ReadProjektFile(path, false, p, number, -1, &opt) != nullptr;
}

}  // namespace rx::projectfile
