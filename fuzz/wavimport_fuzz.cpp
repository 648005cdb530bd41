// Any bytes as an audio file through every import path a user reaches by
// opening it: in place as a hard-disk wave project (with its custom and
// marker chunks), copied into a new hard-disk or RAM project, as a raw file
// in the layout the first byte picks (16-bit, 8-bit, float and the packed
// 24-bit forms, mono or stereo, with header bytes skipped), and through the
// large and multichannel import.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/import/largewave.h"
#include "engine/import/loader.h"
#include "engine/import/rawimport.h"
#include "engine/storage/projectpaths.h"
#include "fuzz/support/engine_session.h"

namespace {
uint8_t g_control[2] = {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  const std::string folder = fuzz::InputFolder();
  const std::string wav = folder + "in.wav";
  const std::string raw = folder + "in";
  // Every path starts from the input alone: the projects of the one before
  // are closed and their files gone.
  auto fresh = [&] {
    session.Reset();
    std::filesystem::create_directories(folder + "copies/");
    return fuzz::WriteInputFile(wav, fuzz::AsText(data, size)) &&
           fuzz::WriteInputFile(raw, fuzz::AsText(data, size));
  };
  SetImportTargetFolder(folder + "copies/");
  // Work copies of the loader land beside the input, never in the system's folder.
  SetTempFilesSetting(folder + "work/");
  g_control[0] = size > 0 ? data[0] : 0;
  g_control[1] = size > 1 ? data[1] : 0;
  SetImportFormatDialog([](RawImportState& state) {
    state.skipBytes = g_control[1] & 0x3F;
    state.rate = 8000 + 1000 * (g_control[1] >> 6);
    int32_t word = g_control[0] & 0x07;
    if (g_control[0] & 0x08) word |= static_cast<int32_t>(kRawFormatStereo);
    if (g_control[0] & 0x10) word |= static_cast<int32_t>(kRawFormatRam);
    return word;
  });

  if (!fresh()) return 0;
  std::string path = wav;
  ProjektInfoRecord info;
  (void)LoadHDProjekt(path, nullptr, 32, false, &info, nullptr, "", false, 0, 0);
  path = wav;
  (void)LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  if (!fresh()) return 0;
  (void)OpenAudioFile(nullptr, wav, 0, 2, kOpenCheck);
  (void)OpenAudioFile(nullptr, wav, 0, 2, kOpenCheck | kOpenRamBesideSource | kOpenNoSizeWarning);
  (void)OpenAudioFile(nullptr, raw, 0, 2, kOpenCheck);
  if (!fresh()) return 0;
  LargeWaveImportOptions options;
  options.target = folder + "large";
  (void)ImportLargeWaveFile(nullptr, wav, options);
  session.Reset();
  return 0;
}
