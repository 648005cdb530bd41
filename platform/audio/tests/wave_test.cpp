/*
 * Tests the wave output and input calls against null and file devices, so no sound card is needed.
 * A test installs a device list, opens a handle whose callbacks go to a Log, queues headers that
 * point into Buffers, and compares the log, flags, positions and bytes. On a manual clock results
 * can be checked at once, because an advance returns only after the callbacks it caused; under
 * other pacing the tests poll the log up to a limit. The device list is global to the process, so
 * tests that set it put the empty list back, which makes the next call build the default one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/wave.h"
#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"
#include "platform/testing/scratch_folder.h"

namespace rx::audio {
namespace {

// What a handle's procedure saw, in order.
struct Log {
  // Callbacks come on the handle's own thread while the test thread polls Done, so both take this
  // lock. Tests read the vectors directly only when no callback is due.
  std::mutex mutex;
  std::vector<WaveMessage> messages;
  std::vector<WaveHeader*> headers;
  // The byte count is copied at callback time, in step with headers: recorded[i] belongs to
  // headers[i].
  std::vector<uint32_t> recorded;

  // The instance pointer given at open comes back as self and is cast unchecked, so it must be a
  // Log. The log must also outlive the handle, as the closing message arrives during the close.
  static void Out(WaveOut*, WaveMessage m, void* self, WaveHeader* h) { static_cast<Log*>(self)->Add(m, h); }
  static void In(WaveIn*, WaveMessage m, void* self, WaveHeader* h) { static_cast<Log*>(self)->Add(m, h); }
  void Add(WaveMessage m, WaveHeader* h) {
    std::lock_guard lock(mutex);
    messages.push_back(m);
    // Open and close messages carry no header. After an open and one finished buffer, messages
    // holds two entries and headers one, so Done counts finished buffers only.
    if (h != nullptr) {
      headers.push_back(h);
      recorded.push_back(h->bytesRecorded);
    }
  }
  std::size_t Done() {
    std::lock_guard lock(mutex);
    return headers.size();
  }
};

// Buffers with prepared headers for one handle.
struct Buffers {
  // The headers keep raw pointers into these blocks, so a block must not be resized or moved while
  // its header is queued.
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<WaveHeader> headers;
  Buffers(int count, uint32_t bytes) : blocks(count, std::vector<uint8_t>(bytes)), headers(count) {
    for (int i = 0; i < count; ++i) {
      headers[i].data = blocks[i].data();
      headers[i].bufferLength = bytes;
      // Setting the flag by hand takes the place of the prepare call; without it a write or add is
      // refused as unprepared.
      headers[i].flags = kWhdrPrepared;
    }
  }
};

// A device list of one manually clocked output and input (with faults a
// test may switch on) for the test's life.
class ManualDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    NullDeviceOptions o;
    o.pacing = WavePacing::kManual;
    o.clock = clock_;
    // Both lists hold one device, so index 0 is valid and 1 is not. The two share one clock and
    // one set of faults: a single Advance drives both, and a fault set for the output also hits
    // the input.
    SetWaveDevices({{WithFaults(MakeNullOutput(o), faults_)}, {WithFaults(MakeNullInput(o), faults_)}});
  }
  void TearDown() override { SetWaveDevices({}); }

  WaveOut* OpenOut(const WaveFormat& f, Log* log) {
    WaveOut* h = nullptr;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failed open the result is null, which later calls refuse as an invalid handle.
    EXPECT_EQ(WaveOutOpen(&h, 0, f, &Log::Out, log, 0), kWaveNoError);
    return h;
  }

  std::shared_ptr<ManualWaveClock> clock_ = std::make_shared<ManualWaveClock>();
  std::shared_ptr<WaveFaults> faults_ = std::make_shared<WaveFaults>();
};

uint64_t Position(WaveOut* h, WaveTimeType type = WaveTimeType::kSamples) {
  WaveTime t;
  t.type = type;
  EXPECT_EQ(WaveOutGetPosition(h, &t), kWaveNoError);
  return t.value;
}

TEST_F(ManualDevices, OutputPlaysQueuedHeadersInOrderAsTheClockAdvances) {
  Log log;
  WaveOut* h = OpenOut(MakeWaveFormat(2, 44100, 16), &log);
  // A frame is 2 channels of 2 bytes, so each block holds 4096 frames.
  Buffers b(4, 4096 * 4);
  for (auto& hd : b.headers) ASSERT_EQ(WaveOutWrite(h, &hd), kWaveNoError);
  // The header is prepared but already in the queue, so neither a second write nor an unprepare
  // may touch it.
  EXPECT_EQ(WaveOutWrite(h, &b.headers[0]), kWaveStillPlaying);
  EXPECT_EQ(WaveOutUnprepareHeader(h, &b.headers[0]), kWaveStillPlaying);

  clock_->Advance(4096);
  ASSERT_EQ(log.Done(), 1u);
  EXPECT_EQ(log.headers[0], &b.headers[0]);
  // The handle's thread sets the done flag and clears the in-queue flag before it calls back, so a
  // logged header already has its final flags.
  EXPECT_EQ(b.headers[0].flags & (kWhdrDone | kWhdrInQueue), kWhdrDone);
  EXPECT_EQ(b.headers[1].flags & (kWhdrDone | kWhdrInQueue), kWhdrInQueue);
  EXPECT_EQ(Position(h), 4096u);

  // Paused, time passes without playing.
  ASSERT_EQ(WaveOutPause(h), kWaveNoError);
  clock_->Advance(4096);
  EXPECT_EQ(Position(h), 4096u);
  ASSERT_EQ(WaveOutRestart(h), kWaveNoError);
  // 4096 + 2048 = 6144 frames: the second header is half played, so no further callback has come.
  clock_->Advance(2048);
  EXPECT_EQ(log.Done(), 1u);
  EXPECT_EQ(Position(h), 6144u);

  // Reset gives back the rest, the half-played one first, and returns
  // only after their callbacks.
  EXPECT_EQ(WaveOutClose(h), kWaveStillPlaying);
  ASSERT_EQ(WaveOutReset(h), kWaveNoError);
  ASSERT_EQ(log.Done(), 4u);
  // The first entry is the header played earlier; the reset pops the other three from the head of
  // the queue, which keeps them in write order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(log.headers[i], &b.headers[i]);
  EXPECT_EQ(Position(h), 0u);
  EXPECT_EQ(WaveOutUnprepareHeader(h, &b.headers[1]), kWaveNoError);
  // Unprepare cleared the flag, and a write checks it before anything is queued.
  EXPECT_EQ(WaveOutWrite(h, &b.headers[1]), kWaveUnprepared);

  ASSERT_EQ(WaveOutClose(h), kWaveNoError);
  // The closed handle is only compared with the list of live ones, never dereferenced, so asking
  // again is answered with an error.
  EXPECT_EQ(WaveOutClose(h), kWaveInvalidHandle);
  // The handle's thread sends the open message before any other and the close message as its last
  // act, and the close joins that thread, so the log can be read here without its lock.
  EXPECT_EQ(log.messages.front(), WaveMessage::kOutOpen);
  EXPECT_EQ(log.messages.back(), WaveMessage::kOutClose);
}

TEST_F(ManualDevices, PositionsCountFramesOfEveryFormat) {
  struct Case {
    int channels, bits;
    bool isFloat;
  };
  // The frame sizes are 2 x 3 = 6, 1 x 2 = 2, 6 x 4 = 24 and 12 x 1 = 12 bytes, so a position that
  // assumed 16-bit stereo would show.
  for (const Case c : {Case{2, 24, false}, Case{1, 16, false}, Case{6, 32, true}, Case{12, 8, false}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.bits));
    Log log;
    const WaveFormat f = MakeWaveFormat(c.channels, 48000, c.bits, c.isFloat);
    WaveOut* h = OpenOut(f, &log);
    Buffers b(1, 1000u * f.blockAlign);
    ASSERT_EQ(WaveOutWrite(h, &b.headers[0]), kWaveNoError);
    clock_->Advance(500);
    EXPECT_EQ(Position(h), 500u);
    EXPECT_EQ(Position(h, WaveTimeType::kBytes), 500u * f.blockAlign);
    // 1100 frames of clock have now passed but only 1000 were queued. The position counts bytes
    // really pulled from headers, so it stops at 1000.
    clock_->Advance(600);
    EXPECT_EQ(Position(h), 1000u);
    EXPECT_EQ(log.Done(), 1u);
    ASSERT_EQ(WaveOutClose(h), kWaveNoError);
  }
}

TEST_F(ManualDevices, FormatsAreCheckedBeforeAnythingOpens) {
  struct Case {
    WaveFormat format;
    int result;
  };
  WaveFormat badAlign = MakeWaveFormat(2, 44100, 16);
  // Two channels of 2 bytes make 4, so an align of 8 contradicts the other fields.
  badAlign.blockAlign = 8;
  WaveFormat ext = MakeExtensibleFormat(MakeWaveFormat(2, 44100, 24), 0x3);
  // Each refused entry breaks one rule: too many channels, a 12-bit sample, float that is not 32
  // bits, the wrong align, and a rate below 1000 Hz.
  const Case cases[] = {
      {MakeWaveFormat(12, 44100, 16), kWaveNoError}, {ext, kWaveNoError},
      {MakeWaveFormat(13, 44100, 16), kWaveBadFormat}, {MakeWaveFormat(2, 44100, 12), kWaveBadFormat},
      {MakeWaveFormat(2, 44100, 16, true), kWaveBadFormat}, {badAlign, kWaveBadFormat},
      {MakeWaveFormat(2, 500, 16), kWaveBadFormat},
  };
  for (const Case& c : cases) {
    // A query opens nothing and returns before the handle pointer is needed, so null is allowed
    // here.
    EXPECT_EQ(WaveOutOpen(nullptr, 0, c.format, nullptr, nullptr, kWaveFormatQuery), c.result);
  }
  WaveOut* h = nullptr;
  EXPECT_EQ(WaveOutOpen(&h, 1, MakeWaveFormat(2, 44100, 16), nullptr, nullptr, 0), kWaveBadDeviceId);
  EXPECT_EQ(h, nullptr);
}

TEST_F(ManualDevices, InjectedFaults) {
  const WaveFormat f24 = MakeWaveFormat(2, 44100, 24);
  const WaveFormat f16 = MakeWaveFormat(2, 44100, 16);
  faults_->refuseBits = 24;
  WaveOut* h = nullptr;
  EXPECT_EQ(WaveOutOpen(&h, 0, f24, nullptr, nullptr, kWaveFormatQuery), kWaveBadFormat);
  EXPECT_EQ(WaveOutOpen(&h, 0, f24, nullptr, nullptr, 0), kWaveBadFormat);
  EXPECT_EQ(WaveInOpen(nullptr, 0, f24, nullptr, nullptr, kWaveFormatQuery), kWaveBadFormat);
  EXPECT_EQ(WaveOutOpen(nullptr, 0, f16, nullptr, nullptr, kWaveFormatQuery), kWaveNoError);

  faults_->openResult = kWaveNoMemory;
  EXPECT_EQ(WaveOutOpen(&h, 0, f16, nullptr, nullptr, 0), kWaveNoMemory);
  EXPECT_EQ(h, nullptr);
  faults_->openResult = 0;

  Log log;
  h = OpenOut(f16, &log);
  Buffers b(3, 400);
  // The count drops with each accepted write and fails the call at 0: the first write takes it
  // from 1 to 0, the second is refused before its flags change. A negative count switches the
  // fault off.
  faults_->writesBeforeFailure = 1;
  EXPECT_EQ(WaveOutWrite(h, &b.headers[0]), kWaveNoError);
  EXPECT_EQ(WaveOutWrite(h, &b.headers[1]), kWaveError);
  EXPECT_EQ(b.headers[1].flags & kWhdrInQueue, 0u);
  faults_->writesBeforeFailure = -1;

  faults_->positionInBytes = true;
  // 50 frames of 4 bytes are 200 bytes, half of the one queued header.
  clock_->Advance(50);
  WaveTime t;
  ASSERT_EQ(WaveOutGetPosition(h, &t), kWaveNoError);
  // The device may answer in another unit than the one asked for, so a caller has to read the type
  // that comes back.
  EXPECT_EQ(t.type, WaveTimeType::kBytes);
  EXPECT_EQ(t.value, 200u);
  faults_->positionInBytes = false;
  // The shift is in frames: 50 - 30 = 20. A result below zero would be raised to 0.
  faults_->positionShift = -30;
  EXPECT_EQ(Position(h), 20u);
  faults_->positionShift = 0;

  // A late DONE still comes, and the clock's advance waits for it.
  faults_->lateDoneMs = 30;
  const auto start = std::chrono::steady_clock::now();
  // These 50 frames finish the 400-byte header, whose callback the handle's thread now holds back
  // for 30 ms.
  clock_->Advance(50);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_EQ(log.Done(), 1u);
  faults_->lateDoneMs = 0;
  ASSERT_EQ(WaveOutClose(h), kWaveNoError);
}

TEST_F(ManualDevices, InputFillsAddedHeadersAndStopReturnsThePartialOne) {
  Log log;
  WaveIn* h = nullptr;
  ASSERT_EQ(WaveInOpen(&h, 0, MakeWaveFormat(2, 44100, 16), &Log::In, &log, 0), kWaveNoError);
  Buffers b(3, 4096);
  for (auto& hd : b.headers) ASSERT_EQ(WaveInAddBuffer(h, &hd), kWaveNoError);
  clock_->Advance(2000);  // not started: nothing is captured
  EXPECT_EQ(log.Done(), 0u);
  ASSERT_EQ(WaveInStart(h), kWaveNoError);
  // 1536 frames are 6144 bytes: 4096 fill the first header and 2048 go into the second.
  clock_->Advance(1024 + 512);
  ASSERT_EQ(log.Done(), 1u);
  EXPECT_EQ(log.recorded[0], 4096u);
  ASSERT_EQ(WaveInStop(h), kWaveNoError);
  // Stop returns a header only if it holds data, so the untouched third one stays queued and makes
  // the close below fail until the reset.
  ASSERT_EQ(log.Done(), 2u);
  EXPECT_EQ(log.headers[1], &b.headers[1]);
  EXPECT_EQ(log.recorded[1], 2048u);
  EXPECT_EQ(WaveInClose(h), kWaveStillPlaying);
  ASSERT_EQ(WaveInReset(h), kWaveNoError);
  ASSERT_EQ(log.Done(), 3u);
  EXPECT_EQ(log.recorded[2], 0u);
  WaveTime t;
  ASSERT_EQ(WaveInGetPosition(h, &t), kWaveNoError);
  // Reset sets the position to zero; a plain stop leaves it.
  EXPECT_EQ(t.value, 0u);
  ASSERT_EQ(WaveInClose(h), kWaveNoError);
  EXPECT_EQ(log.messages.back(), WaveMessage::kInClose);
}

// Gives each test a fresh folder for its wave files. mkdtemp writes the unique name into the
// string it is given, so the path is kept only afterwards. Teardown drops the device list first,
// then removes both possible files, since rmdir needs an empty folder; removing one that was never
// made just fails and is ignored.
class FileDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = rx::ScratchFolder() + "/rx-wave-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    SetWaveDevices({});
    std::remove(Path("out.wav").c_str());
    std::remove(Path("in.wav").c_str());
    rmdir(dir_.c_str());
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  static std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::string dir_;
};

TEST_F(FileDevices, OutputWritesTheExactWaveFile) {
  NullDeviceOptions fast;
  fast.pacing = WavePacing::kAsFastAsPossible;
  SetWaveDevices({{MakeFileOutput(Path("out.wav"), fast)}, {}});
  Log log;
  WaveOut* h = nullptr;
  ASSERT_EQ(WaveOutOpen(&h, 0, MakeWaveFormat(2, 22050, 16), &Log::Out, &log, 0), kWaveNoError);
  Buffers b(2, 4);
  b.blocks[0] = {1, 2, 3, 4};
  // As little-endian 16-bit samples these are 32767 and -32768, the two extremes.
  b.blocks[1] = {0xFF, 0x7F, 0x00, 0x80};
  // Assigning to a block may move its storage, so the headers are pointed at the blocks again.
  b.headers[0].data = b.blocks[0].data();
  b.headers[1].data = b.blocks[1].data();
  ASSERT_EQ(WaveOutWrite(h, &b.headers[0]), kWaveNoError);
  ASSERT_EQ(WaveOutWrite(h, &b.headers[1]), kWaveNoError);
  for (int i = 0; i < 2000 && log.Done() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(log.Done(), 2u);
  ASSERT_EQ(WaveOutClose(h), kWaveNoError);
  // The RIFF size is 36 + 8 data bytes = 44. The rate 22050 is 0x5622 and the byte rate 22050 x 4
  // = 88200 is 0x15888, both stored low byte first.
  const std::vector<uint8_t> expected = {
      'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
      1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0,
      'd', 'a', 't', 'a', 8, 0, 0, 0, 1, 2, 3, 4, 0xFF, 0x7F, 0x00, 0x80};
  EXPECT_EQ(Read(Path("out.wav")), expected);
}

TEST_F(FileDevices, InputRecordsTheFileThenSilence) {
  const WaveFormat f = MakeWaveFormat(1, 8000, 24);
  std::vector<uint8_t> bytes = WaveFileHeader(f, 7);  // two frames and a torn one
  const uint8_t data[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x55};
  bytes.insert(bytes.end(), data, data + sizeof data);
  {
    // The inner scope closes the stream, so the bytes are on file before the device opens it.
    std::ofstream out(Path("in.wav"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto clock = std::make_shared<ManualWaveClock>();
  NullDeviceOptions manual;
  manual.pacing = WavePacing::kManual;
  manual.clock = clock;
  // The default list is built only when both lists are empty, so having no outputs here is kept as
  // it is.
  SetWaveDevices({{}, {MakeFileInput(Path("in.wav"), manual)}});
  EXPECT_EQ(WaveInOpen(nullptr, 0, MakeWaveFormat(1, 8000, 16), nullptr, nullptr, kWaveFormatQuery), kWaveBadFormat);
  Log log;
  WaveIn* h = nullptr;
  ASSERT_EQ(WaveInOpen(&h, 0, f, &Log::In, &log, 0), kWaveNoError);
  Buffers b(1, 12);
  // A fill other than zero proves that the zeros expected at the end were written by the device.
  std::fill(b.blocks[0].begin(), b.blocks[0].end(), 0xAA);
  ASSERT_EQ(WaveInAddBuffer(h, &b.headers[0]), kWaveNoError);
  ASSERT_EQ(WaveInStart(h), kWaveNoError);
  clock->Advance(4);
  ASSERT_EQ(log.Done(), 1u);
  // Four frames of 3 bytes are asked for: the file gives two whole ones, and its odd last byte
  // 0x55 is dropped rather than mixed into the silence.
  EXPECT_EQ(b.blocks[0], (std::vector<uint8_t>{0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(WaveInClose(h), kWaveNoError);
}

TEST(WaveFileHeader, ReadsWhatItWritesAndRefusesDamage) {
  const WaveFormat ext = MakeExtensibleFormat(MakeWaveFormat(2, 96000, 24), 0x3);
  std::vector<uint8_t> bytes = WaveFileHeader(ext, 600);
  WaveFileLayout layout;
  ASSERT_TRUE(ParseWaveFileHeader(bytes.data(), bytes.size(), &layout));
  // 12 bytes of RIFF header, 8 + 40 for the extensible fmt chunk and 8 for the data chunk's header
  // make 68.
  EXPECT_EQ(layout.dataOffset, 68u);
  EXPECT_EQ(layout.dataBytes, 600u);
  EXPECT_EQ(layout.format.channelMask, 0x3u);
  EXPECT_EQ(layout.format.validBits, 24);
  EXPECT_FALSE(ParseWaveFileHeader(bytes.data(), 60, &layout));  // data chunk cut off
  // The low byte of the channel count: 12 + 8 bytes of headers, then the 2-byte format tag. The
  // high byte is already 0 for two channels.
  bytes[22] = 0;  // no channels
  EXPECT_FALSE(ParseWaveFileHeader(bytes.data(), bytes.size(), &layout));
}

TEST(WaveDevices, PacedNullDevicesPlayInRealTimeAndFast) {
  for (WavePacing pacing : {WavePacing::kRealTime, WavePacing::kAsFastAsPossible}) {
    NullDeviceOptions o;
    o.pacing = pacing;
    SetWaveDevices({{MakeNullOutput(o)}, {}});
    Log log;
    WaveOut* h = nullptr;
    ASSERT_EQ(WaveOutOpen(&h, 0, MakeWaveFormat(2, 44100, 16), &Log::Out, &log, 0), kWaveNoError);
    Buffers b(2, 441 * 4);  // 20 ms
    const auto start = std::chrono::steady_clock::now();
    for (auto& hd : b.headers) ASSERT_EQ(WaveOutWrite(h, &hd), kWaveNoError);
    for (int i = 0; i < 5000 && log.Done() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(log.Done(), 2u);
    if (pacing == WavePacing::kRealTime) {
      // Two buffers of 441 frames at 44100 Hz last 20 ms; the bound sits one below that. Fast
      // pacing has no time to check.
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19));
    }
    ASSERT_EQ(WaveOutClose(h), kWaveNoError);
  }
  SetWaveDevices({});
}

TEST(WaveDevices, TheDefaultListsEndWithTheNullDevicesAndTheFiles) {
  SetWaveDevices({});
  const int outs = WaveOutDeviceCount();
  const int ins = WaveInDeviceCount();
  ASSERT_GE(outs, 2);
  ASSERT_GE(ins, 2);
  WaveCaps caps;
  // Indexes count back from the end because the number of devices listed before these depends on
  // the machine.
  ASSERT_EQ(WaveOutGetCaps(outs - 2, &caps), kWaveNoError);
  EXPECT_STREQ(caps.name, "Null output");
  EXPECT_TRUE(caps.isNull);
  ASSERT_EQ(WaveOutGetCaps(outs - 1, &caps), kWaveNoError);
  EXPECT_STREQ(caps.name, "File output");
  ASSERT_EQ(WaveInGetCaps(ins - 2, &caps), kWaveNoError);
  EXPECT_STREQ(caps.name, "Null input");
  ASSERT_EQ(WaveInGetCaps(ins - 1, &caps), kWaveNoError);
  EXPECT_STREQ(caps.name, "File input");
  EXPECT_EQ(WaveOutGetCaps(outs, &caps), kWaveBadDeviceId);
}

// What plays on the listed file output lands in the settings folder's
// file, which a new play writes anew.
TEST(WaveDevices, TheListedFileOutputWritesEachPlayIntoTheSettingsFolder) {
  SetWaveDevices({});
  const int file = WaveOutDeviceCount() - 1;
  EXPECT_EQ(FileOutputPath().rfind("/played.wav"), FileOutputPath().size() - 11);
  // Two plays with different first bytes: had the second been appended, the size would grow and
  // byte 44 would still be 0x11.
  for (const uint8_t first : {uint8_t{0x11}, uint8_t{0x22}}) {
    Log log;
    WaveOut* h = nullptr;
    ASSERT_EQ(WaveOutOpen(&h, file, MakeWaveFormat(2, 44100, 16), &Log::Out, &log, 0), kWaveNoError);
    Buffers b(1, 441 * 4);  // 10 ms in real time
    b.blocks[0][0] = first;
    ASSERT_EQ(WaveOutWrite(h, &b.headers[0]), kWaveNoError);
    for (int i = 0; i < 2000 && log.Done() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(log.Done(), 1u);
    ASSERT_EQ(WaveOutClose(h), kWaveNoError);
    std::ifstream in(FileOutputPath(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 44u + 441 * 4);
    EXPECT_EQ(bytes[44], first);
    // 1764 is 0x06E4, so the low two bytes of the four-byte size field hold it all.
    EXPECT_EQ(bytes[40] | bytes[41] << 8, 441 * 4);  // the data size, completed at the close
  }
  SetWaveDevices({});
}

// The listed file input records the settings folder's file as a sound
// card would, in real time; without the file it refuses to open, and a
// format other than the file's is refused.
TEST(WaveDevices, TheListedFileInputRecordsTheSettingsFoldersFile) {
  SetWaveDevices({});
  const int device = WaveInDeviceCount() - 1;
  const std::string path = FileInputPath();
  std::remove(path.c_str());
  const WaveFormat f = MakeWaveFormat(2, 44100, 16);
  WaveIn* h = nullptr;
  Log log;
  EXPECT_NE(WaveInOpen(&h, device, f, &Log::In, &log, 0), kWaveNoError);

  std::vector<uint8_t> bytes = WaveFileHeader(f, 441 * 4);
  // The values wrap at 256 and repeat only every 256 bytes, so lost or shifted frames would show
  // in the comparison.
  for (int i = 0; i < 441 * 4; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(WaveInOpen(nullptr, device, MakeWaveFormat(1, 44100, 16), nullptr, nullptr, kWaveFormatQuery),
            kWaveBadFormat);
  ASSERT_EQ(WaveInOpen(&h, device, f, &Log::In, &log, 0), kWaveNoError);
  // The 8 extra bytes are two frames past the end of the file, which must come back as silence.
  Buffers b(1, 441 * 4 + 8);
  ASSERT_EQ(WaveInAddBuffer(h, &b.headers[0]), kWaveNoError);
  ASSERT_EQ(WaveInStart(h), kWaveNoError);
  for (int i = 0; i < 5000 && log.Done() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(log.Done(), 1u);
  std::vector<uint8_t> expected(bytes.end() - 441 * 4, bytes.end());
  expected.insert(expected.end(), 8, 0);
  EXPECT_EQ(b.blocks[0], expected);
  // The reset waits until the callback has fully returned, so the close cannot find the header
  // still counted as busy.
  ASSERT_EQ(WaveInReset(h), kWaveNoError);
  ASSERT_EQ(WaveInClose(h), kWaveNoError);
  std::remove(path.c_str());
}

TEST(WaveDevices, TheOutputVolumeIsTheDevicesOwn) {
  auto faults = std::make_shared<WaveFaults>();
  // Both are null outputs; the one wrapped for faults reports no volume control, which gives the
  // test a device of each kind.
  SetWaveDevices({{MakeNullOutput(), WithFaults(MakeNullOutput(), faults)}, {}});
  uint32_t volume = 0;
  ASSERT_EQ(WaveOutGetVolume(0, &volume), kWaveNoError);
  EXPECT_EQ(volume, 0xFFFFFFFFu);  // full at first
  ASSERT_EQ(WaveOutSetVolume(0, 0x12345678u), kWaveNoError);
  // Each call works on its own copy of the device list, so reading the value back shows that the
  // copies share one device.
  ASSERT_EQ(WaveOutGetVolume(0, &volume), kWaveNoError);
  EXPECT_EQ(volume, 0x12345678u);
  // A device without a volume of its own says so; bad calls are refused.
  EXPECT_EQ(WaveOutSetVolume(1, 0), kWaveNotSupported);
  EXPECT_EQ(WaveOutGetVolume(1, &volume), kWaveNotSupported);
  EXPECT_EQ(WaveOutGetVolume(2, &volume), kWaveBadDeviceId);
  EXPECT_EQ(WaveOutSetVolume(-1, 0), kWaveBadDeviceId);
  // The index is valid here, so the null pointer alone causes the refusal.
  EXPECT_EQ(WaveOutGetVolume(0, nullptr), kWaveInvalidParam);
  SetWaveDevices({});
}

}  // namespace
}  // namespace rx::audio
