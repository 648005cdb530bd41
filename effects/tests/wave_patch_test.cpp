// Patching a wave in place: the ".WAV_" copy replaces the wave's file only
// when it is a whole wave file; a short or failed save leaves both files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "effects/resample/wave_patch.h"
#include "platform/base/writefault.h"
#include "platform/testing/scratch_folder.h"

namespace {

std::string Slurp(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Put(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the caller goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}
// Lowest byte first, as RIFF stores its numbers: 44100 (0xAC44) becomes 44 AC 00 00.
std::string Le32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}
// A 16-bit mono 44100 Hz wave file of `frames` zero frames.
std::string WaveBytes(uint32_t frames) {
  // The explicit length 4 keeps the zero bytes, which would otherwise end the string. 88200 is
  // 44100 frames of 2 bytes.
  const std::string fmt = std::string("\x01\x00\x01\x00", 4) + Le32(44100) + Le32(88200) + std::string("\x02\x00\x10\x00", 4);
  const std::string data(frames * 2, '\0');
  const std::string body = "WAVE" + std::string("fmt ") + Le32(16) + fmt + "data" + Le32(frames * 2) + data;
  // The RIFF size leaves out its own 8-byte header: 100 frames give 236 in a file of 244 bytes.
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

TEST(WavePatch, TheCopyReplacesTheWaveOnlyWhenWhole) {
  const std::string folder = rx::ScratchFolder() + "/rx-wave-patch-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string wave = folder + "loop.wav";
  EXPECT_EQ(PatchedCopyPath(wave), folder + "loop.WAV_");
  EXPECT_EQ(PatchedCopyPath("/a.b/loop"), "/a.b/loop.WAV_");
  // The two waves differ in length, so a comparison shows which of them is in place.
  const std::string original = WaveBytes(100);
  const std::string good = WaveBytes(300);
  std::string noData = good;
  // Offset 36 is the data chunk's name: 12 bytes of RIFF header and 24 of format chunk precede it.
  // All sizes stay right.
  noData.replace(36, 4, "junk");
  struct Case {
    const char* what;
    bool makeCopy;
    std::string copy;
    PatchReplaceResult result;
    bool syncFails = false;  // the delayed writes find the disk full
  };
  const Case cases[] = {
      {"no copy", false, "", PatchReplaceResult::kNoCopy},
      {"empty copy (the save failed)", true, "", PatchReplaceResult::kBadCopy},
      {"cut short (disk full)", true, good.substr(0, good.size() - 10), PatchReplaceResult::kBadCopy},
      {"not a wave", true, std::string(600, 'x'), PatchReplaceResult::kBadCopy},
      {"no data chunk", true, noData, PatchReplaceResult::kBadCopy},
      {"whole, but its writes never reach the disk", true, good, PatchReplaceResult::kSyncFailed, true},
      {"whole", true, good, PatchReplaceResult::kOk},
  };
  for (const Case& c : cases) {
    // Every case starts from the original wave and without a copy left by the case before.
    Put(wave, original);
    std::filesystem::remove(PatchedCopyPath(wave));
    if (c.makeCopy) Put(PatchedCopyPath(wave), c.copy);
    // Armed after both files are written, so that the fault meets the replacement and not the
    // setup.
    if (c.syncFails) rx::platform::ArmSyncFault();
    EXPECT_EQ(ReplaceWaveWithPatchedCopy(wave), c.result) << c.what;
    rx::platform::ClearSyncFault();
    if (c.result == PatchReplaceResult::kOk) {
      EXPECT_EQ(Slurp(wave), good) << c.what;
      EXPECT_FALSE(std::filesystem::exists(PatchedCopyPath(wave))) << c.what;
    } else {
      EXPECT_EQ(Slurp(wave), original) << c.what;
      // A refused copy is kept, not deleted.
      EXPECT_EQ(std::filesystem::exists(PatchedCopyPath(wave)), c.makeCopy) << c.what;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
