/*
 * Turns a preset folder into an ordered list of entries and turns an entry's datum back into the
 * pair of files it names. Listing goes over the ".frf" files by section header, ordinary presets
 * before spectral-simulation ones, and adds the ".dhf" files last. The datum ties the two
 * functions together: it is a file's base name, with the extension kept for ".dhf" alone, and that
 * is how the second function tells the two kinds apart.
 */
#include "effectui/fftproc/realtime_filter_presets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "effects/restoration/fft_filter_presets.h"
#include "engine/services/edit_presetmenu.h"
#include "platform/base/profile.h"

namespace fs = std::filesystem;
namespace pf = rx::platform;

namespace {

constexpr const char* kHeader1 = "[FFT-Filter";
constexpr const char* kHeader2 = "[Spektral-Filter";

bool EndsWithNoCase(const std::string& s, const char* tail) {
  // The tail must be given in lower case, because just the characters of s are lowered: "A.FRF"
  // matches ".frf".
  const size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

// The files of the folder with the extension, in name order (the folder's
// own order is no order at all on Linux).
std::vector<fs::path> FilesOf(const std::string& folder, const char* extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A folder that cannot be opened sets ec, so the loop does not run and the list stays empty
  // instead of an exception being thrown.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (EndsWithNoCase(it->path().filename().string(), extension)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// 0: no section header at the start; 1 the filter's, 2 only the spectral one.
int HeaderOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  // Reads the first 31 bytes (the 11 of kHeader1 plus 20) and searches within them, so a few bytes
  // may stand before the header.
  std::string start(std::char_traits<char>::length(kHeader1) + 20, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<size_t>(in.gcount()));
  if (start.find(kHeader1) != std::string::npos) return 1;
  if (start.find(kHeader2) != std::string::npos) return 2;
  return 0;
}

void Add(std::vector<FftPresetEntry>* list, const std::string& text, const std::string& datum) {
  if (text.empty()) return;
  for (const FftPresetEntry& e : *list)
    if (e.text == text || e.datum == datum || e.text == datum) return;
  list->push_back({text, datum});
}

}  // namespace

std::vector<FftPresetEntry> ListFftProcessorPresets(const std::string& folder) {
  std::vector<FftPresetEntry> list;
  const std::vector<fs::path> frf = FilesOf(folder, ".frf");
  // Lists one kind of preset and counts the simulations it passed over, so the first pass tells
  // whether a second one is needed.
  auto pass = [&](bool simulations) {
    int counted = 0;
    for (const fs::path& file : frf) {
      const int header = HeaderOf(file);
      if (header == 0) continue;
      const char* section = header == 1 ? kFftPresetSection : kSpectralPresetSection;
      const bool simulation = pf::GetProfileInt(file.string(), section, "SpectralSim", 0) != 0;
      if (simulation != simulations) {
        counted += simulation ? 1 : 0;
        continue;
      }
      const std::string base = file.stem().string();
      Add(&list, rx::GetTranslatedPresetName(file.string(), base, true), base);
    }
    return counted;
  };
  if (pass(false) > 0) {
    // Pushed directly because Add drops empty texts.
    list.push_back({"", ""});
    pass(true);
  }
  for (const fs::path& file : FilesOf(folder, ".dhf")) {
    const std::string base = file.stem().string();
    Add(&list, rx::GetTranslatedPresetName(file.string(), base, true), base + ".dhf");
  }
  return list;
}

FftPresetFiles FftPresetFilesOf(const std::string& folder, const std::string& datum) {
  if (datum.empty() || datum == " ") return {};
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (datum.size() > 4 && EndsWithNoCase(datum, ".dhf")) return {dir + datum, PresetCompanionFile(dir + datum)};
  std::string name = datum;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
  return {dir + name + ".frf", PresetCompanionFile(dir + name + ".frf")};
}
