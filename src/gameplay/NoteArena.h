#pragma once
// Notes made in bulk live in blocks: one allocation per block instead of one per note. Each NotePtr
// still keeps its note alive on its own (it shares ownership of the block).
#include <array>
#include <cstddef>
#include <memory>

#include "gameplay/NoteData.h"

class NoteArena {
public:
    NotePtr Make() {
        if (!block_ || used_ == kBlockSize) {
            block_ = std::make_shared<std::array<NoteData, kBlockSize>>();
            used_ = 0;
        }
        return NotePtr(block_, &(*block_)[used_++]);
    }

private:
    static constexpr size_t kBlockSize = 256;
    std::shared_ptr<std::array<NoteData, kBlockSize>> block_;
    size_t used_ = 0;
};
