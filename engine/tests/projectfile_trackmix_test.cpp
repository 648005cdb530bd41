// A track's mix in its file: EQ bands, parametric bands, dynamics, aux
// sends and surround set-up reach the live track on load and are written
// from it on save; older files get their switches moved where they live now.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "effects/simple/mix_echo_buffers.h"
#include "engine/project/objects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/master_mix_chunks.h"
#include "engine/projectfile/project_file.h"
#include "engine/projectfile/track_mix_chunks.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/mixing/mixer_services.h"
#include "platform/base/files.h"

namespace rx::projectfile {
namespace {

// Chunk payloads are built as 32-bit words, so a float goes in by its bit pattern and not by its
// value. Comparing the patterns as integers is also an exact check, with no rounding allowed for.
int32_t FloatBits(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// PutU32 fixes the byte order, so the result matches what GetU32 reads back, whatever the layout
// of the host's integers. Each word adds four bytes: a band of four words makes a 16-byte payload.
std::string Words(std::initializer_list<int32_t> words) {
  std::string s;
  for (int32_t w : words) {
    uint8_t b[4];
    PutU32(b, static_cast<uint32_t>(w));
    s.append(reinterpret_cast<const char*>(b), 4);
  }
  return s;
}

// Gives the payload together with its id and size header. ApplyTrackMixChunks,
// ReplaceTrackMixChunks and a stored track's chunk list take chunks in this form, while
// ReadTrackSurround takes the bare payload from Words.
std::string Whole(const char* id, const std::string& data) {
  RiffWriter w;
  w.Chunk(id, data.data(), data.size());
  return w.Take();
}

// Binary mode keeps every byte as it is on disk, so a position found in the string is also a
// position in the file. A file that cannot be opened gives an empty string, which the callers
// notice when their search for a chunk id fails.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The index counts 32-bit words and not bytes: word 312 starts at byte 1248. Neither this nor the
// setter below checks the index, so it must lie inside the storage.
int32_t SetupWord(const SurroundSetupStorage& s, int i) { return static_cast<int32_t>(GetU32(s.bytes + 4 * i)); }
void SetSetupWord(SurroundSetupStorage* s, int i, int32_t w) { PutU32(s->bytes + 4 * i, static_cast<uint32_t>(w)); }

// Word 0 of the table is the number of sends, and from word 2 on each send takes three words:
// target, flags, level. Send n therefore starts at word 2 + 3 * n. The vector ends with this call,
// so the track must hold a copy of its own and not the borrowed pointer. A failed ASSERT here
// leaves only this helper, not the test that called it.
void GiveAuxSends(TrackMixSettings* tms, std::vector<int32_t> words) {
  TrackMixSettings from{};
  from.auxSends = words.data();
  ASSERT_EQ(CopyAuxSends(&from, tms), 1);
}

class TrackMixFileTest : public projecttest::ProjectTest {
 protected:
  // The list is walked before the base fixture tears down, so the file state is released while the
  // projects are still in place. Every project a test builds or loads has to pass through Keep, or
  // its file state is missed here.
  void TearDown() override {
    for (ProjektInfo* p : opened_) ReleaseProjektFileState(p);
    ProjectTest::TearDown();
  }
  ProjektInfo* Keep(ProjektInfo* p) {
    opened_.push_back(p);
    return p;
  }
  // The reader takes its options through a pointer, hence the local variable. The project is kept
  // at once, so a test that stops at a later check still has it released in TearDown.
  ProjektInfo* Load(const std::string& path) {
    uint32_t opt = kLoadNoUndo;
    return Keep(ReadProjektFile(path, false, nullptr, 0, -1, &opt));
  }
  std::vector<ProjektInfo*> opened_;
};

// Each case changes the second track of a two-track project, saves it, loads the file as a
// separate project and checks the same track there. Using track 1 and not track 0 means that a mix
// loaded into the wrong track fails the check. Floats are compared exactly, because a save and
// load must not alter them.
TEST_F(TrackMixFileTest, EditedMixSurvivesSaveAndLoad) {
  struct Case {
    const char* what;
    std::function<void(TrackMixSettings*)> edit;
    std::function<void(const TrackMixSettings&)> check;
  };
  const Case cases[] = {
      {"EQ band gain and frequency",
       [](TrackMixSettings* m) {
         m->eq.bands[2].gain = -7.5f;
         m->eq.bands[2].frequency = 3150.0f;
         m->eq.bands[2].type = 2;
       },
       [](const TrackMixSettings& m) {
         EXPECT_EQ(m.eq.bands[2].gain, -7.5f);
         EXPECT_EQ(m.eq.bands[2].frequency, 3150.0f);
         EXPECT_EQ(m.eq.bands[2].type, 2);
         EXPECT_EQ(m.eq.bands[0].frequency, 100.0f) << "untouched bands keep their defaults";
       }},
      {"parametric band words",
       [](TrackMixSettings* m) { m->eq.sections[3].w[4] = 0.625f; },
       [](const TrackMixSettings& m) { EXPECT_EQ(m.eq.sections[3].w[4], 0.625f); }},
      {"dynamics threshold, ratio and switch",
       [](TrackMixSettings* m) {
         m->dynamics.Threshold = -18.0f;
         m->dynamics.Ratio = 4.0f;
         m->dynamics.ownerFlags |= 0x440;
       },
       [](const TrackMixSettings& m) {
         EXPECT_EQ(m.dynamics.Threshold, -18.0f);
         EXPECT_EQ(m.dynamics.Ratio, 4.0f);
         // The mask covers bits 0x400, 0x40, 0x8 and 0x4. Expecting 0x440 asks that the two bits
         // set by the edit return and that the other two stay clear.
         EXPECT_EQ(m.dynamics.ownerFlags & 0x44C, 0x440);
       }},
      {"aux send",
       [](TrackMixSettings* m) { GiveAuxSends(m, {2, 0, 0, 0, 0, 5, 0x10, FloatBits(0.5f)}); },
       [](const TrackMixSettings& m) {
         ASSERT_NE(m.auxSends, nullptr);
         // Send 1 is the one checked, at words 5 to 7 (2 + 3 * 1). Send 0 is all zeros in front of
         // it, so a reader that lost the position of a send would put these values in the wrong
         // place.
         const auto* w = static_cast<const int32_t*>(m.auxSends);
         EXPECT_EQ(w[0], 2);
         EXPECT_EQ(w[5], 5);
         EXPECT_EQ(w[6], 0x10);
         EXPECT_EQ(w[7], FloatBits(0.5f));
       }},
      {"surround place and angle",
       [](TrackMixSettings* m) {
         SetSetupWord(&m->surround, 2, 120);  // across
         SetSetupWord(&m->surround, 7, 880);  // deep
         SetSetupWord(&m->surround, 312, FloatBits(45.0f));
       },
       [](const TrackMixSettings& m) {
         EXPECT_EQ(SetupWord(m.surround, 2), 120);
         EXPECT_EQ(SetupWord(m.surround, 7), 880);
         EXPECT_EQ(SetupWord(m.surround, 312), FloatBits(45.0f));
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Keep(Arrangement(("mix" + std::to_string(n)).c_str(), 2));
    ASSERT_NE(a, nullptr);
    c.edit(&GetTrack(a, 1)->si_MixSettings);
    // The counter moves on only here, after it has named the project, so project and file share a
    // number and no case overwrites the file of another.
    const std::string path = Folder() + "mix" + std::to_string(n++) + ".VIP";
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    ProjektInfo* b = Load(path);
    ASSERT_NE(b, nullptr);
    c.check(GetTrack(b, 1)->si_MixSettings);
  }
}

// A track's volume word comes back within its range: +40 dB, the most a
// value typed into the console gives, at the top, silence at the bottom. A
// damaged word played the track thousands of times louder.
TEST_F(TrackMixFileTest, ATrackVolumeIsReadWithinItsRange) {
  // The word stands for the gain (w + 32768) / 65535, so 0x7fff is a gain of 1 and -32768 is
  // silence. The first three rows lie within the range and must pass unchanged; the last two are
  // held at its ends. Taken as stored, 0x7fffffff would be a gain of 32769.
  const struct {
    int32_t stored, loaded;
  } cases[] = {{0x7fff, 0x7fff},
               {-32768, -32768},
               {kMostVolumeWord, kMostVolumeWord},
               {0x7fffffff, kMostVolumeWord},
               {-0x7fffffff, kLeastVolumeWord}};
  EXPECT_EQ(kMostVolumeWord, 6520732) << "+40 dB: (w + 32768) / 65535 = 100";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ProjektInfo* a = Keep(Arrangement(("vol" + std::to_string(n)).c_str(), 1));
    ASSERT_NE(a, nullptr);
    GetTrack(a, 0)->si_MixSettings.volume = c.stored;
    const std::string path = Folder() + "vol" + std::to_string(n++) + ".VIP";
    ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
    ProjektInfo* b = Load(path);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetTrack(b, 0)->si_MixSettings.volume, c.loaded);
  }
}

TEST_F(TrackMixFileTest, SavedTrackListHoldsTheMixChunksInOrder) {
  ProjektInfo* a = Keep(Arrangement("order", 1));
  ASSERT_NE(a, nullptr);
  // One send, with target 3 and no flags, gives the file a "taux" chunk to look for.
  GiveAuxSends(&GetTrack(a, 0)->si_MixSettings, {1, 0, 3, 0, 0});
  const std::string path = Folder() + "order.VIP";
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);
  const std::string bytes = Slurp(path);
  const char* order[] = {"trci", "tsur", "teq1", "teq2", "teq3", "teq4", "tpq1", "tpq3",
                         "tpq5", "tpq7", "tcmp", "teco", "taux", "cntr"};
  size_t at = 0;
  for (const char* id : order) {
    // Each search starts where the previous id was found, so an id that stands only before its
    // predecessor gives npos. The ids in the list all differ, so starting on the last hit cannot
    // find that hit again.
    const size_t next = bytes.find(id, at);
    ASSERT_NE(next, std::string::npos) << id << " follows its predecessor";
    at = next;
  }
  // The size field stands four bytes after the start of the id. For "taux" the 32 bytes checked
  // below are eight words: the index of the send, its target, flags and level, and four more.
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + bytes.find("tsur") + 4)), kTrackSurroundSize);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + bytes.find("taux") + 4)), 32u);
  // Here the file is read as a plain document, without building a project, so the count is seen as
  // it was stored.
  const ProjectReadResult r = LoadProjectFile(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.doc.tracks[0].trci.I32(TrackInfoChunk::kAuxSends), 1) << "the record gives the send count";
}

TEST_F(TrackMixFileTest, TrackEffectFileBringsItsEqAndDynamicsToAnotherTrack) {
  ProjektInfo* a = Keep(Arrangement("from", 2));
  ASSERT_NE(a, nullptr);
  TrackMixSettings& m = GetTrack(a, 0)->si_MixSettings;
  m.eq.bands[1].gain = 4.5f;
  m.dynamics.Ratio = 8.0f;
  const std::string path = Folder() + "one.TRK";
  // The source is track 0 and the target below is track 1. If either call ignored its track
  // argument, the gain of 4.5 would turn up on the wrong track or not at all, and the three checks
  // at the end would show it.
  ASSERT_TRUE(WriteMixerSetupFile(a, path, false, GetTrack(a, 0)));
  ProjektInfo* other = Keep(Arrangement("to", 2));
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(ReadMixerSetupFile(other, path, GetTrack(other, 1)));
  EXPECT_EQ(GetTrack(other, 1)->si_MixSettings.eq.bands[1].gain, 4.5f);
  EXPECT_EQ(GetTrack(other, 1)->si_MixSettings.dynamics.Ratio, 8.0f);
  EXPECT_EQ(GetTrack(other, 0)->si_MixSettings.eq.bands[1].gain, 0.0f) << "the other track keeps its own";
}

// Chunks written by hand from the file layout, read into the live fields.
TEST(TrackMixChunks, HandWrittenChunksReachTheirFields) {
  TrackMixSettings m{};
  InitTrackMixSettings(&m);
  // The record is 30 words long. Index 5 is the distortion and index 28 the flags; the test of
  // older files below builds its records with the same positions.
  std::vector<int32_t> tcmp(30, 0);
  tcmp[0] = FloatBits(10.0f);   // attack
  tcmp[1] = FloatBits(200.0f);  // release
  tcmp[2] = FloatBits(-24.0f);  // threshold
  tcmp[3] = FloatBits(3.0f);    // ratio
  tcmp[5] = 7;                  // distortion
  tcmp[7] = 6;                  // mode 6 is read as 4
  tcmp[27] = 111;               // word A as the master chunks keep it
  tcmp[28] = 0x7FF;             // flags: only 0x44C kept
  tcmp[29] = 222;               // word A of a track
  std::string tcmpData;
  for (int32_t w : tcmp) tcmpData += Words({w});
  // The digit in the id picks the place: "teq1" fills bands[0], "teq3" fills bands[2], "tpq1"
  // fills sections[0]. A "teq" payload is gain, frequency, quality, type; a "taux" payload starts
  // with the index of its send, then target, flags and level.
  const std::vector<std::string> chunks = {
      Whole("teq1", Words({FloatBits(6.0f), FloatBits(250.0f), FloatBits(0.7f), 4})),
      Whole("teq3", Words({FloatBits(-3.0f), FloatBits(8000.0f), FloatBits(2.0f)})),  // short: type cleared
      Whole("tpq1", Words({FloatBits(1.0f), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x100B1})),
      Whole("tcmp", tcmpData),
      Whole("taux", Words({1, 9, 0x20, FloatBits(0.25f), 0, 0, 0, 0})),
      Whole("taux", Words({2, 1, 1, 1, 0, 0, 0, 0})),  // beyond the table of two: ignored
  };
  // The 2 is the send count claimed by the track record, so the valid indexes are 0 and 1. The
  // first "taux" fills send 1; the second names index 2 and must neither be stored nor make the
  // table grow.
  ApplyTrackMixChunks(chunks, 2, &m);
  EXPECT_EQ(m.eq.bands[0].gain, 6.0f);
  EXPECT_EQ(m.eq.bands[0].frequency, 250.0f);
  EXPECT_EQ(m.eq.bands[0].quality, 0.7f);
  EXPECT_EQ(m.eq.bands[0].type, 4);
  EXPECT_EQ(m.eq.bands[2].frequency, 8000.0f);
  EXPECT_EQ(m.eq.bands[2].type, 0);
  EXPECT_EQ(m.eq.sections[0].w[0], 1.0f);
  int32_t flagWord;
  // The last word of a section holds flags but is declared as a float, so its bits are copied out.
  // Converting the value would give a different number. From 0x100B1, clearing 0x100B0 leaves 1.
  std::memcpy(&flagWord, &m.eq.sections[0].w[14], 4);
  EXPECT_EQ(flagWord, 1) << "bits 0x100B0 of the first band's last word are cleared";
  EXPECT_EQ(m.dynamics.Attack, 10.0f);
  EXPECT_EQ(m.dynamics.Release, 200.0f);
  EXPECT_EQ(m.dynamics.Threshold, -24.0f);
  EXPECT_EQ(m.dynamics.Ratio, 3.0f);
  EXPECT_EQ(m.dynamics.Distortion, 7);
  EXPECT_EQ(m.dynamics.Type, 4);
  EXPECT_EQ(m.dynamics.ownerWord, 222) << "a track's word A is its last word";
  EXPECT_EQ(m.dynamics.ownerFlags, 0x44C);
  ASSERT_NE(m.auxSends, nullptr);
  const auto* sends = static_cast<const int32_t*>(m.auxSends);
  EXPECT_EQ(sends[0], 2);
  // The target word of a send, here word 2 for send 0, also marks a slot as free. A slot left at
  // plain zero would read as a send to target 0.
  EXPECT_EQ(sends[2], kAuxSendFree) << "send 0, which no chunk fills, is free";
  EXPECT_EQ(sends[5], 9);
  EXPECT_EQ(sends[6], 0x20);
  EXPECT_EQ(sends[7], FloatBits(0.25f));
  FreeAuxSends(&m);
}

// A track record's send count is only as good as the "taux" entries that
// follow it: a count claimed beyond them gives no empty sends, one with no
// entry at all no table.
TEST(TrackMixChunks, ASendCountBeyondItsEntriesIsNotTaken) {
  const std::string entry0 = Whole("taux", Words({0, 4, 0, FloatBits(0.5f), 0, 0, 0, 0}));
  const std::string entry2 = Whole("taux", Words({2, 5, 0, FloatBits(1.0f), 0, 0, 0, 0}));
  const std::string beyond = Whole("taux", Words({9, 5, 0, FloatBits(1.0f), 0, 0, 0, 0}));
  // The table is as long as the highest accepted index plus one, and an index is accepted only
  // below the claimed count. Claiming 1000 with entries 0 and 2 gives 3; claiming 2 with only
  // entry 9 accepts nothing, so there is no table.
  const struct {
    const char* what;
    int32_t claimed;
    std::vector<std::string> chunks;
    int32_t count;  // of the table; 0 none
  } cases[] = {{"as many as claimed", 1, {entry0}, 1},
               {"a gap inside the entries", 3, {entry0, entry2}, 3},
               {"claimed far beyond the entries", 1000, {entry0, entry2}, 3},
               {"claimed without any entry", 5, {}, 0},
               {"only an entry past the claim", 2, {beyond}, 0},
               {"a damaged, negative count", -4, {entry0}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings are only zeroed here, so auxSends starts out null. The rows that expect no
    // table depend on that.
    TrackMixSettings m{};
    ApplyTrackMixChunks(c.chunks, c.claimed, &m);
    EXPECT_EQ(TrackAuxSendCount(m), c.count);
    if (c.count > 0) {
      const auto* sends = static_cast<const int32_t*>(m.auxSends);
      EXPECT_EQ(sends[2], 4) << "entry 0 filled from its chunk";
      if (c.count == 3) {
        EXPECT_EQ(sends[5], kAuxSendFree) << "entry 1, left out by the file, is free";
        EXPECT_EQ(sends[8], 5);
      }
    } else {
      EXPECT_EQ(m.auxSends, nullptr);
    }
    // The settings live for one row only, so the table has to be freed in each pass, before they
    // go out of scope.
    FreeAuxSends(&m);
  }
}

// Levels come back as their controls could have set them: a send level
// within 0..+6 dB, an EQ band's gain within the +-20 dB every EQ control
// keeps (track, master and surround channel bands share the reader); one
// that is no number is 0. A damaged 400 dB shelf put 10^19 into the mix, a
// send level of 1e30 flooded its bus.
TEST(TrackMixChunks, DamagedLevelsAreReadWithinTheirControlsRange) {
  // A level of 2.0 is +6 dB, since 20 * log10(2) is about 6.02. Infinity is still ordered, so it
  // ends at the top of the range like any value that is too large. NaN fails every comparison and
  // would slip through a plain minimum and maximum, which is why it has rows of its own with 0
  // expected.
  constexpr float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
  enum Field { kSendLevel, kEqGain };
  const struct {
    const char* what;
    Field field;
    float stored;
    float read;
  } cases[] = {{"a send level on the knob", kSendLevel, 0.75f, 0.75f},
               {"+6 dB, the send knob's top", kSendLevel, 2.0f, 2.0f},
               {"a send beyond +6 dB", kSendLevel, 1.0e30f, 2.0f},
               {"an infinite send", kSendLevel, kInf, 2.0f},
               {"a send below 0", kSendLevel, -1.0f, 0.0f},
               {"a send that is no number", kSendLevel, kNaN, 0.0f},
               {"a gain on the EQ knob", kEqGain, -7.5f, -7.5f},
               {"the EQ knob's top", kEqGain, 20.0f, 20.0f},
               {"a 400 dB band", kEqGain, 400.0f, 20.0f},
               {"a band far below", kEqGain, -1.0e30f, -20.0f},
               {"an infinite band", kEqGain, kInf, 20.0f},
               {"a band that is no number", kEqGain, kNaN, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrackMixSettings m{};
    InitTrackMixSettings(&m);
    if (c.field == kSendLevel) {
      // Target and flags are checked along with the level, so a damaged level may cost neither the
      // send itself nor its routing.
      ApplyTrackMixChunks({Whole("taux", Words({0, 3, 0x2, FloatBits(c.stored), 0, 0, 0, 0}))}, 1, &m);
      ASSERT_EQ(TrackAuxSendCount(m), 1);
      const AuxSend& e = AuxSendEntries(m.auxSends)[0];
      EXPECT_EQ(e.target, 3);
      EXPECT_EQ(e.flags, 0x2);
      EXPECT_EQ(e.level, c.read);
      FreeAuxSends(&m);
      continue;
    }
    const std::string band = Whole("teq2", Words({FloatBits(c.stored), FloatBits(250.0f), FloatBits(0.7f), 1}));
    ApplyTrackMixChunks({band}, 0, &m);
    EXPECT_EQ(m.eq.bands[1].gain, c.read);
    EXPECT_EQ(m.eq.bands[1].frequency, 250.0f);
    EXPECT_EQ(m.eq.bands[1].type, 1);
    MasterMixState master;
    // The same "teq2" chunk goes through the master decoder too, which must hold the gain to the
    // same range. The master keeps its band words as integers, so the gain is compared after
    // turning the bits back into a float, and the frequency as a bit pattern.
    DecodeMasterMixChunks({band}, &master, 0);
    EXPECT_EQ(std::bit_cast<float>(master.eq[1].w[0]), c.read);
    EXPECT_EQ(master.eq[1].w[1], FloatBits(250.0f));
  }
}

// The echo's wet and dry levels come back as fractions of 32767, the
// range its controls give, from a record with its levels and from an older
// one whose levels follow from its mode and value: a damaged level made the
// track's echo slot a gain of thousands.
TEST(TrackMixChunks, EchoLevelsAreReadWithinTheirControlsRange) {
  // In the older hall rows wet and dry add up to 32767: a value far too high gives 32767 and 0, a
  // negative one 0 and 32767. The older delay keeps dry at full whatever its wet level. In the
  // first three rows the stored levels count and the value is not used for them.
  const struct {
    const char* what;
    int32_t mode, value, wet, dry;  // wet -1: an older record
    int32_t wantWet, wantDry;
  } cases[] = {{"levels as stored", 1, 9830, 16000, 20000, 16000, 20000},
               {"a wet level beyond full", 1, 9830, 0x7fffffff, 32767, 32767, 32767},
               {"a negative dry level", 1, 9830, 100, -0x7fffffff, 100, 0},
               {"an older hall of a damaged value", 4, 0x7fffffff, -1, 0, 32767, 0},
               {"an older hall of a negative value", 4, -90000, -1, 0, 0, 32767},
               {"an older delay of a damaged value", 0, 0x7fffffff, -1, 0, 32767, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrackMixSettings m{};
    InitTrackMixSettings(&m);
    std::vector<int32_t> w = {10, 0, c.value, c.mode, 0, 0, 0, FloatBits(10.0f), c.wet, c.dry, 0};
    // Wet and dry are words 8 and 9, so cutting the record to eight words removes both. The -1
    // only marks such a row for the test and never reaches the reader.
    if (c.wet < 0) w.resize(8);  // an older record ends before its levels
    std::string words;
    for (int32_t x : w) words += Words({x});
    ApplyTrackMixChunks({Whole("teco", words)}, 0, &m);
    EXPECT_EQ(m.echo.wet, c.wantWet);
    EXPECT_EQ(m.echo.dry, c.wantDry);
    // The settings are local to the pass, so whatever buffers the echo and reverb hold are freed
    // before the next row.
    FreeEchoBuffers(&m.echo, &m.reverb);
  }
}

TEST(TrackMixChunks, ShortSurroundTakesTheReaderDefaults) {
  SurroundSetupStorage s{};
  SetSetupWord(&s, 0, 77);    // not carried by the file: stays
  SetSetupWord(&s, 200, 66);  // nor this
  // Two file words: set-up words 2 and 3.
  ReadTrackSurround(Words({123, 456}), &s);
  // The first two rows come from the file and the last two were set before the read, so they show
  // that words the file does not carry are left alone. The rows between are defaults the reader
  // supplies for words past the end of the payload. Float words are compared as bit patterns,
  // because the storage is untyped.
  const struct {
    int word;
    int32_t value;
  } rows[] = {
      {2, 123}, {3, 456}, {4, 600}, {5, 300}, {6, 700}, {7, 220}, {11, 220},
      {22, FloatBits(1.0f)}, {23, FloatBits(68.0f)}, {24, 40}, {26, FloatBits(4.5f)}, {35, 1},
      {164, FloatBits(1.0f)}, {195, FloatBits(1.0f)}, {1, 2}, {275, 5}, {277, FloatBits(200.0f)},
      {279, FloatBits(1.0f)}, {312, FloatBits(3.0f)}, {0, 77}, {200, 66},
  };
  for (const auto& r : rows) EXPECT_EQ(SetupWord(s, r.word), r.value) << "set-up word " << r.word;
  // Written back, file word 56 is set-up word 1 and file word 94 set-up word 312.
  const std::string bytes = TrackSurroundBytes(s);
  ASSERT_EQ(bytes.size(), kTrackSurroundSize);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(GetU32(p), 123u);
  EXPECT_EQ(GetU32(p + 56 * 4), 2u);
  EXPECT_EQ(GetU32(p + 94 * 4), static_cast<uint32_t>(FloatBits(3.0f)));
  // File order is not set-up order shifted by two. File word 0 is set-up word 2, yet file word 24
  // holds 1.0 while set-up word 26 holds 4.5, so positions have to be mapped and cannot be
  // computed from one offset.
  EXPECT_EQ(GetU32(p + 24 * 4), static_cast<uint32_t>(FloatBits(1.0f)));
}

TEST(TrackMixChunks, FreshChunksReplaceStoredCopiesAndOthersKeepTheirPlace) {
  // Chunks are moved about whole here, so the payloads need not make sense as EQ settings.
  const std::string fresh = Whole("teq1", Words({1, 2, 3, 4}));
  const std::string tsur = Whole("tsur", std::string(kTrackSurroundSize, '\0'));
  // A list chunk has the id "LIST" and its kind in the first four bytes of its data; the size 8
  // covers "AUFX" and the four bytes after it. To count it among the plug-in chunks, the code has
  // to look past the id.
  std::string aufx = "LIST";
  aufx += Words({8}) + "AUFXxxxx";
  const struct {
    const char* what;
    std::vector<std::string> stored;
    std::vector<std::string> expected;
  } cases[] = {
      {"a stored block is replaced where it was",
       {Whole("tsur", "old!"), Whole("mmsr", "m"), Whole("zzzz", "u"), Whole("teq1", "old1"), Whole("tcmp", "oldc"),
        Whole("taux", "olda"), Whole("cntr", "c")},
       {tsur, Whole("mmsr", "m"), Whole("zzzz", "u"), fresh, Whole("cntr", "c")}},
      {"without one the block follows the plug-in chunks",
       {Whole("mmsr", "m"), aufx, Whole("vstx", "v"), Whole("zzzz", "u")},
       {tsur, Whole("mmsr", "m"), aufx, Whole("vstx", "v"), fresh, Whole("zzzz", "u")}},
      {"an empty list gets both", {}, {tsur, fresh}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> chunks = c.stored;
    // All stored chunks of the mix block go, not just those with a fresh counterpart. In the first
    // row "tcmp" and "taux" vanish although only "teq1" is new; otherwise old dynamics or sends
    // would live on beside the new ones. The unknown "zzzz" and the other chunks keep their order.
    ReplaceTrackMixChunks(&chunks, tsur, {fresh});
    EXPECT_EQ(chunks, c.expected);
  }
}

// Files before 8501 kept the switches of the track's dynamics in its mix
// flags, and files before 5600 had no EQ switch.
TEST_F(TrackMixFileTest, OlderFilesMoveTheSwitchesIntoTheRecords) {
  // Up to 8500, mix flag 0x200000 sets 0x440 in the record and 0x8000000 sets 0xC. When they are
  // off, 0x400 and 0x8 are cleared but 0x40 and 0x4 stay, so 0x44C becomes 0x44. In the 5000 row a
  // distortion of 3 brings in 0xC without its mix flag. Mix flag 0x400000 means that the EQ is
  // off.
  const struct {
    const char* what;
    int32_t version;
    uint32_t mixFlags;
    int32_t sixthWord;
    uint32_t recordFlags;
    float bandGain;
    int32_t dynFlags;      // expected, masked with 0x44C
    uint32_t mixExpected;  // expected, masked with 0x8600000
  } rows[] = {
      {"7000: both switches on in the mix flags", 7000, 0x8200000u, 0, 0, 0.0f, 0x44C, 0},
      {"7000: both off clears the record's", 7000, 0, 0, 0x44C, 0.0f, 0x44, 0},
      {"8500: the last version that moves them", 8500, 0x200000u, 0, 0, 0.0f, 0x440, 0},
      {"8501: taken as stored", 8501, 0x8200000u, 0, 0x404, 0.0f, 0x404, 0x8200000u},
      {"5000: on, with distortion set", 5000, 0x200000u, 3, 0, 0.0f, 0x44C, 0x400000u},
      {"5000: an audible band switches the EQ on", 5000, 0, 0, 0, 6.0f, 0, 0},
      {"5000: silent bands leave the EQ off", 5000, 0, 0, 0, 0.0f, 0, 0x400000u},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The file is built as a document and not from a live track, so it can hold flag combinations
    // a current save might not write.
    ProjectFileDocument d;
    d.kind = ProjectFileKind::kVirtual;
    d.header.SetI32(ProjectFileHeader::kTracks, 1);
    d.tracks.resize(1);
    StoredTrack& t = d.tracks[0];
    t.trci.SetDefaults();
    t.trci.SetI32(TrackInfoChunk::kMixWord, 32767);
    t.trci.SetU32(TrackInfoChunk::kMixFlags, r.mixFlags);
    for (int b = 1; b <= 4; ++b) {
      // Only the second band takes the gain of the row. It arrives in bands[1], the one checked
      // after loading, and one audible band out of four must be enough to keep the EQ on.
      const float gain = b == 2 ? r.bandGain : 0.0f;
      t.chunks.push_back(Whole(("teq" + std::to_string(b)).c_str(),
                               Words({FloatBits(gain), FloatBits(1000.0f), FloatBits(1.0f), 1})));
    }
    std::string rec;
    for (int i = 0; i < 30; ++i) {
      rec += Words({i == 5 ? r.sixthWord : i == 28 ? static_cast<int32_t>(r.recordFlags) : 0});
    }
    t.chunks.push_back(Whole("tcmp", rec));
    const std::string path = Folder() + "old" + std::to_string(n++) + ".VIP";
    ASSERT_TRUE(SaveProjectFile(path, d));
    // The writer stamps its own version; the file is to say it came from an older one.
    std::string bytes = Slurp(path);
    const size_t trci = bytes.find("trci");
    ASSERT_NE(trci, std::string::npos);
    // The 8 skips the id and size of the chunk, so the offset counts from the start of its data.
    // Four bytes are overwritten in place, so no chunk size in the file changes.
    PutU32(reinterpret_cast<uint8_t*>(&bytes[trci + 8 + TrackInfoChunk::kWriterVersion]),
           static_cast<uint32_t>(r.version));
    ASSERT_EQ(platform::WriteFileAtomically(path, bytes), platform::FileResult::kOk);
    ProjektInfo* p = Load(path);
    ASSERT_NE(p, nullptr);
    const TrackMixSettings& m = GetTrack(p, 0)->si_MixSettings;
    EXPECT_EQ(m.dynamics.ownerFlags & 0x44C, r.dynFlags);
    // The mask takes in the two dynamics switches, 0x8000000 and 0x200000, and the EQ-off bit
    // 0x400000. A switch that was moved must also be gone from the mix flags, and from 8501 on it
    // must stay there.
    EXPECT_EQ(m.flags & 0x8600000u, r.mixExpected);
    EXPECT_EQ(m.eq.bands[1].gain, r.bandGain);
  }
}

}  // namespace
}  // namespace rx::projectfile
