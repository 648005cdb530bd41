#pragma once
// The master effect modules of the mixer's master group: the rack pages
// (416, 437), the dynamics column (compressor 215, 318, 332; limiter 216,
// 319, 333; distortion 334; 337), the FFT filter (213, 313, 324) and the
// stereo enhancer (214, 314), their labels, and master mono (328). A
// switch turns its module of the master chain on or off, a knob sets the
// module's value, a right click opens the module's settings, a rack button
// the master's effect rack on its page. Each edit is one undo step; an
// Undo shows the modules again (RefreshMasterModuleControls).
//
// User-interface thread.
namespace rx {

struct ProjectMixer;
struct ProjektInfo;

// The master rack pages the buttons open.
inline constexpr int kMasterRackPageDynamics = 7;
inline constexpr int kMasterRackPage = 6;
inline constexpr int kMasterRackPage2 = 5;

void BuildMasterModuleControls(ProjectMixer* mixer);
// Lamps and knobs moved to the master's modules (those the mouse does not
// hold); how many controls changed.
int RefreshMasterModuleControls(ProjektInfo* project);

// Knob mappings: the limiter's value 1 + 10 x position, the enhancer's
// width position x 200, and the multiband knobs' slider steps.
[[nodiscard]] double MasterLimiterKnobToValue(double position);
[[nodiscard]] double MasterEnhancerKnobToValue(double position);
// The three band knobs (0..100) after the middle one moved to the slider
// position (0..1 of 240 steps): each by the same number of steps, within
// 0..100.
void MoveMultibandKnobs(float knobs[3], double position);

}  // namespace rx
