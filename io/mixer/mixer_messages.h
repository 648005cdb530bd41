#pragma once
// The messages and questions of the mixer's sections: the program's message
// boxes, or a test's capture. User-interface thread.
#include <functional>

namespace rx {

// Shows message `id` (its string-table text, else `fallback`).
void ShowMixerMessage(int id, const char* fallback);
// Asks message `id` with two buttons (string ids); true for the first.
// *showAgain (may be null) is cleared when the user asked not to be asked
// again.
bool AskMixerQuestion(int id, const char* fallback, int yesCaption, int noCaption, int* showAgain);

struct MixerMessageHooks {
  std::function<void(int id, const char* text)> show;
  std::function<bool(int id, const char* text, int* showAgain)> ask;
};
// Empty hooks use the program's message boxes.
void SetMixerMessageHooks(MixerMessageHooks hooks);

}  // namespace rx
