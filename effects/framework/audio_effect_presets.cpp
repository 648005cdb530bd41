/*
 * Keeps an effect's presets in a list created on the first insertion, applies one to the
 * parameters and finds the one that matches their present values. The adding methods end in
 * InsertPreset, which stores a record with its own copies of the values and ids. A preset's index
 * is its position in the list, so access by index walks from the head. Such walks run between
 * PushPosition and PopPosition, because GetFirstPresetName and GetNextPresetName keep their place
 * in the list's own position between calls. Display names are written to displayName_, so a
 * returned display name holds only until the next one is asked for.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "effects/framework/preset_names.h"

namespace {

void CopyText(char* destination, size_t size, const char* text) {
  std::snprintf(destination, size, "%s", text ? text : "");
}

}  // namespace

// The given text must not be null, since a std::string is built from it; CreatePresetRecord passes
// an empty string instead.
void CAudioEffect::CopyPresetName(const char* given, AudioEffectPreset* p) {
  std::string name = given;
  // The length is cut before the prefix is looked at: 70 characters become 61 plus three dots, and
  // a leading "__" then leaves 62 of those 64.
  if (name.size() > 64) name = name.substr(0, 61) + "...";
  if (name.rfind("__", 0) == 0) {
    name.erase(0, 2);
    p->prefixed = 1;
  }
  CopyText(p->name, sizeof p->name, name.c_str());
}

// Without values, ids or a positive count the record carries a name only. Null means that memory
// ran out.
AudioEffectPreset* CAudioEffect::CreatePresetRecord(const char* name, const float* values, const int32_t* ids,
                                                    int count) {
  auto* p = new (std::nothrow) AudioEffectPreset;
  if (!p) return nullptr;
  CopyPresetName(name ? name : "", p);
  if (values && ids && count > 0) {
    try {
      p->values.assign(values, values + count);
      p->parameterIds.assign(ids, ids + count);
      p->valuePointers.resize(static_cast<size_t>(count));
      // These point into the record's own values vector, so that vector must not be resized
      // afterwards without setting them again.
      for (int i = 0; i < count; ++i) p->valuePointers[i] = &p->values[i];
      p->count = count;
    } catch (...) {
      delete p;
      return nullptr;
    }
  }
  return p;
}

int CAudioEffect::GetPresetCount() { return presets_ ? presets_->GetCount() : 0; }

// An index past the end returns null, because the walk stops as soon as the list has no next
// entry.
AudioEffectPreset* CAudioEffect::GetPreset(int index) {
  if (!presets_ || index < 0) return nullptr;
  presets_->PushPosition();
  AudioEffectPreset* p = presets_->GetFirst();
  for (int i = 0; p && i < index; ++i) p = presets_->GetNext();
  presets_->PopPosition();
  return p;
}

void CAudioEffect::ClearPresets() {
  if (!presets_) return;
  presets_->PushPosition();
  while (presets_->GetFirst()) DeletePreset(presets_->RemoveCurrent());
  presets_->PopPosition();
}

// Returns 0 or one of the afx codes. An index that is negative or not below the present count
// appends, which is how AddPreset uses it with -1.
int CAudioEffect::InsertPreset(int index, const char* name, const float* values, const int32_t* ids, int count) {
  if (!name) return afx::kPresetWithoutName;
  if (!values || !ids || count <= 0) return afx::kPresetWithoutValues;
  if (!presets_) presets_ = new (std::nothrow) CMRList<AudioEffectPreset>(true, true, true);
  if (!presets_) return afx::kNoMemory;
  AudioEffectPreset* p = CreatePresetRecord(name, values, ids, count);
  if (!p) return afx::kNoMemory;
  const int before = presets_->GetCount();
  if (index < 0 || index >= before) {
    presets_->AddTail(p);
  } else if (index == 0) {
    presets_->AddHead(p);
  } else {
    presets_->PushPosition();
    presets_->GetFirst();
    // Stops on the entry before the wanted place: for index 3, GetFirst stands on 0, two steps
    // lead to 2, and inserting after it makes the new record number 3.
    for (int i = 1; i < index; ++i) presets_->GetNext();
    presets_->InsertAfterCurrent(p);
    presets_->PopPosition();
  }
  // An unchanged count is the sign that the list did not take the record, which then still belongs
  // to this method and has to be deleted here.
  if (presets_->GetCount() == before) {
    DeletePreset(p);
    return afx::kNoMemory;
  }
  return 0;
}

int CAudioEffect::AddPreset(const char* name, const float* values, const int32_t* ids, int count) {
  return InsertPreset(-1, name, values, ids, count);
}

int CAudioEffect::AddPresetValues(const char* name, const float* values, int count) {
  return InsertPresetValues(-1, name, values, count);
}

int CAudioEffect::InsertPresetValues(int index, const char* name, const float* values, int count) {
  if (!name) return afx::kPresetWithoutName;
  if (!values || count <= 0) return afx::kPresetWithoutValues;
  int32_t* ids = new (std::nothrow) int32_t[static_cast<size_t>(count)];
  if (!ids) return afx::kNoMemory;
  // The values are taken to belong to the ids 0, 1, 2 and so on. The array can go right after the
  // call because the record copies it.
  for (int i = 0; i < count; ++i) ids[i] = i;
  const int r = InsertPreset(index, name, values, ids, count);
  delete[] ids;
  return r;
}

void CAudioEffect::ApplyPreset(int index, int) {
  AudioEffectPreset* p = GetPreset(index);
  if (!p || p->count <= 0 || p->values.empty() || p->parameterIds.empty()) return;
  for (int i = 0; i < p->count; ++i)
    if (p->valuePointers[i]) SetParameterValueById(p->parameterIds[i], *p->valuePointers[i], false, false);
  const AudioEffectId id = GetEffectId();
  OnParametersChanged((id == 235 || id == 237 || id == 239 || id == 400) ? -3 : -1);
  if (index == 1) SetFlags(EFFECT_DEFAULT);
  // This comes after the values are set and OnParametersChanged has run, so EFFECT_PARAMS_CHANGED
  // ends up cleared whatever those calls did to it.
  if (index == 0) {
    SetFlags(EFFECT_WAS_RESETED);
    ClearFlags(EFFECT_PARAMS_CHANGED);
  }
}

// Compares the effect's current values with the preset's and gives up at the first difference. Ids
// in the excluded list take no part.
bool CAudioEffect::PresetMatches(const AudioEffectPreset* p, const int32_t* excluded, int excludedCount) {
  const double t = presetTolerance_;
  for (int i = 0; i < p->count; ++i) {
    const int32_t id = p->parameterIds[i];
    bool skip = false;
    for (int k = 0; k < excludedCount && excluded; ++k) skip = skip || excluded[k] == id;
    if (skip || !p->valuePointers[i]) continue;
    const int index = FindParameterIndex(id);
    // A parameter that the effect does not have is compared as if its current value were 0.
    const double c = index >= 0 ? params_[index]->GetValue() : 0.0;
    const double v = *p->valuePointers[i];
    const double ac = std::fabs(c);
    bool match;
    // Near zero the difference itself counts, as a ratio would be useless there; above the
    // tolerance the relative deviation counts. With a tolerance of 0.001, a current 0 accepts
    // 0.0005, and a current 100 accepts 100.05 (deviation 0.0005) but not 100.5 (0.005).
    if (ac < t)
      match = std::fabs(v - c) <= t;
    else if (ac > t)
      match = std::fabs(1.0 - v / c) <= t;
    else
      match = true;
    if (!match) return false;
  }
  return true;
}

// The first match in list order wins, so of two presets with equal values the later one is not
// reported. Without a match the index is -1.
AudioEffectPreset* CAudioEffect::FindMatchingPresetExcept(int* index, const int32_t* excludedIds,
                                                          int excludedCount) {
  if (index) *index = -1;
  if (!presets_) return nullptr;
  AudioEffectPreset* found = nullptr;
  int i = 0;
  presets_->PushPosition();
  for (AudioEffectPreset* p = presets_->GetFirst(); p; p = presets_->GetNext(), ++i) {
    if (PresetMatches(p, excludedIds, excludedCount)) {
      found = p;
      if (index) *index = i;
      break;
    }
  }
  presets_->PopPosition();
  return found;
}

AudioEffectPreset* CAudioEffect::FindMatchingPreset(int* index) { return FindMatchingPresetExcept(index, nullptr, 0); }

int CAudioEffect::GetMatchingPresetIndex() {
  int index = -1;
  FindMatchingPreset(&index);
  return index;
}

const char* CAudioEffect::GetMatchingPresetName() {
  AudioEffectPreset* p = FindMatchingPreset(nullptr);
  return p ? p->name : "";
}

const char* CAudioEffect::FindMatchingPresetName(int count, int, int* index) {
  // Only the parameters with the ids 0 .. count-1 take part (all for count <= 0).
  std::vector<int32_t> excluded;
  if (count > 0)
    for (CAudioParameter* q : params_)
      if (q->GetId() < 0 || q->GetId() >= count) excluded.push_back(q->GetId());
  // With nothing excluded the vector's data pointer may be null; the count of 0 keeps
  // PresetMatches from reading it.
  AudioEffectPreset* p =
      FindMatchingPresetExcept(index, excluded.data(), static_cast<int>(excluded.size()));
  return p ? p->name : "";
}

// Leaves the list standing on the first preset on purpose: GetNextPresetName goes on from there,
// so this has to be called before it.
const char* CAudioEffect::GetFirstPresetName() {
  if (!presets_) return "";
  AudioEffectPreset* p = presets_->GetFirst();
  return p ? p->name : "";
}

const char* CAudioEffect::GetNextPresetName(bool* prefixed) {
  if (prefixed) *prefixed = false;
  if (!presets_) return "";
  AudioEffectPreset* p = presets_->GetNext();
  if (!p) return "";
  if (prefixed) *prefixed = p->prefixed != 0;
  return p->name;
}

const char* CAudioEffect::GetPresetName(int index) {
  AudioEffectPreset* p = index >= 0 ? GetPreset(index) : nullptr;
  return p ? p->name : "";
}

// A null name is looked up by index. A caller that already has the name passes it and saves that
// walk through the list.
const char* CAudioEffect::GetPresetDisplayName(int index, const char* name, bool* flag) {
  if (!name) name = GetPresetName(index);
  bool localised = false;
  LocalisePresetName(GetEffectId(), index, name, displayName_, &localised);
  if (flag) *flag = localised;
  return displayName_;
}

// This enumeration counts in presetEnumIndex_ rather than using the list's position, so it can run
// alongside GetFirstPresetName and GetNextPresetName. It must be called first to set the counter
// back to 0.
const char* CAudioEffect::GetFirstPresetDisplayName() {
  presetEnumIndex_ = 0;
  if (GetPresetCount() == 0) return "";
  return GetPresetDisplayName(0, nullptr, nullptr);
}

const char* CAudioEffect::GetNextPresetDisplayName(bool* prefixed) {
  ++presetEnumIndex_;
  AudioEffectPreset* p = GetPreset(presetEnumIndex_);
  if (prefixed) *prefixed = p && p->prefixed;
  if (!p) return "";
  return GetPresetDisplayName(presetEnumIndex_, p->name, nullptr);
}

const char* CAudioEffect::GetPresetDisplayNameAt(int index) {
  if (!GetPreset(index)) return "";
  return GetPresetDisplayName(index, nullptr, nullptr);
}

const char* CAudioEffect::GetMatchingPresetDisplayName() {
  int index = -1;
  AudioEffectPreset* p = FindMatchingPreset(&index);
  return p ? GetPresetDisplayName(index, p->name, nullptr) : "";
}

// The local index tells a match from none even when the caller passes no index pointer or the
// matching preset has an empty name.
const char* CAudioEffect::FindMatchingPresetDisplayName(int count, int ignored, int* index) {
  int i = -1;
  const char* name = FindMatchingPresetName(count, ignored, &i);
  if (index) *index = i;
  return i >= 0 ? GetPresetDisplayName(i, name, nullptr) : "";
}
