/*
 * Fills a dialog template one item at a time. Every row helper ends in Add, which appends to the
 * template's item list, so the order of calls is the order of the items. The helpers return the
 * builder itself, so calls can be chained, and the hidden switch is state that stays in force
 * between them.
 */
#include "effectui/fftfilter/dialog_rows.h"

#include <utility>

#include "platform/ui/dlg/dialog_items.h"

TemplateBuilder::TemplateBuilder(const char* caption, short cx, short cy, DWORD style) {
  t_.caption = caption;
  t_.style = style;
  t_.cx = cx;
  t_.cy = cy;
}

TemplateBuilder& TemplateBuilder::Add(const char* cls, int id, const char* text, short x, short y, short cx,
                                      short cy, DWORD style) {
  t_.items.push_back(rx::MakeDialogItem(cls, id, text, x, y, cx, cy, style));
  // The bit is cleared on the finished item, so a WS_VISIBLE passed in through `style` goes too.
  // Items added before the switch was flipped stay as they are.
  if (hidden_) t_.items.back().style &= ~static_cast<DWORD>(WS_VISIBLE);
  return *this;
}

TemplateBuilder& TemplateBuilder::Label(const char* text, short x, short y, short cx, short cy, int id) {
  return Add("Static", id, text, x, y, cx, cy, 0);
}

TemplateBuilder& TemplateBuilder::Frame(const char* text, short x, short y, short cx, short cy, int id) {
  return Add("Button", id, text, x, y, cx, cy, BS_GROUPBOX);
}

TemplateBuilder& TemplateBuilder::Push(int id, const char* text, short x, short y, short cx, short cy, DWORD extra) {
  return Add("Button", id, text, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP | extra);
}

TemplateBuilder& TemplateBuilder::Pushes(short x, short y, std::initializer_list<Choice> buttons, short gap,
                                         short cy) {
  for (const Choice& c : buttons) {
    Push(c.id, c.text, x, y, c.cx, cy);
    // With x = 10, a width of 40 and a gap of 2, the next button starts at 52.
    x = static_cast<short>(x + c.cx + gap);
  }
  return *this;
}

TemplateBuilder& TemplateBuilder::Check(int id, const char* text, short x, short y, short cx, short cy, DWORD extra) {
  return Add("Button", id, text, x, y, cx, cy, BS_AUTOCHECKBOX | WS_TABSTOP | extra);
}

TemplateBuilder& TemplateBuilder::Radios(short x, short y, std::initializer_list<Choice> choices, short gap, short cy,
                                         bool group) {
  bool first = true;
  for (const Choice& c : choices) {
    // Only the first button may carry WS_GROUP. An automatic radio button clears the others of its
    // group, so a second row passed with `group` false excludes choices of the first row as well.
    Add("Button", c.id, c.text, x, y, c.cx, cy, BS_AUTORADIOBUTTON | (first && group ? WS_GROUP : 0u));
    x = static_cast<short>(x + c.cx + gap);
    first = false;
  }
  return *this;
}

TemplateBuilder& TemplateBuilder::Hidden(bool hidden) {
  hidden_ = hidden;
  return *this;
}
