#include "io/mixer/mixer_frame.h"

#include "io/mixer/project_mixer.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_description.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

SctrlWindowEntry g_mixerEntry;
ProjectMixer* g_shown = nullptr;

LRESULT OnDestroy(HWND, UINT, WPARAM, LPARAM) {
  if (g_shown) g_shown->window.sw_hwnd = nullptr;
  g_shown = nullptr;
  return 0;
}

}  // namespace

int ApplyMixerSkin(ProjectMixer* m, const std::string& folder) {
  if (!m) return 0;
  m->window.sw_options |= SCTRL_OPT_MIXER_SKIN;
  if (!LoadSkinDescription(&m->window, folder.c_str(), "mixer.ini", WindowSectionTable, 1)) return 0;
  for (auto& strip : m->strips) (void)LoadSkinDescription(strip.get(), folder.c_str(), "mixer.ini", StripSectionTable, 1);
  LayoutMixerStrips(m);
  return 1;
}

HWND OpenProjectMixerFrame(ProjektInfo* project, const std::string& skinFolder, HWND parent) {
  ProjectMixer* m = CreateProjectMixer(project);
  if (!m) return nullptr;
  if (g_shown == m && g_mixerEntry.frame) return g_mixerEntry.frame;
  CloseProjectMixerFrame();
  InitSctrl(skinFolder.c_str());
  SctrlFreePictureList(&g_mixerEntry.pictures);
  RegisterSctrlWindow(&g_mixerEntry, 1, &m->window);
  SctrlInitPictureList(&g_mixerEntry.pictures, skinFolder.c_str());
  m->window.sw_pictures = &g_mixerEntry.pictures;
  g_mixerEntry.windowTable = WindowSectionTable;
  g_mixerEntry.stripTable = StripSectionTable;
  g_mixerEntry.onDestroy = OnDestroy;
  (void)ApplyMixerSkin(m, skinFolder);
  HWND frame = CreateSctrlFrame(&m->window, true, false, "Mixer", parent);
  if (!frame) return nullptr;
  g_shown = m;
  ShowWindow(frame, SW_SHOW);
  return frame;
}

void CloseProjectMixerFrame() {
  if (g_mixerEntry.frame && IsWindow(g_mixerEntry.frame)) DestroyWindow(g_mixerEntry.frame);
  g_mixerEntry.frame = nullptr;
  g_shown = nullptr;
}

HWND GetMixerFrame() { return g_mixerEntry.frame; }

}  // namespace rx
