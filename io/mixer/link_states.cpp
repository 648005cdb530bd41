/*
 * Moves link settings between live mixer controls and fixed-size byte blocks. On the way out,
 * SaveLinkStates collects entries by walking a skin table and WriteLinkStates pads them to a full
 * block; on the way back, ReadLinkStates parses up to the end mark and RestoreLinkStates looks
 * each control up again. Both directions must keep the same field order and offsets, since nothing
 * in a block describes its layout.
 */
#include "io/mixer/link_states.h"

#include <cmath>
#include <cstring>

namespace rx {
namespace {

int32_t Get32(const uint8_t* p) {
  // Each byte is widened to unsigned before shifting, as a set top bit shifted by 24 would
  // overflow a plain int.
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
void Put32(std::vector<uint8_t>* out, int32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
double GetDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
void PutDouble(std::vector<uint8_t>* out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) out->push_back(uint8_t(bits >> (8 * i)));
}

}  // namespace

std::vector<LinkStateEntry> ReadLinkStates(const uint8_t* bytes, size_t size, int bound) {
  std::vector<LinkStateEntry> entries;
  if (!bytes) return entries;
  // Only whole records count: 70 bytes give two entries and the last 6 are ignored.
  for (int i = 0; i < bound && size_t(i + 1) * kLinkStateBytes <= size; ++i) {
    const uint8_t* p = bytes + size_t(i) * kLinkStateBytes;
    LinkStateEntry e;
    e.index = Get32(p);
    e.id = Get32(p + 4);
    if (e.id == -1) break;
    e.column = Get32(p + 8);
    e.link = Get32(p + 12);
    e.mode = Get32(p + 16);
    e.reserved = Get32(p + 20);
    e.reference = GetDouble(p + 24);
    entries.push_back(e);
  }
  return entries;
}

std::vector<uint8_t> WriteLinkStates(const std::vector<LinkStateEntry>& entries, int bound) {
  std::vector<uint8_t> out;
  out.reserve(size_t(bound) * kLinkStateBytes);
  for (int i = 0; i < bound; ++i) {
    // Default entries carry id -1, so padding ends the list; entries beyond the bound are dropped.
    const LinkStateEntry e = size_t(i) < entries.size() ? entries[size_t(i)] : LinkStateEntry{};
    Put32(&out, e.index);
    Put32(&out, e.id);
    Put32(&out, e.column);
    Put32(&out, e.link);
    Put32(&out, e.mode);
    Put32(&out, e.reserved);
    PutDouble(&out, e.reference);
  }
  return out;
}

std::vector<LinkStateEntry> SaveLinkStates(SctrlControl* root, const SkinSectionEntry* table, int bound, bool everyRow) {
  std::vector<LinkStateEntry> entries;
  if (!root || !table) return entries;
  // Row 0 is skipped, and a row with id 0 must end the table.
  for (int row = 1; table[row].id != 0; ++row)
    for (int column = 0; column < table[row].columns; ++column) {
      // Keeps one slot for the end mark: a bound of 100 stops at 99 entries.
      if (int(entries.size()) >= bound - 1) return entries;
      SctrlControl* c = SctrlFindControl(root, table[row].id, -1, column);
      if (!c && !everyRow) continue;
      LinkStateEntry e;
      e.index = int32_t(entries.size());
      // A missing control gets 0, not -1, which would end the list when read back.
      e.id = c ? c->sc_id : 0;
      e.column = column;
      if (c) {
        e.link = c->sc_link;
        e.mode = int32_t(c->sc_link_mode);
        if (SctrlSlider* s = SctrlAsSlider(c)) e.reference = s->sc_link_ref;
      }
      entries.push_back(e);
    }
  return entries;
}

void RestoreLinkStates(SctrlControl* root, const std::vector<LinkStateEntry>& entries) {
  for (const LinkStateEntry& e : entries) {
    if (e.id <= 0) continue;
    SctrlControl* c = SctrlFindControl(root, e.id, -1, e.column);
    if (!c) continue;
    c->sc_link = e.link;
    c->sc_link_mode = uint32_t(e.mode);
    // A reference that is no finite number (a damaged file) counts as 0.
    if (SctrlSlider* s = SctrlAsSlider(c)) s->sc_link_ref = std::isfinite(e.reference) ? e.reference : 0.0;
  }
}

}  // namespace rx
