// Any bytes as a parametric (".peq") and as a graphic (".geq") equaliser
// preset, read as their dialogs read them: every value stays within the
// range its control offers, and the file is left as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "effectui/dialogs/grapheq_values.h"
#include "effectui/dialogs/paraeq_values.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

namespace {
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
bool Within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "in.peq";
  // The bytes are read as both kinds: each reader takes its own section.
  if (!rx::fuzz::WriteInputFile(path, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  const std::string before = FileText(path);
  for (int rate : {0, 8000, 44100}) {
    const paraeq::Values v = paraeq::ReadPreset(path, rate);
    for (const paraeq::Band& b : v.bands) {
      if (!Within(b.frequency, 1.0f, paraeq::TopFrequency(rate))) std::abort();
      if (!Within(b.quality, 0.1f, 10.0f) || !Within(b.gain, -20.0f, 20.0f)) std::abort();
      if (b.type < 0 || b.type > 5) std::abort();
    }
    if (!Within(v.volume, -20.0f, 20.0f)) std::abort();
  }
  const grapheq::Values g = grapheq::ReadPreset(path);
  for (int b = 0; b < grapheq::kBands; ++b) {
    if (!Within(g.frequency[b], 10.0f, 25000.0f) || !Within(g.quality[b], 0.1f, 10.0f)) std::abort();
    if (!Within(g.gain[b], -20.0f, 20.0f)) std::abort();
  }
  if (g.volume < -20 || g.volume > 20) std::abort();
  if (FileText(path) != before) std::abort();
  return 0;
}
