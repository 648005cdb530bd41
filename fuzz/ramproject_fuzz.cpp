// Any bytes as a RAM wave project (".rap"): the header record, the samples
// of its "data" chunk unmasked with the key of its "imrk" chunk, and the
// markers, ranges and views stored beside them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "fuzz/support/engine_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  session.Reset();
  const std::string project = fuzz::InputFolder() + "p.rap";
  if (!fuzz::WriteInputFile(project, fuzz::AsText(data, size))) return 0;
  (void)LoadWaveProjectFile(project, true);
  session.Reset();
  if (!fuzz::WriteInputFile(project, fuzz::AsText(data, size))) return 0;
  std::string path = project;
  (void)LoadHDProjekt(path, nullptr, 1, true, nullptr, nullptr, "", false, 0, 0);
  session.Reset();
  return 0;
}
