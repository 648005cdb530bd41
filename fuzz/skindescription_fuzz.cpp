// Any bytes as a skin description ("mixer.ini"): read into a window with a
// control of every kind, in both section tables and in layout mode, then
// written back. Every text field must stay terminated within its buffer and
// every control inside the window's list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "io/sctrl/arrange_skin.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_description.h"

using namespace rx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  ResetMixerLayout();
  SctrlLibraryFlags() &= ~SCTRL_FLAG_REPORT_MISSING;
  SetSctrlMessageSink([](const char*, bool) {});
  SctrlPictureList pictures;
  SctrlInitPictureList(&pictures, rx::fuzz::InputFolder().c_str());
  auto* window = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
  SctrlInitControl(window, SCTRL_WINDOW, 0, 0, 200, 200);
  window->sw_pictures = &pictures;
  const int kinds[] = {0, 1, 11, 12, 13, 20, 30, 35, 50, 100};
  const int ids[] = {309, 301, 200, 207, 201, 502, 220, 206, 304, 700};
  for (int i = 0; i < 10; ++i) {
    SctrlControl* c = SctrlCreateControl(window, kinds[i], -100, -100, 10, 10);
    SctrlSetId(c, ids[i], i % 2 ? 1 : kSctrlNoTrack, 0);
  }
  (void)ReadSkinDescription(window, StripSectionTable, text, size, 0);
  (void)ReadSkinDescription(window, WindowSectionTable, text, size, 0);
  (void)ReadSkinDescription(nullptr, nullptr, text, size, 1);
  // Element mode into the arrangement skin, pictures from the input folder.
  UnloadArrangeSkin();
  SctrlInitPictureList(&GetArrangeSkin().pictures, rx::fuzz::InputFolder().c_str());
  (void)ReadArrangeSkinText(&GetArrangeSkin(), text, size);
  for (int id = 0; id <= kSkinElementCount; ++id) {
    SkinItem item;
    PlaceSkinItem(&item, id, 0, 0, 10);
  }
  UnloadArrangeSkin();
  int count = 0;
  SctrlWalk(window, -1, [&](SctrlControl* c) {
    if (std::memchr(c->sc_text, 0, sizeof c->sc_text) == nullptr) std::abort();
    if (c != window && c->sc_window != window) std::abort();
    ++count;
    return false;
  });
  if (count != 11) std::abort();
  const std::string path = rx::fuzz::InputFolder() + "out.ini";
  bool missing = false;
  SkinDescriptionFile file(path, &missing);
  WriteSkinDescription(window, &file, StripSectionTable, 0);
  (void)file.Close();
  SctrlDestroyControl(window);
  SctrlFreePictureList(&pictures);
  SetSctrlMessageSink(nullptr);
  rx::fuzz::ClearInputFolder();
  return 0;
}
