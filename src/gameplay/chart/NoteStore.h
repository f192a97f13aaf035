#pragma once
// Holds the notes of a song at fixed addresses, so lists can share them by plain reference. Notes
// come in blocks: a song of a hundred thousand notes makes a few dozen allocations, not one a note.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "gameplay/chart/NoteData.h"

class NoteStore {
public:
    NoteStore() = default;
    NoteStore(NoteStore&& other) noexcept
        : blocks_(std::move(other.blocks_)), used_(std::exchange(other.used_, kBlockSize)) {}
    NoteStore& operator=(NoteStore&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        used_ = std::exchange(other.used_, kBlockSize);
        return *this;
    }
    NoteStore(const NoteStore&) = delete;  // lists point into it
    NoteStore& operator=(const NoteStore&) = delete;

    NoteData* Add(const NoteData& note = {}) {
        NoteData* slot = std::construct_at(FreeSlots().data(), note);
        Commit(1);
        return slot;
    }

    // For adding many notes in a row: the unused slots of the last block, a new block when it is full.
    // Make notes in the first n of them (std::construct_at), then Commit(n).
    std::span<NoteData> FreeSlots() {
        if (used_ == kBlockSize) {
            blocks_.emplace_back(std::allocator<NoteData>().allocate(kBlockSize));
            used_ = 0;
        }
        return {blocks_.back().get() + used_, kBlockSize - used_};
    }
    void Commit(size_t n) { used_ += n; }

    size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlockSize + used_; }

    // Calls f(NoteData&) on the first `count` notes (all by default), in the order they were added.
    template <class F>
    void ForEach(F&& f, size_t count = SIZE_MAX) {
        for (size_t b = 0; b < blocks_.size() && count > 0; ++b) {
            const size_t n = std::min(count, b + 1 == blocks_.size() ? used_ : kBlockSize);
            NoteData* block = blocks_[b].get();
            for (size_t i = 0; i < n; ++i) f(block[i]);
            count -= n;
        }
    }

private:
    static constexpr size_t kBlockSize = 4096;
    // Blocks are raw memory, each note made as it is added: a fresh block is not written twice.
    struct FreeBlock {
        void operator()(NoteData* block) const { std::allocator<NoteData>().deallocate(block, kBlockSize); }
    };
    static_assert(std::is_trivially_destructible_v<NoteData>);
    std::vector<std::unique_ptr<NoteData, FreeBlock>> blocks_;
    size_t used_ = kBlockSize;  // in the last block
};
