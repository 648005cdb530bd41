// Any bytes as a sample file of the noise-print folder, chosen in the
// denoiser's list and applied: the file is either refused (the spectra in
// use stay as they were) or analysed into spectra that are all finite;
// nothing of it may reach past the samples it really holds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/project/tempprojects.h"
#include "fuzz/support/engine_session.h"

namespace {

std::vector<float> Spectrum(CCompoundDenoisDehiss& compound, int32_t id) {
  CDSPParamBridge& b = *compound.Interface()->Engine()->Bridge();
  const int32_t half = compound.Interface()->Engine()->FFTLength() / 2;
  int32_t count = 0;
  const float* f = b.GetBuffer(id, 0, &count);
  if (f == nullptr || count < half) return {};
  return std::vector<float>(f, f + half);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  const std::string folder = NoisePrintSampleFolder();
  std::filesystem::create_directories(folder);
  const std::string sample = folder + "Fuzzed.wav";
  if (!fuzz::WriteInputFile(sample, fuzz::AsText(data, size))) return 0;
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{&GetActiveProject, nullptr});
  {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 20000;
    r.rate = 44100;
    r.bits = 16;
    r.flags = kSiRam;
    r.channels = 2;
    r.name = "material";
    r.folder = fuzz::InputFolder();
    ProjektInfo* material = CreateProjekt(&r);
    if (material == nullptr) std::abort();
    SetActiveProject(material);
    CCompoundDenoisDehiss compound(203);
    if (compound.EnsureEngineInterface() < 0 || compound.Denoiser()->BeforeOpenDialog() != 0) std::abort();
    compound.Companion()->BuildNoisePrintList(compound.Denoiser()->NoisePrintName());
    compound.Denoiser()->SelectNoisePrint(-1, "Fuzzed", 0);
    for (const int32_t id : {11, 12, 13}) {
      const std::vector<float> s = Spectrum(compound, id);
      if (!std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); })) std::abort();
    }
  }
  SetDenoiserCompanionHooks(DenoiserCompanionHooks{});
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  session.Reset();
  return 0;
}
