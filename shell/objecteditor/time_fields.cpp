/*
 * Keeps one sample count and shows it in several edit fields of a dialog, each in its own unit, so
 * that an edit in one field updates the others. Init limits the text length and fills the fields;
 * after that the dialog passes its edit notifications to OnCommand, which notes a change and reads
 * the field once it loses focus. Read parses the text, clamps the result through SetValue and
 * rewrites the whole group through Show. TakePending does the same for an edit whose field has not
 * lost focus yet.
 */
#include "shell/objecteditor/time_fields.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/records.h"
#include "engine/core/time_texts.h"
#include "engine/storage/storage_diskspace.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"

namespace rx {

namespace {

constexpr int kFieldTextLimit = 20;

// Falls back to 44100 for a null project or a rate of 0 or less, so callers can divide by the
// result.
int RateOf(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

bool HasDigit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

}  // namespace

// Fractions of a second are cut toward zero, and the sign is dropped when no whole second remains:
// at 44100, -100 samples give "00:00:00" and -88200 give "-00:00:02".
std::string FormatHms(const ProjektInfo* project, int64_t samples) {
  const bool negative = samples < 0;
  // The magnitude in whole seconds, without negating the smallest count.
  const int64_t seconds = negative ? -(samples / RateOf(project)) : samples / RateOf(project);
  char text[48];
  std::snprintf(text, sizeof text, "%s%02ld:%02ld:%02ld", negative && seconds != 0 ? "-" : "",
                static_cast<long>(seconds / 3600), static_cast<long>(seconds / 60 % 60),
                static_cast<long>(seconds % 60));
  return text;
}

// Returns -1 for text that is no time. Blanks are skipped wherever they stand, and minutes or
// seconds above 59 are accepted, so "90:00" means 5400 seconds.
int64_t ParseHms(const ProjektInfo* project, const std::string& text) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return -1;
  const bool negative = text[at] == '-';
  if (negative) ++at;
  int64_t fields[3] = {0, 0, 0};
  int n = 0;
  bool digits = false;
  for (size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // No field of a time this dialog can hold needs more digits.
      if (fields[n] > 100000000) return -1;
      fields[n] = fields[n] * 10 + (c - '0');
      digits = true;
    } else if (c == ':' && digits && n < 2) {
      // Clearing the flag makes each field need a digit of its own, so "1::2" and "1:" are both
      // refused.
      ++n;
      digits = false;
    } else if (c != ' ' && c != '\t') {
      return -1;
    }
  }
  if (!digits) return -1;
  // Fewer fields count from the right: the last is always the seconds.
  int64_t seconds = 0;
  // For "1:30" n is 1: the sum goes from 1 to 1 * 60 + 30 = 90 seconds, which is 3969000 samples
  // at 44100.
  for (int i = 0; i <= n; ++i) seconds = seconds * (i == 0 ? 1 : 60) + fields[i];
  const int64_t rate = RateOf(project);
  if (seconds > std::numeric_limits<int64_t>::max() / rate) return -1;
  return negative ? -seconds * rate : seconds * rate;
}

// A highest bound below the lowest is raised to it, because std::clamp needs an ordered range. The
// value starts at 0, or at the bound nearest to it.
TimeFieldGroup::TimeFieldGroup(const ProjektInfo* project, std::initializer_list<Field> fields, bool length,
                               int64_t lowest, int64_t highest)
    : project_(project), fields_(fields), length_(length), lowest_(lowest), highest_(std::max(lowest, highest)) {
  value_ = std::clamp<int64_t>(0, lowest_, highest_);
}

void TimeFieldGroup::SetValue(int64_t value) { value_ = std::clamp(value, lowest_, highest_); }

bool TimeFieldGroup::Has(int id) const {
  return std::any_of(fields_.begin(), fields_.end(), [id](const Field& f) { return f.id == id; });
}

void TimeFieldGroup::Init(HWND dialog) {
  for (const Field& f : fields_) ::SendDlgItemMessage(dialog, f.id, EM_LIMITTEXT, kFieldTextLimit, 0);
  Show(dialog);
}

// Setting a text makes the edit control send EN_CHANGE; filling_ lets OnCommand tell that from
// typing. Afterwards no edit is pending.
void TimeFieldGroup::Show(HWND dialog) {
  filling_ = true;
  for (const Field& f : fields_) {
    std::string text;
    switch (f.unit) {
      case TimeUnitField::kSamples: text = FormatGroupedNumber64(value_); break;
      case TimeUnitField::kMilliseconds: text = FormatSamplesAsMs(project_, value_); break;
      case TimeUnitField::kTimeCode: text = FormatTimeCode(project_, value_, length_); break;
      case TimeUnitField::kBarsBeats: text = FormatBarsBeats(project_, value_, length_); break;
      case TimeUnitField::kHms: text = FormatHms(project_, value_); break;
    }
    ::SetDlgItemText(dialog, f.id, text.c_str());
  }
  filling_ = false;
  changed_ = false;
  changedField_ = 0;
}

// Text that does not parse leaves the value alone, and Show puts the old text back. The result is
// true only when the clamped value differs from the one before.
bool TimeFieldGroup::Read(HWND dialog, int id) {
  const auto field = std::find_if(fields_.begin(), fields_.end(), [id](const Field& f) { return f.id == id; });
  if (field == fields_.end()) return false;
  const std::string text = ::GetDlgItemString(dialog, id);
  int64_t v = -1;
  bool valid = false;
  switch (field->unit) {
    // Samples and milliseconds may be negative where the bounds allow it:
    // a text without a digit is what holds no value (read as 0 it would
    // send a position to the start).
    case TimeUnitField::kSamples:
      v = ParseNumber64(text);
      valid = HasDigit(text);
      break;
    case TimeUnitField::kMilliseconds:
      v = ParseMsToSamples(project_, text);
      valid = HasDigit(text);
      break;
    case TimeUnitField::kTimeCode:
      v = ParseSmpte(project_, text, length_);
      valid = v != -1;
      break;
    case TimeUnitField::kBarsBeats:
      v = ParseBarsBeats(project_, text, length_);
      valid = v != -1;
      break;
    case TimeUnitField::kHms:
      v = ParseHms(project_, text);
      valid = v != -1;
      break;
  }
  const int64_t before = value_;
  if (valid) SetValue(v);
  Show(dialog);
  return value_ != before;
}

bool TimeFieldGroup::OnCommand(HWND dialog, int id, int code) {
  if (!Has(id)) return false;
  if (code == EN_CHANGE && !filling_) {
    changed_ = true;
    changedField_ = id;
  }
  // An untouched field must not be read back, since its text can be rounded: 50000 samples at
  // 44100 show as "00:00:01", which would read as 44100.
  if (code == EN_KILLFOCUS && changed_) return Read(dialog, id);
  return false;
}

// Labels take consecutive ids from labelBase in field order, with each edit 12 units below its
// label.
void AddTimeFieldRow(ui::dlg::DialogTemplate& t, std::initializer_list<TimeFieldGroup::Field> fields,
                     int labelBase, short x, short y) {
  constexpr short kColumn = 60, kWidth = 56;
  int column = 0;
  for (const TimeFieldGroup::Field& f : fields) {
    const char* label = "Samples:";
    switch (f.unit) {
      case TimeUnitField::kSamples: break;
      case TimeUnitField::kMilliseconds: label = "Millisec.:"; break;
      case TimeUnitField::kTimeCode: label = "SMPTE:"; break;
      case TimeUnitField::kBarsBeats: label = "Bars:"; break;
      case TimeUnitField::kHms: label = "h:m:s:"; break;
    }
    const auto left = static_cast<short>(x + column * kColumn);
    dlgt::Static(t, labelBase + column, label, left, y, kWidth);
    dlgt::Edit(t, f.id, left, static_cast<short>(y + 12), kWidth);
    ++column;
  }
}

// False can also mean that the pending text was invalid or gave the same value.
bool TimeFieldGroup::TakePending(HWND dialog) { return changed_ && changedField_ != 0 && Read(dialog, changedField_); }

}  // namespace rx
