#pragma once
// Shared set-up of the project-model tests: a system base, a scripted user
// bridge and helpers that build wave projects and arrangements.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/playback/object_positions.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/core_test_util.h"
#include "engine/project/project_io.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/wave_undo.h"
#include "engine/project/project_shell.h"
#include "platform/testing/scratch_folder.h"

namespace rx::projecttest {

// The objects of every track as "track:start-end@source", in track order.
inline std::vector<std::string> ObjectSpans(const ProjektInfo* p) {
  std::vector<std::string> out;
  int track = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++track) {
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      const PlayListEntry* o = ResolveEntry(e);
      char line[160];
      std::snprintf(line, sizeof line, "%d:%lld-%lld@%lld", track, static_cast<long long>(o->ple_StartZeit),
                    static_cast<long long>(o->ple_EndZeit), static_cast<long long>(o->ple_SourceOffset));
      out.push_back(line);
    }
  }
  return out;
}

// Writes value(i) into frame i of a one-channel memory wave: a 16-bit
// word, or a float in a 32-bit wave.
template <class F>
void FillMonoWave(ProjektInfo* wave, int64_t frames, F value) {
  SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  const bool floats = s->si_Bits == 32;
  for (int64_t i = 0; i < frames;) {
    BlockEntry* b = FindBlockForSample(s, i);
    ASSERT_NE(b, nullptr) << i;
    for (; i < b->be_EndSample && i < frames; ++i) {
      if (floats) {
        const auto v = static_cast<float>(value(i));
        std::memcpy(b->be_Memory + 4 * (i - b->be_FirstSample), &v, 4);
      } else {
        const auto v = static_cast<int16_t>(value(i));
        std::memcpy(b->be_Memory + 2 * (i - b->be_FirstSample), &v, 2);
      }
    }
  }
}

// An object on `track` over [start, end) playing `source` from its frame
// `sourceIn`; it holds the source's sample, as the editor's objects do.
inline PlayListEntry* PlaceObject(SampleInfo* track, ProjektInfo* source, int64_t start, int64_t end,
                                  int64_t sourceIn = 0) {
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (o == nullptr) return nullptr;
  o->ple_PI = source;
  o->ple_SI = ListFirstAs<SampleInfo>(&source->pi_Samples);
  LockSample(o->ple_SI);
  o->ple_StartZeit = start;
  o->ple_EndZeit = o->ple_EffEndZeit = end;
  o->ple_SourceOffset = sourceIn;
  o->ple_SourceEnd = sourceIn + end - start;
  UpdateObjectDerivedPositions(o, 3, 0x20000);
  InsertObjectSorted(o, track);
  return o;
}

class ProjectTest : public ::testing::Test {
 public:
  // The projects' files of this test process. Test binaries run side by side
  // (ctest -j, several work trees), and fixed names in a shared folder let one run
  // overwrite the files another still reads.
  static const std::string& Folder() {
    static const std::string folder = rx::ScratchFolder() + "/rx-projects-" + std::to_string(::getpid()) + "/";
    return folder;
  }

 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_EQ(InitSystemBase(), 1);
    GetProjectSettings() = ProjectSettings{};
    CrossfadePresets()[0] = CrossfadePreset{};
    DeriveCrossfadePresets();
    bridge_ = std::make_unique<coretest::ScopedBridge>();
    bridge_->bridge.SetUiThreadToCurrent();
    fxOptions_ = GetFxOptionWords();
    waveUndo_ = GetWaveUndoSettings();
    effectUndoBits_ = EffectUndoOptionBits();
    effectCrossfadeBits_ = EffectCrossfadeOptionBits();
    offlineBlockLength_ = OfflineBlockLength();
  }
  void TearDown() override {
    // Dialogs write their boxes (create a copy, undo, crossfade, the block
    // length) into these words, as the program keeps them between runs; the
    // next test starts from the program's own.
    GetFxOptionWords() = fxOptions_;
    GetWaveUndoSettings() = waveUndo_;
    EffectUndoOptionBits() = effectUndoBits_;
    EffectCrossfadeOptionBits() = effectCrossfadeBits_;
    OfflineBlockLength() = offlineBlockLength_;
    SetActiveProject(nullptr);
    CloseAllProjekte(0);
    FreeSystemBase();
    bridge_.reset();
    GetProjectSettings() = ProjectSettings{};
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }

  ProjektInfo* Wave(const char* name, int64_t frames, int rate = 44100, int bits = 16,
                    uint32_t flags = kSiRam, int channels = 1) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = rate;
    r.bits = bits;
    r.flags = flags;
    r.channels = channels;
    r.name = name;
    r.folder = Folder();
    return CreateProjekt(&r);
  }

  ProjektInfo* Arrangement(const char* name, int tracks, int rate = 44100, int64_t length = 1000) {
    NewProjectRequest r;
    r.kind = kProjektVirtual;
    r.length = length;
    r.rate = rate;
    r.channels = tracks;
    r.name = name;
    r.folder = Folder();
    ProjektInfo* p = CreateProjekt(&r);
    if (p == nullptr) return nullptr;
    // A new arrangement starts with at most two tracks; the others are
    // appended as the track commands append them, so that a test asking
    // for three tracks gets three.
    while (p->pi_Mode < tracks) {
      const SampleInfo* last = ListLastAs<SampleInfo>(&p->pi_Samples);
      if (CreateTrackLike(p, last) == nullptr) {
        ADD_FAILURE() << "track " << p->pi_Mode + 1 << " of " << name << " could not be made";
        break;
      }
    }
    for (int pane = 0; pane < 3; ++pane) p->pi_VisibleEndChannels[pane] = p->pi_Mode;
    return p;
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& q : bridge_->bridge.Questions()) out.push_back(q.text);
    return out;
  }

  std::unique_ptr<coretest::ScopedBridge> bridge_;
  FxOptionWords fxOptions_{};
  WaveUndoSettings waveUndo_{};
  uint32_t effectUndoBits_ = 0;
  uint32_t effectCrossfadeBits_ = 0;
  int32_t offlineBlockLength_ = kDefaultOfflineBlockLength;
};

// Removes a file a test made and what the program keeps beside a file it
// opened: its peak files (.H0, .HA0), its project files (.HDP, .HAP) and,
// for a settings file, the lock file the programs share it by.
inline void RemoveWithCompanions(const std::string& path) {
  std::remove(path.c_str());
  std::remove((path + ".lock").c_str());
  for (const char* companion : {".H0", ".HA0", ".HDP", ".HAP"})
    std::remove(std::filesystem::path(path).replace_extension(companion).c_str());
}

}  // namespace rx::projecttest
