// The wave layer's device side runs on an audio thread: a sound card's
// callback pulls the queued playback and pushes the captured input once a
// buffer, and a null or file input's thread does the same. None of it may
// take a lock or allocate, while the program writes, adds, resets and stops
// from its own threads; and the bytes played and recorded stay the ones
// queued and captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/portaudio_backend.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_device.h"
#include "platform/base/realtime_watch.h"
#include "platform/testing/realtime_scope.h"

namespace rx::audio {
namespace {

using rx::testing::RealtimeScope;

// A byte of a known stream: position `i` of everything played or captured.
uint8_t Pattern(uint64_t i) { return static_cast<uint8_t>((i * 7 + i / 251) & 0xFF); }

// A sound card whose stream is PortAudio's, opened on no device: the test
// is the library's audio thread and calls the stream once a buffer.
struct DevicelessCards {
  std::mutex mutex;
  AudioStream* stream = nullptr;

  AudioStream* Stream() {
    std::lock_guard lock(mutex);
    return stream;
  }
  void Set(AudioStream* s) {
    std::lock_guard lock(mutex);
    stream = s;
  }
};

class CardEndpoint final : public WaveEndpoint {
 public:
  CardEndpoint(std::unique_ptr<AudioStream> stream, DevicelessCards* cards) : stream_(std::move(stream)), cards_(cards) {
    cards_->Set(stream_.get());
  }
  ~CardEndpoint() override { cards_->Set(nullptr); }

 private:
  std::unique_ptr<AudioStream> stream_;
  DevicelessCards* cards_;
};

// A card of either direction whose stream runs `callback` for the port.
template <class Device, class Port, AudioCallback (*callback)(Port*, std::size_t)>
class DevicelessCard final : public Device {
 public:
  explicit DevicelessCard(DevicelessCards* cards) : cards_(cards) {}
  WaveCaps Caps() const override { return {}; }
  int CheckFormat(const WaveFormat&) override { return kWaveNoError; }
  int Open(const WaveFormat& format, Port* port, std::unique_ptr<WaveEndpoint>* endpoint) override {
    *endpoint =
        std::make_unique<CardEndpoint>(MakeDevicelessPortAudioStream(callback(port, format.blockAlign)), cards_);
    return kWaveNoError;
  }

 private:
  DevicelessCards* cards_;
};
using DevicelessOutput = DevicelessCard<WaveOutDevice, WaveOutPort, &CardPlayCallback>;
using DevicelessInput = DevicelessCard<WaveInDevice, WaveInPort, &CardRecordCallback>;

// Headers of one size over one pattern-filled (playback) or blank
// (recording) stretch of bytes, each header's bytes following the last's.
struct Stretch {
  std::vector<uint8_t> bytes;
  std::vector<WaveHeader> headers;
  Stretch(int count, uint32_t each, bool filled) : bytes(static_cast<std::size_t>(count) * each), headers(count) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = filled ? Pattern(i) : 0xEE;
    for (int i = 0; i < count; ++i) {
      headers[i].data = bytes.data() + static_cast<std::size_t>(i) * each;
      headers[i].bufferLength = each;
      headers[i].flags = kWhdrPrepared;
    }
  }
};

// Headers called back, counted from the handle's thread.
struct Returned {
  std::atomic<int> count{0};
  static void Out(WaveOut*, WaveMessage m, void* self, WaveHeader*) {
    if (m == WaveMessage::kOutDone) static_cast<Returned*>(self)->count.fetch_add(1);
  }
  static void In(WaveIn*, WaveMessage m, void* self, WaveHeader*) {
    if (m == WaveMessage::kInData) static_cast<Returned*>(self)->count.fetch_add(1);
  }
  bool WaitFor(int n) {
    for (int i = 0; i < 5000 && count.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count.load() >= n;
  }
};

class CardCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWaveDevices({{std::make_shared<DevicelessOutput>(&cards_)}, {std::make_shared<DevicelessInput>(&cards_)}});
  }
  void TearDown() override { SetWaveDevices({}); }

  // An open handle on the card, and its stream for the test to call.
  WaveOut* OpenOut(const WaveFormat& format, Returned* returned) {
    WaveOut* h = nullptr;
    EXPECT_EQ(WaveOutOpen(&h, 0, format, &Returned::Out, returned, 0), kWaveNoError);
    stream_ = cards_.Stream();
    return stream_ != nullptr ? h : nullptr;
  }
  WaveIn* OpenIn(const WaveFormat& format, Returned* returned) {
    WaveIn* h = nullptr;
    EXPECT_EQ(WaveInOpen(&h, 0, format, &Returned::In, returned, 0), kWaveNoError);
    stream_ = cards_.Stream();
    return stream_ != nullptr ? h : nullptr;
  }

  DevicelessCards cards_;
  AudioStream* stream_ = nullptr;
};

// Buffer lengths a card asks for, from a single frame to more than a
// header holds, and a 20 ms period at 44.1 kHz.
constexpr unsigned long kPeriods[] = {1, 64, 441, 882, 3000};

TEST_F(CardCallbacks, PlaybackPullsTheQueuedBytesWithoutALockOrAnAllocation) {
  const WaveFormat format = MakeWaveFormat(2, 44100, 16);
  Returned returned;
  WaveOut* h = OpenOut(format, &returned);
  ASSERT_NE(h, nullptr);
  AudioStream* stream = stream_;
  Stretch queued(12, 2048, true);
  for (WaveHeader& hd : queued.headers) ASSERT_EQ(WaveOutWrite(h, &hd), kWaveNoError);

  std::vector<uint8_t> played;
  std::vector<uint8_t> buffer(3000 * format.blockAlign);
  uint64_t violations = 0;
  // Each length a few times, until the queue has run dry and silence plays.
  for (int round = 0; played.size() < queued.bytes.size() + 4096; ++round) {
    const unsigned long frames = kPeriods[round % std::size(kPeriods)];
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    RealtimeScope rt;
    const LibraryResult result = CallAsTheLibrary(*stream, nullptr, buffer.data(), frames);
    violations += rt.Violations();
    ASSERT_EQ(result, LibraryResult::kGoOn);
    played.insert(played.end(), buffer.begin(), buffer.begin() + frames * format.blockAlign);
  }
  EXPECT_EQ(violations, 0u);
  ASSERT_GE(played.size(), queued.bytes.size());
  EXPECT_TRUE(std::equal(queued.bytes.begin(), queued.bytes.end(), played.begin()));
  EXPECT_TRUE(std::all_of(played.begin() + queued.bytes.size(), played.end(), [](uint8_t b) { return b == 0; }));
  ASSERT_TRUE(returned.WaitFor(12));
  WaveTime t;
  ASSERT_EQ(WaveOutGetPosition(h, &t), kWaveNoError);
  EXPECT_EQ(t.value, queued.bytes.size() / format.blockAlign);
  ASSERT_EQ(WaveOutClose(h), kWaveNoError);
}

// The program writes, pauses and resets from its own thread while the
// card calls back: the callback never waits for it, and after the last
// reset what is written again plays from its first byte.
TEST_F(CardCallbacks, PlaybackNeverWaitsForTheProgramsWritesAndResets) {
  const WaveFormat format = MakeWaveFormat(2, 44100, 16);
  Returned returned;
  WaveOut* h = OpenOut(format, &returned);
  ASSERT_NE(h, nullptr);
  AudioStream* stream = stream_;
  Stretch queued(8, 1764, true);

  std::atomic<bool> done{false};
  std::atomic<uint64_t> violations{0}, calls{0};
  std::thread card([&] {
    std::vector<uint8_t> buffer(882 * format.blockAlign);
    while (!done.load()) {
      RealtimeScope rt;
      (void)CallAsTheLibrary(*stream, nullptr, buffer.data(), 441);
      violations.fetch_add(rt.Violations());
      calls.fetch_add(1);
    }
  });
  for (int cycle = 0; cycle < 200; ++cycle) {
    for (WaveHeader& hd : queued.headers) ASSERT_EQ(WaveOutWrite(h, &hd), kWaveNoError);
    if (cycle % 3 == 0) {
      ASSERT_EQ(WaveOutPause(h), kWaveNoError);
      ASSERT_EQ(WaveOutRestart(h), kWaveNoError);
    }
    ASSERT_EQ(WaveOutReset(h), kWaveNoError);
  }
  while (calls.load() < 1000) std::this_thread::yield();
  done.store(true);
  card.join();
  EXPECT_EQ(violations.load(), 0u);
  EXPECT_EQ(returned.count.load(), 200 * 8);

  // Quiet again: the bytes come out whole and in order.
  for (WaveHeader& hd : queued.headers) ASSERT_EQ(WaveOutWrite(h, &hd), kWaveNoError);
  std::vector<uint8_t> played, buffer(441 * format.blockAlign);
  while (played.size() < queued.bytes.size()) {
    ASSERT_EQ(CallAsTheLibrary(*stream, nullptr, buffer.data(), 441), LibraryResult::kGoOn);
    played.insert(played.end(), buffer.begin(), buffer.end());
  }
  EXPECT_TRUE(std::equal(queued.bytes.begin(), queued.bytes.end(), played.begin()));
  ASSERT_TRUE(returned.WaitFor(200 * 8 + 8));
  ASSERT_EQ(WaveOutClose(h), kWaveNoError);
}

TEST_F(CardCallbacks, RecordingPushesTheCapturedBytesWithoutALockOrAnAllocation) {
  const WaveFormat format = MakeWaveFormat(2, 48000, 16);
  Returned returned;
  WaveIn* h = OpenIn(format, &returned);
  ASSERT_NE(h, nullptr);
  AudioStream* stream = stream_;
  Stretch recorded(10, 2000, false);
  uint64_t violations = 0;
  for (WaveHeader& hd : recorded.headers) {
    // The recording adds its headers from its own thread once a buffer.
    RealtimeScope rt;
    ASSERT_EQ(WaveInAddBuffer(h, &hd), kWaveNoError);
    violations += rt.Violations();
  }
  ASSERT_EQ(WaveInStart(h), kWaveNoError);

  std::vector<uint8_t> input(3000 * format.blockAlign);
  uint64_t captured = 0;
  for (int round = 0; captured < recorded.bytes.size(); ++round) {
    const unsigned long frames = kPeriods[round % std::size(kPeriods)];
    for (std::size_t i = 0; i < frames * format.blockAlign; ++i) input[i] = Pattern(captured + i);
    RealtimeScope rt;
    const LibraryResult result = CallAsTheLibrary(*stream, input.data(), nullptr, frames);
    WaveTime t;
    const int position = WaveInGetPosition(h, &t);
    violations += rt.Violations();
    ASSERT_EQ(result, LibraryResult::kGoOn);
    ASSERT_EQ(position, kWaveNoError);
    captured += frames * format.blockAlign;
    EXPECT_EQ(t.value, captured / format.blockAlign);
  }
  EXPECT_EQ(violations, 0u);
  ASSERT_TRUE(returned.WaitFor(10));
  for (std::size_t i = 0; i < recorded.bytes.size(); ++i) ASSERT_EQ(recorded.bytes[i], Pattern(i)) << "byte " << i;
  for (const WaveHeader& hd : recorded.headers) EXPECT_EQ(hd.bytesRecorded, 2000u);
  ASSERT_EQ(WaveInReset(h), kWaveNoError);
  ASSERT_EQ(WaveInClose(h), kWaveNoError);
}

// ---- the null input's own thread ----------------------------------------------------

// What the null input's thread did between two of its buffers, seen from
// the generator it calls at the start of each: the push of the last one,
// the look for work, the pacing.
std::atomic<uint64_t> g_threadViolations{0};
std::atomic<int> g_generated{0};
thread_local bool t_seen = false;
thread_local uint64_t t_allocations = 0, t_locks = 0, t_waits = 0;

void CountingGenerator(uint8_t* data, std::size_t bytes, const WaveFormat& format, uint64_t first) {
  const uint64_t allocations = rx::testing::ThreadAllocations(), locks = rx::testing::ThreadMutexLocks(),
                 waits = rx::platform::ThreadLockWaits();
  if (t_seen) g_threadViolations.fetch_add((allocations - t_allocations) + (locks - t_locks) + (waits - t_waits));
  for (std::size_t i = 0; i < bytes; ++i) data[i] = Pattern(first * format.blockAlign + i);
  g_generated.fetch_add(1);
  t_seen = true;
  // What this function did itself is not the thread's.
  t_allocations = rx::testing::ThreadAllocations();
  t_locks = rx::testing::ThreadMutexLocks();
  t_waits = rx::platform::ThreadLockWaits();
}

TEST(NullInputThread, RecordsTheGeneratedBytesAndItsThreadNeverLocksOrAllocates) {
  g_threadViolations = 0;
  g_generated = 0;
  NullDeviceOptions o;
  o.pacing = WavePacing::kAsFastAsPossible;
  o.generator = &CountingGenerator;
  SetWaveDevices({{}, {MakeNullInput(o)}});
  const WaveFormat format = MakeWaveFormat(2, 44100, 16);
  Returned returned;
  WaveIn* h = nullptr;
  ASSERT_EQ(WaveInOpen(&h, 0, format, &Returned::In, &returned, 0), kWaveNoError);
  // 4 of the device's 4096-frame steps fill them exactly.
  Stretch recorded(32, 2048, false);
  for (WaveHeader& hd : recorded.headers) ASSERT_EQ(WaveInAddBuffer(h, &hd), kWaveNoError);
  ASSERT_EQ(WaveInStart(h), kWaveNoError);
  ASSERT_TRUE(returned.WaitFor(32));
  EXPECT_GE(g_generated.load(), 4);
  EXPECT_EQ(g_threadViolations.load(), 0u);
  for (std::size_t i = 0; i < recorded.bytes.size(); ++i) ASSERT_EQ(recorded.bytes[i], Pattern(i)) << "byte " << i;
  ASSERT_EQ(WaveInReset(h), kWaveNoError);
  ASSERT_EQ(WaveInClose(h), kWaveNoError);
  SetWaveDevices({});
}

}  // namespace
}  // namespace rx::audio
