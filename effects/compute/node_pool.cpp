/*
 * Serves tree nodes from per-level blocks, each carved into equal nodes that hang on the level's
 * free list. Init sets the levels up and must succeed before nodes can be added; Take then pops a
 * node, calling Grow when the list is empty, and links it under its parent. RemoveNode puts a
 * whole subtree back on the lists without freeing memory, which is left to Compact and Release. A
 * node's level byte drives it all: it selects the list and the header size, and marks spare nodes.
 */
#include "effects/compute/node_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Lying below the root's -1, this mark makes Take work out level -1 for a freed parent and refuse
// it, and makes RemoveNode ignore a node already returned.
constexpr int8_t kFree = -2;
// Must hold a whole Block (32 bytes with 64-bit pointers), since the nodes start right behind it
// in the same allocation.
constexpr int32_t kBlockHeaderBytes = 32;
}  // namespace

struct CNodeTreePool::Block {
  Block* next;
  int32_t nodes;
  uint8_t* first;
  uint8_t* end;
};

// The old tree is released before the arguments are checked, so a failed call leaves the pool
// empty. The root belongs to the caller and must stay valid until Release, which writes to it.
bool CNodeTreePool::Init(PoolInnerNode* root, int32_t levels, const int32_t* nodeSizes, const int32_t* perBlock) {
  Release();
  if (root == nullptr || nodeSizes == nullptr || levels < 1 || levels > 127) return false;
  for (int32_t i = 0; i < levels; ++i) {
    const int32_t need = i == levels - 1 ? kPoolLeafHeaderBytes : kPoolInnerHeaderBytes;
    if (nodeSizes[i] < need) return false;
  }
  levels_ = new (std::nothrow) Level[static_cast<size_t>(levels)];
  if (levels_ == nullptr) return false;
  levelCount_ = levels;
  for (int32_t i = 0; i < levels; ++i) {
    // Nodes start at multiples of the pointer size.
    levels_[i].nodeSize = (nodeSizes[i] + 7) & ~7;
    levels_[i].perBlock = perBlock != nullptr && perBlock[i] > 0 ? perBlock[i] : 1;
  }
  root_ = root;
  // Level -1 gives the root's children level 0, the index of their entry in levels_.
  std::memset(static_cast<PoolInnerNode*>(root), 0, sizeof(PoolInnerNode));
  root->level = -1;
  totalBytes_ = 0;
  return true;
}

void CNodeTreePool::Release() {
  for (int32_t l = levelCount_ - 1; l >= 0; --l) {
    Block* b = levels_[l].blocks;
    while (b != nullptr) {
      Block* next = b->next;
      std::free(b);
      b = next;
    }
  }
  delete[] levels_;
  levels_ = nullptr;
  levelCount_ = 0;
  totalBytes_ = 0;
  if (root_ != nullptr) {
    root_->firstChild = root_->lastChild = nullptr;
    root_->childCount = 0;
  }
  root_ = nullptr;
}

bool CNodeTreePool::Grow(int32_t level) {
  Level& lv = levels_[level];
  // Three nodes of 48 bytes take 3 x 48 + 32 = 176 bytes.
  const int64_t bytes = static_cast<int64_t>(lv.perBlock) * lv.nodeSize + kBlockHeaderBytes;
  auto* raw = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(bytes)));
  if (raw == nullptr) return false;
  auto* b = reinterpret_cast<Block*>(raw);
  b->nodes = lv.perBlock;
  b->first = raw + kBlockHeaderBytes;
  b->end = b->first + static_cast<int64_t>(lv.perBlock) * lv.nodeSize;
  b->next = lv.blocks;
  lv.blocks = b;
  ++lv.blockCount;
  // Counting down leaves the lowest address at the head, so a fresh block is handed out in memory
  // order.
  for (int32_t i = lv.perBlock - 1; i >= 0; --i) {
    auto* n = reinterpret_cast<PoolNodeHeader*>(b->first + static_cast<int64_t>(i) * lv.nodeSize);
    n->level = kFree;
    n->next = lv.freeList;
    lv.freeList = n;
  }
  lv.freeCount += lv.perBlock;
  lv.total += lv.perBlock;
  totalBytes_ += bytes;
  return true;
}

// Links a node as first child (where 0), last child (1) or behind sibling (2). Its payload is not
// cleared: it is zero in a fresh block, but a reused node keeps its old bytes, so callers must
// fill it.
PoolNodeHeader* CNodeTreePool::Take(PoolNodeHeader* parent, int where, PoolNodeHeader* sibling) {
  if (parent == nullptr || levels_ == nullptr) return nullptr;
  const int32_t level = static_cast<int8_t>(parent->level + 1);
  // The upper bound refuses last-level parents, which have no child fields; linking under one
  // would write into its payload.
  if (level < 0 || level >= levelCount_) return nullptr;
  if (where == 2 && (sibling == nullptr || sibling->parent != parent)) return nullptr;
  Level& lv = levels_[level];
  // Growing comes before any link changes, so a failed allocation leaves the tree as it was.
  if (lv.freeCount < 1 && !Grow(level)) return nullptr;
  PoolNodeHeader* n = lv.freeList;
  lv.freeList = n->next;
  --lv.freeCount;
  auto* p = static_cast<PoolInnerNode*>(parent);
  n->parent = parent;
  n->level = static_cast<int8_t>(level);
  if (where == 0 || p->firstChild == nullptr) {  // first
    n->prev = nullptr;
    n->next = p->firstChild;
    if (p->firstChild != nullptr) p->firstChild->prev = n;
    p->firstChild = n;
    if (p->lastChild == nullptr) p->lastChild = n;
  } else {
    PoolNodeHeader* after = where == 1 ? p->lastChild : sibling;
    n->prev = after;
    n->next = after->next;
    if (after->next != nullptr) after->next->prev = n;
    after->next = n;
    if (p->lastChild == after) p->lastChild = n;
  }
  ++p->childCount;
  // On the last level these fields would lie in the payload, hence the test.
  if (level < levelCount_ - 1) {
    auto* inner = static_cast<PoolInnerNode*>(n);
    inner->firstChild = inner->lastChild = nullptr;
    inner->childCount = 0;
  }
  ++lv.inUse;
  return n;
}

PoolNodeHeader* CNodeTreePool::AddChildFirst(PoolNodeHeader* parent) { return Take(parent, 0, nullptr); }
PoolNodeHeader* CNodeTreePool::AddChild(PoolNodeHeader* parent) { return Take(parent, 1, nullptr); }
PoolNodeHeader* CNodeTreePool::InsertChildAfter(PoolNodeHeader* parent, PoolNodeHeader* sibling) {
  return Take(parent, 2, sibling);
}

void CNodeTreePool::RemoveNode(PoolNodeHeader* node) {
  if (node == nullptr || levels_ == nullptr || node->level < 0 || node->level >= levelCount_) return;
  const int32_t level = node->level;
  if (level < levelCount_ - 1) {
    // Each recursive call unlinks the current first child, which moves the loop on; the recursion
    // goes no deeper than the number of levels.
    auto* inner = static_cast<PoolInnerNode*>(node);
    while (inner->firstChild != nullptr) RemoveNode(inner->firstChild);
  }
  if (node->parent == nullptr) return;
  auto* p = static_cast<PoolInnerNode*>(node->parent);
  if (node->prev != nullptr) node->prev->next = node->next;
  else p->firstChild = node->next;
  if (node->next != nullptr) node->next->prev = node->prev;
  else p->lastChild = node->prev;
  --p->childCount;
  Level& lv = levels_[level];
  node->level = kFree;
  node->parent = nullptr;
  node->prev = nullptr;
  node->next = lv.freeList;
  lv.freeList = node;
  ++lv.freeCount;
  --lv.inUse;
}

// lastLevel must match the node's level: for an inner node, true would give the address of its
// child links.
void* CNodeTreePool::Payload(PoolNodeHeader* node, bool lastLevel) {
  return reinterpret_cast<uint8_t*>(node) + (lastLevel ? kPoolLeafHeaderBytes : kPoolInnerHeaderBytes);
}

// Copies only what lies below src, not src's own payload. When memory runs out, the copies made so
// far stay under dst.
bool CNodeTreePool::CopySubtree(PoolNodeHeader* dst, PoolNodeHeader* src) {
  // A node copied into itself would meet its own new children while walking
  // them and never end.
  if (dst == nullptr || src == nullptr || dst == src || dst->level != src->level || src->level < 0 ||
      src->level >= levelCount_)
    return false;
  if (src->level == levelCount_ - 1) return true;  // a last-level node has no children
  for (PoolNodeHeader* c = static_cast<PoolInnerNode*>(src)->firstChild; c != nullptr; c = c->next) {
    PoolNodeHeader* copy = AddChild(dst);
    if (copy == nullptr) return false;
    const int32_t level = c->level;
    const bool last = level == levelCount_ - 1;
    const int32_t header = last ? kPoolLeafHeaderBytes : kPoolInnerHeaderBytes;
    // A bytewise copy: pointers kept in a payload end up shared by both nodes.
    std::memcpy(Payload(copy, last), Payload(c, last), static_cast<size_t>(levels_[level].nodeSize - header));
    if (!last && !CopySubtree(copy, c)) return false;
  }
  return true;
}

int32_t CNodeTreePool::Compact() {
  for (int32_t l = 0; l < levelCount_; ++l) {
    Level& lv = levels_[l];
    // The threshold only decides whether a level is worked on, not how much stays. With threshold
    // 3 and three blocks of 4 nodes, one full and two empty, 8 spare nodes exceed 3 and both empty
    // blocks go, leaving none spare.
    if (lv.total - lv.inUse <= threshold_) continue;
    // Holding the address of the link lets the first block and later ones be unlinked alike; after
    // a removal it already points to the next block.
    Block** link = &lv.blocks;
    while (*link != nullptr) {
      Block* b = *link;
      int32_t freeNodes = 0;
      for (uint8_t* p = b->first; p < b->end; p += lv.nodeSize)
        if (reinterpret_cast<PoolNodeHeader*>(p)->level == kFree) ++freeNodes;
      if (freeNodes != b->nodes) {
        link = &b->next;
        continue;
      }
      // Unlink this block's nodes from the free list.
      PoolNodeHeader** f = &lv.freeList;
      // Nodes of one block may be scattered over the list, so it is walked to its end; one left
      // behind would let Take hand out freed memory.
      while (*f != nullptr) {
        auto* at = reinterpret_cast<uint8_t*>(*f);
        if (at >= b->first && at < b->end) {
          *f = (*f)->next;
          --lv.freeCount;
        } else {
          f = &(*f)->next;
        }
      }
      *link = b->next;
      --lv.blockCount;
      lv.total -= b->nodes;
      totalBytes_ -= static_cast<int64_t>(b->nodes) * lv.nodeSize + kBlockHeaderBytes;
      std::free(b);
    }
  }
  return levelCount_;
}

// Like the two counters below, answers 0 for a level out of range, which includes every level
// before Init and after Release.
int32_t CNodeTreePool::InUse(int32_t level) const {
  return level >= 0 && level < levelCount_ ? levels_[level].inUse : 0;
}
int32_t CNodeTreePool::Total(int32_t level) const {
  return level >= 0 && level < levelCount_ ? levels_[level].total : 0;
}
int32_t CNodeTreePool::Blocks(int32_t level) const {
  return level >= 0 && level < levelCount_ ? levels_[level].blockCount : 0;
}
