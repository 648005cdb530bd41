// Any bytes as a wave project of the binary format before the RIFF project
// files: the range, marker and settings tables alone, then the whole file
// opened as a RAM project ("VELR") and as a hard-disk project ("VELH") with
// the input's second part as the sample file beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/import/loader.h"
#include "engine/import/oldwave.h"
#include "fuzz/support/engine_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  session.Reset();
  const std::string folder = fuzz::InputFolder();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 2);
  const std::string project = folder + "o.vel";
  if (!fuzz::WriteInputFile(project, parts[0])) return 0;
  if (parts.size() > 1) fuzz::WriteInputFile(folder + "o.wav", parts[1]);

  if (MmioHandle h = MyOpen(project, kMmioRead, false)) {
    projectfile::ProjectFileDocument tables;
    (void)ReadOldWaveTables(h, &tables);
    MyClose(h);
  }
  for (int kind : {1, 2}) {
    std::string path = project;
    ProjektInfoRecord info;
    (void)LoadHDProjekt(path, nullptr, kind, false, &info, nullptr, "", false, 0, 0);
    path = project;
    (void)LoadHDProjekt(path, nullptr, kind, true, nullptr, nullptr, "", false, 0, 0);
    session.Reset();
    if (!fuzz::WriteInputFile(project, parts[0])) return 0;
    if (parts.size() > 1) fuzz::WriteInputFile(folder + "o.wav", parts[1]);
  }
  session.Reset();
  return 0;
}
