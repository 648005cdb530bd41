#pragma once
// Commands of a project's document that reach the restoration side: the
// colour waveform display, "Find similar audio pattern" and "Remove
// applause...". What each runs, and
// when its menu entry is enabled and checked. User-interface thread only.

namespace rx {

struct ProjektInfo;

inline constexpr int kCmdColourWaveform = 39829;  // "Comparisonics waveform display"

struct DocumentCommandState {
  bool enabled = false;
  bool checked = false;
};

// Runs the command on the project. False when the id is none of these
// commands (the caller routes it on).
bool RunDocumentCommand(ProjektInfo* project, int id);
// The menu state of the command for the project; false when the id is
// none of these commands.
bool GetDocumentCommandState(ProjektInfo* project, int id, DocumentCommandState* state);

}  // namespace rx
