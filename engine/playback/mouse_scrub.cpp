/*
 * Turns mouse moves, wheel or controller steps and a toggle key into a play speed from -2 to 2.
 * StartMouseScrub saves the speed, loop bit and transport flag, switches the effects off and
 * starts play if none runs; StopMouseScrub ends all that. In between, ScrubMouseMove and ScrubStep
 * set the speed on input, while ScrubFollowBuffer corrects it as output buffers return. They share
 * g_state and g_words; the follower sees the window only through the snapshot in g_view, so a view
 * has to be published before it can steer.
 */
#include "engine/playback/mouse_scrub.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/framework/audio_effect.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/viewmap.h"
#include "engine/services/mix_state.h"
#include "engine/storage/progress.h"
#include "platform/audio/wave.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"

namespace rx {

namespace {

constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kCursorForward = 458;
constexpr int kCursorBackward = 459;
constexpr uint32_t kLoopBit = 0x10;
constexpr uint32_t kFlags2KeepNearPosition = 0x8000;
constexpr uint32_t kKeyRepeat = 0x4000;  // key flags: the key was down before
constexpr int kEdgeMargin = 50;          // the hidden mouse goes back to the middle this close to an edge

MouseScrubState g_state;
ScrubWords g_words;
// Lets StopMouseScrub give the effects back to the right project even when it is called with null
// or with another project.
ProjektInfo* g_project = nullptr;  // the project the running scrub took its effects from

// What the follower needs of the window, published by the user-interface
// thread (PublishScrubView).
struct ScrubView {
  // The follower only compares this address with its unit's project, to pass over a snapshot taken
  // for another window.
  const ProjektInfo* project;
  ViewMapping pane;
  int32_t hasPane;
  int32_t mouseInside;
  int32_t mouseX, mouseY;
  int32_t workAreaWidth;
  double jog;
};
SeqSnapshot<ScrubView> g_view;

// The jog speed of the Play options.
double Jog() { return GetPlayOptionsState().scrubJog; }

bool KeyDown(int vk) { return platform::GetUserBridge().IsKeyDown(vk); }
uint32_t Now() { return audio::TimeGetTime(); }
double Clamp2(double v) { return std::clamp(v, -2.0, 2.0); }
const ScrubHooks& Hooks() { return GetScrubHooks(); }

// The pane a mouse scrub steers in: the first track's at paneIndex.
const ViewMapping* ScrubPane(const ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // The index is held to 0..2 before it is used on si_Views. A pane without width counts as none,
  // so callers can scale by the width of what they get.
  const int pane = std::clamp(g_words.paneIndex.load(), 0, 2);
  if (first == nullptr || first->si_Views[pane].vm_Width <= 0) return nullptr;
  return &first->si_Views[pane];
}

bool MousePoint(ProjektInfo* project, int* x, int* y) {
  return Hooks().mouseInWindow && Hooks().mouseInWindow(project, x, y);
}

// The play position of the first playing unit, -1 when none plays.
int64_t PlayPosition() {
  const AudioOutUnit& u = OutputUnits()[0];
  return u.playPosition.load();
}

void SetSpeed(double speed) { SetPlaySpeed(speed); }

// Every real-time effect of the project off with its state remembered, or
// its remembered state back.
void SwitchEffects(ProjektInfo* project, bool off) {
  auto each = [off](::CAudioEffect* e) {
    if (e == nullptr) return;
    if (off) e->SetOn(false, 0, true);
    else e->RestoreOnState();
  };
  // Off and on take the same walk through the master chain, the track chains and the objects'
  // effects, so an effect kind added here is covered both ways.
  if (MasterMixState* master = GetMasterMixState(project, false)) each(master->masterChain);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (int i = 0; i < t->si_MixSettings.fxChainCount && t->si_MixSettings.fxChains != nullptr; ++i) {
      each(t->si_MixSettings.fxChains[i]);
    }
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject || o->ple_Effects == nullptr) continue;
      for (int i = 0; i < o->ple_EffectCount; ++i) each(o->ple_Effects[i]);
    }
  }
}

void StartPlayForScrub(ProjektInfo* project, int mode) {
  if (Hooks().startPlay) {
    Hooks().startPlay(project, mode);
    return;
  }
  // Fallback without a window hook: modes 0, 1 and 4 preload with flag 1, the others with 0x4000,
  // and play starts only if the preload succeeds.
  const uint32_t flags = (mode == 0 || mode == 1 || mode == 4) ? 1 : 0x4000;
  if (PreLoadPlay(project, 1.0, flags)) StartPreLoadedPlay(project, 0);
}

// Fills a fresh snapshot and publishes it whole, so pane, mouse and jog speed belong together.
// Coordinates passed in count as inside the window; with null pointers the mouse hook is asked.
void PublishView(ProjektInfo* project, const int* mouseX, const int* mouseY) {
  ScrubView view{};
  view.project = project;
  if (const ViewMapping* pane = ScrubPane(project)) {
    view.pane = *pane;
    view.hasPane = 1;
  }
  int x = 0, y = 0;
  if (mouseX != nullptr && mouseY != nullptr) {
    x = *mouseX;
    y = *mouseY;
    view.mouseInside = 1;
  } else {
    view.mouseInside = project != nullptr && MousePoint(project, &x, &y) ? 1 : 0;
  }
  view.mouseX = x;
  view.mouseY = y;
  view.workAreaWidth = Hooks().workAreaWidth ? Hooks().workAreaWidth() : 1920;
  view.jog = Jog();
  g_view.Publish(view);
}

void SetCursorTo(ProjektInfo* project, int64_t position) {
  project->pi_RangeInfo.ri_Left = project->pi_RangeInfo.ri_Right = position;
}

// The direction goes back to -1 too, or the next step could be taken for a reversal and swallowed
// by ScrubStep.
void ClearHistory() {
  for (auto& h : g_state.history) h = {};
  g_state.historyIndex = 0;
  g_state.lastDirection = -1;
}

}  // namespace

ScrubWords& GetScrubWords() { return g_words; }

ScrubOptions& GetScrubOptions() {
  static ScrubOptions options;
  return options;
}

ScrubHooks& GetScrubHooks() {
  static ScrubHooks hooks;
  return hooks;
}

std::string ScrubSettingsPath() { return platform::SettingsFolder() + "/scrub.ini"; }

void ReadScrubSettings(MouseScrubState* s) {
  const std::string path = ScrubSettingsPath();
  // Opened only to learn whether the file exists. Without it the fields keep their values, whereas
  // a key missing from an existing file sets its field to the default below.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;
  std::fclose(f);
  const char* section = "Scrubbing";
  auto readInt = [&](const char* key, int def) { return platform::GetProfileInt(path, section, key, def); };
  auto readDouble = [&](const char* key, double def) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%f", def);
    const std::string text = platform::GetProfileString(path, section, key, buffer);
    double v = def;
    return std::sscanf(text.c_str(), "%lf", &v) == 1 ? v : def;
  };
  s->controllerTimeoutMs = readInt("ControllerTimeoutMillis", 70);
  s->controllerRestartMs = readInt("ControllerRestartMillis", 200);
  s->smoothSteps = readInt("MouseScrubbSmoothSteps1", 10);
  s->speedThresholdUp = readDouble("MouseSpeedThresholdUp", 2.0);
  s->speedThresholdDown = readDouble("MouseSpeedThresholdDown", 0.02);
  s->positionResetOnCursorKeyUp = readInt("PositionResetOnCursorKeyUp", 1);
  s->resampleAlgorithm = readInt("ResampleAlgorithm", -1);
}

void PublishScrubView(ProjektInfo* project) { PublishView(project, nullptr, nullptr); }

MouseScrubState* GetMouseScrubState(int force) { return g_state.active || force ? &g_state : nullptr; }

// The release store pairs with the acquire loads in IsScrubActive and ScrubFollowBuffer: who sees
// the new value also sees what was written before it.
void SetScrubActive(int value) { g_state.active.store(value, std::memory_order_release); }

int IsScrubActive(int flags) {
  const int active = g_state.active.load(std::memory_order_acquire);
  // Flag 1 is tested first, so a value of 3 is answered as 1.
  if (flags & 1) return active && !g_state.hold ? 1 : 0;
  if (flags & 2) return active || g_words.secondActivity ? 1 : 0;
  return active ? 1 : 0;
}

bool ScrubCursorState(double* speed, bool* holding) {
  if (speed != nullptr) *speed = GetPlaySpeed();
  if (holding != nullptr) *holding = g_state.hold != 0;
  return g_state.active.load(std::memory_order_acquire) != 0;
}

// Only drops the state. Effects, play speed and transport flags stay as they are, so this does not
// replace StopMouseScrub.
void ResetMouseScrub() {
  g_state = MouseScrubState{};
  g_words = ScrubWords{};
  g_project = nullptr;
  g_view.Clear();
  MixEnv().scrubTrack.store(-1);
}

// A call that matches the running scrub only re-arms it: pending target, hold and crossing marks
// are cleared, while the saved values stay. The result is 1 only when wholeProject is set and the
// range was put back.
int StartMouseScrub(ProjektInfo* project, int type) {
  if (project == nullptr || project->pi_Window == nullptr) return 0;
  MouseScrubState& s = g_state;
  ScrubWords& w = g_words;
  const RangeInfo entryRange = project->pi_RangeInfo;
  // Types 1 and 2 are both stored as 0 and told apart by keyScrub. With a key scrub running, type
  // 2 re-arms it and type 1 goes through a full start.
  const int stateType = type >= 3 ? type : 0;
  const bool rearm = s.active && s.type == stateType && (s.keyScrub != 0) == (type == 2);
  const bool playing = Playback().playing.load() != 0;
  if (!rearm) {
    if (s.active) {
      // Taken down while the fields below are rewritten, so a follower call that begins now
      // returns at once.
      s.active = 0;
      w.idleTicks = 0;
    }
    s.savedSpeed = GetPlaySpeed();
    s.savedLoopBit = static_cast<int>(project->pi_PlayMode & kLoopBit);
    if (GetScrubOptions().allTracks) s.scrubTrack = -1;
    else s.scrubTrack = Hooks().currentTrack ? Hooks().currentTrack(project) : project->pi_CurrentTrack;
    MixEnv().scrubTrack.store(s.scrubTrack);
    if (!w.wholeProject && Hooks().drawRangeHighlight) Hooks().drawRangeHighlight(project, playing ? 1 : 3);
    if (project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) s.rangeStart = project->pi_RangeInfo.ri_Left;
    ReadScrubSettings(&s);
    if (type == 1) {
      s.keyScrub = 0;
      s.type = 0;
    } else if (type == 2) {
      s.keyScrub = 1;
      s.type = 0;
    } else {
      s.type = type;
      s.rangeStart = project->pi_RangeInfo.ri_Left;
    }
    SwitchEffects(project, true);
    g_project = project;
  }
  // Re-arm.
  TransportSettings& settings = GetTransportSettings();
  s.targetSet = 0;
  s.reserved = 0;
  s.hold = 0;
  w.crossed = 0;
  w.fadedOut = 1;
  // 0 stands for no earlier cursor pixel, which keeps the follower's crossing test quiet on the
  // first buffer.
  s.lastUnitPixel = 0;
  // A re-arm keeps what the first start saved: the word already carries the
  // scrub's own bit.
  if (!rearm) s.savedFlags2 = settings.flags2;
  settings.flags2 |= kFlags2KeepNearPosition;
  project->pi_PlayMode &= ~kLoopBit;

  int mode = GetPlayOptionsState().scrubMode;
  // The mouse controller forces mode 7 and a key scrub mode 3, whatever the Play options say.
  if (type == 5) mode = 7;
  else if (s.keyScrub) mode = 3;
  s.mode = mode;
  // The follower may run from here on: everything it reads is set.
  PublishView(project, nullptr, nullptr);
  if (!rearm) {
    s.active.store(1, std::memory_order_release);
    if (Hooks().redrawWindow) Hooks().redrawWindow(project);
  }
  const bool mouseScrub = type == 1;
  const bool stepScrub = type >= 3;
  const ViewMapping* pane = ScrubPane(project);
  if (mode <= 7) {
    int mx = 0, my = 0;
    const bool inWindow = MousePoint(project, &mx, &my);
    const int64_t mousePosition = pane != nullptr && inWindow ? PixelToPosition(pane, mx) : project->pi_RangeInfo.ri_Left;
    // Step scrubs take the last branch below in modes 0, 1 and 4 as well, so a wheel or controller
    // start does not move the mouse.
    const bool threeRule = mode != 0 && mode != 1 && mode != 4;
    if (mode == 0 && !stepScrub) {
      const int64_t position = playing ? PlayPosition() : project->pi_RangeInfo.ri_Left;
      if (playing) SetSpeed(0.0);
      // Puts the mouse on the play position, the pixel from which ScrubMouseMove measures in mode
      // 0, so the scrub begins near speed 0.
      if (pane != nullptr && Hooks().moveMouse) Hooks().moveMouse(project, PositionToPixel(pane, position), my);
      if (!playing) StartPlayForScrub(project, mode);
    } else if ((mode == 1 || mode == 4) && !stepScrub) {
      if (mouseScrub && !playing) SetCursorTo(project, mousePosition);
      if (pane != nullptr && Hooks().moveMouse) Hooks().moveMouse(project, pane->vm_X0 + pane->vm_Width / 2, my);
      if (!playing) StartPlayForScrub(project, mode);
    } else if (threeRule || stepScrub) {
      // Key and step scrubs, or a mouse scrub with Alt, begin at the play position or the cursor.
      // A plain mouse scrub from standstill begins under the mouse.
      const bool fromPlay = playing || s.keyScrub || stepScrub || IsAltKeyDown();
      s.target = fromPlay && playing ? PlayPosition() : fromPlay ? project->pi_RangeInfo.ri_Left : mousePosition;
      if (!playing) {
        // Down again while the cursor moves, then stored with release, so a follower that sees the
        // scrub active also sees the new target.
        s.active = 0;
        SetCursorTo(project, s.target);
        s.active.store(1, std::memory_order_release);
        SetSpeed(mode == 3 && mouseScrub ? Jog() : 0.0);
        StartPlayForScrub(project, mode);
      }
      // Starts the count with which ScrubIdleTick notices that steps have ceased. Type 5 is left
      // out because the follower's timeout halts it.
      if (type == 3 || type == 4) w.idleTicks = 1;
    }
  }
  // SetCursorTo may have collapsed the range above; a scrub over the whole project gets the range
  // it came with back.
  if (w.wholeProject) {
    project->pi_RangeInfo = entryRange;
    return 1;
  }
  return 0;
}

void StopMouseScrub(ProjektInfo* project) {
  MouseScrubState& s = g_state;
  if (!s.active) return;
  // The fallback has to come before g_project is cleared, or a call with null would leave the play
  // mode and mouse untouched.
  if (project == nullptr) project = g_project;
  if (g_project != nullptr) SwitchEffects(g_project, false);
  g_project = nullptr;
  // Cleared before the speed is set below, so a follower call that begins later cannot steer the
  // normal speed away.
  s.active = 0;
  if (s.keyScrub) {
    AudioOutUnit& u = OutputUnits()[0];
    u.renderPosition = u.playRangeStart;
  }
  if (project != nullptr && !g_words.wholeProject && (project->pi_Flags & 0x200000) == 0 &&
      Hooks().drawRangeHighlight) {
    Hooks().drawRangeHighlight(project, 3);
  }
  TransportSettings& settings = GetTransportSettings();
  // With this flag the earlier speed and loop bit return; without it play goes on at 1.0 with
  // looping off.
  if ((settings.flags & 0x400000) != 0) {
    SetSpeed(s.savedSpeed);
    if (project != nullptr) project->pi_PlayMode = (project->pi_PlayMode & ~kLoopBit) | (s.savedLoopBit & kLoopBit);
  } else {
    SetSpeed(1.0);
    if (project != nullptr) project->pi_PlayMode &= ~kLoopBit;
  }
  s.keyScrub = 0;
  s.type = 0;
  // -1 means that modes 6 and 7 never hid the mouse, so there is no place to bring it back to.
  if (s.savedCursorX != -1 && project != nullptr && Hooks().moveMouse) {
    Hooks().moveMouse(project, s.savedCursorX, s.savedCursorY);
    if (Hooks().showMouse) Hooks().showMouse(project, true);
  }
  s.savedCursorX = -1;
  // Only this one bit comes from the saved word; other bits changed during the scrub are kept.
  settings.flags2 = (settings.flags2 & ~kFlags2KeepNearPosition) | (s.savedFlags2 & kFlags2KeepNearPosition);
  MixEnv().scrubTrack.store(-1);
}

// Modes 0, 1 and 4 set the speed here, and 6 and 7 pass the distance on as a step. Modes 2, 3 and
// 5 only publish the mouse and leave the speed to the follower.
int ScrubMouseMove(ProjektInfo* project, int x, int y) {
  MouseScrubState& s = g_state;
  ScrubWords& w = g_words;
  if (!s.active || s.keyScrub || s.type == 3 || s.type == 4) return 0;
  w.lastMoveTime = Now();
  const int prev = w.lastX;
  w.lastX = x;
  // The first move ends a pending jump unless reserved is set; while the jump stands, moves count
  // as used but change nothing.
  if (s.targetSet != 0 && s.reserved == 0) s.targetSet = 0;
  PublishView(project, &x, &y);
  if (s.targetSet != 0) return 1;
  const ViewMapping* pane = ScrubPane(project);
  if (pane == nullptr) return 0;
  // A quarter of the pane is speed 1: in an 800-pixel pane, 100 pixels from the zero point give
  // 0.5 and 400 or more give 2. The minimum of 1 prevents division by zero in a very narrow pane.
  const double quarter = std::max(1, pane->vm_Width / 4);
  switch (s.mode) {
    case 0: {
      const int64_t position = PlayPosition();
      const int px = position >= 0 ? PositionToPixel(pane, position) : pane->vm_X0 + pane->vm_Width / 2;
      SetSpeed(Clamp2((x - px) / quarter));
      return 1;
    }
    case 1:
    case 4: {
      int centre = pane->vm_X0 + pane->vm_Width / 2;
      if (s.mode == 4 && PlayPosition() >= 0) centre = PositionToPixel(pane, PlayPosition());
      double speed = Clamp2((x - centre) / quarter);
      // A small rest zone around the zero point: with a quarter of 200 pixels, up to 2 pixels off
      // still mean standstill.
      if (std::fabs(speed) <= 0.01) speed = 0.0;
      if (Hooks().setCursorShape) Hooks().setCursorShape(speed >= 0 ? kCursorForward : kCursorBackward);
      SetSpeed(speed);
      return 1;
    }
    case 6:
    case 7: {
      ScrubStep(project, x - prev, 5);
      // Saved on the first move only, since later positions come from a mouse that was moved back
      // to the middle.
      if (s.savedCursorX == -1) {
        s.savedCursorX = x;
        s.savedCursorY = y;
      }
      if (Hooks().showMouse) Hooks().showMouse(project, false);
      const int width = Hooks().windowWidth ? Hooks().windowWidth(project) : pane->vm_X0 + pane->vm_Width;
      if (x < kEdgeMargin || x > width - kEdgeMargin) {
        if (Hooks().moveMouse) Hooks().moveMouse(project, width / 2, y);
        // Without this the jump itself would count as a move: in a window 1000 wide, going from
        // 960 to 500 would make the next step start from -460.
        w.lastX = width / 2;
      }
      return 0;
    }
    default:
      return 0;
  }
}

void ScrubFollowBuffer(AudioOutUnit* unit, int bufferReturned, uint32_t) {
  MouseScrubState& s = g_state;
  ScrubWords& w = g_words;
  if (!s.active.load(std::memory_order_acquire) || unit == nullptr) return;
  const uint32_t now = Now();
  if (s.type >= 3) {
    const int mode = s.mode;
    // Such a controller sends nothing when it stops, so silence has to tell. With a timeout of 70
    // ms and the last step at 1000, speed drops to 0 from 1071 on.
    if (bufferReturned && (mode == 6 || mode == 7) && s.lastStepTime + s.controllerTimeoutMs < now) {
      const double speed = GetPlaySpeed();
      if (std::fabs(speed) > 0.001) {
        // The controller stopped moving.
        s.lastSpeed = speed;
        // Set after lastSpeed, because ScrubStep reads that value to judge the direction once it
        // sees a pause.
        s.pauseTime = now;
        SetSpeed(0.0);
      }
    }
    return;
  }
  unit->endState.store(0);
  // The window as the user-interface thread last published it.
  ScrubView view;
  if (!g_view.Read(&view) || view.project != unit->project || !view.hasPane || !view.mouseInside) return;
  const ViewMapping* pane = &view.pane;
  const int mx = view.mouseX;
  const int64_t audible = GetUnitAudiblePosition(unit);
  const int px = PositionToPixel(pane, audible);
  if (!s.keyScrub && bufferReturned) {
    const double h = GetPlaySpeed();
    double speed = h;
    int mode = s.mode;
    // Without a play position there is nothing to measure from; -1 matches no case, so the speed
    // stays.
    if ((mode == 0 || mode == 4) && unit->playPosition.load() < 0) mode = -1;
    switch (mode) {
      case 0:
      case 4:
        // Worked out again for each buffer because the cursor closes in on a resting mouse: in an
        // 800-pixel pane the speed falls from 0.75 at 150 pixels to 0.25 at 50.
        speed = Clamp2((mx - PositionToPixel(pane, unit->playPosition.load())) / std::max(1.0, pane->vm_Width / 4.0));
        break;
      case 2:
      case 5: {
        if (s.targetSet != 0) break;
        const int64_t target = PixelToPosition(pane, mx);
        const int64_t f = std::max(1, unit->framesPerBuffer);
        // More than eight buffers away it jumps instead of chasing. With 1000 frames per buffer, a
        // target over 8000 frames ahead moves rendering to 1000 frames before it, at speed 2;
        // backward is the mirror image.
        if (target > audible + 8 * f) {
          unit->renderPosition = target - f;
          speed = 2.0;
        } else if (target < audible - 8 * f) {
          unit->renderPosition = target + f;
          speed = -2.0;
        } else {
          // u is the distance in buffers, thus the speed that would cover it in one buffer, and c
          // is the share of the change made now. With f = 1000, h = 1 and u = 2, c is 0.5 and the
          // speed becomes 1.5.
          const double u = static_cast<double>(target - audible) / f;
          const double c = f >= 2000 ? 1.0 : f * 0.0005;
          double step = c * (u - h);
          // A turn is taken a tenth weaker: h = 1, u = -1 and c = 0.5 give -0.9 instead of -1, so
          // the speed becomes 0.1.
          if ((h > 0 && u < 0) || (h < 0 && u > 0)) step *= 0.9;
          speed = Clamp2(h + step);
        }
        s.target = target;
        break;
      }
      case 3: {
        if (s.targetSet != 0) break;
        const double slow = std::min(view.jog, 1.0), fast = std::max(view.jog, 1.0);
        double framesPerPixel = static_cast<double>(pane->vm_Last - pane->vm_First) / std::max(1, pane->vm_Width);
        if (framesPerPixel < 2) framesPerPixel = 1;
        if (s.mode == 6) framesPerPixel = 100;
        const int work = view.workAreaWidth;
        // The slow zone is wide while playing slowly and narrow while fast, so the speed does not
        // flip back and forth at its border. At 1920 pixels and 1000 frames per pixel it is 90
        // pixels, or 15 when fast.
        const double near = std::fabs(h) > slow ? work / 128.0 : work / 32.0 + 30000.0 / framesPerPixel;
        const int distance = mx - px;
        if (distance >= 0) speed = distance <= near ? slow : fast;
        else speed = -distance <= near ? -slow : -fast;
        // The cursor passed the mouse since the last buffer: slowly back.
        const int lastPixel = s.lastUnitPixel;
        // For example, the cursor goes from pixel 480 to 510 with the mouse at 500: the sides
        // differ, so play turns back at slow speed.
        const bool passed = lastPixel != 0 && ((lastPixel < mx) != (px < mx));
        if (passed) {
          w.crossed = 1;
          speed = px < mx ? slow : -slow;
        }
        s.target = PixelToPosition(pane, mx);
        break;
      }
      default:
        break;
    }
    if (speed != h) {
      SetSpeed(speed);
      w.noChange = 0;
    } else {
      ++w.noChange;
    }
  }
  // Stored last, since the crossing test above needs the pixel of the buffer before. Key scrubs,
  // which are not steered, keep it up to date too.
  if (bufferReturned) s.lastUnitPixel = px;
}

void ScrubStep(ProjektInfo* project, int delta, int kind) {
  MouseScrubState& s = g_state;
  ScrubWords& w = g_words;
  if (delta == 0) return;
  // The first step only starts the scrub; its delta is not used, and the speed follows from the
  // next step on.
  if (!s.active || s.type != kind) {
    StartMouseScrub(project, kind);
    return;
  }
  if (w.idleTicks > 0) w.idleTicks = 1;
  const bool dir = delta > 0;
  const double h = GetPlaySpeed();
  const uint32_t now = Now();
  const bool controller = kind == 5;
  // 1. A controller pause lets only a reversal through.
  if (s.pauseTime != 0 && now < s.pauseTime + static_cast<uint32_t>(s.controllerRestartMs)) {
    if (kind == 4) return;
    if ((s.lastSpeed > 0) == dir) return;
  }
  // 2. A wheel or hardware step against the last direction only clears it.
  if (!controller && s.lastDirection != -1 && s.lastDirection != (dir ? 1 : 0)) {
    s.lastDirection = -1;
    return;
  }
  // 3. The history of steps.
  s.lastDirection = dir ? 1 : 0;
  const ScrubOptions& o = GetScrubOptions();
  int n = controller ? s.smoothSteps : kind == 4 ? o.wheelSmoothSteps1 : o.controllerSmoothSteps1;
  // n serves as loop bound and modulus on the history array, so it must stay within 1 and the
  // array's length.
  n = std::clamp(n, 1, kScrubHistory);
  const int interval = s.lastStepTime != 0 ? static_cast<int>(now - s.lastStepTime) : 0;
  int used = 0, intervalSum = 0, deltaSum = 0;
  for (int i = 0; i < n; ++i) {
    // A step of 0 returned early, so a stored slot has a nonzero delta and two zeros mark an empty
    // one.
    if (s.history[i].interval == 0 && s.history[i].delta == 0) continue;
    ++used;
    intervalSum += s.history[i].interval;
    deltaSum += s.history[i].delta;
  }
  // The current step is averaged in with the history: 30 ms now and slots of 20 and 40 ms give 90
  // / 3 = 30 ms.
  const double avgInterval = static_cast<double>(interval + intervalSum) / (1 + used);
  const int allIntervals = interval + intervalSum;
  const double rate = allIntervals > 0 ? static_cast<double>(delta + deltaSum) / allIntervals : 0.0;
  // n may be smaller than on the last call, when another kind of step used the same history.
  s.historyIndex = std::clamp(s.historyIndex, 0, n - 1);
  s.history[s.historyIndex] = {interval, delta};
  s.historyIndex = (s.historyIndex + 1) % n;
  // 4. The speed curve.
  const bool hardware = kind == 3;
  const int playSpeed = hardware ? o.controllerPlaySpeed : o.wheelPlaySpeed;
  const int maxPlaySpeed = hardware ? o.controllerMaxPlaySpeed : o.wheelMaxPlaySpeed;
  const int deltaMin = hardware ? o.controllerDeltaMin : o.wheelDeltaMin;
  const int deltaMax = hardware ? o.controllerDelta : o.wheelDelta;
  const double base = std::clamp(playSpeed * 0.001, 0.01, 1.0);
  double top = std::clamp(maxPlaySpeed * 0.001, 0.01, 2.0);
  if (top <= base) top = 2.0;
  const double dmin = deltaMin < 1 ? 10 : deltaMin;
  const double dmax = deltaMax <= dmin ? dmin * 5 : deltaMax;
  double speedCurve;
  // Quick steps play fast. With base 0.25, top 1.0, dmin 10 and dmax 50, an average of 5 ms gives
  // 1.0, 30 ms gives 0.625 and 100 ms gives 0.125; the pieces meet at 50 ms with 0.25.
  if (avgInterval < dmin) speedCurve = top;
  else if (avgInterval < dmax) speedCurve = base + (top - base) / (dmax - dmin) * (dmax - avgInterval);
  else speedCurve = base * dmax / avgInterval;
  // 5. By mode.
  const double sign = dir ? 1.0 : -1.0;
  double speed = h;
  switch (s.mode) {
    case 1:
    case 4: {
      // After a halt up to five steps are swallowed, so the momentum of a turning wheel does not
      // start play again. An average above one second ends the wait early.
      if (avgInterval <= 1000 && w.holdOffSteps > 0) {
        --w.holdOffSteps;
        speed = 0.0;
        break;
      }
      w.holdOffSteps = 0;
      speed = h + sign * 0.2 * speedCurve;
      // With a jog speed of 0.5, a step from 0.6 to 0.4 enters the band and stops at 0. Leaving
      // the band from 0 is not held up.
      const bool wasInside = h > -Jog() && h < Jog();
      const bool inside = speed > -Jog() && speed < Jog();
      if (!wasInside && inside) {
        // Passing into the jog band halts the shuttle.
        w.holdOffSteps = 5;
        for (auto& e : s.history) e = {};
        speed = 0.0;
      }
      break;
    }
    case 2:
    case 5:
      speed = sign * speedCurve;
      break;
    case 3:
    case 6:
    case 7: {
      // Two thresholds keep the choice steady: a wheel needs a curve above 1.5 to reach full speed
      // but holds it while above 1.0. The controller's rate is judged the same way.
      const bool fast = std::fabs(h) >= 1;
      const double threshold = fast ? s.speedThresholdDown : s.speedThresholdUp;
      const double limit = fast ? 1.0 : 1.5;
      if (!controller) {
        speed = speedCurve <= limit ? Jog() : 1.0;
      } else if (s.mode == 7) {
        // Mode 7 ignores how quickly the mouse moves; the keys alone choose, and Shift halves
        // either speed.
        speed = KeyDown(kVkControl) ? Jog() : 1.0;
        if (KeyDown(kVkShift)) speed *= 0.5;
      } else {
        speed = std::fabs(rate) > threshold && !KeyDown(kVkShift) ? 1.0 : Jog();
      }
      speed *= sign;
      break;
    }
    default:
      break;
  }
  SetSpeed(Clamp2(speed));
  // 6.
  s.lastStepValue = delta;
  // Serves both the next interval and the follower's timeout. Clearing the pause below lets
  // further steps in this direction through.
  s.lastStepTime = now;
  s.pauseTime = 0;
}

void ScrubIdleTick(ProjektInfo* project) {
  MouseScrubState& s = g_state;
  ScrubWords& w = g_words;
  if (!s.active) {
    w.idleTicks = 0;
    return;
  }
  // The mouse may rest while the view scrolls under it. The scrub's own
  // project: the tick may come for whichever project is active.
  if (ProjektInfo* scrubbed = g_project != nullptr ? g_project : project) PublishView(scrubbed, nullptr, nullptr);
  if (w.idleTicks <= 0) return;
  const ScrubOptions& o = GetScrubOptions();
  int limit = s.type == 5 ? 2 : s.type == 4 ? o.wheelSmoothSteps2 : o.controllerSmoothSteps2;
  limit = std::clamp(limit, 1, 10);
  ++w.idleTicks;
  // The count starts at 1, so with a limit of 4 the fourth tick without a step stops play.
  if (w.idleTicks <= limit) return;
  // Modes 1 and 4 keep their speed between steps like a shuttle, and the follower's timeout looks
  // after 6 and 7.
  if (s.mode != 1 && s.mode != 4 && s.mode != 6 && s.mode != 7) SetSpeed(0.0);
  if (w.idleTicks > 10) {
    bool used = false;
    for (const auto& e : s.history) used = used || e.interval != 0 || e.delta != 0;
    if (used) ClearHistory();
  }
}

int ScrubToggleKey(ProjektInfo* project, int key, uint32_t keyFlags, int phase) {
  MouseScrubState& s = g_state;
  auto stop = [&]() {
    // Ends the scrub by way of stopping playback; StopMouseScrub is not called from here.
    StopPlayback(17);
    return 1;
  };
  if (phase < 0 && s.active) return stop();
  const ScrubOptions& o = GetScrubOptions();
  if (key == 0) return 0;
  const bool toggle = key == o.toggleKey1 || key == o.toggleKey2;
  if (!toggle && key != o.wheelToggleKey) return 0;
  const bool released = phase == 0;
  const bool repeat = (keyFlags & kKeyRepeat) != 0;
  // The wheel's key never starts a scrub; held down until it repeats, it stops a running one.
  if (!toggle) {
    if (released) return 0;
    if (repeat && s.active) return stop();
    return 0;
  }
  if (released) return s.active ? stop() : 0;
  // Repeats of a held key count as handled, so they do not re-arm the scrub.
  if (repeat) return 1;
  int mx = 0, my = 0, pane = 0;
  if (project != nullptr && MousePoint(project, &mx, &my)) {
    (void)FindPaneMappingAt(project, mx, my, &pane, nullptr);
  }
  // Has to be set before the start, which publishes this pane for the follower; it is 0 when the
  // mouse is outside the window.
  g_words.paneIndex = pane;
  StartMouseScrub(project, 2);
  return 1;
}

}  // namespace rx
