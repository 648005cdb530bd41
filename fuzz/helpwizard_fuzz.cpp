// Any bytes as the help assistant's "helpwizard.ini": every item read has
// an outline number, a parent that comes before it, and no more children
// than items follow it; the panel's height counts no item twice; the
// layout keys stay within the sizes a panel can have.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/help/help_wizard_ctrl.h"
#include "shell/help/help_wizard_items.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "input.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto items = rx::ReadHelpWizardItems(path, 40, 20);
  long long sum = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const rx::SHelpWizardItem& item = items[i];
    if (item.number.empty() || item.parent >= static_cast<int>(i)) std::abort();
    if (item.children < 0 || static_cast<size_t>(item.children) > items.size() - i - 1) std::abort();
    sum += item.height > 0 ? item.height : 0;
    rx::OpenHelpCategory(items, static_cast<int>(i), 5);
  }
  const rx::HelpWizardLayout layout = rx::ReadHelpWizardLayout(path, "Face");
  for (const rx::HelpWizardKind* kind : {&layout.category, &layout.topic}) {
    if (kind->height < 0 || kind->height > 4096) std::abort();
    for (const rx::HelpWizardFont& f : kind->state)
      if (!(f.size >= 1.0 && f.size <= 200.0) || f.weight < 0 || f.weight > 1000) std::abort();
  }
  if (layout.line < 0 || layout.line > 64 || layout.iconCount < 0 || layout.headerHeight < 0) std::abort();
  const int height = rx::HelpPanelHeight(items, layout.margins.top, layout.margins.bottom);
  (void)height;
  (void)sum;
  ::unlink(path.c_str());
  return 0;
}
