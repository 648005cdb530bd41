#pragma once
// Trees of fixed-size nodes of a few levels; the nodes of each level come
// from blocks the pool allocates and frees as a whole, so taking and
// returning a node are list operations of constant cost. No lock: owners
// that share a tree between threads guard it themselves.
#include <cstdint>

// Every node starts with a header; the owner's payload follows it. Nodes of
// the last level have the short header, all others the inner one.
struct PoolNodeHeader {
  PoolNodeHeader* next;
  PoolNodeHeader* prev;
  int8_t level;  // 0..levels-1 in use, -2 (254) free, -1 (255) the root
  PoolNodeHeader* parent;
};
struct PoolInnerNode : PoolNodeHeader {
  PoolNodeHeader* firstChild;
  PoolNodeHeader* lastChild;
  int32_t childCount;
};
inline constexpr int32_t kPoolLeafHeaderBytes = sizeof(PoolNodeHeader);
inline constexpr int32_t kPoolInnerHeaderBytes = sizeof(PoolInnerNode);

class CNodeTreePool {
 public:
  CNodeTreePool() = default;
  ~CNodeTreePool() { Release(); }
  CNodeTreePool(const CNodeTreePool&) = delete;
  CNodeTreePool& operator=(const CNodeTreePool&) = delete;

  // levels 1..127; node sizes must hold their level's header (false
  // otherwise). Missing or non-positive nodes-per-block give 1.
  bool Init(PoolInnerNode* root, int32_t levels, const int32_t* nodeSizes, const int32_t* nodesPerBlock);
  // Frees every block; the root is left as an empty tree (its children
  // went with the blocks), so a later Init or AddChild finds no stale node.
  void Release();

  PoolNodeHeader* AddChildFirst(PoolNodeHeader* parent);
  PoolNodeHeader* AddChild(PoolNodeHeader* parent);
  PoolNodeHeader* InsertChildAfter(PoolNodeHeader* parent, PoolNodeHeader* sibling);
  void RemoveNode(PoolNodeHeader* node);
  // Appends copies of source's children (with payloads) under destination,
  // a distinct node of the same level; false otherwise or when memory is short.
  bool CopySubtree(PoolNodeHeader* destination, PoolNodeHeader* source);
  // Frees the blocks whose nodes are all free on every level with more
  // spare nodes than the threshold; answers the number of levels.
  int32_t Compact();

  void SetSpareThreshold(int32_t threshold) { threshold_ = threshold; }
  int64_t TotalBytes() const { return totalBytes_; }
  int32_t InUse(int32_t level) const;
  int32_t Total(int32_t level) const;
  int32_t Blocks(int32_t level) const;
  static void* Payload(PoolNodeHeader* node, bool lastLevel);

 private:
  struct Block;
  struct Level {
    int32_t nodeSize = 0;
    int32_t perBlock = 1;
    Block* blocks = nullptr;
    int32_t blockCount = 0;
    PoolNodeHeader* freeList = nullptr;
    int32_t freeCount = 0;
    int32_t inUse = 0;
    int32_t total = 0;
  };
  PoolNodeHeader* Take(PoolNodeHeader* parent, int where, PoolNodeHeader* sibling);
  bool Grow(int32_t level);

  PoolInnerNode* root_ = nullptr;
  Level* levels_ = nullptr;
  int32_t levelCount_ = 0;
  int64_t totalBytes_ = 0;
  int32_t threshold_ = 0;
};
