#pragma once
// The mixer console's frame: the mixer of an arrangement read from the
// mixer skin ("mixer.ini" of the skin folder: the window with the window
// table, every strip with the strip table) and shown in a resizable frame
// titled "Mixer", registered as the mixer entry (kind 1). One frame at a
// time; opening it for another arrangement moves it there.
//
// User-interface thread only.
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

struct ProjektInfo;
struct ProjectMixer;

// Reads the mixer skin of `folder` into the project's mixer. 1 when read.
int ApplyMixerSkin(ProjectMixer* mixer, const std::string& folder);
// The frame of the project's mixer (made with the project's mixer when
// missing); null for a wave project or when the frame cannot be made. The
// first frame opens below the parent's bars; a later one where the last
// one was when it closed, at that size.
HWND OpenProjectMixerFrame(ProjektInfo* project, const std::string& skinFolder, HWND parent);
void CloseProjectMixerFrame();
// After the mixer skin changed: every mixer is made again from the skin of
// `skinFolder`, and an open console opens again on the same arrangement
// with the view it had (its sections, first strip and place). The new
// frame, or null when none was open.
HWND ReloadMixerSkin(const std::string& skinFolder, HWND parent);
[[nodiscard]] HWND GetMixerFrame();
[[nodiscard]] bool IsMixerWindowOpen();
// The arrangement whose mixer the open frame shows; null when closed.
[[nodiscard]] ProjektInfo* GetShownMixerProject();
// Closes the frame when the arrangement it shows has been closed. True
// when it did.
bool CloseMixerOfClosedProject();
// Closes the frame when it shows `mixer` (which is about to go), so the
// frame's controls never outlive the mixer they point into, and lets the
// mixer entry forget the mixer's window.
void CloseMixerFrameShowing(const ProjectMixer* mixer);
// The next frame opens at its first place again.
void ForgetMixerPlacement();

}  // namespace rx
