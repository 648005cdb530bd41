/*
 * Looks up each text by id and hands it to the installed hook or, when that is empty, to the
 * program's message box.
 */
#include "io/mixer/mixer_messages.h"

#include <string>
#include <utility>

#include "engine/core/failure.h"
#include "engine/services/strings.h"

namespace rx {

namespace {
MixerMessageHooks& Hooks() {
  static MixerMessageHooks hooks;
  return hooks;
}
}  // namespace

void SetMixerMessageHooks(MixerMessageHooks hooks) { Hooks() = std::move(hooks); }

void ShowMixerMessage(int id, const char* fallback) {
  const std::string text = ResString(id, fallback);
  if (Hooks().show) {
    // The text is a local string, so a hook that keeps it must copy it.
    Hooks().show(id, text.c_str());
    return;
  }
  (void)ShowMessageText(text.c_str(), mb::kOk | mb::kIconWarning);
}

bool AskMixerQuestion(int id, const char* fallback, int yesCaption, int noCaption, int* showAgain) {
  const std::string text = ResString(id, fallback);
  // The hook gets no captions, and its answer is returned unchanged.
  if (Hooks().ask) return Hooks().ask(id, text.c_str(), showAgain);
  return TwoReqText(text.c_str(), yesCaption, noCaption, showAgain, mb::kIconQuestion) != 0;
}

}  // namespace rx
