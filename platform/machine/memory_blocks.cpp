// Checked memory blocks: every block given back with the size it was taken with, within the PC's
// heap.
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "machine_internal.h"
#include "machine_parts.h"
#include "runtime.h"

namespace rt {
namespace {

// Never destroyed, so blocks held when a program halts stay reachable for the leak checker.
std::unordered_map<void*, uint32_t>& BlockTable() {
  static auto* table = new std::unordered_map<void*, uint32_t>();
  return *table;
}
constexpr std::size_t kBlockAlignment = 4096;
std::size_t bytesHeld = 0;
std::size_t heapLimit = internal::kDefaultHeapLimit;

}  // namespace

using internal::RuntimeError;

void* GetMem(uint32_t size) {
  if (size == 0 || size > kLargestBlock) {
    RuntimeError("no block of %lu bytes can be had (1 to %lu bytes)", size, kLargestBlock);
  }
  // Blocks start on a 4096-byte boundary: a lattice copied onto its twin then never has its
  // loads stall on stores whose addresses differ from theirs by a few bytes modulo 4096.
  void* block = nullptr;
  if (bytesHeld + size <= heapLimit && posix_memalign(&block, kBlockAlignment, size) != 0) {
    block = nullptr;
  }
  if (block == nullptr) {
    RuntimeError("out of memory: no block of %lu bytes", size);
  }
  BlockTable().emplace(block, size);
  bytesHeld += size;
  return block;
}

void FreeMem(void* block, uint32_t size) {
  auto& table = BlockTable();
  const auto found = table.find(block);
  if (found == table.end()) {
    RuntimeError("block given back that is not held (%lu bytes)", size);
  }
  if (found->second != size) {
    RuntimeError("block of %lu bytes given back as %lu bytes", found->second, size);
  }
  bytesHeld -= size;
  table.erase(found);
  std::free(block);
}

std::size_t BlocksHeld() { return BlockTable().size(); }
std::size_t BytesHeld() { return bytesHeld; }
void SetHeapLimit(std::size_t bytes) { heapLimit = bytes; }

void internal::ResetMemoryBlocks() {
  for (const auto& [block, size] : BlockTable()) {
    (void)size;
    std::free(block);
  }
  BlockTable().clear();
  bytesHeld = 0;
  heapLimit = kDefaultHeapLimit;
}

}  // namespace rt
