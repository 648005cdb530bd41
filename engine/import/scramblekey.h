#pragma once
// The per-project key of scrambled RAM project data. A project with a key
// (the impulse-response number its RAM project file keeps) holds its sample
// data XOR-masked in the file; in memory the data is always plain. This is
// obfuscation against a casual look at the file, not protection: anyone
// with the file has the key too.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// 0 for a project without a key (its data is stored plain).
uint32_t GetProjektScrambleKey(const ProjektInfo* project);
// Key 0 removes the key.
void SetProjektScrambleKey(ProjektInfo* project, uint32_t key);
// Drops the key of a project that is going away.
void ForgetProjektScrambleKey(const ProjektInfo* project);
// A fresh key, never 0 (copies of a keyed project get one of their own).
uint32_t NewScrambleKey();

}  // namespace rx
