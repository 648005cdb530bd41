#include "platform/ui/bridge/dialog_layout.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/bridge/msgbox_flags.h"

namespace rx::ui {

MessageBoxLayout LayoutMessageBox(uint32_t flags) {
  MessageBoxLayout layout;
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      layout.buttons = {IDOK, IDCANCEL};
      layout.closeButton = IDCANCEL;
      break;
    case MB_ABORTRETRYIGNORE:
      // No cancel button: closing the box must not carry on past the error,
      // so it answers Abort.
      layout.buttons = {IDABORT, IDRETRY, IDIGNORE};
      layout.closeButton = IDABORT;
      break;
    case MB_YESNOCANCEL:
      layout.buttons = {IDYES, IDNO, IDCANCEL};
      layout.closeButton = IDCANCEL;
      break;
    case MB_YESNO:
      // Closing a yes/no question declines it.
      layout.buttons = {IDYES, IDNO};
      layout.closeButton = IDNO;
      break;
    case MB_RETRYCANCEL:
      layout.buttons = {IDRETRY, IDCANCEL};
      layout.closeButton = IDCANCEL;
      break;
    case MB_CANCELTRYCONTINUE:
      layout.buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
      layout.closeButton = IDCANCEL;
      break;
    default:
      layout.buttons = {IDOK};
      layout.closeButton = IDOK;
      break;
  }
  const std::size_t def = (flags & MB_DEFMASK) >> 8;
  layout.defaultButton = def < layout.buttons.size() ? layout.buttons[def] : layout.buttons[0];
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: layout.icon = MessageBoxIcon::kError; break;
    case MB_ICONQUESTION: layout.icon = MessageBoxIcon::kQuestion; break;
    case MB_ICONEXCLAMATION: layout.icon = MessageBoxIcon::kWarning; break;
    case MB_ICONASTERISK: layout.icon = MessageBoxIcon::kInformation; break;
    default: layout.icon = MessageBoxIcon::kNone; break;
  }
  return layout;
}

std::string MessageBoxButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    default: return {};
  }
}

RequesterLayout LayoutRequester(int buttons) {
  switch (buttons) {
    case 2: return {{0, 1}, 1};
    case 3: return {{0, 2, 1}, 1};
    case 4: return {{0, 1, 2, 3}, 3};
    default: return {};
  }
}

std::string RequesterShowAgainText(uint32_t flags) {
  return (flags & kRequesterTip) ? "Don't show this tip again" : "Don't show this message again";
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits a pattern list at ';', ',' and blanks.
std::vector<std::string> SplitPatterns(std::string_view list) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) out.push_back(std::move(current));
    current.clear();
  };
  for (char c : list) {
    if (c == ';' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  return out;
}

bool LooksLikePatternList(std::string_view list) {
  const auto patterns = SplitPatterns(list);
  if (patterns.empty()) return false;
  return std::all_of(patterns.begin(), patterns.end(), [](const std::string& p) {
    return p.find_first_of("*?") != std::string::npos;
  });
}

std::vector<std::string> SplitAtBars(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const std::size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) {
      parts.emplace_back(filter.substr(start));
      break;
    }
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> ConvertFileFilter(std::string_view filter) {
  std::vector<std::string> result;
  const std::vector<std::string> parts = SplitAtBars(filter);
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string_view name = Trim(parts[i]);
    const std::string_view patternText = i + 1 < parts.size() ? Trim(parts[i + 1]) : std::string_view{};
    // An empty name is the "||" that ends the list.
    if (name.empty()) break;

    std::vector<std::string> patterns = SplitPatterns(patternText);
    for (auto& p : patterns) {
      // The file dialog takes "*.*" literally (names with a dot); the filter
      // text means every file.
      if (p == "*.*") p.assign(1, '*');
    }
    if (patterns.empty()) patterns.push_back("*");
    // Remove repeats ("*.*;*" after the mapping above).
    std::vector<std::string> unique;
    for (auto& p : patterns) {
      if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(std::move(p));
    }

    std::string joined;
    for (const auto& p : unique) {
      if (!joined.empty()) joined += ' ';
      joined += p;
    }

    // The dialog reads the patterns from the last bracket of the name; a
    // name that already lists them ("Wave (*.wav)") loses its own copy so
    // that they are not shown twice and ';' lists do not reach the dialog.
    if (!name.empty() && name.back() == ')') {
      const std::size_t open = name.rfind('(');
      if (open != std::string_view::npos &&
          LooksLikePatternList(name.substr(open + 1, name.size() - open - 2))) {
        name = Trim(name.substr(0, open));
      }
    }
    std::string entry(name.empty() ? joined : std::string(name));  // "(*.wav)" alone
    entry += " (";
    entry += joined;
    entry += ')';
    result.push_back(std::move(entry));
  }
  return result;
}

}  // namespace rx::ui
