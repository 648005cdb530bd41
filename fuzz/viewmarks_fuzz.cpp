// Any bytes as the text of a mark beside an effect file, and as the name of
// the effect file it marks: the open of the viewed file removes the effect
// file and the mark only when the text is a whole mark that names the
// viewed file, and it never touches the viewed file, a file of another
// title or anything outside the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/periphery/save_leftovers.h"
#include "fuzz/support/fuzz_files.h"

namespace {

const std::string& Folder() { return rx::fuzz::InputFolder(); }

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

// Says which input broke which rule, then stops as a fuzz failure.
[[noreturn]] void Fail(const char* rule, const std::string& name, const std::string& text) {
  std::fprintf(stderr, "%s: name \"%s\", mark text of %zu bytes:", rule, name.c_str(), text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = Folder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The first line names the effect file (its name only), the rest is the
  // mark's text.
  const size_t cut = input.find('\n');
  std::string name = cut == std::string::npos ? std::string("song_FX.wav") : input.substr(0, cut);
  std::string text = cut == std::string::npos ? input : input.substr(cut + 1);
  if (name.empty() || name.size() > 200 || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || name == "." || name == "..")
    name = "song_FX.wav";
  const std::string viewed = dir + "song.wav", other = dir + "other.wav", mark = dir + "." + name + ".rxview";
  // "%V" in the text stands for the viewed file's path, which differs from
  // run to run.
  for (size_t at; (at = text.find("%V")) != std::string::npos;) text.replace(at, 2, viewed);
  Put(viewed, "the user's file");
  Put(other, "another file");
  Put(dir + name, "the effect file");
  Put(mark, text);
  (void)rx::periphery::RemoveKilledSaveLeftovers(viewed);
  if (!Exists(viewed) || !Exists(other)) Fail("the viewed file or another went", name, text);
  // Only a file named after the viewed one ("song_...") is ever taken.
  const size_t dot = name.rfind('.');
  const std::string title = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const bool named = title.size() > 5 && title.compare(0, 5, "song_") == 0;
  const bool whole = named && text == "rxview 1\n" + viewed + "\n";
  const bool removed = !Exists(dir + name);
  if (name != "song.wav" && name != "other.wav") {
    // A whole mark naming the viewed file takes its family and goes last.
    if (whole && (Exists(mark) || !removed)) Fail("a whole mark left its family", name, text);
    // Anything else changes nothing (an empty mark with its file stays).
    if (!whole && (removed || !Exists(mark))) Fail("another mark changed the folder", name, text);
  }
  ::unlink((dir + name).c_str());
  ::unlink(mark.c_str());
  return 0;
}
