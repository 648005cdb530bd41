// Any bytes as a RAM wave project (".rap"): the header record, the samples
// of its "data" chunk unmasked with the key of its "imrk" chunk, and the
// markers, ranges and views stored beside them; the grid markers' kind
// words read back as the beat operations read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "effects/beats/beat_info.h"
#include "effects/beats/beat_markers.h"
#include "engine/core/lists.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "fuzz/support/engine_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  fuzz::EngineSession& session = fuzz::EngineSession::Get();
  session.Reset();
  const std::string project = fuzz::InputFolder() + "p.rap";
  if (!fuzz::WriteInputFile(project, fuzz::AsText(data, size))) return 0;
  if (ProjektInfo* p = LoadWaveProjectFile(project, true)) {
    uint32_t seen = 0;
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[1]); m; m = ListNextAs(m)) {
      const uint32_t kind = GetGridMarkerKind(m);
      seen += kind + static_cast<uint32_t>(GetBeatInfoBar(kind) + GetBeatInfoWeight(kind));
    }
    (void)seen;
  }
  session.Reset();
  if (!fuzz::WriteInputFile(project, fuzz::AsText(data, size))) return 0;
  std::string path = project;
  (void)LoadHDProjekt(path, nullptr, 1, true, nullptr, nullptr, "", false, 0, 0);
  session.Reset();
  return 0;
}
