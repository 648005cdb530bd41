#include "shell/services/smpte_edit.h"

#include <string>

#include "shell/services/time_texts.h"

namespace rx {

void CSmpteEdit::Setup(int rate, bool timeOfDay) {
  rate_ = rate > 0 ? rate : 44100;
  timeOfDay_ = timeOfDay;
}

void CSmpteEdit::SetTimeUnit(SmpteEditUnit unit) {
  unit_ = unit;
  SetPosition(position_);
}

void CSmpteEdit::SetPosition(int64_t frames) {
  position_ = frames < 0 ? 0 : frames;
  if (!GetSafeHwnd()) return;
  std::string text;
  if (timeOfDay_) text = FormatMsTime(position_ % 86400 * 1000, 1);
  else if (unit_ == SmpteEditUnit::kSmpte) text = FormatSmpte(rate_, position_);
  else text = FormatMsTime(SamplesToMsAtRate(rate_, position_), 0);
  SetWindowText(text.c_str());
}

int64_t CSmpteEdit::GetPosition() const {
  if (!GetSafeHwnd()) return position_;
  CString text;
  GetWindowText(text);
  const std::string s(static_cast<const char*>(text));
  int64_t v = -1;
  if (timeOfDay_) v = ParseTimeOfDay(s);
  else if (unit_ == SmpteEditUnit::kSmpte) v = ParseSmpte(rate_, s);
  else if (const int64_t ms = ParseMsTime(s); ms >= 0) v = MsToSamplesAtRate(rate_, ms);
  return v >= 0 ? v : position_;
}

}  // namespace rx
