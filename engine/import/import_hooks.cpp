/*
 * Keeps one set of dialog callbacks for the whole process, built on first use and handed out by
 * reference, so whatever is stored in it applies from the next question on. Each question tests
 * its slot before the call, because calling an empty std::function throws.
 */
#include "engine/import/import_hooks.h"

namespace rx {

ImportHooks& GetImportHooks() {
  static ImportHooks hooks;
  return hooks;
}

int32_t AskImportFormatDialog(RawImportState& state) {
  const auto& ask = GetImportHooks().importFormat;
  return ask ? ask(state) : -1;
}

int AskExportFormatDialog(int bits) {
  const auto& ask = GetImportHooks().exportFormat;
  return ask ? ask(bits) : -1;
}

int AskConvertBitsDialog(int sourceBits) {
  const auto& ask = GetImportHooks().convertBits;
  return ask ? ask(sourceBits) : -1;
}

bool AskWaveFormatDialog(const std::string& fileName, WaveFormatChoice& choice) {
  const auto& ask = GetImportHooks().waveFormat;
  return ask ? ask(fileName, choice) : false;
}

bool AskLinkProjectsDialog(ProjektInfo*& left, ProjektInfo*& right, const std::function<void()>& importCommand) {
  const auto& ask = GetImportHooks().linkProjects;
  return ask ? ask(left, right, importCommand) : false;
}

}  // namespace rx
