#pragma once
// One sample count shown at once in several edit controls of a dialog, each
// in a unit of its own (samples, milliseconds, time code, bars and beats,
// hours:minutes:seconds), kept in step: a field the user changed is read
// when it loses the focus (or when the dialog takes the value on OK), and
// then every field of the group shows the value again. A text that is no
// value of its field's unit leaves the value as it was. User-interface
// thread.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/template_builder.h"

namespace rx {

struct ProjektInfo;

enum class TimeUnitField { kSamples, kMilliseconds, kTimeCode, kBarsBeats, kHms };

// "hh:mm:ss" of whole seconds at the project's rate ("-" before a negative
// count), and its reader: fewer fields count from the right ("90" is 90 s,
// "1:30" the same), a leading "-" negates; -1 for a text that is no such
// time.
std::string FormatHms(const ProjektInfo* project, int64_t samples);
[[nodiscard]] int64_t ParseHms(const ProjektInfo* project, const std::string& text);

class TimeFieldGroup {
 public:
  struct Field {
    int id;
    TimeUnitField unit;
  };
  // `length`: the value is a duration (the bars count from 0), else a
  // position (from bar 1). The value is held to [lowest, highest].
  TimeFieldGroup(const ProjektInfo* project, std::initializer_list<Field> fields, bool length, int64_t lowest,
                 int64_t highest);

  [[nodiscard]] int64_t Value() const { return value_; }
  // Sets the value (held to the bounds) without showing it.
  void SetValue(int64_t value);
  [[nodiscard]] bool Has(int id) const;
  // Limits the fields' texts and shows the value.
  void Init(HWND dialog);
  // Shows the value in every field; the group counts as unchanged.
  void Show(HWND dialog);
  // An edit notification of the dialog. True when it changed the value:
  // a field of the group that was edited lost the focus.
  bool OnCommand(HWND dialog, int id, int code);
  // The edited field read before the dialog takes the value (Enter does not
  // move the focus). True when the value changed.
  bool TakePending(HWND dialog);

 private:
  bool Read(HWND dialog, int id);

  const ProjektInfo* project_;
  std::vector<Field> fields_;
  bool length_;
  int64_t lowest_, highest_;
  int64_t value_ = 0;
  bool changed_ = false, filling_ = false;
  int changedField_ = 0;
};

// Lays the fields out side by side in a template, each under the label of
// its unit (label ids labelBase, labelBase + 1, ...), from (x, y) on.
void AddTimeFieldRow(ui::dlg::DialogTemplate& t, std::initializer_list<TimeFieldGroup::Field> fields,
                     int labelBase, short x, short y);

}  // namespace rx
