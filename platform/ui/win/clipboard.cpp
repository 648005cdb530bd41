/*
 * Exchanges plain text between UTF-8 strings and the clipboard of the Qt application, which must
 * exist for either function to succeed.
 */
#include "platform/ui/win/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace rx::ui {

bool SetClipboardText(const std::string& text) {
  QClipboard* board = QGuiApplication::clipboard();
  if (board == nullptr) return false;
  board->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

// Every false return comes before the assignment, so *text then keeps its content.
bool GetClipboardText(std::string* text) {
  QClipboard* board = QGuiApplication::clipboard();
  if (board == nullptr || text == nullptr) return false;
  const QMimeData* data = board->mimeData();
  if (data == nullptr || !data->hasText()) return false;
  *text = board->text().toStdString();
  return true;
}

}  // namespace rx::ui
