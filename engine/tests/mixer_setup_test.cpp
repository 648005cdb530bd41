// Mixer set-up files (".mis") and applying a set-up to an arrangement:
// counts, device spreading, pans and record arming.
#include "engine/mixing/mixer_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/mixing/track_mix.h"
#include "engine/project/objects.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/folders.h"

namespace rx {
namespace {

// The stream is a temporary, so the file is closed and fully written by the end of the statement,
// before the path is handed to a reader. Binary mode keeps "\r\n" and embedded zero bytes exactly
// as the test spelled them. A file of the same name is overwritten.
std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = platform::SettingsFolder() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Binary mode keeps the carriage returns, so the exact line endings can be compared. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- reading -----------------------------------------------------------------------

TEST(MixerSetupFileTest, ReadsKeysAfterTheVersionLine) {
  // The text mixes "\r\n" and "\n" line ends, because both must be accepted in one file.
  const std::string path = WriteText("read.mis",
                                     "Tracks=9\r\n"           // before the version line: not taken
                                     "MixerSetup=1\r\n"
                                     "# comment\r\n"
                                     "; Tracks=8\r\n"
                                     "\r\n"
                                     "Tracks=\r\n"            // no value: not a key
                                     "Tracks=4\r\n"
                                     "AuxBusses= 1 \r\n"
                                     "KeepTracks=0\n"
                                     "DeviceMode=4\n"
                                     "Unknown=x\n"
                                     "Track=3\n"
                                     "Bus=1\n"
                                     "Bus=0\n"                // never clears the bit
                                     "2Bus=1\n"
                                     "Output=2\n"
                                     "Input=1\n"
                                     "2Surround=5\n"
                                     "Track=1000\n"           // outside the entries
                                     "Output=7\n");
  MixerSetupData d;
  // The file has no lines for these three fields. They start away from 1, 0 and 0, so the checks
  // below show that the reader replaces them instead of leaving the caller's values in place.
  d.deviceStartTrack = 9;
  d.devicePlayRecord = 2;
  d.deviceTracks = 3;
  std::string error;
  ASSERT_TRUE(ReadMixerSetupFile(path, &d, 0, &error)) << error;
  EXPECT_EQ(d.tracks, 4);
  EXPECT_EQ(d.auxBusses, 1);
  EXPECT_EQ(d.keepTracks, 0);
  EXPECT_EQ(d.deviceMode, 4);
  // The reader's own starting values.
  EXPECT_EQ(d.deviceStartTrack, 1);
  EXPECT_EQ(d.devicePlayRecord, 0);
  EXPECT_EQ(d.deviceTracks, 0);
  ASSERT_EQ(d.trackEntries.size(), static_cast<size_t>(kMixerSetupFileTracks));
  // The lines after Track=3 build this entry: Output=2, Input=1, then Bus=1 and 2Bus=1 as two flag
  // bits, with the later Bus=0 ignored, and 2Surround=5. No line in the file sets the last member,
  // so it stays at -1.
  EXPECT_EQ(d.trackEntries[3], (MixerSetupTrack{2, 1, kSetupTrackSubmix | kSetupTrackToBus, 5, -1}));
  // Track=1000 is one past this last checked entry. The Output=7 after it must be dropped: it may
  // not be clamped into entry 999, nor go to entry 3, which was current before.
  EXPECT_EQ(d.trackEntries[999], MixerSetupTrack{});
}

TEST(MixerSetupFileTest, AnExistingTrackArrayIsMadeFreshInItsSize) {
  const std::string path = WriteText("fresh.mis", "MixerSetup=1\nTrack=1\nOutput=3\n");
  MixerSetupData d;
  // An array that already has entries keeps its size of 3 and is not grown to the full file size,
  // but its contents start over. Entry 0 is not named in the file, so its old fives must be gone.
  d.trackEntries.assign(3, MixerSetupTrack{5, 5, 7, 5, 5});
  ASSERT_TRUE(ReadMixerSetupFile(path, &d, 0));
  ASSERT_EQ(d.trackEntries.size(), 3u);
  EXPECT_EQ(d.trackEntries[0], MixerSetupTrack{});
  EXPECT_EQ(d.trackEntries[1].output, 3);
}

// Every refusal leaves the data as it was and says why.
TEST(MixerSetupFileTest, RefusesBadFilesAndChangesNothing) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // Each reason is only a part of the expected message. The long line is "#" plus 255 characters,
  // 256 in all, so it is one too long even though it is a comment. The binary text passes its
  // length of 23 (13 + 8 + the zero byte + the line end), because a string built from the bare
  // literal would stop at the zero byte.
  const Case cases[] = {
      {"other version", "MixerSetup=2\nTracks=5\nTrack=0\nOutput=1\n", "MixerSetup=1"},
      {"no version line", "Tracks=5\n", "MixerSetup=1"},
      {"empty", "", "MixerSetup=1"},
      {"not a number", "MixerSetup=1\nTracks=five\n", "line 2: the value of \"Tracks\" is not a whole number"},
      {"trailing text", "MixerSetup=1\nDeviceMode=4x\n", "not a whole number"},
      {"too large a number", "MixerSetup=1\nOutput=99999999999\n", "not a whole number"},
      {"count out of range", "MixerSetup=1\nTracks=1000000\n", "Tracks=1000000 is outside 0..1000"},
      {"negative count", "MixerSetup=1\nAuxBusses=-1\n", "outside"},
      {"long line", "MixerSetup=1\n#" + std::string(255, 'x') + "\n", "line 2: longer than 255 characters"},
      {"binary", std::string("MixerSetup=1\nTracks=2\0\n", 23), "not a text file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteText("bad.mis", c.text);
    MixerSetupData d;
    // None of these values appears in the bad files, so a reader that stores fields before it has
    // accepted the whole file would show up in the checks below.
    d.tracks = 3;
    d.deviceStartTrack = 7;
    d.trackEntries.assign(2, MixerSetupTrack{4, 4, 0, 0, -1});
    std::string error;
    EXPECT_FALSE(ReadMixerSetupFile(path, &d, 0, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(d.tracks, 3);
    EXPECT_EQ(d.deviceStartTrack, 7);
    EXPECT_EQ(d.trackEntries, std::vector<MixerSetupTrack>(2, MixerSetupTrack{4, 4, 0, 0, -1}));
  }
  // With a file that cannot be opened, an empty track array also has to stay empty; it is sized
  // only by a successful read.
  MixerSetupData d;
  std::string error;
  EXPECT_FALSE(ReadMixerSetupFile(platform::SettingsFolder() + "/missing.mis", &d, 0, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  EXPECT_TRUE(d.trackEntries.empty());
}

TEST(MixerSetupFileTest, PresetNamesStayInThePresetFolder) {
  const std::string folder = GetPresetFolder("");
  // The extension is added only where it is absent, and the comparison ignores case: "Live.MIS"
  // stays as it is and does not become "Live.MIS.mis".
  EXPECT_EQ(MixerSetupPath("Live", kSetupInPresetFolder | kSetupAddExtension), folder + "Live.mis");
  EXPECT_EQ(MixerSetupPath("Live.MIS", kSetupInPresetFolder | kSetupAddExtension), folder + "Live.MIS");
  // Without the preset flag the name is taken as a path: no folder is put in front, and only the
  // backslashes are turned into slashes.
  EXPECT_EQ(MixerSetupPath("a\\b.mis", 0), "a/b.mis");
  // A preset name must be one plain file name. A separator of either kind, a parent reference or
  // an empty name gives an empty path, and both reading and writing then refuse, so a preset
  // cannot reach outside its folder.
  for (const char* name : {"../x", "..", "a/b", "a\\b", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MixerSetupPath(name, kSetupInPresetFolder | kSetupAddExtension), "");
    MixerSetupData d;
    std::string error;
    EXPECT_FALSE(ReadMixerSetupFile(name, &d, kSetupInPresetFolder | kSetupAddExtension, &error));
    EXPECT_NE(error.find("not a preset name"), std::string::npos);
    EXPECT_FALSE(WriteMixerSetupFile(name, d, kSetupInPresetFolder, &error));
  }
}

// ---- writing -----------------------------------------------------------------------

TEST(MixerSetupFileTest, WritesTheFixedText) {
  MixerSetupData d;
  d.keepTracks = 0;
  d.tracks = 6;
  d.auxBusses = 1;
  d.masterMode = 3;
  d.deviceMode = 4;
  d.devicePlayRecord = 2;
  d.deviceStartTrack = 2;
  d.deviceTracks = 4;
  // The first entry is left at its defaults and is still written, with -1 for output and input.
  d.trackEntries = {MixerSetupTrack{}, MixerSetupTrack{1, 0, kSetupTrackToBus | kSetupTrackAux, 1, -1}};
  ASSERT_TRUE(WriteMixerSetupFile("Fixed", d, kSetupInPresetFolder | kSetupAddExtension));
  // The comparison is byte for byte, so key order, "\r\n" ends and the blank line after each block
  // are all fixed. The flags of entry 1 are split into one line per bit: Bus=0, Aux=1, 2Bus=1. The
  // fifth member of an entry gets no line.
  EXPECT_EQ(ReadText(GetPresetFolder("") + "Fixed.mis"),
            "MixerSetup=1\r\nDeviceMode=4\r\nDevicePlayRecord=2\r\nDeviceStartTrack=2\r\nDeviceTracks=4\r\n"
            "KeepTracks=0\r\nKeepBusses=1\r\nKeepAuxes=1\r\nTracks=6\r\nSubmixBusses=0\r\nAuxBusses=1\r\n"
            "KeepMasters=1\r\nMasterMode=3\r\n"
            "\r\nTrack=0\r\nBus=0\r\nAux=0\r\n2Bus=0\r\n2Surround=0\r\nOutput=-1\r\nInput=-1\r\n"
            "\r\nTrack=1\r\nBus=0\r\nAux=1\r\n2Bus=1\r\n2Surround=1\r\nOutput=1\r\nInput=0\r\n"
            "\r\n");
}

// ---- applying ----------------------------------------------------------------------

class ApplyMixerSetupTest : public projecttest::ProjectTest {
 protected:
  // With two devices each way, 0 and 1 are the valid numbers. The default is device 1, not 0, so
  // that a track falling back to the default can be told from one given the first device.
  void SetUp() override {
    ProjectTest::SetUp();
    SysBase->sb_WaveOutDevices = 2;
    SysBase->sb_WaveInDevices = 2;
    GetProgramDefaults().playDevice = 1;
    GetProgramDefaults().recordDevice = 1;
  }
  // The program defaults are global and would otherwise carry over into later tests.
  void TearDown() override {
    GetProgramDefaults() = ProgramDefaults{};
    ProjectTest::TearDown();
  }

  // An arrangement whose tracks all start on output 9, input 9, pan 123.
  ProjektInfo* Mixer(int tracks) {
    // The arrangement is created with at most two tracks; the others are made like its first track
    // until pi_Mode, the track count, reaches the wanted number.
    ProjektInfo* p = Arrangement("mix", std::min(tracks, 2));
    while (p->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(p, ListFirstAs<SampleInfo>(&p->pi_Samples)), nullptr);
    // ApplyMixerSetup refuses an arrangement without a master state, so the fixture makes sure
    // there is one.
    EXPECT_NE(GetMasterMixState(p, true), nullptr);
    for (int i = 0; i < tracks; ++i) {
      SampleInfo* t = GetTrack(p, i);
      // Device 9 lies beyond the two devices and is never assigned by a set-up here, so a 9 found
      // afterwards means the track was left alone. The pan of 123 serves the same purpose.
      t->si_OutputNumber = 9;
      t->si_InputDevice = 9;
      t->si_InputMode = 8;
      t->si_MixSettings.pan = 123;
    }
    return p;
  }

  static std::vector<int> Outputs(ProjektInfo* p) {
    std::vector<int> v;
    for (int i = 0; i < p->pi_Mode; ++i) v.push_back(GetTrack(p, i)->si_OutputNumber);
    return v;
  }
  static std::vector<int> Pans(ProjektInfo* p) {
    std::vector<int> v;
    for (int i = 0; i < p->pi_Mode; ++i) v.push_back(GetTrack(p, i)->si_MixSettings.pan);
    return v;
  }
  static std::vector<int> Armed(ProjektInfo* p) {
    std::vector<int> v;
    for (int i = 0; i < p->pi_Mode; ++i) v.push_back((GetTrack(p, i)->si_MixFlags & kTrackArmed) ? 1 : 0);
    return v;
  }
};

TEST_F(ApplyMixerSetupTest, OutputModesSpreadTracksOverTheDevices) {
  // Hard left and hard right are the two ends of the signed 16-bit range, -32768 and 32767.
  constexpr int L = -0x8000, R = 0x7FFF;
  struct Case {
    const char* name;
    // The start track counts from 1, so 2 begins at index 1. A count of 0 sets no limit; a count
    // of 2 places two tracks and leaves the rest untouched.
    int mode, start, count;
    std::vector<int> outputs, pans;
    int offTrack = -1;  // a track switched off
    int toBusTrack = -1;
  };
  // Mode 4 gives each device two places, left then right. A track that is off is passed over: with
  // index 2 off, index 3 takes device 1 left. A track routed to a bus keeps its own settings but
  // still uses up its place: with index 1 routed, device 0 right stays empty and index 2 goes to
  // device 1 left. Mode 6 pans the same four places but leaves every track on the default output.
  const Case cases[] = {
      // Two outputs: four tracks hard left and right, the fifth and sixth
      // the default output with their pan.
      {"mono pairs", 4, 1, 0, {0, 0, 1, 1, 1, 1}, {L, R, L, R, 123, 123}},
      {"mono pairs from track 2", 4, 2, 0, {9, 0, 0, 1, 1, 1}, {123, L, R, L, R, 123}},
      {"mono pairs, two tracks", 4, 1, 2, {0, 0, 9, 9, 9, 9}, {L, R, 123, 123, 123, 123}},
      {"a track switched off takes no place", 4, 1, 0, {0, 0, 9, 1, 1, 1}, {L, R, 123, L, R, 123}, 2},
      {"a track routed to a bus keeps its output", 4, 1, 0, {0, 9, 1, 1, 1, 1}, {L, 123, L, R, 123, 123}, -1, 1},
      {"default output", 1, 1, 0, {1, 1, 1, 1, 1, 1}, {123, 123, 123, 123, 123, 123}},
      {"one device a track", 2, 1, 0, {0, 1, 1, 1, 1, 1}, {123, 123, 123, 123, 123, 123}},
      {"panned on the default output", 6, 1, 0, {1, 1, 1, 1, 1, 1}, {L, R, L, R, 123, 123}},
      {"none", 0, 1, 0, {9, 9, 9, 9, 9, 9}, {123, 123, 123, 123, 123, 123}},
      {"unknown mode", 5, 1, 0, {9, 9, 9, 9, 9, 9}, {123, 123, 123, 123, 123, 123}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Mixer(6);
    if (c.offTrack >= 0) GetTrack(p, c.offTrack)->si_MixFlags |= kTrackOff;
    if (c.toBusTrack >= 0) GetTrack(p, c.toBusTrack)->si_TrackFlags |= kBusToSubmix;
    MixerSetupData d;
    d.deviceMode = c.mode;
    d.deviceStartTrack = c.start;
    d.deviceTracks = c.count;
    ASSERT_EQ(ApplyMixerSetup(p, &d), 1);
    EXPECT_EQ(Outputs(p), c.outputs);
    EXPECT_EQ(Pans(p), c.pans);
    CloseProjekt(p, 0);
  }
}

TEST_F(ApplyMixerSetupTest, StartTrackZeroIsTheCurrentTrack) {
  ProjektInfo* p = Mixer(4);
  // The current track is an index from 0, unlike the start track. Index 2 therefore begins the
  // pair, and tracks 2 and 3 share device 0 while the two before them keep 9.
  p->pi_CurrentTrack = 2;
  MixerSetupData d;
  d.deviceMode = 4;
  d.deviceStartTrack = 0;
  ASSERT_EQ(ApplyMixerSetup(p, &d), 1);
  EXPECT_EQ(Outputs(p), (std::vector<int>{9, 9, 0, 0}));
}

TEST_F(ApplyMixerSetupTest, FromSetupTakesTheEntriesDevices) {
  ProjektInfo* p = Mixer(4);
  MixerSetupData d;
  d.deviceMode = 3;
  d.devicePlayRecord = kDeviceBoth;
  d.deviceStartTrack = 1;
  // Entry 0 names existing devices and is taken as it stands. Entry 1 asks for 5 and 7, which do
  // not exist, and gets default device 1 both ways. Entry 2 names the valid output 1, but its bus
  // flag keeps the track on 9. Track 3 has no entry at all.
  d.trackEntries = {MixerSetupTrack{0, 1, 0, 0, -1}, MixerSetupTrack{5, 7, 0, 0, -1},
                    MixerSetupTrack{1, -1, kSetupTrackToBus, 0, -1}};
  GetTrack(p, 1)->si_MixFlags |= kTrackArmed;
  ASSERT_EQ(ApplyMixerSetup(p, &d), 1);
  // Beyond the device counts: the defaults; a bus entry or none: unchanged.
  EXPECT_EQ(Outputs(p), (std::vector<int>{0, 1, 9, 9}));
  std::vector<int> inputs;
  for (int i = 0; i < 4; ++i) inputs.push_back(GetTrack(p, i)->si_InputDevice);
  EXPECT_EQ(inputs, (std::vector<int>{1, 1, 9, 9}));
  EXPECT_EQ(Armed(p), (std::vector<int>{0, 1, 0, 0}));  // arming left alone
}

TEST_F(ApplyMixerSetupTest, InputModesSetDevicesChannelsAndArming) {
  struct Case {
    const char* name;
    int mode, playRecord;
    bool shift;
    std::vector<int> devices, channels, armed, outputs;
  };
  // Modes that assign inputs arm the tracks that got a place of their own and disarm the others.
  // Holding shift gives the same devices and channels but leaves arming as it was, and so does a
  // set-up for outputs only. Mode 0 for inputs changes no device yet still disarms. In mono pairs
  // channels 1 and 2 are the two halves of a device; the fifth track finds no place and falls back
  // to default device 1 with channel 8.
  const Case cases[] = {
      {"default input, first armed", 1, kDeviceInputs, false, {1, 1, 1, 1, 1}, {8, 8, 8, 8, 8}, {1, 0, 0, 0, 0},
       {9, 9, 9, 9, 9}},
      {"one device a track", 2, kDeviceBoth, false, {0, 1, 1, 1, 1}, {4, 4, 8, 8, 8}, {1, 1, 0, 0, 0},
       {0, 1, 1, 1, 1}},
      {"mono pairs", 4, kDeviceInputs, false, {0, 0, 1, 1, 1}, {1, 2, 1, 2, 8}, {1, 1, 1, 1, 0}, {9, 9, 9, 9, 9}},
      {"mono pairs with shift", 4, kDeviceInputs, true, {0, 0, 1, 1, 1}, {1, 2, 1, 2, 8}, {0, 0, 0, 1, 1},
       {9, 9, 9, 9, 9}},
      {"outputs only", 4, kDeviceOutputs, false, {9, 9, 9, 9, 9}, {8, 8, 8, 8, 8}, {0, 0, 0, 1, 1},
       {0, 0, 1, 1, 1}},
      {"none disarms", 0, kDeviceInputs, false, {9, 9, 9, 9, 9}, {8, 8, 8, 8, 8}, {0, 0, 0, 0, 0},
       {9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Mixer(5);
    // Two tracks are armed beforehand, so that disarming can be told from leaving the arming
    // alone.
    GetTrack(p, 3)->si_MixFlags |= kTrackArmed;
    GetTrack(p, 4)->si_MixFlags |= kTrackArmed;
    // The key has to be down while the set-up is applied, and it is released at the end of the
    // case so that the next one starts without it.
    bridge_->bridge.SetKeyDown(0x10, c.shift);
    MixerSetupData d;
    d.deviceMode = c.mode;
    d.devicePlayRecord = c.playRecord;
    d.deviceStartTrack = 1;
    ASSERT_EQ(ApplyMixerSetup(p, &d), 1);
    std::vector<int> devices, channels;
    for (int i = 0; i < 5; ++i) {
      devices.push_back(GetTrack(p, i)->si_InputDevice);
      channels.push_back(GetTrack(p, i)->si_InputMode);
    }
    EXPECT_EQ(devices, c.devices);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(Armed(p), c.armed);
    EXPECT_EQ(Outputs(p), c.outputs);
    bridge_->bridge.SetKeyDown(0x10, false);
    CloseProjekt(p, 0);
  }
}

TEST_F(ApplyMixerSetupTest, AddsTracksAndBussesWithinTheLimits) {
  ProjektInfo* p = Mixer(3);
  MixerSetupData d;
  // The counts below take effect only with the matching keep flag at 0. Three tracks grow to five,
  // the submix busses are limited to none and the aux busses to one, which makes 5 + 0 + 1 = 6,
  // with the bus placed last.
  d.keepTracks = 0;
  d.keepBusses = 0;
  d.keepAuxes = 0;
  d.tracks = 5;
  d.submixBusses = 2;  // the program mixes none
  d.auxBusses = 3;     // and one aux bus
  ASSERT_EQ(ApplyMixerSetup(p, &d), 1);
  ASSERT_EQ(p->pi_Mode, 6);
  EXPECT_EQ(GetTrack(p, 5)->si_TrackFlags & (kBusSubmix | kBusAux), kBusAux);
  EXPECT_STREQ(GetTrack(p, 5)->si_TrackName, "AUX  1");
  // Fewer wanted than there are: nothing goes; kept counts stay.
  d.tracks = 1;
  // keepTracks is still 0 here, so the wanted count of 1 is really looked at, and even then no
  // track is deleted.
  d.keepAuxes = 1;
  ASSERT_EQ(ApplyMixerSetup(p, &d), 1);
  EXPECT_EQ(p->pi_Mode, 6);

  // The counts separate tracks from busses, 5 and 1, while the entries hold one element for each
  // of the six, the bus included and marked by its flag.
  MixerSetupData taken;
  ASSERT_TRUE(TakeMixerSetupFromProject(p, &taken));
  EXPECT_EQ(taken.tracks, 5);
  EXPECT_EQ(taken.auxBusses, 1);
  EXPECT_EQ(taken.submixBusses, 0);
  ASSERT_EQ(taken.trackEntries.size(), 6u);
  EXPECT_EQ(taken.trackEntries[5].flags, kSetupTrackAux);
  EXPECT_EQ(taken.trackEntries[0].output, 9);
}

TEST_F(ApplyMixerSetupTest, RefusesWhatIsNoMixer) {
  MixerSetupData d;
  d.deviceMode = 1;
  ProjektInfo* wave = Wave("w", 100);
  // A new arrangement has its master state from the start; this one lost it.
  ProjektInfo* bare = Arrangement("bare", 2);
  FreeProjectMixState(bare);
  ProjektInfo* view = Mixer(2);
  // This arrangement has tracks and a master state, so the wave view flag is the only reason for
  // its refusal.
  view->pi_Flags |= kPiWaveView;
  EXPECT_EQ(ApplyMixerSetup(nullptr, &d), 0);
  EXPECT_EQ(ApplyMixerSetup(wave, &d), 0);
  EXPECT_EQ(ApplyMixerSetup(bare, &d), 0);
  EXPECT_EQ(ApplyMixerSetup(view, &d), 0);
  EXPECT_EQ(ApplyMixerSetup(Mixer(2), nullptr), 0);
  // Mode 1 would have moved both tracks to output 1, so the nines show that the refusal comes
  // before any change.
  EXPECT_EQ(Outputs(view), (std::vector<int>{9, 9}));
  MixerSetupData taken;
  EXPECT_FALSE(TakeMixerSetupFromProject(wave, &taken));
}

TEST_F(ApplyMixerSetupTest, PresetFromTheMenuIsNamedAndApplied) {
  // Menu ids follow the presets found in the folder. Emptying it first makes the one written below
  // the first entry, and leaves the next id without a preset.
  std::filesystem::remove_all(GetPresetFolder(""));
  MixerSetupData d;
  d.masterMode = 3;
  d.deviceMode = 1;
  ASSERT_TRUE(WriteMixerSetupFile("Surround", d, kSetupInPresetFolder | kSetupAddExtension));
  ProjektInfo* p = Mixer(2);
  // Without an arrangement the call still reports success, but nothing is applied and p gets no
  // name.
  EXPECT_EQ(ApplyMixerPresetFromMenu(kPresetMenuFirstId, -1, nullptr), 1);
  EXPECT_EQ(GetMixerSetupName(p), "");
  EXPECT_EQ(ApplyMixerPresetFromMenu(kPresetMenuFirstId, 0, p), 1);
  EXPECT_EQ(GetMixerSetupName(p), "Surround");
  EXPECT_EQ(Outputs(p), (std::vector<int>{1, 1}));
  std::string error;
  EXPECT_EQ(ApplyMixerPresetFromMenu(kPresetMenuFirstId + 1, 0, p, &error), 0);
  EXPECT_NE(error.find("names no mixer set-up"), std::string::npos);

  // The text is 98 + 2 + 2 = 102 bytes. A cut after byte 99 would split the two-byte character, so
  // the whole character is dropped and 98 bytes remain. The literal is in two pieces because "b"
  // and "c" are hex digits and would otherwise be read as part of the escape.
  SetMixerSetupName(p, std::string(98, 'a') + "\xC3\xA9" + "bc");  // the limit falls inside a character
  EXPECT_EQ(GetMixerSetupName(p), std::string(98, 'a'));
}

TEST_F(ApplyMixerSetupTest, BusLimitTellsTheUser) {
  // The first aux bus is allowed and a second is not; with a submix limit of 0 even the first is
  // refused. Only a refusal produces a message, one for each.
  EXPECT_TRUE(CheckMixerBusLimit(true, 0, 0));
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(CheckMixerBusLimit(true, 0, 1));
  EXPECT_FALSE(CheckMixerBusLimit(false, 0, 0));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[0].find("maximal number of 1 AUX Busses"), std::string::npos);
  EXPECT_NE(Messages()[1].find("maximal number of 0 Submix Busses"), std::string::npos);
}

}  // namespace
}  // namespace rx
