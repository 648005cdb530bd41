// Any bytes as a mixer set-up file (".mis"): read into a set-up with track
// entries and into one without, written again and read back, and applied to
// an arrangement (whose tracks only grow up to the set-up limit).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/records.h"
#include "engine/mixing/mixer_setup.h"
#include "engine/project/projects.h"
#include "engine/services/mix_state.h"
#include "engine/storage/systembase.h"
#include "fuzz/support/fuzz_files.h"

namespace {

rx::ProjektInfo* Arrangement() {
  static rx::ProjektInfo* project = [] {
    if (rx::InitSystemBase() != 1) std::abort();
    rx::SysBase->sb_WaveOutDevices = 2;
    rx::SysBase->sb_WaveInDevices = 2;
    rx::NewProjectRequest r;
    r.kind = rx::kProjektVirtual;
    r.length = 1000;
    r.channels = 2;
    r.name = "fuzz";
    r.folder = rx::fuzz::InputFolder();
    rx::ProjektInfo* p = rx::CreateProjekt(&r);
    if (p == nullptr || rx::GetMasterMixState(p, true) == nullptr) std::abort();
    return p;
  }();
  return project;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = rx::fuzz::InputFolder() + "setup.mis";
  if (!rx::fuzz::WriteInputFile(file, rx::fuzz::AsText(data, size))) return 0;
  rx::MixerSetupData few;
  few.trackEntries.resize(3);
  (void)rx::ReadMixerSetupFile(file, &few, 0);
  rx::MixerSetupData setup;
  if (!rx::ReadMixerSetupFile(file, &setup, 0)) return 0;
  // What is written reads back as it was.
  const std::string again = rx::fuzz::InputFolder() + "again.mis";
  if (!rx::WriteMixerSetupFile(again, setup, 0)) std::abort();
  rx::MixerSetupData back;
  if (!rx::ReadMixerSetupFile(again, &back, 0) || rx::FormatMixerSetup(back) != rx::FormatMixerSetup(setup)) {
    std::abort();
  }
  if (rx::ApplyMixerSetup(Arrangement(), &setup) != 1) std::abort();
  return 0;
}
