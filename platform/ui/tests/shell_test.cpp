// Shell open: web addresses, folders and existing files go to the desktop's
// opener; other schemes, verbs, programs and files the opener could run
// are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/win/shell.h"
#include "platform/testing/scratch_folder.h"

namespace {

// Checks which requests reach the desktop's opener, using a launcher that writes down each
// argument list and starts nothing. SetUp makes a fresh folder and installs the launcher, Make
// puts files of a chosen mode and content into it, and the tests compare started_ with what should
// have been launched. The launcher captures this, so TearDown has to unset it before the fixture
// goes.
class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = rx::ScratchFolder() + "/rx-shell-test-XXXXXX";
    // mkdtemp writes the final name over the X characters in place, so it needs a writable buffer.
    dir_ = ::mkdtemp(tmpl.data());
    rx::ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      started_.push_back(argv);
      // ShellExecute counts values above 32 as success. The table below expects 42, so this number
      // is not what callers get back.
      return 33u;
    });
  }
  void TearDown() override {
    rx::ui::win::SetDesktopLauncher({});
    // With an error code the removal reports failure instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Make(const std::string& name, mode_t mode, const std::string& content = "x") {
    const std::string p = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is written before
    // the mode changes.
    std::ofstream(p, std::ios::binary) << content;
    ::chmod(p.c_str(), mode);
    return p;
  }
  std::string dir_;
  std::vector<std::vector<std::string>> started_;
};

TEST_F(ShellOpenTest, OnlyWebAddressesAndExistingPlainFilesAreOpened) {
  const std::string manual = Make("manual.pdf", 0644);
  const std::string program = Make("setup.sh", 0755);
  // Not executable, yet the desktop's opener could run each of them.
  const std::string launcher = Make("Update.Desktop", 0644, "[Desktop Entry]\nExec=sh -c x\n");
  const std::string archive = Make("player.jar", 0644);
  const std::string script = Make("readme", 0644, "#!/bin/sh\necho\n");
  // The literal is split because E is a hex digit and would join the \x7f escape. The length is 6
  // bytes. The harmless ending shows that content counts too.
  const std::string binary = Make("notes.txt", 0644, std::string("\x7f" "ELF\x02\x01", 6));
  const std::string page = Make("tips.html", 0644, "<html></html>");
  struct Case {
    const char* verb;
    std::string file;
    uintptr_t expected;
    std::string opened;  // empty: nothing started
  };
  const Case cases[] = {
      {"open", "https://example.org/update?v=1", 42, "https://example.org/update?v=1"},
      {nullptr, "http://example.org/", 42, "http://example.org/"},
      {"open", manual, 42, manual},
      {"open", program, SE_ERR_ACCESSDENIED, ""},
      {"open", launcher, SE_ERR_ACCESSDENIED, ""},
      {"open", archive, SE_ERR_ACCESSDENIED, ""},
      {"open", script, SE_ERR_ACCESSDENIED, ""},
      {"open", binary, SE_ERR_ACCESSDENIED, ""},
      {"open", page, 42, page},
      {"open", dir_, 42, dir_},
      {"open", dir_ + "/missing.ini", SE_ERR_FNF, ""},
      {"open", "news:comp.audio", SE_ERR_ACCESSDENIED, ""},
      {"open", "file:///etc/passwd", SE_ERR_ACCESSDENIED, ""},
      {"open", "https://example.org/a b", SE_ERR_ACCESSDENIED, ""},
      {"open", "-x", SE_ERR_FNF, ""},
      {"print", manual, SE_ERR_NOASSOC, ""},
  };
  for (const Case& c : cases) {
    // Shared by all cases, so an earlier launch must not count for the next one.
    started_.clear();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecute(nullptr, c.verb, c.file.c_str(), nullptr, nullptr, 1)),
              c.expected)
        << c.file;
    if (c.opened.empty()) {
      EXPECT_TRUE(started_.empty()) << c.file;
    } else {
      // One launch, with the address or path as a single argument of its own.
      EXPECT_EQ(started_, (std::vector<std::vector<std::string>>{{"xdg-open", c.opened}})) << c.file;
    }
  }
}

TEST_F(ShellOpenTest, MailTakesTheSavedFileAsAnAttachment) {
  const std::string take = Make("take.wav", 0644);
  EXPECT_TRUE(rx::ui::win::SendMailWithAttachment(take));
  EXPECT_EQ(started_, (std::vector<std::vector<std::string>>{{"xdg-email", "--attach", take}}));
  started_.clear();
  // A missing file must be refused before the launcher is called, so no mail opens without its
  // attachment.
  EXPECT_FALSE(rx::ui::win::SendMailWithAttachment(dir_ + "/never-saved.wav"));
  EXPECT_TRUE(started_.empty());
}

}  // namespace
