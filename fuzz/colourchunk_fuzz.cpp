// Any bytes as the body of a "cson" chunk, read into a small stereo wave
// project: taken or refused, never read past the body; a taken chunk holds
// exactly the colours the body carries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/lists.h"
#include "fuzz/support/engine_session.h"
#include "shell/services/storage_colourwave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& session = rx::fuzz::EngineSession::Get();
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = 4410;
  r.channels = 2;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.name = "cson";
  r.folder = rx::fuzz::InputFolder();
  r.show = 0;
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) std::abort();
  if (rx::ReadColourChunk(p, data, size)) {
    const rx::SampleColourData* d = rx::GetSampleColourData(rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples));
    if (d == nullptr || 12 + 4 * d->colours.size() != size) std::abort();
  }
  rx::FreeColourData(rx::ListFirstAs<rx::SampleInfo>(&p->pi_Samples));
  session.Reset();
  return 0;
}
