/*
 * Runs the wave generator command from the dialog to the finished project. The dialog's settings
 * come first, then the file question, and both are turned into one request from which the project
 * is opened. The waveform is written into that project, which is then completed, or discarded with
 * its files if the filling stops. With the take-over on, storage, width, channels and rate come
 * from the source project and its first sample instead of the dialog.
 */
#include "effectui/dialogs/generator_command.h"

#include <cmath>

#include "effects/generators/wave_generator.h"
#include "effectui/dialogs/generator_dialog.h"
#include "effectui/dialogs/generator_lengths.h"
#include "effectui/dialogs/generator_project.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/projects.h"
#include "platform/ui/ctl/control_constants.h"

using rx::ProjektInfo;

namespace {

constexpr const char* kNoSourceText = "There is no wave project whose format could be taken over.";

// Combines one storage choice with one channel choice; disk storage also carries the wave file
// flag.
uint32_t SampleMode(bool ram, bool stereo) {
  return (ram ? rx::kSiRam : rx::kSiDisk | rx::kSiWaveFile) | (stereo ? rx::kSiStereo : rx::kSiMono);
}

}  // namespace

ProjektInfo* GenerateWaveProject(ProjektInfo* project) {
  rx::gen::GeneratorCommandScope scope;
  ProjektInfo* arrangement = rx::gen::CommandArrangement(project);
  GeneratorSettings s;
  {
    // The block ends the dialog's life before the file question opens; the settings outlive it as
    // a copy.
    CGenerator dialog(arrangement);
    if (dialog.DoModal() != IDOK) return nullptr;
    s = dialog.Settings();
  }
  // The format taken over is that of the project the dialog offered it for.
  const ProjektInfo* source = s.takeOver != 0 ? rx::gen::TakeOverSource() : nullptr;
  const rx::SampleInfo* first = source != nullptr ? rx::ListFirstAs<rx::SampleInfo>(&source->pi_Samples) : nullptr;
  // A source that has gone since OK, or one without samples, has no format to give, so the command
  // ends before a file is asked for.
  if (s.takeOver != 0 && first == nullptr) {
    (void)rx::ShowMessageText(kNoSourceText, 0x30);
    return nullptr;
  }
  const bool ram = first != nullptr ? (first->si_Flags & rx::kSiRam) != 0 : s.storage == 1;
  rx::gen::GeneratedFile file;
  if (!rx::gen::AskGeneratedFile(rx::gen::kGeneratorName, ram, &file)) return nullptr;
  rx::NewProjectRequest r;
  rx::gen::FillGeneratedRequest(&r, file, ram, arrangement != nullptr);
  r.length = rx::gen::HeldLength(static_cast<int64_t>(std::llround(s.length)));
  // These values go in after FillGeneratedRequest, which presets one channel; the dialog branch
  // keeps that 1 and says stereo through the flags alone.
  if (first != nullptr) {
    r.bits = first->si_Width == 4 ? 32 : 16;
    r.flags = SampleMode(ram, (first->si_Flags & rx::kSiStereo) != 0);
    r.channels = source->pi_Mode > 1 ? source->pi_Mode : 1;
    r.rate = source->pi_Rate > 0 ? source->pi_Rate : 44100;
  } else {
    // The setting 24 stands for the "32 bit float" button, hence 32 bits here.
    r.bits = s.resolution == 24 ? 32 : 16;
    r.flags = SampleMode(ram, s.channels == 2);
    r.rate = s.rate > 0 ? s.rate : 44100;
  }
  ProjektInfo* made = rx::gen::OpenGeneratedProject(&r);
  if (made == nullptr) return nullptr;
  // A tone at or above half the rate would fold back: it is made, and
  // remembered, just below.
  s.frequency = rx::gen::HeldFrequency(s.frequency, r.rate);
  GetGeneratorSettings().frequency = s.frequency;
  if (!rx::gen::FillProjectWithWaveform(made, s.waveform, s.frequency, s.level)) {
    rx::gen::DiscardGeneratedProject(made, file, ram);
    return nullptr;
  }
  rx::gen::CompleteGeneratedProject(made, arrangement, r.rate);
  return made;
}
