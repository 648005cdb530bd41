#pragma once
// The output rows of the mixer's master section: the output button (325),
// which names the device the master plays on and offers the others in its
// popup, the bounce button (327),
// which hands the arrangement to the program's bounce with the master's
// mono as its channel mode, the switch that mixes the output into a file
// while playing (414, flag 0x20000000 of the master) and the button that
// names that file (415). User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjectMixer;
struct ProjektInfo;

inline constexpr int kMasterOutputButton = 325;
inline constexpr int kMasterBounceButton = 327;
inline constexpr int kMixToFileButton = 414;
inline constexpr int kMixToNameButton = 415;
inline constexpr unsigned kBounceCommand = 32960;
inline constexpr int kMixFileTitleId = 21292;
inline constexpr int kMixFileFilterId = 21265;
inline constexpr int kMixToFileTextId = 33;

// The channel-mode bits of the bounce in the settings words: "Flags3"
// mono mixdown, left only, right only; "Flags7" six channels.
inline constexpr uint32_t kBounceMonoBit = 0x800000;
inline constexpr uint32_t kBounceChannelBits3 = 0x800000 | 0x1000000 | 0x2000000;
inline constexpr uint32_t kBounceChannelBits7 = 0x10000000;

// Made in the master group below the master modules (placed by the skin).
void BuildMasterOutputControls(ProjectMixer* mixer);
// The switch's lamp from the master's flag and the output button's text
// from the master's device (the play device may change in the play
// parameters too); 1 when one of them changed.
int RefreshMasterOutputControls(ProjektInfo* project);
// The output button's text for the device the master plays on now
// (FormatMasterOutputLabel of MasterOutputDeviceIndex and its name).
[[nodiscard]] std::string MasterOutputLabel();
// Button 325, clicked either way: the master's output popup (the shell's
// hook), then the button shows the device chosen. 1 when the popup was
// shown.
int ShowMasterOutputPopup(ProjektInfo* project);

// Button 414: the output mixed into a file while playing; one undo step
// when it changed.
void SetMasterMixToFile(ProjektInfo* project, bool on);
// Button 327: the bounce's channel bits cleared (mono mixdown when the
// master is mono) and command 32960 posted to the main window. 1 when
// posted.
int StartMasterBounce(ProjektInfo* project);
// Button 415: asks for the file the output is mixed into (the output
// folder, the last name made unique, ".wav" forced). On OK the folder is
// remembered, the name stored as the program's "OutputProjectName" and the
// next take goes there; 1. Cancel changes nothing; 0.
int AskMixFileName(ProjektInfo* project);
// The path the dialog starts with: `last` (the setting) in `folder`, made
// unique there, ".wav" forced.
[[nodiscard]] std::string SuggestMixFileName(const std::string& folder, const std::string& last);

}  // namespace rx
