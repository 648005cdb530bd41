/*
 * Edits the marked range of a project in a grid of three rows (start, length, end) and four
 * formats. Typing just marks a field as modified; on loss of focus or OK, CommitField parses the
 * text to samples, stores it in fields_ and calls the Apply method of the row, which updates the
 * project, the dependent rows and the views. Changes therefore reach the project while the dialog
 * is open, and EditRangeNumerically keeps a copy of the range to put back on Cancel.
 */
#include "shell/editdialogs/range_editor_dialog.h"

#include <chrono>
#include <string>

#include "engine/storage/progress.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"
#include "engine/core/time_texts.h"
#include "shell/view/caption_status.h"

namespace rx {
namespace {

// Both enums index kFields, and the columns also follow the order of the headings in
// RegisterTemplate, so these orders have to change together.
enum Row { kStartRow, kLengthRow, kEndRow };
enum Column { kSamples, kMs, kSmpte, kRhythm };
// The edits by row and column.
constexpr int kFields[3][4] = {{205, 206, 207, 689}, {213, 214, 215, 688}, {217, 218, 219, 220}};
constexpr int kFieldTextLimit = 20;

// Leaves row and column untouched when the id is none of the twelve edits.
bool FindField(int id, int* row, int* column) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (kFields[r][c] != id) continue;
      *row = r;
      *column = c;
      return true;
    }
  }
  return false;
}

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Field-Editor", 287, 103);
  const char* columns[] = {"Samples:", "Millisec.:", "SMPTE:", "Zudove:"};
  const char* groups[] = {"Field-Start", "Field-Length", "Field End"};
  // Columns start at 58, 115, 172 and 229, and the last edit ends at 283 within the width of 287.
  for (int c = 0; c < 4; ++c) Static(t, 1300 + c, columns[c], static_cast<short>(58 + c * 57), 6, 54);
  for (int r = 0; r < 3; ++r) {
    const short y = static_cast<short>(18 + r * 18);
    Static(t, 1310 + r, groups[r], 4, static_cast<short>(y + 2), 52);
    for (int c = 0; c < 4; ++c) Edit(t, kFields[r][c], static_cast<short>(58 + c * 57), y, 54);
  }
  OkCancel(t, 82, "Break");
  Register(kRangeEditorDialog, std::move(t));
}

// The steady clock has no tie to the time of day and the 32-bit count wraps after about 49.7 days,
// so a stamp is of use only for its distance from another.
uint32_t NowMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

CEDBER::CEDBER(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kRangeEditorDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {}

void CEDBER::ShowRow(int row, int64_t value) {
  HWND d = GetSafeHwnd();
  const bool length = row == kLengthRow;
  // Setting the texts raises EN_CHANGE at once; without this flag OnCommand would take the refresh
  // for typing and set modified_.
  filling_ = true;
  ::SetDlgItemText(d, kFields[row][kSamples], FormatGroupedNumber64(value).c_str());
  ::SetDlgItemText(d, kFields[row][kMs], FormatSamplesAsMs(project_, value).c_str());
  ::SetDlgItemText(d, kFields[row][kSmpte], FormatTimeCode(project_, value, length).c_str());
  ::SetDlgItemText(d, kFields[row][kRhythm], FormatBarsBeats(project_, value, length).c_str());
  filling_ = false;
}

void CEDBER::ShowRangeStart(int64_t value) { ShowRow(kStartRow, value); }
void CEDBER::ShowRangeLength(int64_t value) { ShowRow(kLengthRow, value); }
void CEDBER::ShowRangeEnd(int64_t value) { ShowRow(kEndRow, value); }

void CEDBER::Redraw() {
  (void)UpdateRangeStatus(project_, 0, 0, 0);
  (void)RefreshProjectWindow(project_, 1);
  // The fields now show the applied range, so the next loss of focus must not apply them again.
  modified_ = false;
}

void CEDBER::ApplyRangeStart() {
  // The rx:: prefix is needed because the member of the same name hides the free function.
  rx::ApplyRangeStart(project_, &fields_, fields_.start);
  ShowRangeStart(fields_.start);
  ShowRangeLength(fields_.length);
  ShowRangeEnd(fields_.end);
  Redraw();
}

void CEDBER::ApplyRangeEnd() {
  // The start row is not rewritten here or in ApplyRangeLength, as these two edits move the end
  // and the length.
  rx::ApplyRangeEnd(project_, &fields_, fields_.end);
  ShowRangeEnd(fields_.end);
  ShowRangeLength(fields_.length);
  Redraw();
}

void CEDBER::ApplyRangeLength() {
  rx::ApplyRangeLength(project_, &fields_, fields_.length);
  ShowRangeLength(fields_.length);
  ShowRangeEnd(fields_.end);
  Redraw();
}

BOOL CEDBER::OnInitDialog() {
  // The plain dialog start: the editor draws no skin of its own.
  CDialog::OnInitDialog();
  ProcessRunFlag.store(1);
  HWND d = GetSafeHwnd();
  for (const auto& row : kFields) {
    for (int id : row) ::SendDlgItemMessage(d, id, EM_LIMITTEXT, kFieldTextLimit, 0);
  }
  fields_ = RangeFieldsOf(project_);
  ShowRangeStart(fields_.start);
  ShowRangeLength(fields_.length);
  ShowRangeEnd(fields_.end);
  modified_ = false;
  return TRUE;
}

bool CEDBER::CommitField(int id) {
  int row = 0, column = 0;
  if (!FindField(id, &row, &column)) return false;
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), id);
  const bool length = row == kLengthRow;
  // In the three time formats -1 stands for text that does not parse, while a sample count is
  // taken as parsed.
  int64_t v = -1;
  bool valid = true;
  switch (column) {
    case kSamples: v = ParseNumber64(text); break;
    case kMs: v = ParseMsToSamples(project_, text); valid = v != -1; break;
    case kSmpte: v = ParseSmpte(project_, text, length); valid = v != -1; break;
    default: v = ParseBarsBeats(project_, text, length); valid = v != -1; break;
  }
  if (!valid) {
    // Not a value of its format: the row shows what holds.
    ShowRow(row, row == kStartRow ? fields_.start : row == kLengthRow ? fields_.length : fields_.end);
    // Drops the refused text for good, so that closing with OK does not try it a second time.
    modified_ = false;
    return false;
  }
  if (row == kStartRow) {
    // The new value must be in fields_ before the call, because the Apply methods take no argument
    // and read it from there.
    fields_.start = v;
    ApplyRangeStart();
  } else if (row == kLengthRow) {
    fields_.length = v;
    ApplyRangeLength();
  } else {
    fields_.end = v;
    ApplyRangeEnd();
  }
  return true;
}

BOOL CEDBER::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  int row = 0, column = 0;
  if (FindField(id, &row, &column)) {
    if (code == EN_CHANGE && !filling_) {
      modified_ = true;
      changedField_ = id;
    }
    // Tabbing through untouched fields applies nothing, so the range is not recomputed from its
    // displayed text.
    if (code == EN_KILLFOCUS && modified_) (void)CommitField(id);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CEDBER::OnOK() {
  // Enter in a changed field takes that field before the editor closes.
  if (modified_ && changedField_ != 0) (void)CommitField(changedField_);
  // Closes even when the text was refused; the range then stays as last applied.
  EndDialog(IDOK);
}

void EditRangeNumerically(ProjektInfo* project) {
  if (project == nullptr) return;
  RegisterStandardControls();
  RegisterTemplate();
  // Taken by value before the dialog opens, since each commit writes to the project. A click on
  // Cancel may first commit the field that loses the focus, and this copy undoes that too.
  const RangeInfo saved = project->pi_RangeInfo;
  CEDBER dialog(project, nullptr);
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result == IDOK) {
    LastRangeChangeTime() = NowMs();
    return;
  }
  project->pi_RangeInfo = saved;
  (void)UpdateRangeStatus(project, 0, 0, 0);
  (void)RefreshProjectWindow(project, 1);
}

}  // namespace rx
