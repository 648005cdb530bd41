// The mix records of an arrangement: what a new arrangement starts with,
// what a project read from its file may hold and must not use, the track
// mix clipboard, and the object EQ and dynamics records that exist only
// while they differ from their defaults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/compute/dynamics_state.h"
#include "effects/chains/chain_core.h"
#include "effects/services/project_chains.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/tests/test_effects.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/mix_chains.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/playback_globals.h"
#include "engine/storage/systembase.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "engine/mixing/mixer_services.h"
#include "effects/compute/distortion_curve.h"

namespace rx {
namespace {

using projecttest::ProjectTest;

// A word that no allocator of this process handed out: what a record read
// from a file holds where its writer kept an address.
void* const kForeignAddress = reinterpret_cast<void*>(uintptr_t{0xDEADBEE0});

// Base fixture for these tests. It changes process-wide state, so whatever SetUp installs has to
// be undone in TearDown, or the next test would start with it.
class MixStateTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // Taken before the curve builder goes in, so that what TearDown puts back is the environment
    // without it. Swapping these two lines would carry the builder into later tests.
    saved_ = CurrentDynamicsEnvironment();
    InstallDistortionCurveBuilder();
  }
  void TearDown() override {
    // The clipboard does not belong to a project, so it has to be emptied by hand. The clipboard
    // test expects its first paste to find nothing and would otherwise depend on the order of the
    // tests.
    FreeMixClipboards();
    ProjectTest::TearDown();
    // Comes after the base class has torn down, so the environment the test's records were made
    // under is still in place while its projects go away.
    SetDynamicsEnvironment(saved_);
  }
  DynamicsEnvironment saved_;
};

// ---- a new arrangement ---------------------------------------------------------------

TEST_F(MixStateTest, NewArrangementTakesTheTrackAndMasterDefaults) {
  // The second argument is the number of tracks. Tests that pair each track with a row of a table
  // rely on it.
  ProjektInfo* a = Arrangement("defaults", 3);
  ASSERT_NE(a, nullptr);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    const TrackMixSettings& m = t->si_MixSettings;
    EXPECT_EQ(m.flags, 0x40u);
    // The room size is held twice, as a double in reverbParams[0] and as a float in
    // reverb.roomSize. Both must start at 20.
    EXPECT_EQ(m.reverbParams[0], 20.0);
    EXPECT_EQ(m.reverbParams[1], 1500.0);
    EXPECT_EQ(m.reverbParams[2], 0.75);
    EXPECT_EQ(m.reverb.roomSize, 20.0f);
    EXPECT_EQ(m.auxSends, nullptr);
    EXPECT_EQ(m.dynamics.Gain, 0.0f);
  }
  const MasterMixState* m = GetMasterMixState(a, 0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->suggestedPrePlugin, 13);
  EXPECT_EQ(m->suggestedPostPlugin, 3);
  EXPECT_EQ(m->flags & 0x400000u, 0x400000u);
  EXPECT_EQ(m->volumeFactor[0], 1.0f);
  EXPECT_EQ(m->volumeFactor[1], 1.0f);
  // The master EQ's bands: 100 Hz low shelf, 1000 Hz, 10000 Hz high shelf, 5000 Hz.
  const float frequencies[] = {100.0f, 1000.0f, 10000.0f, 5000.0f};
  const int32_t types[] = {1, 0, 2, 0};
  // The words of a band are raw 32-bit cells. w[1] holds the bits of a float and is copied out
  // with memcpy, because converting the cell as a number would turn the stored 0x42C80000 into
  // about 1.1 billion instead of 100.0. w[3] is a plain integer and is compared directly.
  for (int i = 0; i < 4; ++i) {
    float f;
    std::memcpy(&f, &m->eq[i].w[1], sizeof f);
    EXPECT_EQ(f, frequencies[i]) << i;
    EXPECT_EQ(m->eq[i].w[3], types[i]) << i;
  }
  // The standard dynamics: attack 50, release 150, threshold -10, ratio 1, gate -100, distDB -20, type 1.
  const float floats[] = {50.0f, 150.0f, -10.0f, 1.0f, -100.0f};
  // Only the first five parameters are float bits. The three after them are integers and are
  // checked without the copy; params[5], which the list above leaves out, starts at 0.
  for (int i = 0; i < 5; ++i) {
    float v;
    std::memcpy(&v, &m->dynamics.params[i], sizeof v);
    EXPECT_EQ(v, floats[i]) << i;
  }
  EXPECT_EQ(m->dynamics.params[5], 0);
  EXPECT_EQ(m->dynamics.params[6], -20);
  EXPECT_EQ(m->dynamics.params[7], 1);
}

// Bit 0 of the master's flags is derived from si_Channels of the first track: 2 channels set it, 1
// channel clears it. The second track keeps its own channel count throughout and has no say.
TEST_F(MixStateTest, StereoFlagFollowsTheFirstTracksChannels) {
  ProjektInfo* a = Arrangement("stereo", 2);
  ASSERT_NE(a, nullptr);
  SampleInfo* first = ListFirstAs<SampleInfo>(&a->pi_Samples);
  struct Case {
    int32_t channels;
    uint32_t flag;
  };
  for (const Case c : {Case{2, 0x1u}, Case{1, 0u}}) {
    first->si_Channels = c.channels;
    // The stale 0x20 shows that the defaults assign the whole flag word instead of adding bits to
    // it: after the call a stereo arrangement holds exactly 0x400001 and a mono one exactly
    // 0x400000.
    GetMasterMixState(a, 0, 0)->flags = 0x20;  // whatever was there goes
    ApplyProjectMixDefaults(a);
    EXPECT_EQ(GetMasterMixState(a, 0, 0)->flags, 0x400000u | c.flag) << c.channels;
  }
  // A wave project has no mix to give defaults to.
  ProjektInfo* wave = Wave("w", 100);
  ApplyProjectMixDefaults(wave);
  // The look-up with false creates nothing, so null here also proves that the call before it made
  // no master state for the wave project.
  EXPECT_EQ(GetMasterMixState(wave, false), nullptr);
}

TEST_F(MixStateTest, OutputMixStateOnlyForTheMastersOutputAndNeverMade) {
  ProjektInfo* a = Arrangement("out", 2);
  ASSERT_NE(a, nullptr);
  // A null project is answered with null, so a caller may ask before it has a project.
  EXPECT_EQ(GetOutputMixState(nullptr, 0), nullptr);
  EXPECT_EQ(GetOutputMixState(a, 0), GetMasterMixState(a, 0, 0)) << "one unit serves every output";
  // A unit per output pair: the master plays on the default device only.
  const int32_t device = GetProgramDefaults().playDevice;
  // In this mode the output number is compared with the default play device. With device 3, output
  // 3 gets the master's state and output 2 gets null.
  Playback().outputUnitMode.store(1);
  GetProgramDefaults().playDevice = 3;
  EXPECT_EQ(GetOutputMixState(a, 3), GetMasterMixState(a, 0, 0));
  EXPECT_EQ(GetOutputMixState(a, 2), nullptr);
  // Both globals are put back by hand. Only EXPECTs stand between the change and this line, so a
  // failed check still gets here.
  Playback().outputUnitMode.store(0);
  GetProgramDefaults().playDevice = device;
  // The mode is back to 0 before the state is freed. With one unit per output, asking for output 0
  // could give null merely because the device differs, and the next check would prove nothing.
  FreeProjectMixState(a);
  EXPECT_EQ(GetOutputMixState(a, 0), nullptr);
  EXPECT_EQ(GetMasterMixState(a, false), nullptr) << "the look-up made none";
}

// ---- after a project is read -----------------------------------------------------------

TEST_F(MixStateTest, ReinitDropsForeignWordsAndMakesWorkingBuffers) {
  ProjektInfo* a = Arrangement("reinit", 2);
  ASSERT_NE(a, nullptr);
  std::vector<SampleInfo*> surroundEqs;
  // The hook's lambda captures nothing, so it reaches the test's vector through this static
  // pointer. It is cleared at the end because the vector dies with the test.
  static std::vector<SampleInfo*>* seen = nullptr;
  seen = &surroundEqs;
  const SurroundPannerHooks savedHooks = GetSurroundPannerHooks();
  // Starts from a copy of the installed hooks, so that one entry is replaced and the others keep
  // working during the test.
  SurroundPannerHooks hooks = savedHooks;
  hooks.resetTrackEq = [](ProjektInfo*, SampleInfo* t) { seen->push_back(t); };
  SetSurroundPannerHooks(hooks);

  struct Case {
    bool echoOn;
    bool surround;
    int32_t distortion;
  };
  // Row 0 belongs to the first track and row 1 to the second. Both loops below walk the list in
  // the same order and must keep the index in step with it.
  const Case cases[] = {{true, true, 40}, {false, false, 0}};
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    TrackMixSettings& m = t->si_MixSettings;
    m.echo.flags = cases[i].echoOn ? kEchoOn : 0;
    m.echo.buffer = kForeignAddress;
    // Sizes are filled in next to the foreign addresses so that the record looks like one with
    // live buffers. Code that believed the pair would reuse or free memory at 0xDEADBEE0.
    m.echo.bufferBytes = 4096;
    m.reverb.buffer = static_cast<float*>(kForeignAddress);
    m.reverb.bufferLength = 100;
    m.dynamics.distortionTable = kForeignAddress;
    m.dynamics.Distortion = cases[i].distortion;
    t->si_MixFlags = cases[i].surround ? 0x10000u : 0u;
  }
  GetMasterMixState(a, 0, 0)->dxChain = static_cast<PluginSlotTable*>(kForeignAddress);

  // The pointers must be overwritten here and not freed: nothing in this process allocated them.
  // Only after that may new buffers be made from the settings that remain.
  ReinitProjectRealtimeStates(a, 0);

  i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    SCOPED_TRACE(i);
    TrackMixSettings& m = t->si_MixSettings;
    EXPECT_NE(m.echo.buffer, kForeignAddress);
    EXPECT_NE(static_cast<void*>(m.reverb.buffer), kForeignAddress);
    EXPECT_NE(m.dynamics.distortionTable, kForeignAddress);
    if (cases[i].echoOn) {
      ASSERT_NE(m.echo.buffer, nullptr);
      ASSERT_GT(m.echo.bufferBytes, 0);
      // The buffer is ours and silent: its last byte is there and zero.
      EXPECT_EQ(static_cast<const uint8_t*>(m.echo.buffer)[m.echo.bufferBytes - 1], 0);
      // The echo switch governs the reverb buffer too. The first track gets both buffers and the
      // second gets neither, although both records came in with sizes.
      ASSERT_NE(m.reverb.buffer, nullptr);
      EXPECT_EQ(m.reverb.buffer[m.reverb.bufferLength - 1], 0.0f);
    } else {
      EXPECT_EQ(m.echo.buffer, nullptr);
      EXPECT_EQ(m.echo.bufferBytes, 0);
      EXPECT_EQ(m.reverb.buffer, nullptr);
    }
    // A distortion gets a curve of its own; none without one.
    if (cases[i].distortion != 0) {
      // One reference means that the track is the sole holder of its curve. The amount of 40
      // survived the load and the curve is built from it anew.
      ASSERT_NE(m.dynamics.distortionTable, nullptr);
      EXPECT_EQ(DistortionCurveReferences(m.dynamics.distortionTable), 1);
    } else {
      EXPECT_EQ(m.dynamics.distortionTable, nullptr);
    }
  }
  // The master's plug-in table is simply dropped. Unlike the echo buffers and the curve, it is not
  // made again by this call.
  EXPECT_EQ(GetMasterMixState(a, 0, 0)->dxChain, nullptr);
  ASSERT_EQ(surroundEqs.size(), 1u) << "only the surround track's EQ is designed";
  EXPECT_EQ(surroundEqs[0], ListFirstAs<SampleInfo>(&a->pi_Samples));
  SetSurroundPannerHooks(savedHooks);
  seen = nullptr;
}

// The delay/reverb record of a track read from its file: the writer's
// buffer address stays out, the echo plays from buffers made at the load.
TEST_F(MixStateTest, LoadedTrackEchoPlaysFromFreshBuffers) {
  using namespace projectfile;
  // The project is put together in memory, saved and read back, so the foreign address takes the
  // same way into the record as it would from a real file.
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kVirtual;
  d.header.SetI32(ProjectFileHeader::kTracks, 2);
  d.header.SetI32(ProjectFileHeader::kRate, 48000);
  d.tracks.resize(2);
  for (auto& t : d.tracks) t.trci.SetDefaults();
  // Delay 100 ms, feedback 16000, mode 1, a buffer of 9600 bytes at the
  // writer's address, wet and dry full, echo on.
  float delay = 100.0f;
  // The delay is stored as float bits inside an array of integers, hence the copy. Writing the
  // integer 100 into that cell would be read back as a float close to zero.
  int32_t delayWord;
  std::memcpy(&delayWord, &delay, sizeof delayWord);
  // Word 6 carries the same value as kForeignAddress, so a reader that took the record over as it
  // stands would be caught by the comparison below. The eleven words make a chunk of 44 bytes.
  const int32_t teco[11] = {100, 9600, 16000, 1, 9600, 12, static_cast<int32_t>(0xDEADBEE0u), delayWord,
                            32767, 32767, 0x400};
  std::string data(sizeof teco, '\0');
  for (size_t i = 0; i < 11; ++i) PutU32(reinterpret_cast<uint8_t*>(&data[i * 4]), static_cast<uint32_t>(teco[i]));
  RiffWriter w;
  w.Chunk("teco", data.data(), data.size());
  // Track 1 gets no such chunk and serves as the control: its echo must stay without a buffer
  // after the same load.
  d.tracks[0].chunks.push_back(w.Take());
  const std::string path = Folder() + "echo.VIP";
  ASSERT_TRUE(SaveProjectFile(path, d));
  uint32_t opt = 0;
  ProjektInfo* p = ReadProjektFile(path, false, nullptr, 0, -1, &opt);
  ASSERT_NE(p, nullptr);
  const TrackMixSettings& m = GetTrackByIndex(p, 0)->si_MixSettings;
  EXPECT_EQ(m.echo.feedback, 16000);
  EXPECT_EQ(m.echo.delayMs, 100.0f);
  EXPECT_EQ(m.echo.flags & kEchoOn, kEchoOn);
  ASSERT_NE(m.echo.buffer, nullptr);
  EXPECT_NE(m.echo.buffer, kForeignAddress);
  // 100 ms at 48000 Hz, two channels: the ring was sized here, not by the writer.
  EXPECT_EQ(m.echo.delaySamples, 9600);
  // The sample count checked above comes from 48000 * 0.1 = 4800 for each channel, times two
  // channels. The buffer's byte size is a separate matter and only has to be positive here; its
  // last byte is then read to show that the whole length is there.
  EXPECT_GT(m.echo.bufferBytes, 0);
  EXPECT_EQ(static_cast<const uint8_t*>(m.echo.buffer)[m.echo.bufferBytes - 1], 0);
  const TrackMixSettings& other = GetTrackByIndex(p, 1)->si_MixSettings;
  EXPECT_EQ(other.echo.buffer, nullptr) << "a track without echo gets no buffer";
  // This project came from ReadProjektFile and not from the fixture's helpers, so the test
  // releases it itself.
  ReleaseProjektFileState(p);
}

// ---- freeing -------------------------------------------------------------------------------

TEST_F(MixStateTest, FreeTrackMixResourcesTwiceFreesOnce) {
  ProjektInfo* a = Arrangement("free", 1);
  ASSERT_NE(a, nullptr);
  SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples);
  TrackMixSettings& m = t->si_MixSettings;
  // The baseline is taken before the curve exists. Finding the same total at the end means that
  // the curve was freed and that the repeated calls did not count it off again.
  const int64_t curves = MemTypeTotal(mem::kDistortion);
  m.echo.flags = kEchoOn;
  ASSERT_EQ(SetupEchoBuffers(a, &m.echo, &m.reverb, 0.3f, 0), 1);
  // The amount has to be set before SetupDynamicsState, which makes a curve only for a distortion
  // other than zero.
  m.dynamics.Distortion = 30;
  SetupDynamicsState(&m.dynamics, 2, 44100, 0);
  ASSERT_NE(m.dynamics.distortionTable, nullptr);
  ASSERT_NE(GetTrackMixExtension(t, 1), nullptr);
  struct Case {
    uint32_t flags;
    bool extensionGone;
  };
  // 0x2000 frees the buffers and the curve but leaves the extension, while 0x10040000 takes the
  // extension as well. The last row repeats the full free on a record that is already empty: each
  // pointer must have been nulled when it was freed, or this call would free it twice.
  for (const Case c : {Case{0x2000, false}, Case{0x10040000, true}, Case{0x10040000, true}}) {
    FreeTrackMixResources(t, c.flags);
    EXPECT_EQ(m.echo.buffer, nullptr);
    EXPECT_EQ(m.reverb.buffer, nullptr);
    EXPECT_EQ(m.dynamics.distortionTable, nullptr);
    EXPECT_EQ(m.extension == nullptr, c.extensionGone) << std::hex << c.flags;
  }
  EXPECT_EQ(MemTypeTotal(mem::kDistortion), curves);
}

// ---- the track mix clipboard -----------------------------------------------------------

TEST_F(MixStateTest, ClipboardCarriesSettingsAndKeepsTheTargetsSends) {
  ProjektInfo* a = Arrangement("clip", 2);
  ASSERT_NE(a, nullptr);
  SampleInfo* src = GetTrackByIndex(a, 0);
  SampleInfo* dst = GetTrackByIndex(a, 1);
  EXPECT_EQ(PasteTrackMixFromClipboard(a, dst), 0) << "an empty clipboard";
  src->si_MixSettings.eq.bands[1].gain = 4.5f;
  src->si_MixSettings.echo.flags = kEchoOn;
  // The source needs live buffers of its own. Without them the check that the target's buffer is a
  // different one would show nothing.
  ASSERT_EQ(SetupEchoBuffers(a, &src->si_MixSettings.echo, &src->si_MixSettings.reverb, 0.3f, 0), 1);
  CopyTrackMixToClipboard(a, src);
  src->si_MixSettings.eq.bands[1].gain = -2.0f;  // later edits stay out of the clipboard
  // The result tells three cases apart: 0 for an empty clipboard, 1 for a filled one without a
  // target track, and 2 when the settings were pasted.
  EXPECT_EQ(PasteTrackMixFromClipboard(a, nullptr), 1);
  int32_t ownSends[2 + 3] = {1, 0, 0, 0x2, 0};
  // A carrier for the send array, so that the target gets its sends through CopyAuxSends. The
  // resulting pointer is remembered because the paste must leave that very block in place, not one
  // with equal contents.
  TrackMixSettings made{};
  made.auxSends = ownSends;
  ASSERT_EQ(CopyAuxSends(&made, &dst->si_MixSettings), 1);
  void* sends = dst->si_MixSettings.auxSends;
  ASSERT_NE(sends, nullptr);
  EXPECT_EQ(PasteTrackMixFromClipboard(a, dst), 2);
  const TrackMixSettings& m = dst->si_MixSettings;
  EXPECT_EQ(m.eq.bands[1].gain, 4.5f);
  EXPECT_EQ(m.echo.flags & kEchoOn, kEchoOn);
  EXPECT_EQ(m.auxSends, sends) << "the target keeps its own sends";
  // The copied settings include the source's buffer pointer. If the paste kept it, two tracks
  // would write into one ring and both would later free it.
  EXPECT_NE(m.echo.buffer, src->si_MixSettings.echo.buffer);
  ASSERT_NE(m.echo.buffer, nullptr) << "its own echo buffers, made by the paste";
  // A second paste gives the same settings again.
  EXPECT_EQ(PasteTrackMixFromClipboard(a, dst), 2);
  // The second paste meets a target that already has echo buffers and settings, and the clipboard
  // is not used up by the first. The source is at -2.0 by now, so 4.5 can only come from the
  // clipboard.
  EXPECT_EQ(dst->si_MixSettings.eq.bands[1].gain, 4.5f);
}

TEST_F(MixStateTest, ResetTrackMixReturnsTheSlotsToTheirDefaults) {
  ProjektInfo* a = Arrangement("reset", 1);
  ASSERT_NE(a, nullptr);
  SampleInfo* t = GetTrackByIndex(a, 0);
  TrackMixSettings& m = t->si_MixSettings;
  // This and the lines below move each slot away from its default, so that a slot the reset
  // forgets shows up as a leftover value.
  m.flags = 0x800;
  m.eq.bands[0].gain = 6.0f;
  m.eq.outputGain = 3.0f;
  m.dynamics.Threshold = -30.0f;
  m.dynamics.ownerFlags = 0x440 | 0xC;
  m.dynamics.Distortion = 20;
  // Builds the curve for the amount of 20, so the reset has something to release and not just a
  // pointer that was null all along.
  SetupDynamicsState(&m.dynamics, 2, 44100, 0);
  m.echo.flags = kEchoOn;
  m.echo.feedback = 1;
  ASSERT_EQ(SetupEchoBuffers(a, &m.echo, &m.reverb, 0.3f, 0), 1);
  ResetTrackMix(a, t);
  // The whole word is replaced, so the 0x800 is gone. A reset track is not the same as a new one
  // in this respect: the tracks of a new arrangement start with 0x40.
  EXPECT_EQ(m.flags, 0x400000u) << "plug-ins off, EQ off";
  EXPECT_EQ(m.eq.bands[0].gain, 0.0f);
  EXPECT_EQ(m.eq.bands[0].frequency, 100.0f);
  EXPECT_EQ(m.eq.outputGain, 0.0f);
  EXPECT_EQ(m.dynamics.Threshold, -10.0f);
  EXPECT_EQ(m.dynamics.ownerFlags, 0);
  EXPECT_EQ(m.dynamics.distortionTable, nullptr);
  EXPECT_EQ(m.echo.feedback, 9830);
  EXPECT_EQ(m.echo.flags, 0u);
  // With the echo off, its buffer goes too. Resetting the settings alone would leave memory that
  // belongs to an echo nobody hears.
  EXPECT_EQ(m.echo.buffer, nullptr);
  EXPECT_EQ(m.reverb.damping, 0.75f);
}

// ---- object EQ and dynamics ----------------------------------------------------------------

class ObjectRecordsTest : public MixStateTest {
 protected:
  void SetUp() override {
    MixStateTest::SetUp();
    a_ = Arrangement("objects", 1);
    ASSERT_NE(a_, nullptr);
    for (auto& o : o_) {
      // The objects are not put into the arrangement, so it does not free them and TearDown has
      // to.
      o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
      ASSERT_NE(o, nullptr);
    }
  }
  void TearDown() override {
    // Goes first because an object may still hold a curve, which has to be released while the
    // project and the dynamics environment are in place.
    for (auto* o : o_) FreePlayListEntry(o, 0);
    MixStateTest::TearDown();
  }
  ProjektInfo* a_ = nullptr;
  // Two objects, since the comparisons and the shared curve need a second holder.
  PlayListEntry* o_[2] = {};
};

TEST_F(ObjectRecordsTest, EqMadeOnDemandAndReleasedOnlyWhenFlat) {
  EXPECT_EQ(GetOrCreateObjectEq(nullptr), nullptr);
  ChannelEq* eq = GetOrCreateObjectEq(o_[0]);
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(GetOrCreateObjectEq(o_[0]), eq) << "made once";
  EXPECT_EQ(eq->bands[2].frequency, 10000.0f);
  // The shared default is handed out afresh, whatever a reader did to it.
  auto* shared = const_cast<ChannelEq*>(GetObjectEqOrDefault(o_[1]));
  // Writes to the shared record on purpose. The next call has to set it up again before handing it
  // out, otherwise one careless reader would change the default for every object without an EQ.
  shared->bands[0].gain = 9.0f;
  EXPECT_EQ(GetObjectEqOrDefault(o_[1])->bands[0].gain, 0.0f);
  EXPECT_EQ(GetObjectEqOrDefault(o_[0]), eq);

  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(PlayListEntry*, ChannelEq*);
    bool kept;
  };
  // A record goes only when nothing about it matters. The output gain counts by magnitude: 0.00005
  // is within 0.0001 and is dropped, -0.0002 is beyond it and is kept. A band that was moved or
  // retyped keeps the record even at zero gain, since the user's setting would be lost with it.
  const Case cases[] = {
      {"flat", [](PlayListEntry*, ChannelEq*) {}, false},
      {"output gain 0.5 dB", [](PlayListEntry*, ChannelEq* e) { e->outputGain = 0.5f; }, true},
      {"output gain within 0.0001", [](PlayListEntry*, ChannelEq* e) { e->outputGain = 0.00005f; }, false},
      {"output gain just beyond 0.0001", [](PlayListEntry*, ChannelEq* e) { e->outputGain = -0.0002f; }, true},
      {"EQ switched on", [](PlayListEntry* o, ChannelEq*) { o->ple_Flags1 |= 0x400; }, true},
      {"a band heard", [](PlayListEntry*, ChannelEq* e) { e->bands[3].gain = -3.0f; }, true},
      {"a flat band moved", [](PlayListEntry*, ChannelEq* e) { e->bands[1].frequency = 2000.0f; }, true},
      {"a band of type 4", [](PlayListEntry*, ChannelEq* e) { e->bands[1].type = 4; }, true},
      {"the analyser fed",
       [](PlayListEntry*, ChannelEq* e) {
         // The cell is looked at as bits here, so the integer is copied in. Assigning 1 to a float
         // cell would store 0x3F800000, where the lowest bit is clear.
         const uint32_t bit = 1;
         std::memcpy(&e->sections[0].w[14], &bit, sizeof bit);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a flat EQ with the switch off. The row before may have kept its record
    // or released it, so it is fetched or made first and then set to its defaults; doing that
    // after the change would wipe the change out.
    o_[0]->ple_Flags1 = 0;
    ChannelEq* e = GetOrCreateObjectEq(o_[0]);
    ASSERT_NE(e, nullptr);
    InitChannelEq(e);
    c.change(o_[0], e);
    ReleaseObjectEqIfFlat(o_[0]);
    EXPECT_EQ(o_[0]->objectEq != nullptr, c.kept);
  }
  o_[0]->ple_Flags1 = 0;
}

TEST_F(ObjectRecordsTest, EqDiffersComparesEveryBandWord) {
  EXPECT_EQ(ObjectEqDiffers(o_[0], o_[1]), 0) << "neither has one";
  ASSERT_NE(GetOrCreateObjectEq(o_[0]), nullptr);
  EXPECT_EQ(ObjectEqDiffers(o_[0], o_[1]), 1) << "one has one";
  // The answer must not depend on which of the two objects lacks the record.
  EXPECT_EQ(ObjectEqDiffers(o_[1], o_[0]), 1);
  ASSERT_NE(GetOrCreateObjectEq(o_[1]), nullptr);
  EXPECT_EQ(ObjectEqDiffers(o_[0], o_[1]), 0);
  for (int word = 0; word < 4; ++word) {
    SCOPED_TRACE(word);
    // Puts the other words back, so each pass shows that a difference in one word alone is enough.
    InitChannelEq(o_[1]->objectEq);
    EqBand& b = o_[1]->objectEq->bands[3];
    if (word == 0) b.gain = 1.0f;
    if (word == 1) b.frequency = 5001.0f;
    if (word == 2) b.quality = 0.7f;
    if (word == 3) b.type = 3;
    EXPECT_EQ(ObjectEqDiffers(o_[0], o_[1]), 1);
  }
  // The filter sections are run-time words: not compared.
  InitChannelEq(o_[1]->objectEq);
  // If sections counted, two objects with the same settings could be taken for different ones
  // merely because one has been played.
  o_[1]->objectEq->sections[2].w[6] = 0.25f;
  EXPECT_EQ(ObjectEqDiffers(o_[0], o_[1]), 0);
}

TEST_F(ObjectRecordsTest, DynamicsByModeAndCurveReferences) {
  const DynamicsSettings standard = StandardDynamicsDefault();
  // Mode -1: the shared default, never stored; unknown modes nothing.
  DynamicsSettings* shared = GetOrCreateObjectDynamics(o_[0], -1, nullptr, a_);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(ObjectDynamicsDiffers(shared, &standard), 0);
  // Asking for the default leaves the object without a record, so just reading its settings does
  // not give it dynamics of its own.
  EXPECT_EQ(o_[0]->objectDynamics, nullptr);
  EXPECT_EQ(GetOrCreateObjectDynamics(o_[0], 0, nullptr, a_), nullptr);
  EXPECT_EQ(GetOrCreateObjectDynamics(o_[0], 3, nullptr, a_), nullptr);
  EXPECT_EQ(GetOrCreateObjectDynamics(nullptr, 1, nullptr, a_), nullptr);

  // Mode 1 from a source with a distortion: a curve of its own.
  DynamicsSettings source = standard;
  source.Distortion = 40;
  // Mode 1 takes the settings from the source but must not take this pointer. It builds a new
  // curve from the amount of 40, which makes it the mode for records whose addresses mean nothing
  // here.
  source.distortionTable = kForeignAddress;
  DynamicsSettings* own = GetOrCreateObjectDynamics(o_[0], 1, &source, a_);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(o_[0]->objectDynamics, own);
  // A record that exists is returned as it is. The source is not looked at then, so a null one
  // does not set the object back to the default.
  EXPECT_EQ(GetOrCreateObjectDynamics(o_[0], 1, nullptr, a_), own) << "made once";
  ASSERT_NE(own->distortionTable, nullptr);
  EXPECT_NE(own->distortionTable, kForeignAddress);
  EXPECT_EQ(DistortionCurveReferences(own->distortionTable), 1);

  // Mode 2 copies it and shares the curve.
  DynamicsSettings* copy = GetOrCreateObjectDynamics(o_[1], 2, own, a_);
  ASSERT_NE(copy, nullptr);
  // Mode 2 takes the table pointer over and adds a reference to it. Its source therefore has to
  // hold a live, counted curve, unlike the one given to mode 1.
  EXPECT_EQ(copy->distortionTable, own->distortionTable);
  EXPECT_EQ(DistortionCurveReferences(own->distortionTable), 2);
  EXPECT_EQ(ObjectDynamicsDiffers(own, copy), 0);

  // Taken while two records hold the curve. Releasing one lowers the count from 2 to 1 and frees
  // no memory; the table itself goes with the last reference.
  const int64_t curves = MemTypeTotal(mem::kDistortion);
  ReleaseDynamicsCurve(copy);
  EXPECT_EQ(copy->distortionTable, nullptr);
  EXPECT_EQ(DistortionCurveReferences(own->distortionTable), 1);
  EXPECT_EQ(MemTypeTotal(mem::kDistortion), curves) << "the other holder keeps the table";
  // Both calls accept null and do nothing, so callers need not check for a record first.
  AddDynamicsCurveRef(nullptr);
  ReleaseDynamicsCurve(nullptr);
}

TEST_F(ObjectRecordsTest, DynamicsDiffersOnSettingsNotOnRuntimeWords) {
  const DynamicsSettings standard = StandardDynamicsDefault();
  EXPECT_EQ(ObjectDynamicsDiffers(nullptr, nullptr), 0);
  EXPECT_EQ(ObjectDynamicsDiffers(&standard, nullptr), 1);
  EXPECT_EQ(ObjectDynamicsDiffers(nullptr, &standard), 1);
  struct Case {
    const char* name;
    void (*change)(DynamicsSettings*);
    int differs;
  };
  // The last two rows are the ones to mind. currentGain moves while playing, and ownerFlags is
  // left out as well, so a record can equal the default and still be switched on. Whoever releases
  // records has to look at the switches separately.
  const Case cases[] = {
      {"attack", [](DynamicsSettings* d) { d->Attack = 51.0f; }, 1},
      {"type", [](DynamicsSettings* d) { d->Type = 2; }, 1},
      {"distortion level", [](DynamicsSettings* d) { d->DistDB = -6; }, 1},
      {"output gain", [](DynamicsSettings* d) { d->Gain = 1.5f; }, 1},
      {"the detector's gain", [](DynamicsSettings* d) { d->currentGain = 0.5f; }, 0},
      {"the switches", [](DynamicsSettings* d) { d->ownerFlags = 0x400; }, 0},
  };
  for (const Case& c : cases) {
    DynamicsSettings d = standard;
    c.change(&d);
    EXPECT_EQ(ObjectDynamicsDiffers(&standard, &d), c.differs) << c.name;
  }
}

TEST_F(ObjectRecordsTest, DynamicsReleasedOnlyAtTheDefaultAndSwitchedOff) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t distortion;
    float threshold;
    bool kept;
    bool curveKept;
  };
  // The amount is back at 0 in each row by the time of the release, so it is bit 0x8 and not the
  // amount that keeps the curve. 0x400 keeps the record without a curve, since none was made for
  // an amount of 0, and 0x4 keeps neither.
  const Case cases[] = {
      {"the default", 0, 0, -10.0f, false, false},
      {"dynamics on", 0x400, 0, -10.0f, true, false},
      {"distortion on", 0x8, 30, -10.0f, true, true},
      // Its curve is not dropped as such, but the record equals the default.
      {"distortion with settings, off", 0x4, 30, -10.0f, false, false},
      {"a threshold of its own", 0, 0, -20.0f, true, false},
  };
  const int64_t curves = MemTypeTotal(mem::kDistortion);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynamicsSettings source = StandardDynamicsDefault();
    // The amount has to be in the source before the record is made, because the curve is built at
    // that moment.
    source.Distortion = c.distortion;
    DynamicsSettings* d = GetOrCreateObjectDynamics(o_[0], 1, &source, a_);
    ASSERT_NE(d, nullptr);
    d->ownerFlags = static_cast<int32_t>(c.flags);
    d->Threshold = c.threshold;
    // Back at the default settings but for the distortion amount, which
    // no longer counts once the distortion is off.
    if (c.distortion != 0) d->Distortion = 0;
    ReleaseObjectDynamicsIfDefault(o_[0]);
    EXPECT_EQ(o_[0]->objectDynamics != nullptr, c.kept);
    // A kept record has to be freed before the next row. Otherwise mode 1 would hand the old one
    // back and ignore the new source.
    if (o_[0]->objectDynamics != nullptr) {
      EXPECT_EQ(o_[0]->objectDynamics->distortionTable != nullptr, c.curveKept);
      FreeObjectDynamics(o_[0]);
    }
    // Holds for each row, whether the release dropped the curve or the free just above did.
    EXPECT_EQ(MemTypeTotal(mem::kDistortion), curves);
  }
}

// A copied object owns its records: freeing either leaves the other's.
TEST_F(ObjectRecordsTest, CopiedObjectOwnsItsEqAndDynamics) {
  ChannelEq* eq = GetOrCreateObjectEq(o_[0]);
  ASSERT_NE(eq, nullptr);
  eq->bands[2].gain = 3.0f;
  DynamicsSettings source = StandardDynamicsDefault();
  // Any amount but zero will do: it gives the object a curve, so that the copy has something to
  // share.
  source.Distortion = 25;
  DynamicsSettings* dyn = GetOrCreateObjectDynamics(o_[0], 1, &source, a_);
  ASSERT_NE(dyn, nullptr);
  PlayListEntry* copy = CopyObject(o_[0]);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->objectEq, nullptr);
  EXPECT_NE(copy->objectEq, eq);
  EXPECT_EQ(copy->objectEq->bands[2].gain, 3.0f);
  ASSERT_NE(copy->objectDynamics, nullptr);
  EXPECT_NE(copy->objectDynamics, dyn);
  // The settings are duplicated but the curve is not: the copy adds a reference to the same table,
  // which makes two.
  EXPECT_EQ(DistortionCurveReferences(dyn->distortionTable), 2);
  // The two objects hold different record pointers by now, so equality has to come from the
  // contents.
  EXPECT_TRUE(ObjectsEqual(o_[0], copy));
  copy->objectEq->bands[2].gain = 4.0f;
  EXPECT_FALSE(ObjectsEqual(o_[0], copy)) << "the EQ counts in the comparison";
  // Gives up the copy's reference only. The original's EQ still reads 3.0 afterwards, not the 4.0
  // set on the copy.
  FreePlayListEntry(copy, 0);
  EXPECT_EQ(DistortionCurveReferences(dyn->distortionTable), 1);
  EXPECT_EQ(o_[0]->objectEq->bands[2].gain, 3.0f);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// ---- chains as play starts and stops -----------------------------------------------------

class MixChainsTest : public MixStateTest {
 protected:
  // The chains go before the projects. A test that lends them to a track must take them back
  // before it ends.
  void TearDown() override {
    for (CAudioEffect* c : chains_) c->Release();
    chains_.clear();
    MixStateTest::TearDown();
  }
  // Makes a chain with a single gain effect in it. The fixture keeps the reference and releases it
  // in TearDown, so a test must not release the chain itself.
  CAudioEffChain* Chain() {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    // An EXPECT because ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    EXPECT_NE(chain, nullptr);
    EXPECT_GE(chain->AppendEffect(new GainEffect(0.5f)), 0);
    chains_.push_back(chain);
    return chain;
  }
  static bool Global(CAudioEffect* e) { return e->HasFlag(EFFECT_GLOBAL_PLAYING); }
  static bool Local(CAudioEffect* e) { return e->HasFlag(EFFECT_LOCAL_PLAYING); }
  static int32_t Format(CAudioEffect* e, int key) {
    // Preset to -1 so that a property the effect does not answer is told apart from the 0 expected
    // after a stop.
    int32_t v = -1;
    e->GetProperty(key, &v);
    return v;
  }
  std::vector<CAudioEffect*> chains_;
};

TEST_F(MixChainsTest, PrepareStartsAChainForItsStreamAndRestartsItForAnother) {
  ProjektInfo* a = Arrangement("chains", 1);
  ASSERT_NE(a, nullptr);
  CAudioEffChain* chain = Chain();
  CAudioEffect* member = chain->MemberAt(0);
  TAFXStreamInfo info;
  InitEffectStreamInfoRealtime(&info, a);
  // The chain is idle here, so this one call has to start it globally and locally and pass both on
  // to its member.
  PrepareChainForStream(chain, &info);
  EXPECT_TRUE(Global(chain));
  EXPECT_TRUE(Local(chain));
  EXPECT_TRUE(Global(member));
  EXPECT_TRUE(Local(member));
  EXPECT_EQ(Format(chain, 4), 7);
  EXPECT_EQ(Format(chain, 5), 7);
  EXPECT_EQ(chain->GetStreamInfo().blockLength, info.blockLength);

  struct Case {
    const char* name;
    uint8_t preview;
    int32_t blockDelta;
    bool restarted;
  };
  // A running chain plays on only if the next stream is a preview with the same block length. The
  // rows use one chain in turn: the 64 extra samples of the last row are measured against the
  // length the second row left, and they force a restart although it is a preview.
  const Case cases[] = {
      {"a preview of the same stream", 1, 0, false},
      {"a play", 0, 0, true},
      {"a preview of other blocks", 1, 64, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mark the stored description holds only while the chain played on.
    TAFXStreamInfo kept = chain->GetStreamInfo();
    // A restart replaces the whole stored description and the 77 with it. A chain that plays on
    // keeps the 77 but still takes the new playbackThreadMark, so the thread mark alone cannot
    // tell the two apart.
    kept.reserved = 77;
    chain->SetStreamInfo(kept);
    TAFXStreamInfo next = info;
    next.option1 = c.preview;
    next.blockLength = info.blockLength + c.blockDelta;
    next.playbackThreadMark = 5;
    PrepareChainForStream(chain, &next);
    EXPECT_TRUE(Global(chain));
    EXPECT_TRUE(Local(chain));
    EXPECT_EQ(chain->GetStreamInfo().reserved == 77, !c.restarted);
    EXPECT_EQ(chain->GetStreamInfo().blockLength, next.blockLength);
    EXPECT_EQ(chain->GetStreamInfo().playbackThreadMark, 5);
  }
  // Only chains are prepared: a plain effect is left as it is.
  GainEffect plain(1.0f);
  PrepareChainForStream(&plain, &info);
  EXPECT_FALSE(Global(&plain));
  // A missing chain or a missing description makes the call do nothing, so callers can pass on
  // what they have.
  PrepareChainForStream(nullptr, &info);
  PrepareChainForStream(chain, nullptr);
}

TEST_F(MixChainsTest, StopReportsWhetherAnythingPlayed) {
  ProjektInfo* a = Arrangement("stop", 1);
  ASSERT_NE(a, nullptr);
  CAudioEffChain* chain = Chain();
  TAFXStreamInfo info;
  InitEffectStreamInfoRealtime(&info, a);
  // The chain was never started globally, and the local start makes up for that: both flags are
  // set afterwards.
  StartChainLocalPlay(chain, &info);
  EXPECT_TRUE(Global(chain));
  EXPECT_TRUE(Local(chain));
  EXPECT_TRUE(StopChainPlay(chain, 1));
  EXPECT_FALSE(Global(chain));
  EXPECT_FALSE(Local(chain));
  EXPECT_FALSE(Global(chain->MemberAt(0)));
  // Key 5 reads 7 on a chain prepared for play and has to be back at 0 once it is stopped.
  EXPECT_EQ(Format(chain, 5), 0);
  EXPECT_FALSE(StopChainPlay(chain, 1)) << "nothing left to stop";
  EXPECT_FALSE(StopChainPlay(nullptr, 0));
}

// Play start prepares the chains of the master, the tracks and the objects
// unless only the states are reset; the track chains stop again at the end.
TEST_F(MixChainsTest, ResetForPlayStartsTrackChainsUnlessStatesOnly) {
  ProjektInfo* a = Arrangement("reset", 2);
  ASSERT_NE(a, nullptr);
  SampleInfo* t = GetTrackByIndex(a, 0);
  CAudioEffect* holder[2] = {Chain(), Chain()};
  TrackMixSettings& m = t->si_MixSettings;
  // The track borrows an array from this test's stack together with its count. The chains in it
  // still belong to the fixture.
  m.fxChains = holder;
  m.fxChainCount = 2;
  m.echo.flags = kEchoOn;
  m.dynamics.currentGain = 0.25f;
  t->si_PlayState |= kPlaySilent;

  // With this flag the detector gain, the silent mark and the echo buffers are dealt with, and the
  // chains are left idle. The order of the two resets matters: after a full one the chains would
  // be playing already.
  ResetProjectMixForPlay(a, kMixResetStatesOnly);
  EXPECT_FALSE(Global(holder[0]));
  EXPECT_EQ(m.dynamics.currentGain, 1.0f) << "the detector starts afresh";
  EXPECT_EQ(t->si_PlayState & kPlaySilent, 0u);
  ASSERT_NE(m.echo.buffer, nullptr) << "an echo that is on has its buffers";

  ResetProjectMixForPlay(a, 0);
  for (CAudioEffect* c : holder) {
    EXPECT_TRUE(Global(c));
    EXPECT_TRUE(Local(c));
  }
  // The result is 1 if something was playing and 0 if not, which the second call shows. Looking at
  // holder[1] makes sure that the stop did not end with the first chain.
  EXPECT_EQ(StopTrackChainsPlay(a, t, 0), 1);
  EXPECT_FALSE(Global(holder[1]));
  EXPECT_EQ(StopTrackChainsPlay(a, t, 0), 0);
  // The stream description may be null here, and the chains start locally all the same.
  StartTrackChainsLocalPlay(a, t, nullptr);
  EXPECT_TRUE(Local(holder[0]));
  EXPECT_TRUE(Local(holder[1]));
  StopProjectMixChains(a);
  EXPECT_FALSE(Global(holder[0]));
  // Has to happen before the test returns. The array is about to go out of scope and the fixture
  // releases the chains, so the project must not find either when it is torn down.
  m.fxChains = nullptr;
  m.fxChainCount = 0;
}

// A play at another speed switched the master's resampler on; once play
// stops it is off again, and the master chain starts with the next play.
TEST_F(MixChainsTest, MasterChainStartsForPlayAndItsResamplerStopsWithIt) {
  ProjektInfo* a = Arrangement("master", 1);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(a));
  int32_t n = 0;
  CAudioEffect** master = effects::GetMasterAudioFXChains(a, &n);
  ASSERT_TRUE(master != nullptr && n == 1 && master[0] != nullptr);
  auto* resample = new CountingEffect();
  // The master's resampler is found by its id, so this makes a counting effect pass for it. The
  // FindEffect check below confirms that the look-up reaches this very object.
  resample->SetId(kResampleContainer);
  ASSERT_GE(static_cast<CAudioEffChain*>(master[0])->AppendEffect(resample), 0);
  ASSERT_EQ(master[0]->FindEffect(kResampleContainer, 0), resample);
  ResetProjectMixForPlay(a, 0);
  EXPECT_TRUE(Global(master[0]));
  EXPECT_EQ(Format(master[0], 4), 7);
  // Switched on only after play has started, as a play at another speed would leave it. The stop
  // then has to find it in the chain and switch it off, as well as stopping the chain itself.
  resample->SetOn(true, 0, false);
  StopProjectMixChains(a);
  EXPECT_FALSE(Global(master[0]));
  EXPECT_FALSE(resample->IsOn());
}

}  // namespace
}  // namespace rx
