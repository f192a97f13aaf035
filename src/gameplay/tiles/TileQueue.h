#pragma once
// First-in first-out queue of idle tiles on a ring buffer: after it has grown to the pool's size,
// taking and returning tiles never allocates.
#include <cstddef>
#include <vector>

class TileData;

class TileQueue {
public:
    explicit TileQueue(size_t capacity = 15) : ring_(capacity ? capacity : 1) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t capacity() const { return ring_.size(); }

    void Enqueue(TileData* tile) {
        if (count_ == ring_.size()) Grow();
        ring_[(head_ + count_) % ring_.size()] = tile;
        ++count_;
    }
    // The oldest; null when empty.
    TileData* Dequeue() {
        if (count_ == 0) return nullptr;
        TileData* tile = ring_[head_];
        ring_[head_] = nullptr;
        head_ = (head_ + 1) % ring_.size();
        --count_;
        return tile;
    }
    void Clear() {
        ring_.assign(ring_.size(), nullptr);
        head_ = count_ = 0;
    }

private:
    void Grow() {
        std::vector<TileData*> bigger(ring_.size() * 2, nullptr);
        for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
        ring_.swap(bigger);
        head_ = 0;
    }

    std::vector<TileData*> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
};
