// The alignment blocks of a layout file: each entry ties one control to
// another, or to the dialog, for the layout manager; the blocks' text is
// kept so that writing the file back loses none of them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "guikit/framework/designer.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/layout_engine.h"
#include "guikit/framework/symbol_table.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

bool IsAlignmentBlockName(const std::string& name);
std::string LayoutFilePath(const std::string& folder, const std::string& name);

namespace {

constexpr int kEntryValue = 256;  // 255 characters of an entry are read
constexpr int kFirstDesignerOnlyId = -666;

std::vector<std::string> SectionNames(CQVIniFileReader* reader, int size) {
  std::vector<char> names(static_cast<size_t>(size));
  (void)reader->GetSectionNames(names.data(), size);
  std::vector<std::string> out;
  const char* end = names.data() + names.size();
  for (const char* n = names.data(); n < end && *n != '\0'; n += strnlen(n, size_t(end - n)) + 1) out.emplace_back(n);
  return out;
}

// The keys of the section named exactly so, in file order.
std::vector<QVIniKey> EntriesInFileOrder(const CQVIniFileReader& reader, const std::string& name) {
  std::vector<QVIniKey> keys;
  for (const QVIniSection& s : reader.Sections())
    if (s.name == name) keys.insert(keys.end(), s.keys.begin(), s.keys.end());
  std::stable_sort(keys.begin(), keys.end(), [](const QVIniKey& a, const QVIniKey& b) { return a.line < b.line; });
  return keys;
}

int Symbolic(const std::string& text) {
  int32_t v = 0;
  if (CQVStringAndIntTable* names = QVGUIUtils().SymbolTable()) (void)names->ParseFlags(text.c_str(), &v);
  return v;
}

bool IsWholeNumber(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  return i < s.size() && s.find_first_not_of("0123456789", i) == std::string::npos;
}

}  // namespace

bool CQV_BeautyDialogDesigner::ApplyAlignments() {
  if (!layoutManager_) return false;
  if (!generalControlsFile_.empty())
    ReadAlignmentBlocks(OpenSharedIniReader(LayoutFilePath(folder_, generalControlsFile_).c_str(), false, false));
  CQVIniFileReader* own = OpenSharedIniReader((folder_ + iniFile_).c_str(), false, false);
  if (own != nullptr) (void)SetIniReaderPinned(own, true);
  (void)CollectAlignmentTexts();
  ReadAlignmentBlocks(own);
  if (own != nullptr) (void)SetIniReaderPinned(own, false);
  return true;
}

CWnd* CQV_BeautyDialogDesigner::ResolveAlignmentWindow(const std::string& name) const {
  const int id = GetControlId(name.c_str());
  if (id == -1) return nullptr;
  if (id <= kFirstDesignerOnlyId) {
    for (const DesignerControlRecord& r : controls_)
      if (r.name == name) return r.wnd;
    return nullptr;
  }
  return dialog_ != nullptr ? dialog_->GetDlgItem(id) : nullptr;
}

void CQV_BeautyDialogDesigner::ReadAlignmentBlocks(CQVIniFileReader* reader) {
  if (!layoutManager_ || reader == nullptr) return;
  const std::vector<std::string> names = SectionNames(reader, 4096);
  if (names.empty()) return;
  for (int n = 1;; ++n) {
    const std::string block = "ALIGNMENT" + std::to_string(n);
    if (std::find(names.begin(), names.end(), block) == names.end()) break;
    for (const QVIniKey& entry : EntriesInFileOrder(*reader, block)) {
      std::string value;
      for (char c : entry.value.substr(0, kEntryValue - 1)) {
        if (c == '\n' || c == '\r') break;
        if (c != ' ' && c != '\t') value += c;
      }
      std::vector<std::string> fields;
      size_t start = 0;
      while (true) {
        const size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (fields.size() < 7) continue;
      const int e1x = Symbolic(fields[2]), e1y = Symbolic(fields[3]), e2x = Symbolic(fields[4]),
                e2y = Symbolic(fields[5]), mode = Symbolic(fields[6]);
      const auto horizontal = [](int v) { return v == 0 || v == 0x1 || v == 0x2 || v == 0x10; };
      const auto vertical = [](int v) { return v == 0 || v == 0x4 || v == 0x8 || v == 0x20; };
      if (!horizontal(e1x) || !horizontal(e2x) || !vertical(e1y) || !vertical(e2y)) continue;
      if (mode != 0 && (mode & 0x780) == 0) continue;
      int margins[4] = {0, 0, 0, 0};
      if (fields.size() >= 11 && IsWholeNumber(fields[7]) && IsWholeNumber(fields[8]) && IsWholeNumber(fields[9]) &&
          IsWholeNumber(fields[10])) {
        for (int i = 0; i < 4; ++i) margins[i] = int(std::strtol(fields[size_t(7 + i)].c_str(), nullptr, 10));
      }
      CWnd* first = ResolveAlignmentWindow(fields[0]);
      CWnd* second = ResolveAlignmentWindow(fields[1]);
      (void)layoutManager_->AddRule(UINT(n - 1), second, first, BYTE(e1x), BYTE(e1y), BYTE(e2x), BYTE(e2y),
                                    UINT(mode), margins[0], margins[1], margins[2], margins[3]);
    }
  }
}

bool CQV_BeautyDialogDesigner::CollectAlignmentTexts() {
  alignmentTexts_.clear();
  CQVIniFileReader* reader = OpenSharedIniReader((folder_ + iniFile_).c_str(), false, false);
  if (reader == nullptr) return false;
  // Every block is kept, in number order, whatever its number: a block the
  // writer left out would be lost at the next save.
  std::multimap<long, std::string> blocks;
  for (const QVIniSection& s : reader->Sections())
    if (IsAlignmentBlockName(s.name)) blocks.emplace(std::strtol(s.name.c_str() + 9, nullptr, 10), s.name);
  std::string last;
  for (const auto& [number, name] : blocks) {
    if (name == last) continue;  // sections of one name are read together
    last = name;
    const std::vector<QVIniKey> entries = EntriesInFileOrder(*reader, name);
    if (entries.empty()) continue;
    alignmentTexts_.push_back("[" + name + "]");
    for (const QVIniKey& e : entries) alignmentTexts_.push_back(e.key + " = " + e.value);
  }
  return true;
}

}  // namespace rx
