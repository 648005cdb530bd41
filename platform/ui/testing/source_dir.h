#pragma once
// The checkout the tests read their data from (skins, golden pictures, tables).
// One file of the test library holds the path, so that the tests' own files do
// not carry it and a checkout at another place still finds them in the
// compiler's cache.
#include <string>

namespace rx::ui::testing {
const std::string& SourceDir();
}

#ifndef RX_SOURCE_DIR
#define RX_SOURCE_DIR (::rx::ui::testing::SourceDir())
#endif
