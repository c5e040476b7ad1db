// Global memory blocks: zero-filled, at one address from allocation to
// freeing, reached through small handles that are checked on every call.
#include "platform/memory/memory.h"

#include "platform/context/context.h"
#include "platform/platform.h"

#include <cstdlib>
#include <unordered_map>

namespace platform {

namespace {

// A request beyond this is refused rather than attempted.
constexpr DWORD kMaxBlockBytes = 64u * 1024u * 1024u;

struct Block {
    void* data = nullptr;
    DWORD bytes = 0;
    int locks = 0;
};

struct BlockTable {
    std::unordered_map<HGLOBAL, Block> blocks;
    HGLOBAL lastHandle = 0;
    int failAfter = -1;
    BlockTable() = default;
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;
    ~BlockTable() {
        for (auto& [handle, block] : blocks)
            std::free(block.data);
    }
};
BlockTable& M() {
    return ContextState<BlockTable>();
}
std::unordered_map<HGLOBAL, Block>& Blocks() {
    return M().blocks;
}

// Handles are handed out in turn and not reused soon, so a stale handle is
// seldom mistaken for a live one.
HGLOBAL NextHandle() {
    auto& blocks = Blocks();
    if (blocks.size() >= 0xFFFF) return 0;
    do {
        M().lastHandle = static_cast<HGLOBAL>(M().lastHandle + 1);
    } while (M().lastHandle == 0 || blocks.count(M().lastHandle));
    return M().lastHandle;
}

Block* Find(HGLOBAL mem) {
    auto it = Blocks().find(mem);
    return it == Blocks().end() ? nullptr : &it->second;
}

} // namespace

int LiveGlobalBlocks() {
    return static_cast<int>(Blocks().size());
}

void FailGlobalAllocAfter(int successes) {
    M().failAfter = successes;
}

} // namespace platform

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
    using namespace platform;
    if (M().failAfter >= 0 && M().failAfter-- == 0) return 0;
    if (bytes == 0 || bytes > kMaxBlockBytes) return 0;
    HGLOBAL handle = NextHandle();
    if (!handle) return 0;
    // Every block is zero-filled, whatever the flags ask.
    void* data = std::calloc(1, bytes);
    if (!data) return 0;
    Blocks()[handle] = Block{data, bytes, 0};
    return handle;
}

void* GlobalLock(HGLOBAL mem) {
    platform::Block* b = platform::Find(mem);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    platform::Block* b = platform::Find(mem);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    return b->locks > 0 ? TRUE : FALSE; // nonzero while still locked
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    auto& blocks = platform::Blocks();
    auto it = blocks.find(mem);
    if (it == blocks.end()) return mem; // failure answers the handle
    std::free(it->second.data);
    blocks.erase(it);
    return 0;
}
