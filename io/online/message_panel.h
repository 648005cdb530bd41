#pragma once
// The news panel the main window hosts. What it shows comes from the
// program's news feed, which this build does not fetch (no network client
// is part of it): a panel is made only with its host, and holds whatever
// items are handed to it, none by default. User-interface thread.
#include <string>
#include <utility>
#include <vector>

namespace rx {

struct NewsFeedItem {
  int kind = 1;  // 1 offers ("sale"), 2 tips ("workshop"), 3 support ("update")
  std::string title;
  std::string address;
};

// What the host hands the panel when it makes it: where the feed is and
// since when the program is installed (both empty when the installation
// names none).
struct NewsFeedConfig {
  std::string feedAddress;
  std::string installDate;
};

class CQV_NewsFeedControl {
 public:
  CQV_NewsFeedControl() = default;
  explicit CQV_NewsFeedControl(NewsFeedConfig config) : config_(std::move(config)) {}
  [[nodiscard]] const NewsFeedConfig& Config() const { return config_; }
  void Show(bool show) { shown_ = show; }
  [[nodiscard]] bool IsShown() const { return shown_; }
  // Takes the items the feed delivered and forgets the older ones.
  void SetItems(std::vector<NewsFeedItem> items) { items_ = std::move(items); }
  // Redraws from the items it holds; counts how often it was asked.
  void Refresh() { ++refreshes_; }
  [[nodiscard]] int Refreshes() const { return refreshes_; }
  [[nodiscard]] bool HasContent() const { return !items_.empty(); }
  // The line the news button's window shows: how many items wait, empty
  // when none do.
  [[nodiscard]] std::string StatusText() const;
  // Items of one kind (1..3); 0 for any other kind.
  [[nodiscard]] int CountOfKind(int kind) const;

 private:
  NewsFeedConfig config_;
  bool shown_ = false;
  int refreshes_ = 0;
  std::vector<NewsFeedItem> items_;
};

}  // namespace rx
