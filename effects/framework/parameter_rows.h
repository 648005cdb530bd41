#pragma once
// A parameter declaration as a table row, for effects that declare many.
#include <cstddef>
#include <cstdint>

#include "effects/framework/audio_effect.h"

struct ParamRow {
  int32_t id;
  const char* name;
  float minimum, maximum, def;
  uint32_t flags;
};

// Declares the rows in table order.
template <size_t N>
void DeclareParameters(CAudioEffect* e, const ParamRow (&rows)[N]) {
  for (const ParamRow& r : rows) e->AddParameter(r.id, r.name, r.minimum, r.maximum, r.def, r.flags);
}
