// Any bytes as a hard-disk wave project: the input's first part is the
// project file (".HDP"), the second its sample file beside it (".wav"), a
// third and fourth the channel files of a two-channel project. Opened as
// the user opens a project, with the damage check and its repair.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/import/loader.h"
#include "fuzz/support/engine_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  session.Reset();
  const std::string folder = fuzz::InputFolder();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 4);
  const std::string project = folder + "p.HDP";
  if (!fuzz::WriteInputFile(project, parts[0])) return 0;
  if (parts.size() > 1) fuzz::WriteInputFile(folder + "p.wav", parts[1]);
  for (size_t i = 2; i < parts.size(); ++i)
    fuzz::WriteInputFile(HdChannelFileName(project, static_cast<int>(i - 2), 2), parts[i]);
  std::string path = project;
  ProjektInfoRecord info;
  (void)LoadHDProjekt(path, nullptr, 2, false, &info, nullptr, "", false, 0, 0);
  path = project;
  (void)LoadHDProjekt(path, nullptr, 2, true, nullptr, nullptr, "", false, 0, 0);
  session.Reset();
  return 0;
}
