#include "shell/services/smpte_edit.h"

#include <limits>
#include <string>

#include "engine/core/time_units.h"
#include "engine/core/time_texts.h"

namespace rx {

void CSmpteEdit::Setup(int rate, bool timeOfDay) {
  rate_ = rate > 0 ? rate : 44100;
  timeOfDay_ = timeOfDay;
}

void CSmpteEdit::Setup(const ProjektInfo* project, int64_t position, int flags) {
  project_ = project;
  flags_ = flags;
  SetPosition(position);
}

void CSmpteEdit::SetTimeUnit(SmpteEditUnit unit) {
  unit_ = unit;
  SetPosition(position_);
}

void CSmpteEdit::SetPosition(int64_t frames) {
  position_ = frames < 0 ? 0 : frames;
  if (!GetSafeHwnd()) return;
  std::string text;
  if (project_ != nullptr) text = FormatPositionInProjektUnit(project_, position_);
  else if (timeOfDay_) text = FormatMsTime(position_ % 86400 * 1000, 1);
  else if (unit_ == SmpteEditUnit::kSmpte) text = FormatSmpte(rate_, position_);
  else text = FormatMsTime(SamplesToMsAtRate(rate_, position_), 0);
  SetWindowText(text.c_str());
}

int64_t CSmpteEdit::GetPosition() const {
  int64_t v = position_;
  (void)ReadPosition(&v);
  return v;
}

bool CSmpteEdit::ReadPosition(int64_t* out) const {
  if (out == nullptr) return false;
  if (!GetSafeHwnd()) {
    *out = position_;
    return true;
  }
  CString text;
  GetWindowText(text);
  const std::string s(static_cast<const char*>(text));
  if (project_ != nullptr) {
    // A leading sign makes the typed length relative to the position set;
    // a '-' only where the owner asked for it, else it types a negative
    // position.
    const size_t at = s.find_first_not_of(" \t\r\n");
    const char sign = at != std::string::npos ? s[at] : '\0';
    const bool relative = sign == '+' || (sign == '-' && (flags_ & kSmpteEditMinusRelative) != 0);
    if (!relative) return ParsePositionInProjektUnit(project_, s, out);
    int64_t length = 0;
    if (!ParsePositionInProjektUnit(project_, s.substr(at + 1), &length) || length < 0) return false;
    // Held at the ends of the range a position has: a length typed beyond
    // any project must not wrap round to a position before the start.
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    if (sign == '+') {
      *out = position_ > 0 && length > kLast - position_ ? kLast : position_ + length;
    } else {
      *out = position_ < 0 && length > kLast + position_ ? -kLast : position_ - length;
    }
    return true;
  }
  int64_t v = -1;
  if (timeOfDay_) v = ParseTimeOfDay(s);
  else if (unit_ == SmpteEditUnit::kSmpte) v = ParseSmpte(rate_, s);
  else if (const int64_t ms = ParseMsTime(s); ms >= 0) v = MsToSamplesAtRate(rate_, ms);
  if (v < 0) return false;
  *out = v;
  return true;
}

}  // namespace rx
