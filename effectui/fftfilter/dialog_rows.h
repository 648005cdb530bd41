#pragma once
// Builds the template of an offline effect dialog control by control, in
// the order the controls are made (which is their tab and drawing order).
// Positions and sizes are dialog units; every control is visible unless it
// is added while the builder is set to hidden ones.
//
// Threads: any; the template is data until a dialog is made from it.
#include <initializer_list>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"

class TemplateBuilder {
 public:
  TemplateBuilder(const char* caption, short cx, short cy, DWORD style = WS_VISIBLE);

  // Any control.
  TemplateBuilder& Add(const char* cls, int id, const char* text, short x, short y, short cx, short cy, DWORD style);
  // A text; a group frame (a group box button).
  TemplateBuilder& Label(const char* text, short x, short y, short cx, short cy = 10, int id = 0);
  TemplateBuilder& Frame(const char* text, short x, short y, short cx, short cy, int id = 0);
  // A button of a row: its id, text and width.
  struct Choice {
    int id;
    const char* text;
    short cx;
  };
  // A push button that takes the focus by tab; `extra` adds styles.
  TemplateBuilder& Push(int id, const char* text, short x, short y, short cx, short cy = 14, DWORD extra = 0);
  // A row of push buttons `gap` units apart.
  TemplateBuilder& Pushes(short x, short y, std::initializer_list<Choice> buttons, short gap = 2, short cy = 14);
  // A check box that switches itself and takes the focus by tab.
  TemplateBuilder& Check(int id, const char* text, short x, short y, short cx, short cy = 10, DWORD extra = 0);
  // A row of radio buttons `gap` units apart; the first starts a group
  // unless `group` is false (a second row of one group).
  TemplateBuilder& Radios(short x, short y, std::initializer_list<Choice> choices, short gap = 2, short cy = 10,
                          bool group = true);
  // Controls added while hidden are made but not shown: the dialog serves
  // them without the user seeing them.
  TemplateBuilder& Hidden(bool hidden);

  [[nodiscard]] rx::ui::dlg::DialogTemplate Take() { return std::move(t_); }

 private:
  rx::ui::dlg::DialogTemplate t_;
  bool hidden_ = false;
};
