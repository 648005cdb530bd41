// Any bytes as an edit decision list imported as a new arrangement: the
// sources it names are opened (the folder holds "a.wav", mono, and "b.wav",
// stereo, for relative names to find), objects, fades, volume and pan
// curves and markers are placed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/periphery/edl_project.h"
#include "fuzz/support/engine_session.h"

namespace {

// A 16-bit wave file of `frames` frames of a rising ramp.
std::string Wave(int channels, int frames) {
  std::string out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const uint32_t dataBytes = static_cast<uint32_t>(channels * frames * 2);
  out += "RIFF";
  put(36 + dataBytes, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(44100, 4);
  put(44100u * static_cast<uint32_t>(channels) * 2, 4);
  put(static_cast<uint32_t>(channels) * 2, 2);
  put(16, 2);
  out += "data";
  put(dataBytes, 4);
  for (int i = 0; i < channels * frames; ++i) put(static_cast<uint32_t>(i * 64), 2);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  session.Reset();
  const std::string list = fuzz::InputFolder() + "in.edl";
  if (!fuzz::WriteInputFile(fuzz::InputFolder() + "a.wav", Wave(1, 1000)) ||
      !fuzz::WriteInputFile(fuzz::InputFolder() + "b.wav", Wave(2, 500)) ||
      !fuzz::WriteInputFile(list, fuzz::AsText(data, size))) {
    return 0;
  }
  // Relative source names are taken in the current folder; the driver's
  // own relative paths (corpus, artifacts) need the old one back.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(fuzz::InputFolder());
  (void)periphery::ReadEdl(list);
  std::filesystem::current_path(before);
  session.Reset();
  return 0;
}
