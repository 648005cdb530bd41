// Opening hard-disk and RAM wave project files, the damage check of their
// channel files with the repair only after consent, and scrambled RAM data.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/import/exporter.h"
#include "engine/import/filecheck.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/import/scramblekey.h"
#include "engine/projectfile/project_file.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/progress.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;
using projectfile::ProjectFileDocument;
using projectfile::ProjectFileKind;
using projectfile::WaveProjectHeader;

// Each test puts a project file and its sample files into dir_, queues the answers to the
// questions it expects, and then loads. The answers have to be queued first, because the questions
// are put while the load runs.
class HdpTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    dir_ = TempPath("hdp");
    ::mkdir(dir_.c_str(), 0755);
    // With the slash at its end, names can be appended to dir_ directly.
    dir_ += "/";
  }
  void TearDown() override {
    // A test's dialog may hold references to that test's local variables, so it must be gone
    // before the next test runs.
    SetWaveFormatDialog(nullptr);
    ProjectTest::TearDown();
  }

  // A mono 16-bit WAV of `frames` frames whose value i is i * 7.
  std::vector<uint8_t> Wav(int frames, int channels = 1) {
    WavSpec s;
    s.channels = channels;
    // i counts values, not frames: with two channels, frame 1 holds the values 14 and 21.
    for (int i = 0; i < frames * channels; ++i) Put16(s.data, static_cast<uint32_t>(i * 7));
    return BuildWav(s);
  }

  // A hard-disk project file beside its sample file.
  void WriteHdp(const std::string& path, int64_t frames, int channels, const std::string& sampleName,
                uint32_t fileFlags = kSiDisk | kSiWaveFile | kSiMono) {
    // Nothing here compares frames, channels or sampleName with the files on disk, so a test can
    // store a record that contradicts them. The assertion at the end leaves this helper alone; the
    // calling test goes on after it.
    ProjectFileDocument doc;
    doc.kind = ProjectFileKind::kHardDisk;
    doc.waveHeader.SetDefaults();
    doc.waveHeader.SetI64(WaveProjectHeader::kLength, frames);
    doc.waveHeader.SetI32(WaveProjectHeader::kChannels, channels);
    doc.waveHeader.SetI32(WaveProjectHeader::kRate, 44100);
    doc.waveHeader.SetU32(WaveProjectHeader::kFileFlags, fileFlags);
    doc.waveHeader.SetSampleFormat(16);
    doc.waveHeader.SetText(WaveProjectHeader::kSampleFile, 260, sampleName);
    std::string error;
    ASSERT_TRUE(projectfile::SaveProjectFile(path, doc, &error)) << error;
  }

  // Takes the path by value because LoadHDProjekt may change the string it is given, as the test
  // with take.wav shows. The tests pass kind 2 for .HDP files, 1 for .rap files and 32 for a wave
  // file.
  ProjektInfo* Load(std::string path, int kind = 2) {
    return LoadHDProjekt(path, nullptr, kind, true, nullptr, nullptr, "", false, 0, 0);
  }

  uint32_t DataSizeWord(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    uint32_t v = 0;
    // In a plain header the size word of the data chunk follows 12 bytes of form, 24 of format
    // chunk and 4 of chunk id, so it sits at 40. The file must have at least 44 bytes.
    std::memcpy(&v, &b[40], 4);
    return v;
  }

  std::string dir_;
};

TEST_F(HdpTest, HardDiskProjectOpensWithItsSampleFile) {
  const std::string wav = dir_ + "song.wav";
  WriteBytes(wav, Wav(600));
  // The stored folder does not exist here, so the sample file has to be found beside the project
  // file.
  WriteHdp(dir_ + "song.HDP", 600, 1, "C:\\elsewhere\\song.wav");
  ProjektInfo* p = Load(dir_ + "song.HDP");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Length, 600);
  EXPECT_EQ(p->pi_HasFile, 1);
  int16_t v[2];
  // Position and length are in bytes: 2 * 300 is value 300, which is 300 * 7 = 2100, and 4 bytes
  // are two values.
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 2 * 300, v, 4));
  EXPECT_EQ(v[0], 2100);
  // Opened again, the open project is the answer.
  EXPECT_EQ(Load(dir_ + "song.HDP"), p);
  EXPECT_TRUE(bridge_->bridge.Questions().empty());
}

TEST_F(HdpTest, WaveFileWithAProjectFileOpensTheProject) {
  const std::string wav = dir_ + "take.wav";
  WriteBytes(wav, Wav(400));
  WriteHdp(dir_ + "take.HDP", 400, 1, "take.wav");
  // A variable of its own, because the load replaces the wave file's name in it by that of the
  // project file.
  std::string path = wav;
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(path, dir_ + "take.HDP");
  EXPECT_STREQ(p->pi_Name, "take.HDP");
  EXPECT_EQ(p->pi_HasFile, 1);
}

TEST_F(HdpTest, MissingSampleFileLoadsNothing) {
  WriteHdp(dir_ + "gone.HDP", 100, 1, dir_ + "nowhere/gone.wav");
  // Compared again after the load, so a half-made project left in the list would show.
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(Load(dir_ + "gone.HDP"), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
  EXPECT_FALSE(Messages().empty());  // the cause is reported
}

struct DamageCase {
  const char* name;
  int button;          // 0 Repair, 1 Cancel, 2 Ignore
  bool loads;
  uint32_t sizeAfter;  // the data chunk's size word afterwards
};

TEST_F(HdpTest, OverlongDataChunkIsRepairedOnlyAfterRepair) {
  std::vector<uint8_t> bytes = Wav(1000);  // 2000 data bytes
  const uint32_t claimed = 3000;           // 1000 more than the file holds
  // The size word alone is wrong; the stored length of 1000 frames still fits the 2000 bytes
  // present. Repair must therefore bring the word to 2000, while Cancel and Ignore leave it at
  // 3000.
  std::memcpy(&bytes[40], &claimed, 4);
  const DamageCase cases[] = {
      {"cancel", 1, false, 3000},
      {"ignore", 2, true, 3000},
      {"repair", 0, true, 2000},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_ + "dmg_" + c.name;
    WriteBytes(base + ".wav", bytes);
    // No file dmg.wav is written, so the channel file has to be found by the project's own name,
    // such as dmg_cancel.wav.
    WriteHdp(base + ".HDP", 1000, 1, "dmg.wav");
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(c.button);
    ProjektInfo* p = Load(base + ".HDP");
    EXPECT_EQ(p != nullptr, c.loads);
    const auto asked = bridge_->bridge.Questions();
    // The load may have put no question at all, and asked[0] below needs one.
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].text.find("is damaged"), std::string::npos);
    EXPECT_EQ(asked[0].buttons, 3);
    EXPECT_EQ(DataSizeWord(base + ".wav"), c.sizeAfter);
    if (p != nullptr) CloseProjekt(p, 0);
  }
}

TEST_F(HdpTest, RepairNeverTouchesTheStoredSampleName) {
  // The stored name points at a file outside the project; it is damaged
  // too, but only the project's own channel file may be repaired.
  ::mkdir((dir_ + "other").c_str(), 0755);
  const std::string victim = dir_ + "other/victim.wav";
  std::vector<uint8_t> bad = Wav(100);
  // Both files claim 5000 bytes and hold 200, so a repair that went to the wrong one would change
  // it.
  const uint32_t claimed = 5000;
  std::memcpy(&bad[40], &claimed, 4);
  WriteBytes(victim, bad);
  WriteBytes(dir_ + "own.wav", bad);
  WriteHdp(dir_ + "own.HDP", 100, 1, victim);
  bridge_->bridge.QueueRequesterAnswer(0);
  ProjektInfo* p = Load(dir_ + "own.HDP");
  EXPECT_NE(p, nullptr);
  // The whole content is compared, not just the size word. The project's own file beside it must
  // come out repaired, with 100 * 2 = 200.
  EXPECT_EQ(ReadBytes(victim), bad);
  EXPECT_EQ(DataSizeWord(dir_ + "own.wav"), 200u);
}

TEST_F(HdpTest, ThreeChannelsAlwaysAsk) {
  WriteBytes(dir_ + "three.wav", Wav(10));
  WriteHdp(dir_ + "three.HDP", 10, 3, "three.wav");
  // Button 1 is Cancel. The wave file itself is in order, and the exact count below also shows
  // that no second question follows.
  bridge_->bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(Load(dir_ + "three.HDP"), nullptr);
  ASSERT_EQ(bridge_->bridge.Questions().size(), 1u);
}

TEST_F(HdpTest, BadHeaderIsRewrittenInTheConfirmedFormat) {
  const std::string wav = dir_ + "hdr.wav";
  // After the JUNK letters the other 32 header bytes stay zero, so no format can be read from
  // them. The pattern from byte 44 on lets the test see later whether the samples were kept.
  std::vector<uint8_t> bytes(44 + 4000, 0);
  for (size_t i = 44; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  std::memcpy(bytes.data(), "JUNKJUNKJUNK", 12);
  // One channel together with the stereo flag means both sides share one file. 1000 frames of 4
  // bytes then match the 4000 data bytes.
  WriteHdp(dir_ + "hdr.HDP", 1000, 1, "hdr.wav", kSiDisk | kSiWaveFile | kSiStereo);

  // A cancelled format question writes nothing.
  WriteBytes(wav, bytes);
  int asked = 0;
  std::string askedFor;
  WaveFormatChoice offered;
  // Returning false stands for a cancelled dialog. The offered values are copied out first, so
  // they can be checked after the load.
  SetWaveFormatDialog([&](const std::string& name, WaveFormatChoice& c) {
    ++asked;
    askedFor = name;
    offered = c;
    return false;
  });
  // Button 0 is Repair, which is what leads on to the format question.
  bridge_->bridge.QueueRequesterAnswer(0);
  EXPECT_EQ(Load(dir_ + "hdr.HDP"), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(askedFor, "hdr.wav");
  EXPECT_EQ(offered.rate, 44100);
  EXPECT_EQ(offered.bits, 16);
  EXPECT_EQ(offered.channels, 2);  // the stereo bit of the stored flags
  EXPECT_EQ(ReadBytes(wav), bytes);

  // Confirmed: a plain header over the first 44 bytes covering the file.
  SetWaveFormatDialog([&](const std::string&, WaveFormatChoice& c) {
    c.rate = 22050;
    c.bits = 16;
    c.channels = 2;
    return true;
  });
  // The first load has used up its answer, so the second needs another.
  bridge_->bridge.QueueRequesterAnswer(0);
  ProjektInfo* p = Load(dir_ + "hdr.HDP");
  ASSERT_NE(p, nullptr);
  const std::vector<uint8_t> now = ReadBytes(wav);
  ASSERT_EQ(now.size(), bytes.size());
  EXPECT_EQ(std::memcmp(now.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(now.data() + 8, "WAVEfmt ", 8), 0);
  // The positions are those of a plain 44-byte header. The form size must be 4044 - 8 = 4036, and
  // the align 2 channels * 2 bytes = 4.
  uint32_t rate = 0, riff = 0;
  uint16_t channels = 0, align = 0;
  std::memcpy(&riff, &now[4], 4);
  std::memcpy(&channels, &now[22], 2);
  std::memcpy(&rate, &now[24], 4);
  std::memcpy(&align, &now[32], 2);
  EXPECT_EQ(riff, now.size() - 8);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(align, 4);
  EXPECT_EQ(DataSizeWord(wav), 4000u);
  // From byte 44 on nothing may differ: the repair replaces the header and leaves the samples
  // alone.
  EXPECT_TRUE(std::equal(now.begin() + 44, now.end(), bytes.begin() + 44));
  EXPECT_EQ(GetWaveFormatDefaults().rate, 22050);  // the answer is remembered
}

TEST_F(HdpTest, ReadOnlyChannelFileIsNeitherJudgedNorWritten) {
  std::vector<uint8_t> bytes = Wav(50);
  // The file holds 100 data bytes, so a writable one with this size word would count as damaged.
  const uint32_t claimed = 999;
  std::memcpy(&bytes[40], &claimed, 4);
  // The mode is opened before writing, since a copy left by an earlier run would be read-only, and
  // it is taken away again once the bytes are in place.
  const std::string wav = dir_ + "ro.wav";
  ::chmod(wav.c_str(), 0644);
  WriteBytes(wav, bytes);
  ::chmod(wav.c_str(), 0444);
  WriteHdp(dir_ + "ro.HDP", 50, 1, "ro.wav");
  WaveProjectHeader h;
  ASSERT_TRUE(ReadWaveProjectHeader(dir_ + "ro.HDP", &h));
  // Calls the check directly, so its verdict is seen by itself, without what a load makes of it.
  EXPECT_FALSE(CheckHdProjectFiles(dir_ + "ro.HDP", h).damaged);
  EXPECT_EQ(ReadBytes(wav), bytes);
  ::chmod(wav.c_str(), 0644);
}

TEST_F(HdpTest, WaveUsedInPlaceIsNeitherCopiedNorWritten) {
  const std::string wav = dir_ + "inplace.wav";
  const std::vector<uint8_t> bytes = Wav(300);
  WriteBytes(wav, bytes);
  const std::string copyFolder = dir_ + "copies/";
  ::mkdir(copyFolder.c_str(), 0755);
  // Sets a target folder that a copy would go to, so the last line can show that none was made.
  // The setting outlasts the call and is put back right after the import.
  SetImportTargetFolder(copyFolder);
  ProjektInfo* p = OpenAudioFile(nullptr, wav, 0, 0, kOpenCheck | kOpenInPlace);
  SetImportTargetFolder("");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Length, 300);
  int16_t v;
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 2 * 100, &v, 2));
  EXPECT_EQ(v, 700);
  CloseProjekt(p, 0);
  EXPECT_EQ(ReadBytes(wav), bytes);
  // An empty result stands for a file that is not there.
  EXPECT_FALSE(ReadBytes(copyFolder + "inplace.wav").size() > 0);
}

// ---- RAM project files and their scramble key ---------------------------------------

std::string Chunk(const char* id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> v;
  PutChunk(v, id, body);
  // Built from the iterators, so the zero bytes in sizes and data do not end the string.
  return std::string(v.begin(), v.end());
}

TEST_F(HdpTest, ScrambledRamProjectReadsPlainAndKeepsItsKey) {
  const uint32_t key = 0x00C0FFEE;
  // 301 values make 602 bytes, which is no multiple of the key's four, so the last two bytes are
  // covered by part of a key word.
  std::vector<int16_t> values(301);
  // Runs from -14000 to 300 * 97 - 14000 = 15100, so both signs occur and each value fits in 16
  // bits.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(i * 97 - 14000);
  std::vector<uint8_t> data(values.size() * 2);
  std::memcpy(data.data(), values.data(), data.size());
  ApplyScramble(data.data(), data.size(), key);
  std::vector<uint8_t> imrk;
  // The key is the fourth of eight words; the other seven differ from it and from one another, so
  // a key taken from the wrong place would be noticed.
  for (uint32_t w : {11u, 22u, 33u, key, 55u, 66u, 77u, 88u}) Put32(imrk, w);

  ProjectFileDocument doc;
  doc.kind = ProjectFileKind::kRam;
  doc.waveHeader.SetDefaults();
  doc.waveHeader.SetI64(WaveProjectHeader::kLength, static_cast<int64_t>(values.size()));
  doc.waveHeader.SetI32(WaveProjectHeader::kChannels, 1);
  doc.waveHeader.SetU32(WaveProjectHeader::kFileFlags, kSiRam);
  doc.waveHeader.SetSampleFormat(16);
  doc.lead = {Chunk("imrk", imrk), Chunk("data", data)};
  const std::string path = dir_ + "ir.rap";
  ASSERT_TRUE(projectfile::SaveProjectFile(path, doc));

  ProjektInfo* p = Load(path, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetProjektScrambleKey(p), key);
  SampleInfo* s = GetProjektSample(p, 0);
  std::vector<int16_t> back(values.size());
  ASSERT_TRUE(ReadSampleValues(s, 0, back.data(), static_cast<int64_t>(back.size() * 2)));
  // The project file holds masked bytes, so equal values here mean that the load removed the mask.
  EXPECT_EQ(back, values);

  // Written out, the data is masked again and memory stays plain.
  const std::string out = dir_ + "ir.raw";
  MmioHandle h = MyOpen(out, kMmioCreate | kMmioReadWrite, true);
  ASSERT_NE(h, nullptr);
  // Set as while a copy runs; a cleared flag stands for the user's Cancel and would stop it.
  ProcessRunFlag.store(1);
  EXPECT_EQ(WriteRawSampleData(p, s, h, out, 0), 1);
  MyClose(h);
  // The same key must give the very same bytes as in the project file. The handle is closed first
  // so that all of them are on disk.
  EXPECT_EQ(ReadBytes(out), data);
  ASSERT_TRUE(ReadSampleValues(s, 0, back.data(), static_cast<int64_t>(back.size() * 2)));
  EXPECT_EQ(back, values);

  // Read back with the key, the values come out plain.
  h = MyOpen(out, kMmioRead, true);
  ASSERT_NE(h, nullptr);
  std::vector<int16_t> zero(values.size(), 0);
  // Memory still holds the right values from before. Zeros over them make sure that what is
  // compared below came from the file.
  ASSERT_TRUE(WriteSampleValues(s, 0, zero.data(), static_cast<int64_t>(zero.size() * 2)));
  EXPECT_EQ(ReadRawSampleData(p, s, h, out, 0), 1);
  MyClose(h);
  ASSERT_TRUE(ReadSampleValues(s, 0, back.data(), static_cast<int64_t>(back.size() * 2)));
  EXPECT_EQ(back, values);

  // Scrambled data is not placed into arrangements.
  ProjektInfo* arr = Arrangement("arr", 1);
  EXPECT_EQ(BuildVipObjectForLoadedFile(p, arr, nullptr, kFtRamProject, 0), nullptr);
}

// A loaded file lands on the first track of the arrangement's marked
// range, at the range's start; with only a cursor, on the first track the
// active pane shows.
TEST_F(HdpTest, ALoadedFileGoesToTheFirstTrackOfTheRange) {
  struct Case {
    int32_t first, last;
    int64_t left, right;
    int32_t shownFirst;  // the active pane's first track
    int32_t want;
  };
  // Three ranges, each on a new arrangement. The first spans tracks 0 and 1, so track 0 gets the
  // object although the pane begins at 1. The second lies on track 1 alone. In the third, left and
  // right are both 600, which is a cursor, so the pane's first track 1 counts and the range's own
  // track 0 does not.
  for (const Case& c : {Case{0, 1, 300, 900, 1, 0}, Case{1, 1, 500, 800, 0, 1}, Case{0, 0, 600, 600, 1, 1}}) {
    SCOPED_TRACE(c.left);
    ProjektInfo* arr = Arrangement("ranged", 2);
    arr->pi_RangeInfo.ri_Left = c.left;
    arr->pi_RangeInfo.ri_Right = c.right;
    arr->pi_RangeInfo.ri_StartChannel = c.first;
    arr->pi_RangeInfo.ri_EndChannel = c.last;
    arr->pi_ActiveDisplay = 0;
    arr->pi_VisibleStartChannels[0] = c.shownFirst;
    ProjektInfo* wave = Wave("loaded", 400);
    PlayListEntry* o = BuildVipObjectForLoadedFile(wave, arr, nullptr, 101, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_StartZeit, c.left);
    int32_t index = 0;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t), ++index) {
      // Looks at both tracks, so an object that landed on the wrong one, or on both, fails.
      EXPECT_EQ(t->si_ObjectCount, index == c.want ? 1 : 0) << "track " << index;
    }
    EXPECT_EQ(index, 2);
  }
}

TEST_F(HdpTest, KeyBelongsToItsProjectOnly) {
  ProjektInfo* a = Wave("a", 10);
  ProjektInfo* b = Wave("b", 10);
  SetProjektScrambleKey(a, 7);
  EXPECT_EQ(GetProjektScrambleKey(a), 7u);
  // A project without a key answers 0.
  EXPECT_EQ(GetProjektScrambleKey(b), 0u);
  // A record that now names another project does not inherit the key.
  std::strcpy(a->pi_Name, "renamed-by-reuse");
  ++a->pi_Created;
  EXPECT_EQ(GetProjektScrambleKey(a), 0u);
  // Zero already means that there is no key, so a new one must not take that value.
  EXPECT_NE(NewScrambleKey(), 0u);
}

TEST_F(HdpTest, StoredLengthBeyondTheSampleFileIsDamage) {
  // 2^44 frames, against the 100 the file holds.
  const int64_t claimed = int64_t{1} << 44;
  struct Case {
    const char* name;
    int button;          // 0 Repair, 1 Cancel, 2 Ignore
    bool writable;       // read-only files are not judged, only bounded
    bool loads;
  };
  const Case cases[] = {
      {"cancel", 1, true, false},
      {"ignore", 2, true, true},
      {"repair", 0, true, true},
      {"read-only", -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_ + "huge_" + c.name;
    ::chmod((base + ".wav").c_str(), 0644);
    WriteBytes(base + ".wav", Wav(100));
    if (!c.writable) ::chmod((base + ".wav").c_str(), 0444);
    WriteHdp(base + ".HDP", claimed, 1, "huge.wav");
    bridge_->bridge.ClearQuestions();
    // The read-only case queues no answer, since a file that is not judged should raise no damage
    // question.
    if (c.button >= 0) bridge_->bridge.QueueRequesterAnswer(c.button);
    ProjektInfo* p = Load(base + ".HDP");
    EXPECT_EQ(p != nullptr, c.loads);
    const auto asked = bridge_->bridge.Questions();
    if (c.button >= 0) {
      ASSERT_FALSE(asked.empty());
      EXPECT_NE(asked[0].text.find("is damaged"), std::string::npos);
    }
    if (p != nullptr) {
      // Never longer than the file can hold.
      EXPECT_GT(p->pi_Length, 0);
      // The file has 244 bytes, at most 122 frames even with its header counted. The limit of 150
      // leaves some room and is still far below the stored length.
      EXPECT_LE(p->pi_Length, 150);
      CloseProjekt(p, 0);
    }
    ::chmod((base + ".wav").c_str(), 0644);
  }
}

TEST_F(HdpTest, InterleavedPairLongerThanItsFileIsDamage) {
  // Both values of a frame sit in the one file: it holds half the frames a
  // mono file of its size would.
  const std::string base = dir_ + "pair";
  // 100 frames of two values make 400 data bytes and a file of 444.
  WriteBytes(base + ".wav", Wav(100, 2));
  WriteHdp(base + ".HDP", int64_t{1} << 44, 2, "pair.wav", kSiDisk | kSiWaveFile | kSiStereo);
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueRequesterAnswer(2);  // Ignore
  ProjektInfo* p = Load(base + ".HDP");
  const auto asked = bridge_->bridge.Questions();
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked[0].text.find("is damaged"), std::string::npos);
  ASSERT_NE(p, nullptr);
  EXPECT_GT(p->pi_Length, 0);
  // At 4 bytes a frame, 444 bytes allow 111 frames. A limit worked out as for mono would let 222
  // through and fail here.
  EXPECT_LE(p->pi_Length * 4, static_cast<int64_t>(Wav(100, 2).size()));
  CloseProjekt(p, 0);
}

// A sample file split into parts whose last part has grown or shrunk since
// the project was saved: the project opens with the lengths on disk, every
// value of both files readable, and closing it changes neither file.
TEST_F(HdpTest, SplitSampleFileOpensWithThePartLengthsOnDisk) {
  // Frames of the first file, which is mono with 2 bytes a frame. The second file's samples begin
  // at this frame.
  constexpr int64_t kFirstFrames = LargeWaveMaxPartBytes / 2;
  // The first number goes into the project file, the second is what the part file really holds.
  // The load has to go by the second.
  const struct {
    const char* name;
    int64_t recordedPartFrames, partFrames;
  } cases[] = {
      {"grown", 100, 700},
      {"shrunk", 700, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_ + "split_" + c.name;
    // The first file's data fills the largest part: zeros (sparse) ending in
    // one marked value.
    WavSpec first;
    std::vector<uint8_t> head = BuildWav(first);
    std::memcpy(&head[40], &LargeWaveMaxPartBytes, 4);
    // The form size leaves out its own 8 bytes: 4 for the form id, 24 for the format chunk and 8
    // for the data chunk's head make 36, and the data comes on top.
    const uint32_t formSize = static_cast<uint32_t>(36 + LargeWaveMaxPartBytes);
    std::memcpy(&head[4], &formSize, 4);
    WriteBytes(base + ".wav", head);
    // Lengthening a file this way adds zeros without writing them, so a part of full size takes
    // little time and disk space.
    ASSERT_EQ(::truncate((base + ".wav").c_str(), 44 + LargeWaveMaxPartBytes), 0);
    {
      FILE* f = std::fopen((base + ".wav").c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fseek(f, 44 + LargeWaveMaxPartBytes - 2, SEEK_SET), 0);
      // Low byte first, so the last value of the first file reads as 0x1234.
      const uint8_t marked[2] = {0x34, 0x12};
      ASSERT_EQ(std::fwrite(marked, 1, 2, f), 2u);
      std::fclose(f);
    }
    const std::string part = LargeWavePartName(base + ".wav", 1);
    WriteBytes(part, Wav(static_cast<int>(c.partFrames)));
    // Taken before the first open, to be compared after each close.
    const int64_t firstSize = GetFileSize64(base + ".wav"), partSize = GetFileSize64(part);
    WriteHdp(base + ".HDP", kFirstFrames + c.recordedPartFrames, 1, "split.wav");

    // The second round shows that the first open and close left the files in a state that opens
    // the same way again.
    for (int open = 0; open < 2; ++open) {
      bridge_->bridge.ClearQuestions();
      ProjektInfo* p = Load(base + ".HDP");
      ASSERT_NE(p, nullptr);
      // No question is expected, for a changed last part is not damage; one that comes up anyway
      // is reported with its text.
      for (const auto& q : bridge_->bridge.Questions()) ADD_FAILURE() << q.text;
      SampleInfo* s = GetProjektSample(p, 0);
      EXPECT_EQ(p->pi_Length, kFirstFrames + c.partFrames);
      EXPECT_EQ(s->si_Size, kFirstFrames + c.partFrames);
      EXPECT_TRUE(s->si_Flags & 0x4000);
      int16_t v[2] = {};
      // Reads across the border between the files in one call: the marked value ends the first,
      // and the second begins with 0 * 7 = 0.
      ASSERT_TRUE(ReadSampleValues(s, 2 * (kFirstFrames - 1), v, 4));
      EXPECT_EQ(v[0], 0x1234);
      EXPECT_EQ(v[1], 0);
      ASSERT_TRUE(ReadSampleValues(s, 2 * (kFirstFrames + c.partFrames - 1), v, 2));
      // The last value of the part on disk: 699 * 7 = 4893 when grown, 99 * 7 = 693 when shrunk.
      EXPECT_EQ(v[0], static_cast<int16_t>((c.partFrames - 1) * 7));
      CloseProjekt(p, 0);
      EXPECT_EQ(GetFileSize64(base + ".wav"), firstSize);
      EXPECT_EQ(GetFileSize64(part), partSize);
    }
    ::unlink((base + ".wav").c_str());
    ::unlink(part.c_str());
  }
}

// A split sample file reported damaged for a cause of its first file (a
// bad header, a stored length beyond every part): Repair keeps the samples
// of the part files, and the part files stay as they were.
TEST_F(HdpTest, RepairOfASplitSampleFileKeepsItsPartFiles) {
  constexpr int64_t kFirstFrames = LargeWaveMaxPartBytes / 2;
  constexpr int kPartFrames = 300;
  struct Case {
    const char* name;
    bool badHeader;         // the first file's format words are junk
    int64_t storedFrames;   // the length in the project file
  };
  const Case cases[] = {
      {"bad header", true, kFirstFrames + kPartFrames},
      {"length beyond the parts", false, int64_t{1} << 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same names, so each round has to remove its files at the end.
    const std::string base = dir_ + "splitdmg";
    WavSpec first;
    std::vector<uint8_t> head = BuildWav(first);
    std::memcpy(&head[40], &LargeWaveMaxPartBytes, 4);
    const uint32_t formSize = static_cast<uint32_t>(36 + LargeWaveMaxPartBytes);
    std::memcpy(&head[4], &formSize, 4);
    // Clears the 16 bytes of the format body. The chunk ids and sizes around it stay in place.
    if (c.badHeader) std::memset(&head[20], 0, 16);  // tag, channels, rate, bits 0
    WriteBytes(base + ".wav", head);
    ASSERT_EQ(::truncate((base + ".wav").c_str(), 44 + LargeWaveMaxPartBytes), 0);
    const std::string part = LargeWavePartName(base + ".wav", 1);
    WriteBytes(part, Wav(kPartFrames));
    const std::vector<uint8_t> partBytes = ReadBytes(part);
    WriteHdp(base + ".HDP", c.storedFrames, 1, "splitdmg.wav");
    // Set for both cases. Its answer is the format the samples really have, so the length and the
    // last value can be checked after the repair.
    SetWaveFormatDialog([](const std::string&, WaveFormatChoice& f) {
      f.rate = 44100;
      f.bits = 16;
      f.channels = 1;
      return true;
    });
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueRequesterAnswer(0);  // Repair
    ProjektInfo* p = Load(base + ".HDP");
    const auto asked = bridge_->bridge.Questions();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].text.find("is damaged"), std::string::npos);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = GetProjektSample(p, 0);
    ASSERT_NE(s, nullptr);
    // Holds in both cases, also where the project file claims 2^44 frames: the length must come
    // from the first file and its part together.
    EXPECT_EQ(p->pi_Length, kFirstFrames + kPartFrames);
    EXPECT_EQ(s->si_Size, kFirstFrames + kPartFrames);
    int16_t v = 0;
    // The very last value lies in the part file: 299 * 7 = 2093. A repair that dropped the part
    // could not deliver it.
    ASSERT_TRUE(ReadSampleValues(s, 2 * (kFirstFrames + kPartFrames - 1), &v, 2));
    EXPECT_EQ(v, static_cast<int16_t>((kPartFrames - 1) * 7));
    CloseProjekt(p, 0);
    EXPECT_EQ(ReadBytes(part), partBytes);
    ::unlink((base + ".wav").c_str());
    ::unlink(part.c_str());
    ::unlink((base + ".HDP").c_str());
  }
}

// The 200 data bytes hold 100 values, against a stored length of 2^44. Where a hard-disk project
// can still be opened with a bounded length, a RAM project in this state is refused, with a
// message and no project left in the list.
TEST_F(HdpTest, RamProjectLongerThanItsDataLoadsNothing) {
  ProjectFileDocument doc;
  doc.kind = ProjectFileKind::kRam;
  doc.waveHeader.SetDefaults();
  doc.waveHeader.SetI64(WaveProjectHeader::kLength, int64_t{1} << 44);
  doc.waveHeader.SetI32(WaveProjectHeader::kChannels, 1);
  doc.waveHeader.SetU32(WaveProjectHeader::kFileFlags, kSiRam);
  doc.waveHeader.SetSampleFormat(16);
  doc.lead = {Chunk("data", std::vector<uint8_t>(200, 1))};
  const std::string path = dir_ + "huge.rap";
  ASSERT_TRUE(projectfile::SaveProjectFile(path, doc));
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(Load(path, 1), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("is incomplete"), std::string::npos);
}

}  // namespace
}  // namespace rx
