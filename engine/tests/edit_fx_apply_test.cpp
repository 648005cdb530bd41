// Destructive effect application: the marked range of a wave project, the
// objects of an arrangement written into "_FX" files (new, continued,
// counted, dated, in the arrangement's folder), stretched objects, the
// 8-bit refusal, and undo, cancel and failure leaving everything as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/dsp/declip_offline.h"
#include "effects/services/cached_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/project/tempprojects.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/channel_ops.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/normalise.h"
#include "engine/edit/wave_edits.h"
#include "engine/edit/range_samplecount.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/save_leftovers.h"
#include "engine/periphery/waveview.h"
#include "engine/projectfile/project_binding.h"
#include "engine/playback/object_positions.h"
#include "engine/project/overview.h"
#include "engine/project/undo.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "platform/base/writefault.h"
#include "engine/edit/wave_undo.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using edittest::ReadValues;
using edittest::WriteValues;

constexpr int kEqId = 78;  // the rack's graphic equaliser entry: id 101

std::time_t FixedClock() { return 1797000000; }

class NegatingEq : public GainEffect {
 public:
  explicit NegatingEq(const TAFXStreamInfo* s) : GainEffect(-1.0f, s) { SetEffectIdField(101); }
};

class FxApplyTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    dir_ = rx::ScratchFolder() + "/rx-fxapply-" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "arr");
    // The rack's equaliser entry makes a chain that negates.
    RegisterAudioEffectConstructor(101, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
      return new NegatingEq(s);
    });
    GetFxOptionWords() = FxOptionWords{};
    GetFxFileNameSettings() = FxFileNameSettings{};
  }
  void TearDown() override {
    effects::FreeEffectChainCache();
    SetFxClock(nullptr);
    GetFxOptionWords() = FxOptionWords{};
    GetFxFileNameSettings() = FxFileNameSettings{};
    EditTest::TearDown();
    fs::remove_all(dir_);
  }

  ProjektInfo* DiskWave(const char* name, int64_t frames, int bits = 16, bool stereo = false) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = 44100;
    r.bits = bits;
    r.flags = kSiDisk | kSiWaveFile | (stereo ? kSiStereo : kSiMono);
    r.channels = stereo ? 2 : 1;
    r.name = name;
    r.folder = dir_;
    ProjektInfo* p = CreateProjekt(&r);
    EXPECT_NE(p, nullptr);
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<double> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = bits == 8 ? static_cast<double>(i % 100) : static_cast<double>(i % 1999) * 11 - 9000;
    WriteValues(s, v);
    BuildAllPeaks(p, 0, frames, nullptr);  // as opening leaves it: the normaliser measures on it
    return p;
  }

  ProjektInfo* Arr() {
    ProjektInfo* a = Arrangement("arr", 1, 44100, 200000);
    std::snprintf(a->pi_Folder, sizeof a->pi_Folder, "%sarr/", dir_.c_str());
    return a;
  }

  PlayListEntry* AddObject(ProjektInfo* arr, ProjektInfo* source, int64_t start, int64_t end, int64_t in,
                           bool selected = true) {
    SampleInfo* track = ListFirstAs<SampleInfo>(&arr->pi_Samples);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = source;
    o->ple_SI = ListFirstAs<SampleInfo>(&source->pi_Samples);
    LockSample(o->ple_SI);
    o->ple_StartZeit = start;
    o->ple_EndZeit = end;
    o->ple_EffEndZeit = end;
    o->ple_SourceOffset = in;
    o->ple_SourceEnd = in + end - start;
    if (selected) o->ple_Flags |= kObjectSelected;
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    InsertObjectSorted(o, track);
    return o;
  }

  // The arrangement's state before the first edit, as loading leaves it.
  static void BaseSnapshot(ProjektInfo* arr) { ASSERT_NE(CreateUndoProjekt(arr, 0, kUndoForce, 0, 0), nullptr); }

  // What an apply works on: an arrangement (with its first snapshot) whose
  // one object plays [in, in + frames) of `src`, or `src` with that range
  // marked.
  ProjektInfo* TargetOf(ProjektInfo* src, bool object, int64_t in, int64_t frames, PlayListEntry** o) {
    *o = nullptr;
    if (!object) {
      src->pi_RangeInfo.ri_Left = in;
      src->pi_RangeInfo.ri_Right = in + frames;
      return src;
    }
    ProjektInfo* arr = Arr();
    *o = AddObject(arr, src, 0, frames, in);
    BaseSnapshot(arr);
    return arr;
  }

  std::vector<std::string> FxFiles() {
    std::vector<std::string> out;
    for (const auto& dir : {dir_, dir_ + "arr/"})
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("_FX") != std::string::npos &&
            e.path().extension() == ".wav")
          out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::vector<double> ObjectValues(PlayListEntry* o) {
    return ReadValues(o->ple_SI, o->ple_SourceOffset, o->ple_SourceEnd - o->ple_SourceOffset);
  }

  FactoryBindingsGuard bindings_;  // the ids bound here are put back
  std::string dir_;
};

TEST_F(FxApplyTest, AnEmptyRangeProcessesTheWholeProject) {
  struct Case {
    int kind;
    int effectId;
    bool marksWhole;
  };
  for (const Case c : {Case{kFxReverse, 0, true}, Case{kFxChain, kEqId, false}}) {
    SCOPED_TRACE(c.kind);
    ProjektInfo* p = DiskWave("whole.wav", 5000);
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 1200;
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(ApplyEffectDestructive(p, c.kind, 0, c.effectId, 0, nullptr), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    for (size_t i = 0; i < before.size(); ++i)
      ASSERT_EQ(after[i], c.kind == kFxReverse ? before[before.size() - 1 - i] : -before[i]) << i;
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.marksWhole ? 0 : 1200);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.marksWhole ? 5000 : 1200);
    // One undo step brings every byte back, redo takes it again.
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    EXPECT_EQ(RedoRangeStep(p), 1);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), after);
    DeleteProjekt(p);
  }
}

TEST_F(FxApplyTest, ObjectsGetFxFilesNamedByCounterOrDateAndASecondApplyContinuesTheFile) {
  struct Case {
    const char* name;
    bool numbered, dated;
    const char* first;   // the file the first apply makes
    const char* second;  // the file a second object of the same source gets
  };
  std::tm tm{};
  const std::time_t t = FixedClock();
  localtime_r(&t, &tm);
  char dated[96];
  std::snprintf(dated, sizeof dated, "src_FX_Effect_%02d-%02d-%04d_%02d-%02d-%02d.wav", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  const Case cases[] = {
      {"plain", false, false, "src_FX.wav", nullptr},
      {"counter", true, false, "src_FX001.wav", "src_FX002.wav"},
      {"date", false, true, dated, nullptr},
  };
  SetFxClock(FixedClock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetFxFileNameSettings().numbered = c.numbered;
    GetFxFileNameSettings().dated = c.dated;
    ProjektInfo* src = DiskWave("src.wav", 8000);
    ProjektInfo* arr = Arr();
    const std::vector<double> original = ReadValues(GetProjektSample(src, 0));
    PlayListEntry* o = AddObject(arr, src, 1000, 3000, 500);
    BaseSnapshot(arr);
    const int steps = arr->pi_UndoCount;
    ASSERT_EQ(ApplyEffectDestructive(arr, kFxChain, 0, kEqId, 0, o), 1);
    ASSERT_EQ(FxFiles().size(), 1u);
    EXPECT_EQ(fs::path(FxFiles()[0]).filename().string(), c.first);
    ASSERT_NE(o->ple_PI, src);
    EXPECT_EQ(o->ple_SourceOffset, 0);
    EXPECT_EQ(o->ple_SourceEnd, 2000);
    EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 2000);
    std::vector<double> v = ObjectValues(o);
    for (int64_t i = 0; i < 2000; ++i) ASSERT_EQ(v[i], -original[500 + i]) << i;
    EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), original);  // the source keeps its audio
    MarkerListEntry* kept = ListLastAs<MarkerListEntry>(&src->pi_Ranges);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->ml_Name, "FX Original");
    EXPECT_EQ(kept->ml_Position, 500);
    EXPECT_EQ(kept->ml_End, 2500);
    // The FX file labels what it got with the kind's short name.
    MarkerListEntry* label = ListFirstAs<MarkerListEntry>(&o->ple_PI->pi_Ranges);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->ml_Name).rfind("Effect ", 0), 0u);
    EXPECT_EQ(arr->pi_UndoCount, steps + 1);
    // Without the date a second apply goes to the end of the FX file.
    ProjektInfo* fx = o->ple_PI;
    if (c.dated) {
      CloseAllProjekte(0);
      for (const std::string& f : FxFiles()) fs::remove(f);
      continue;
    }
    ASSERT_EQ(ApplyEffectDestructive(arr, kFxChain, 0, kEqId, 0, o), 1);
    EXPECT_EQ(o->ple_PI, fx);
    EXPECT_EQ(fx->pi_Length, 4000);
    EXPECT_EQ(o->ple_SourceOffset, 2000);
    v = ObjectValues(o);
    for (int64_t i = 0; i < 2000; ++i) ASSERT_EQ(v[i], original[500 + i]) << i;
    EXPECT_EQ(FxFiles().size(), 1u);
    if (c.second != nullptr) {
      PlayListEntry* other = AddObject(arr, src, 5000, 6000, 0);
      ASSERT_EQ(ApplyEffectDestructive(arr, kFxChain, 0, kEqId, 0, other), 1);
      ASSERT_EQ(FxFiles().size(), 2u);
      EXPECT_EQ(fs::path(FxFiles()[1]).filename().string(), c.second);
    }
    CloseAllProjekte(0);
    for (const std::string& f : FxFiles()) fs::remove(f);
  }
}

TEST_F(FxApplyTest, ASourceFolderWithoutWriteAccessPutsTheFileInTheArrangementsFolder) {
  ProjektInfo* src = Wave("ram.wav", 4000, 44100, 16, kSiRam | kSiMono, 1);
  std::snprintf(src->pi_Folder, sizeof src->pi_Folder, "/proc/");  // no file can be made there
  ProjektInfo* arr = Arr();
  PlayListEntry* o = AddObject(arr, src, 0, 1000, 0);
  ASSERT_EQ(ApplyEffectDestructive(arr, kFxChain, 0, kEqId, 0, o), 1);
  ASSERT_EQ(FxFiles().size(), 1u);
  EXPECT_EQ(FxFiles()[0], dir_ + "arr/ram_FX.wav");
  EXPECT_EQ(std::string(o->ple_PI->pi_Folder), dir_ + "arr/");
}

TEST_F(FxApplyTest, AStretchedObjectIsProcessedOverItsStretchedSourceAndKeepsItsLength) {
  ProjektInfo* src = DiskWave("st.wav", 9000);
  ProjektInfo* arr = Arr();
  const std::vector<double> original = ReadValues(GetProjektSample(src, 0));
  PlayListEntry* o = AddObject(arr, src, 100, 2100, 1000);
  o->ple_Stretch = 1.5f;
  UpdateObjectDerivedPositions(o, 3, 0x20000);
  ASSERT_EQ(ApplyEffectDestructive(arr, kFxChain, 0, kEqId, 0, o), 1);
  ProjektInfo* fx = o->ple_PI;

  ASSERT_NE(fx, src);
  EXPECT_EQ(fx->pi_Length, 3000);  // source frames 1500 .. 4500
  const std::vector<double> v = ReadValues(GetProjektSample(fx, 0));
  for (int64_t i = 0; i < 3000; ++i) ASSERT_EQ(v[i], -original[1500 + i]) << i;
  EXPECT_EQ(o->ple_SourceOffset, 0);
  EXPECT_EQ(o->ple_SourceEnd, 2000);
  EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 2000);
}

TEST_F(FxApplyTest, TheDeclipperRunsWithItsStoredSettingsAndUndoesExactly) {
  ProjektInfo* p = DiskWave("clip.wav", 8000);
  std::vector<double> v(8000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = std::clamp(36000.0 * std::sin(i * 2 * M_PI / 300), -30000.0, 30000.0);
  WriteValues(GetProjektSample(p, 0), v);
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 0;
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  const OfflineDeclipSettings stored = GetOfflineDeclipSettings();
  OfflineDeclipSettings s = stored;
  s.clipLevelDb = 20 * std::log10(29990.0f / 32767.0f);
  SetOfflineDeclipSettings(s);
  const int r = ApplyEffectDestructive(p, kFxDeclip, 1, 0, 0, nullptr);
  SetOfflineDeclipSettings(stored);
  ASSERT_EQ(r, 1);
  const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
  EXPECT_NE(after, before);
  EXPECT_EQ(p->pi_WaveUndoCount, 1);
  EXPECT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
}

TEST_F(FxApplyTest, KindsWithoutAProcessorInThisBuildRefuseAndChangeNothing) {
  ProjektInfo* p = DiskWave("none.wav", 3000);
  p->pi_RangeInfo.ri_Left = 100;
  p->pi_RangeInfo.ri_Right = 900;
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  for (int kind : {2, 3, 4, 15, 16, 17, 30, 31, 32, 34, 35, 38, 39, 69}) {
    SCOPED_TRACE(kind);
    const size_t asked = Messages().size();
    EXPECT_EQ(ApplyEffectDestructive(p, kind, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), kFxNotAvailableText);
  }
  // Kinds without a command do nothing at all.
  for (int kind : {5, 14, 23, 24, 99}) EXPECT_EQ(ApplyEffectDestructive(p, kind, 0, 0, 0, nullptr), 0) << kind;
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 100);
}

// A resampling chain changes the length: its result is made behind the
// end and put in place of the range.
TEST_F(FxApplyTest, AResamplingChainReplacesTheRangeByItsLongerOrShorterResult) {
  RegisterAudioEffectConstructor(150, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    return new NegatingEq(s);
  });
  for (double speed : {1.5, 0.5}) {
    SCOPED_TRACE(speed);
    SetFxStoredSpeedFactor([speed](int) { return speed; });
    // The chain's stand-in writes P = n x speed frames of 5 at the write position.
    FxProcessor old = SetFxProcessor(kFxChain, [speed](const FxRunArgs& a) {
      const int64_t p = static_cast<int64_t>((a.end - a.start) * speed);
      WriteValues(GetProjektSample(a.destination, 0), std::vector<double>(static_cast<size_t>(p), 5.0), a.write);
      *a.factor = speed;
      return 1;
    });
    ProjektInfo* w = DiskWave("rs.wav", 10000);
    w->pi_RangeInfo.ri_Left = 2000;
    w->pi_RangeInfo.ri_Right = 4000;
    const std::vector<double> before = ReadValues(GetProjektSample(w, 0));
    ASSERT_EQ(ApplyEffectDestructive(w, kFxChain, 0, kFxResampleChainId, 0, nullptr), 1);
    const int64_t p = static_cast<int64_t>(2000 * speed);
    ASSERT_EQ(w->pi_Length, 10000 - 2000 + p);
    const std::vector<double> after = ReadValues(GetProjektSample(w, 0));
    for (int64_t i = 0; i < w->pi_Length; ++i) {
      const double expect = i < 2000 ? before[i] : i < 2000 + p ? 5.0 : before[i - p + 2000];
      ASSERT_EQ(after[i], expect) << i;
    }
    EXPECT_EQ(w->pi_RangeInfo.ri_Right, 2000 + p);
    EXPECT_EQ(UndoRangeStep(w), 1);
    EXPECT_EQ(w->pi_Length, 10000);
    EXPECT_EQ(ReadValues(GetProjektSample(w, 0)), before);
    SetFxProcessor(kFxChain, old);
    SetFxStoredSpeedFactor(nullptr);
    CloseAllProjekte(0);
  }
}

// The resampling chain holds the tempo/pitch/resample container, a chain
// of its own whose first leaf is another effect.
class ContainerStandIn : public CCompoundEffChain {
 public:
  explicit ContainerStandIn(const TAFXStreamInfo* s) : CCompoundEffChain(150, 0, 0x3, s) {
    AppendEffect(new NegatingEq(s));
  }
  AudioEffectId GetEffectId(int = 0) override { return 150; }
};

// With the last settings the resampling chain runs when its first member is
// the container, and not at all when no chain was set up yet.
TEST_F(FxApplyTest, TheResamplingChainRunsWithTheLastSettings) {
  RegisterAudioEffectConstructor(150, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
    return new ContainerStandIn(s);
  });
  int runs = 0;
  FxProcessor old = SetFxProcessor(kFxChain, [&runs](const FxRunArgs& a) {
    ++runs;
    *a.factor = 1.0;
    return 1;
  });
  ProjektInfo* w = DiskWave("last.wav", 4000);
  w->pi_RangeInfo.ri_Left = 1000;
  w->pi_RangeInfo.ri_Right = 2000;
  EXPECT_EQ(ApplyEffectDestructive(w, kFxChain, 1, kFxResampleChainId, 0, nullptr), 0);
  EXPECT_EQ(runs, 0);
  ASSERT_EQ(ApplyEffectDestructive(w, kFxChain, 0, kFxResampleChainId, 0, nullptr), 1);
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(ApplyEffectDestructive(w, kFxChain, 1, kFxResampleChainId, 0, nullptr), 1);
  EXPECT_EQ(runs, 2);
  SetFxProcessor(kFxChain, old);
}

TEST_F(FxApplyTest, EightBitMaterialIsRefusedForTheKindsThatNeedMore) {
  ProjektInfo* p = DiskWave("eight.wav", 1000, 8);
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  for (int kind : {5, 15, 16, 17, 22, 31, 32, 34, 35}) {
    SCOPED_TRACE(kind);
    const size_t asked = Messages().size();
    EXPECT_EQ(ApplyEffectDestructive(p, kind, 1, 0, 0, nullptr), 0);
    ASSERT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), kOnly16BitText);
  }
  // A kind that works on 8 bits goes through.
  EXPECT_EQ(ApplyEffectDestructive(p, kFxReverse, 1, 0, 0, nullptr), 1);
  EXPECT_NE(ReadValues(GetProjektSample(p, 0)), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 1);
}

// A processor that writes half of its range and then fails, or stops as
// the user's cancel does.
struct HalfWay {
  bool stop = false;
  int operator()(const FxRunArgs& a) const {
    SampleInfo* s = GetProjektSample(a.destination, 0);
    const int ch = s->si_Channels == 2 ? 2 : 1;
    WriteValues(s, std::vector<double>(static_cast<size_t>((a.end - a.start) / 2 * ch), 77.0), a.write * ch);
    if (stop) {
      ProcessRunFlag.store(0);
      return 1;
    }
    return 0;
  }
};

TEST_F(FxApplyTest, AFailureOrCancelHalfWayLeavesEverythingAsItWasWithoutAStep) {
  struct Case {
    const char* name;
    bool stop;
    bool object;
    bool fxSource;  // the object already plays an FX file: the result would be appended
  };
  const Case cases[] = {
      {"wave failed", false, false, false},   {"wave cancelled", true, false, false},
      {"object failed", false, true, false},  {"object cancelled", true, true, false},
      {"append failed", false, true, true},   {"append cancelled", true, true, true},
  };
  // Every kind that runs here: in the source (DC offset), into a new file
  // (copy, reverse, swap, normalise) and through a chain.
  for (int kind : {kFxDcOffset, kFxCopyToOwnFile, kFxReverse, kFxChain, kFxSwapChannels, kFxNormalise}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " kind " << kind);
      FxProcessor old = SetFxProcessor(kind, HalfWay{c.stop});
      // The swap needs two channels.
      ProjektInfo* src = DiskWave(c.fxSource ? "take_FX.wav" : "take.wav", 6000, 16, kind == kFxSwapChannels);
      const std::vector<double> before = ReadValues(GetProjektSample(src, 0));
      ProjektInfo* target = src;
      PlayListEntry* o = nullptr;
      if (c.object) {
        target = Arr();
        o = AddObject(target, src, 0, 3000, 1000);
        BaseSnapshot(target);
      } else {
        src->pi_RangeInfo.ri_Left = 1000;
        src->pi_RangeInfo.ri_Right = 4000;
      }
      const int waveSteps = src->pi_WaveUndoCount, arrSteps = target->pi_UndoCount;
      const int ranges = src->pi_RangeCount;
      // Objects are normalised into their audio with the stored target;
      // the dialog's way sets their volumes instead (below).
      const int useLast = kind == kFxNormalise && c.object ? 1 : 0;
      EXPECT_EQ(ApplyEffectDestructive(target, kind, useLast, kind == kFxChain ? kEqId : 0, 0, o), 0);
      EXPECT_EQ(ProcessRunFlag.load(), 1);
      EXPECT_EQ(src->pi_Length, 6000);
      EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), before);
      EXPECT_EQ(src->pi_WaveUndoCount, waveSteps);
      EXPECT_EQ(src->pi_RangeCount, ranges);
      EXPECT_EQ(target->pi_UndoCount, arrSteps);
      EXPECT_EQ(FxFiles().size(), c.fxSource ? 1u : 0u);
      if (o != nullptr) {
        EXPECT_EQ(o->ple_PI, src);
        EXPECT_EQ(o->ple_SourceOffset, 1000);
        EXPECT_EQ(o->ple_SourceEnd, 4000);
      }
      SetFxProcessor(kind, old);
      CloseAllProjekte(0);
      for (const std::string& f : FxFiles()) fs::remove(f);
    }
  }
}

// Normalising without the last settings asks the normalise dialog first, on
// the peak it measured: Cancel changes nothing; OK brings a wave's range to
// the target chosen; for an arrangement's object the dialog sets its volume
// and its audio stays as it was. With the last settings nothing is asked.
TEST_F(FxApplyTest, NormalisingWithoutTheLastSettingsAsksTheNormaliseDialogFirst) {
  std::vector<double> asked;
  bool confirm = false;
  const NormaliseDialogStep old = SetNormaliseDialogStep([&](ProjektInfo*, PlayListEntry*, double peak) {
    asked.push_back(peak);
    GetNormaliseSettings().targetPercent = 50;
    return confirm;
  });
  struct Restore {
    NormaliseDialogStep step;
    ~Restore() {
      (void)SetNormaliseDialogStep(std::move(step));
      GetNormaliseSettings() = NormaliseSettings{};
    }
  } restore{old};
  ProjektInfo* p = DiskWave("loud.wav", 6000);
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 3000;
  const double peak = MeasureProjektPeak(p, 1000, 3000, 0);
  ASSERT_GT(peak, 0.0);
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  const int steps = p->pi_WaveUndoCount;

  EXPECT_EQ(ApplyEffectDestructive(p, kFxNormalise, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(asked, (std::vector<double>{peak}));
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before) << "cancelled";
  EXPECT_EQ(p->pi_WaveUndoCount, steps);

  confirm = true;
  EXPECT_EQ(ApplyEffectDestructive(p, kFxNormalise, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_NEAR(MeasureProjektPeak(p, 1000, 3000, 0), 0.5 * 32767, 1.5);
  EXPECT_EQ(p->pi_WaveUndoCount, steps + 1);

  ProjektInfo* src = DiskWave("take.wav", 6000);
  ProjektInfo* arr = Arr();
  PlayListEntry* o = AddObject(arr, src, 0, 3000, 1000);
  BaseSnapshot(arr);
  const std::vector<double> source = ReadValues(GetProjektSample(src, 0));
  EXPECT_EQ(ApplyEffectDestructive(arr, kFxNormalise, 0, 0, 0, o), 0);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_NEAR(MeasureObjectPeak(arr, o, 1, 0), 0.5, 1e-3) << "the object's volume";
  EXPECT_EQ(o->ple_PI, src);
  EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), source);
  EXPECT_TRUE(FxFiles().empty());

  EXPECT_EQ(ApplyEffectDestructive(p, kFxNormalise, 1, 0, 0, nullptr), 1);
  EXPECT_EQ(asked.size(), 3u) << "the last settings ask nothing";
}

TEST_F(FxApplyTest, AnObjectProcessedInItsSourceTakesTheSourcesRangeStepAndTheArrangementsSnapshot) {
  // No "UndoFunctionFlags" bits: the DC offset is removed inside the source.
  GetFxOptionWords().undoFunctionFlags = 0;
  ProjektInfo* src = DiskWave("dc.wav", 6000);
  std::vector<double> biased = ReadValues(GetProjektSample(src, 0));
  for (double& v : biased) v = std::fmod(v, 200.0) + 1000.0;
  WriteValues(GetProjektSample(src, 0), biased);
  ProjektInfo* arr = Arr();
  PlayListEntry* o = AddObject(arr, src, 0, 2000, 2000);
  BaseSnapshot(arr);
  const int arrSteps = arr->pi_UndoCount;
  ASSERT_EQ(ApplyEffectDestructive(arr, kFxDcOffset, 1, 0, 0, o), 1);
  EXPECT_EQ(o->ple_PI, src);
  EXPECT_TRUE(FxFiles().empty());
  const std::vector<double> after = ReadValues(GetProjektSample(src, 0));
  double mean = 0;
  for (int64_t i = 2000; i < 4000; ++i) mean += after[i];
  EXPECT_LT(std::fabs(mean / 2000), 1.0);
  for (int64_t i = 0; i < 2000; ++i) ASSERT_EQ(after[i], biased[i]) << i;
  EXPECT_EQ(src->pi_WaveUndoCount, 1);
  EXPECT_EQ(arr->pi_UndoCount, arrSteps + 1);
  EXPECT_EQ(UndoRangeStep(src), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), biased);
}

TEST_F(FxApplyTest, UndoOfAnObjectApplyBringsTheObjectBackToItsSource) {
  ProjektInfo* src = DiskWave("u.wav", 6000);
  ProjektInfo* arr = Arr();
  PlayListEntry* o = AddObject(arr, src, 0, 2000, 1000);
  BaseSnapshot(arr);
  const int id = o->ple_Id;
  ASSERT_EQ(ApplyEffectDestructive(arr, kFxReverse, 0, 0, 0, o), 1);
  auto find = [&]() -> PlayListEntry* {
    SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples);
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e))
      if (e->ple_Id == id) return e;
    return nullptr;
  };
  ASSERT_NE(find()->ple_PI, src);
  GetProjectSettings().undoVirtual = true;
  UndoProjektStep(arr, 1);
  ASSERT_NE(find(), nullptr);
  EXPECT_EQ(find()->ple_PI, src);
  EXPECT_EQ(find()->ple_SourceOffset, 1000);
  RedoProjektStep(arr);
  ASSERT_NE(find(), nullptr);
  EXPECT_NE(find()->ple_PI, src);
  EXPECT_EQ(find()->ple_SourceOffset, 0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A wave view: the marked range becomes an object of its own that plays
// the processed audio from a file of its own; the rest plays as before and
// the viewed file keeps its length and samples.
TEST_F(FxApplyTest, AWaveViewsRangeIsSplitOutAndPlaysItsResultFromAFileOfItsOwn) {
  ProjektInfo* wave = DiskWave("view.wav", 6000);
  const std::vector<double> before = ReadValues(GetProjektSample(wave, 0));
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  view->pi_RangeInfo.ri_Left = 1000;
  view->pi_RangeInfo.ri_Right = 2500;
  ASSERT_EQ(ApplyEffectDestructive(view, kFxReverse, 0, 0, 0, nullptr), 1);
  SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
  std::vector<PlayListEntry*> objects;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) objects.push_back(o);
  ASSERT_EQ(objects.size(), 3u);
  PlayListEntry* mid = objects[1];
  EXPECT_EQ(mid->ple_StartZeit, 1000);
  EXPECT_EQ(mid->ple_EndZeit, 2500);
  EXPECT_NE(mid->ple_PI, wave);
  const std::vector<double> v = ObjectValues(mid);
  ASSERT_EQ(v.size(), 1500u);
  for (int64_t i = 0; i < 1500; ++i) ASSERT_EQ(v[i], before[2499 - i]) << i;
  EXPECT_EQ(wave->pi_Length, 6000);
  EXPECT_EQ(ReadValues(GetProjektSample(wave, 0)), before);
  EXPECT_EQ(objects[0]->ple_PI, wave);
  EXPECT_EQ(objects[0]->ple_SourceEnd, 1000);
  EXPECT_EQ(objects[2]->ple_PI, wave);
  EXPECT_EQ(objects[2]->ple_SourceOffset, 2500);
}

// The file a wave view's edit made carries a mark while only the view's
// unsaved edits play it, so that a kill leaves it to the next open of the
// viewed file. Kept on purpose, by an arrangement that goes on playing it or
// one that was saved with it, it loses the mark and stays through the next
// open; played by nothing, it goes with the view and so does the mark.
TEST_F(FxApplyTest, AViewsEffectFileIsMarkedUntilItGoesOrAnArrangementKeepsIt) {
  struct Case {
    const char* what;
    bool played;  // an arrangement plays the effect file too
    int saved;    // and is saved: 1 by Save, 2 by Save as
    bool kept;    // the effect file outlives the view
  };
  const Case cases[] = {
      {"played by nothing", false, 0, false},
      {"played by another arrangement", true, 0, true},
      {"played by an arrangement saved", true, 1, true},
      {"played by an arrangement saved as", true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* wave = DiskWave("view.wav", 6000);
    const std::string viewed = GetProjektFileName(wave);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    ASSERT_NE(view, nullptr);
    view->pi_RangeInfo.ri_Left = 1000;
    view->pi_RangeInfo.ri_Right = 2500;
    ASSERT_EQ(ApplyEffectDestructive(view, kFxReverse, 0, 0, 0, nullptr), 1);
    const std::string made = dir_ + "view_FX.wav", mark = dir_ + ".view_FX.wav.rxview";
    ASSERT_TRUE(fs::exists(made));
    ASSERT_TRUE(fs::exists(mark));
    EXPECT_TRUE(periphery::IsMarkedMadeForViewEdits(made));
    ProjektInfo* fx = nullptr;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects); o;
         o = ListNextAs(o))
      if (o->ple_PI != wave) fx = o->ple_PI;
    ASSERT_NE(fx, nullptr);
    ProjektInfo* arr = nullptr;
    if (c.played) {
      arr = Arr();
      AddObject(arr, fx, 0, 1500, 0);
    }
    if (c.saved != 0) {
      // The program writes a new file's header when it makes it: the file
      // counts as one of its own.
      fx->pi_HasFile = 1;
      if (c.saved == 1) {
        ASSERT_EQ(projectfile::SaveVipProjekt(arr, false, 0), arr);
      } else {
        ASSERT_EQ(projectfile::WriteProjektFile(arr, dir_ + "arr/kept.VIP", false, 0, nullptr), 1);
      }
      // Saved with it: a kill from here on leaves the file to the user.
      EXPECT_FALSE(fs::exists(mark));
      (void)periphery::RemoveKilledSaveLeftovers(viewed);
      EXPECT_TRUE(fs::exists(made));
    }
    ASSERT_EQ(CloseProjekt(view, 0), 1);
    EXPECT_EQ(fs::exists(made), c.kept);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_FALSE(periphery::IsMarkedMadeForViewEdits(made));
    (void)periphery::RemoveKilledSaveLeftovers(viewed);
    EXPECT_EQ(fs::exists(made), c.kept);
    if (arr != nullptr) DeleteProjekt(arr);
    if (IsValidPhysicalPI(fx)) {
      DeleteProjekt(fx);
    }
    if (IsValidPhysicalPI(wave)) DeleteProjekt(wave);
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "arr");
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A disk that fills up while an apply writes: either the apply ends with 0
// and everything is as it was (no step, no file, the object where it was),
// or it ends with 1 and its step brings the bytes back; never a result
// kept after the user was told it was taken back.
TEST_F(FxApplyTest, AFullDiskHalfWayEitherTakesTheApplyBackOrKeepsItWhole) {
  struct Case {
    const char* name;
    bool object;
    bool fxSource;
  };
  const Case cases[] = {{"wave range", false, false}, {"object into a new file", true, false},
                        {"object appended to its FX file", true, true}};
  for (const Case& c : cases) {
    for (int passing : {0, 1, 2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << c.name << ", writes before the fault " << passing);
      ProjektInfo* src = DiskWave(c.fxSource ? "full_FX.wav" : "full.wav", 200000, 16, true);
      ASSERT_TRUE(WriteAllPagesForProjekt(src));
      const std::vector<double> before = ReadValues(GetProjektSample(src, 0));
      PlayListEntry* o = nullptr;
      ProjektInfo* target = TargetOf(src, c.object, 1000, 150000, &o);
      const int arrSteps = target->pi_UndoCount;
      const size_t asked = Messages().size();
      int r;
      {
        platform::ScopedWriteFault full(passing);
        r = ApplyEffectDestructive(target, kFxReverse, 0, 0, 0, o);
      }
      const std::vector<std::string> told = Messages();
      const bool toldTakenBack = std::find(told.begin() + asked, told.end(), kWriteFailedText) != told.end();
      if (r == 0) {
        EXPECT_EQ(src->pi_Length, 200000);
        EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), before);
        EXPECT_EQ(src->pi_WaveUndoCount, 0);
        EXPECT_EQ(target->pi_UndoCount, arrSteps);
        EXPECT_EQ(FxFiles().size(), c.fxSource ? 1u : 0u);
        if (o != nullptr) {
          EXPECT_EQ(o->ple_PI, src);
          EXPECT_EQ(o->ple_SourceOffset, 1000);
        }
      } else {
        EXPECT_FALSE(toldTakenBack);
        if (!c.object) {
          EXPECT_EQ(UndoRangeStep(src), 1);
          EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), before);
        }
      }
      CloseAllProjekte(0);
      for (const std::string& f : FxFiles()) fs::remove(f);
    }
  }
}

// Normalising material without a peak (silence, or an overview still being
// built) would change nothing: the apply says so and takes no step.
TEST_F(FxApplyTest, NormalisingWithoutAPeakIsRefusedBeforeAnyStep) {
  struct Case {
    const char* name;
    bool object;
    bool building;  // non-silent material whose overview is being built
  };
  for (const Case c : {Case{"silent wave", false, false}, Case{"wave with its overview building", false, true},
                       Case{"silent object", true, false}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* src = DiskWave("quiet.wav", 5000);
    if (!c.building) WriteValues(GetProjektSample(src, 0), std::vector<double>(5000, 0.0));
    BuildAllPeaks(src, 0, 5000, nullptr);
    if (c.building) src->pi_Flags |= kPiOverviewInvalid;
    const std::vector<double> before = ReadValues(GetProjektSample(src, 0));
    PlayListEntry* o = nullptr;
    ProjektInfo* target = TargetOf(src, c.object, 1000, 2000, &o);
    const int arrSteps = target->pi_UndoCount;
    const size_t asked = Messages().size();
    EXPECT_EQ(ApplyEffectDestructive(target, kFxNormalise, 1, 0, 0, o), 0);
    ASSERT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), kOnlyZerosText);
    EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), before);
    EXPECT_EQ(src->pi_WaveUndoCount, 0);
    EXPECT_EQ(target->pi_UndoCount, arrSteps);
    EXPECT_TRUE(FxFiles().empty());
    if (o != nullptr) {
      EXPECT_EQ(o->ple_PI, src);
    }
    CloseAllProjekte(0);
  }
}

// The peak measured for the stored target is the one every piece is
// normalised against: two objects keep their balance, and the peak of a
// wave range is found the same way whether the range is marked or the
// whole project.
TEST_F(FxApplyTest, NormalisedObjectsShareOneGainFromTheLoudestOfThem) {
  const NormaliseSettings stored = GetNormaliseSettings();
  GetNormaliseSettings().eachPartSeparately = false;
  GetNormaliseSettings().targetPercent = 100.0 * 8000 * 2 / 32767;  // gain exactly 2 for the peak 8000
  auto source = [&](const char* name, double peak) {
    ProjektInfo* p = DiskWave(name, 4000);
    std::vector<double> v(4000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 ? -1 : 1) * std::fmod(i * 37.0, peak);
    v[1500] = peak;
    WriteValues(GetProjektSample(p, 0), v);
    BuildAllPeaks(p, 0, 4000, nullptr);
    return p;
  };
  ProjektInfo* quiet = source("quiet.wav", 4000);
  ProjektInfo* loud = source("loud.wav", 8000);
  const std::vector<double> q = ReadValues(GetProjektSample(quiet, 0)), l = ReadValues(GetProjektSample(loud, 0));
  ProjektInfo* arr = Arr();
  PlayListEntry* a = AddObject(arr, quiet, 0, 3000, 1000);
  PlayListEntry* b = AddObject(arr, loud, 10000, 13000, 1000);
  ASSERT_EQ(ApplyEffectDestructive(arr, kFxNormalise, 1, 0, 0, nullptr), 1);
  GetNormaliseSettings() = stored;
  ASSERT_NE(a->ple_PI, quiet);
  ASSERT_NE(b->ple_PI, loud);
  const std::vector<double> va = ObjectValues(a), vb = ObjectValues(b);
  ASSERT_EQ(va.size(), 3000u);
  ASSERT_EQ(vb.size(), 3000u);
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(va[i], 2 * q[1000 + i]) << i;
    ASSERT_EQ(vb[i], 2 * l[1000 + i]) << i;
  }
}

// A mono project has no channels to swap: refused before its undo step is
// taken, so that even a full disk (which the step would need) only brings
// the mono message.
TEST_F(FxApplyTest, SwappingMonoMaterialIsRefusedBeforeItsStep) {
  for (bool object : {false, true}) {
    SCOPED_TRACE(object ? "object" : "wave");
    ProjektInfo* src = DiskWave("mono.wav", 3000);
    const std::vector<double> before = ReadValues(GetProjektSample(src, 0));
    if (object) GetFxOptionWords().undoFunctionFlags = 0;  // the swap would work inside the source
    PlayListEntry* o = nullptr;
    ProjektInfo* target = TargetOf(src, object, 500, 1000, &o);
    const int arrSteps = target->pi_UndoCount;
    const size_t asked = Messages().size();
    {
      platform::ScopedWriteFault full(0);
      EXPECT_EQ(ApplyEffectDestructive(target, kFxSwapChannels, 0, 0, 0, o), 0);
    }
    ASSERT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), kSwapMonoText);
    EXPECT_EQ(ReadValues(GetProjektSample(src, 0)), before);
    EXPECT_EQ(src->pi_WaveUndoCount, 0);
    EXPECT_EQ(target->pi_UndoCount, arrSteps);
    CloseAllProjekte(0);
    GetFxOptionWords() = FxOptionWords{};
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Undo, redo and undo again after every kind that runs on a wave range, at
// the ends and over one frame: the values each time as they were.
TEST_F(FxApplyTest, EveryKindUndoesRedoesAndUndoesAgainToTheSameValues) {
  struct Range {
    int64_t left, right;
  };
  for (bool stereo : {false, true}) {
    for (int kind : {kFxDcOffset, kFxSwapChannels, kFxReverse, kFxNormalise, kFxChain}) {
      if (kind == kFxSwapChannels && !stereo) continue;
      for (const Range r : {Range{0, 1}, Range{4999, 5000}, Range{0, 5000}, Range{1234, 3999}}) {
        SCOPED_TRACE(testing::Message() << (stereo ? "stereo" : "mono") << " kind " << kind << " " << r.left << ".."
                                        << r.right);
        ProjektInfo* p = DiskWave("round.wav", 5000, 16, stereo);
        if (kind == kFxDcOffset) {
          std::vector<double> v = ReadValues(GetProjektSample(p, 0));
          for (double& x : v) x = std::fmod(x, 300.0) + 2000.0;
          WriteValues(GetProjektSample(p, 0), v);
          BuildAllPeaks(p, 0, 5000, nullptr);
        }
        p->pi_RangeInfo.ri_Left = r.left;
        p->pi_RangeInfo.ri_Right = r.right;
        const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
        ASSERT_EQ(ApplyEffectDestructive(p, kind, 0, kind == kFxChain ? kEqId : 0, 0, nullptr), 1);
        const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
        if (r.right - r.left > 1 || kind == kFxChain || kind == kFxSwapChannels) {
          EXPECT_NE(after, before);
        }
        ASSERT_EQ(p->pi_WaveUndoCount, 1);
        EXPECT_EQ(UndoRangeStep(p), 1);
        EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
        EXPECT_EQ(RedoRangeStep(p), 1);
        EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), after);
        EXPECT_EQ(UndoRangeStep(p), 1);
        EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
        EXPECT_EQ(p->pi_Length, 5000);
        CloseAllProjekte(0);
        fs::remove(dir_ + "round.wav");
      }
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// An open FX project of the name the next result would get, that cannot
// take it (written-protected, or of another format), is never made anew
// over its file.
TEST_F(FxApplyTest, AnOpenFxProjectThatCannotTakeTheResultIsNeverMadeAnew) {
  struct Case {
    const char* name;
    bool dated;
  };
  SetFxClock(FixedClock);
  for (const Case c : {Case{"dated", true}, Case{"plain", false}}) {
    SCOPED_TRACE(c.name);
    GetFxFileNameSettings().dated = c.dated;
    ProjektInfo* src = DiskWave("keep.wav", 8000);
    ProjektInfo* arr = Arr();
    PlayListEntry* first = AddObject(arr, src, 0, 2000, 0);
    ASSERT_EQ(ApplyEffectDestructive(arr, kFxReverse, 0, 0, 0, first), 1);
    ProjektInfo* fx = first->ple_PI;
    ASSERT_NE(fx, src);
    const std::string path = std::string(fx->pi_Folder) + fx->pi_Name;
    const std::vector<double> kept = ReadValues(GetProjektSample(fx, 0));
    fx->pi_Flags |= kPiNoWrite;
    PlayListEntry* second = AddObject(arr, src, 5000, 6000, 3000);
    ApplyEffectDestructive(arr, kFxReverse, 0, 0, 0, second);
    EXPECT_NE(second->ple_PI, fx);
    EXPECT_EQ(first->ple_PI, fx);
    EXPECT_EQ(fx->pi_Length, 2000);
    EXPECT_EQ(ReadValues(GetProjektSample(fx, 0)), kept);
    int open = 0;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p))
      if (std::string(p->pi_Folder) + p->pi_Name == path) ++open;
    EXPECT_EQ(open, 1);
    CloseAllProjekte(0);
    for (const std::string& f : FxFiles()) fs::remove(f);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The result is appended to an "_FX" source only while its drive has room
// for it (and 102400 bytes more); otherwise a new file is made.
TEST_F(FxApplyTest, AnFxSourceWithoutRoomForTheResultGetsANewFile) {
  for (int64_t free : {int64_t{-1}, int64_t{10000000}, int64_t{50000}}) {
    SCOPED_TRACE(free);
    SetFreeBytesProbe([free](const std::string&) { return free; });
    ProjektInfo* src = DiskWave("room_FX.wav", 6000);
    ProjektInfo* arr = Arr();
    PlayListEntry* o = AddObject(arr, src, 0, 3000, 1000);
    const int r = ApplyEffectDestructive(arr, kFxReverse, 0, 0, 0, o);
    SetFreeBytesProbe(nullptr);
    ASSERT_EQ(r, 1);
    const bool appended = free != 50000;
    EXPECT_EQ(o->ple_PI == src, appended);
    EXPECT_EQ(src->pi_Length, appended ? 9000 : 6000);
    CloseAllProjekte(0);
    for (const std::string& f : FxFiles()) fs::remove(f);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The options' result modes: 0 changes the material; 1 and 2 leave it and
// put the result into a new effect file beside it (2 under the next free
// number) at the width asked for, for a wave project's range and for an
// object that would otherwise be processed inside its source (24-bit
// results are held as 32-bit float like all 24-bit material). The DC
// offset of biased material is removed, in whichever file it lands.
TEST_F(FxApplyTest, ResultModesPutTheResultIntoANewFileAtTheChosenWidth) {
  struct Case {
    const char* name;
    int mode, bits;
    bool object;
    const char* file;  // null: the material itself changes
    int fileBits;
  } cases[] = {
      {"in place", 0, 0, false, nullptr, 16},
      {"new file", 1, 0, false, "src_FX.wav", 16},
      {"numbered, 24 bits", 2, 24, false, "src_FX001.wav", 32},
      {"new file, float", 1, 32, false, "src_FX.wav", 32},
      {"object in place", 0, 0, true, nullptr, 16},
      {"object, new file, 24 bits", 1, 24, true, "src_FX.wav", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetFxOptionWords().undoFunctionFlags = 0;  // objects are processed in their source unless asked
    GetFxOptionWords().resultMode = c.mode;
    GetFxOptionWords().resultBits = c.bits;
    GetFxFileNameSettings().numbered = c.mode == 2;
    ProjektInfo* src = DiskWave("src.wav", 6000);
    std::vector<double> biased = ReadValues(GetProjektSample(src, 0));
    for (double& v : biased) v = std::fmod(v, 200.0) + 1000.0;
    WriteValues(GetProjektSample(src, 0), biased);
    PlayListEntry* o = nullptr;
    ProjektInfo* target = TargetOf(src, c.object, 1000, 2000, &o);
    ASSERT_EQ(ApplyEffectDestructive(target, kFxDcOffset, 1, 0, 0, o), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(src, 0));
    // The mean of [at, at + 2000) in 16-bit steps.
    auto mean = [](const std::vector<double>& v, int64_t at, double fullScale) {
      double sum = 0;
      for (int64_t i = 0; i < 2000; ++i) sum += v[static_cast<size_t>(at + i)];
      return sum / 2000 / fullScale * 32768.0;
    };
    if (c.file == nullptr) {
      EXPECT_TRUE(FxFiles().empty());
      EXPECT_LT(std::fabs(mean(after, 1000, 32768.0)), 1.0);
    } else {
      EXPECT_EQ(after, biased) << "the material keeps its audio";
      ASSERT_EQ(FxFiles().size(), 1u);
      EXPECT_EQ(fs::path(FxFiles()[0]).filename().string(), c.file);
      ProjektInfo* fx = c.object ? o->ple_PI : FindProjekt(c.file, 1, 0, dir_.c_str());
      ASSERT_NE(fx, nullptr);
      ASSERT_NE(fx, src);
      SampleInfo* s = GetProjektSample(fx, 0);
      EXPECT_EQ(s->si_Bits, c.fileBits);
      EXPECT_EQ(fx->pi_Length, 2000);
      const double fullScale = c.fileBits == 32 ? 1.0 : 32768.0;
      const std::vector<double> made = ReadValues(s);
      EXPECT_LT(std::fabs(mean(made, 0, fullScale)), 1.0);
      double peak = 0;
      for (double v : made) peak = std::max(peak, std::fabs(v) / fullScale * 32768.0);
      EXPECT_GT(peak, 50.0) << "the material itself, not silence";
      EXPECT_LT(peak, 400.0);
    }
    CloseAllProjekte(0);
    for (const std::string& f : FxFiles()) fs::remove(f);
  }
}

}  // namespace
}  // namespace rx
