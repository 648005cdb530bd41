// Any bytes as a control template file, with a second file it may include
// or name as its region points: every template is read with its base, and
// the entry must answer for each of its slots by name and hold records only
// for the classes it knows. Released, nothing of it may stay behind.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/control_templates.h"
#include "guikit/framework/ini_cache.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rx::DeleteAllIniReaders();
  rx::fuzz::ClearInputFolder();
  const std::string folder = rx::fuzz::InputFolder();
  const auto parts = rx::fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 2);
  rx::fuzz::WriteInputFile(folder + "templates.ini", parts[0]);
  if (parts.size() > 1) rx::fuzz::WriteInputFile(folder + "points.ini", parts[1]);
  rx::CQVControlTemplateCacheEntry* entry = rx::GetControlTemplate(folder.c_str(), "templates.ini");
  if (entry == nullptr) return 0;
  for (int i = 0; i < entry->TemplateCount(); ++i) {
    const rx::TemplateSlot slot = entry->GetTemplateSlot(i);
    const int found = entry->FindTemplate(slot.name.c_str());
    if (found < 0 || entry->GetTemplateSlot(found).name != slot.name) std::abort();
    if (slot.record != nullptr && slot.className.rfind("CQV_", 0) != 0) std::abort();
    if (slot.className == "CQV_BeautyDialog" && slot.record != nullptr) {
      const auto* d = static_cast<const rx::QVDialogInitData*>(slot.record);
      // Four numbers a point from at most 10 keys of 10239 characters.
      if (d->regionPoints.size() > 10 * 10240 / 4 + 1) std::abort();
    }
  }
  if (!rx::ReleaseControlTemplate(entry) || rx::GetControlTemplateCount() != 0) std::abort();
  return 0;
}
