/*
 * Draws text with a stored font, colour, inset and format, and groups such formats into numbered
 * lines with one format per state. A control object holds its own clone of a group and passes text
 * changes and drawing on to it.
 */
#include "guikit/controls/text_format.h"

namespace rx {

// Shrinks the caller's rectangle in place by the inset, so repeated calls with the same one shrink
// it further. The font is created on first use, and the DC's font, colour and mode are put back.
int CQVTextFormat::Draw(CDC* dc, const CString* text, RECT* rect) {
  if (!dc || !rect) return 0;
  rect->left += inset_.left;
  rect->top += inset_.top;
  rect->right -= inset_.right;
  rect->bottom -= inset_.bottom;
  if (!font_) CreateFont();
  CFont* oldFont = (font_ && font_->GetSafeHandle()) ? dc->SelectObject(font_.get()) : nullptr;
  const COLORREF oldColour = dc->SetTextColor(colour_);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const CString empty;
  const int result = dc->DrawText(text ? *text : empty, rect, flags_);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
  if (oldFont) dc->SelectObject(oldFont);
  return result;
}

IQVTextFormat* CQVTextFormat::Clone() const {
  auto* copy = new CQVTextFormat;
  copy->CopyFrom(this);
  return copy;
}

void CQVTextFormat::CopyFrom(const CQVTextFormat* other) {
  if (!other || other == this) return;
  logFont_ = other->logFont_;
  colour_ = other->colour_;
  inset_ = other->inset_;
  flags_ = other->flags_;
  ReleaseFont();
  // Builds a separate font from the copied description; if the other has none yet, Draw creates it
  // later.
  if (other->font_) CreateFont();
}

BOOL CQVTextFormat::CreateFont() {
  ReleaseFont();
  font_ = std::make_unique<CFont>();
  return font_->CreateFontIndirect(&logFont_);
}

BOOL CQVMultipleTextFormat::SetTextFormat(UINT lineId, int state, IQVTextFormat* format) {
  if (!format) return FALSE;
  // Takes ownership at once, so a format refused for its state is deleted too and the caller must
  // not use it again.
  std::unique_ptr<IQVTextFormat> owned(format);
  if (state < 0 || state >= kStates) return FALSE;
  auto& line = lines_[lineId];
  if (!line) line = std::make_unique<QVTextLine>();
  line->formats[state] = std::move(owned);
  return TRUE;
}

BOOL CQVMultipleTextFormat::SetText(UINT lineId, const char* text) {
  if (!text) return FALSE;
  auto& line = lines_[lineId];
  if (!line) line = std::make_unique<QVTextLine>();
  line->text = text;
  return TRUE;
}

BOOL CQVMultipleTextFormat::Draw(CDC* dc, const RECT* rect, int state) {
  if (!dc || !rect) return FALSE;
  for (const auto& [id, line] : lines_) {
    IQVTextFormat* format = (state >= 0 && state < kStates) ? line->formats[state].get() : nullptr;
    // A state without its own format falls back to state 0; a line lacking that as well is
    // skipped.
    if (!format) format = line->formats[0].get();
    if (!format) continue;
    // A fresh copy for each line, because a format's Draw may shrink the rectangle.
    RECT r = *rect;
    format->Draw(dc, &line->text, &r);
  }
  return TRUE;
}

// Copies texts and formats deeply; the caller owns the result.
IQVMultipleTextFormat* CQVMultipleTextFormat::Clone() const {
  auto* copy = new CQVMultipleTextFormat;
  for (const auto& [id, line] : lines_) {
    auto fresh = std::make_unique<QVTextLine>();
    fresh->text = line->text;
    for (int s = 0; s < kStates; ++s)
      if (line->formats[s]) fresh->formats[s].reset(line->formats[s]->Clone());
    copy->lines_[id] = std::move(fresh);
  }
  return copy;
}

BOOL CQVMultipleTextFormatControl::SetMultipleTextFormat(const IQVMultipleTextFormat* source) {
  if (!source) return FALSE;
  // Holds a clone, so the source stays with the caller and later changes to it have no effect
  // here.
  held_.reset(source->Clone());
  return held_ ? TRUE : FALSE;
}

BOOL CQVMultipleTextFormatControl::SetText(UINT lineId, const char* text) {
  return held_ ? held_->SetText(lineId, text) : FALSE;
}

void CQVMultipleTextFormatControl::DrawTexts(CDC* dc, const RECT* rect, int state) {
  if (held_) held_->Draw(dc, rect, state);
}

}  // namespace rx
