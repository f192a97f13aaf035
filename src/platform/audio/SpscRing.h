#pragma once
// Single-producer single-consumer ring of trivially copyable items. The producer's writes become
// visible to the consumer only at Publish(), so a batch is applied whole or not at all.
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

template <class T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // capacity must be a power of two.
    explicit SpscRing(size_t capacity) : mask_(capacity - 1), items_(new T[capacity]) {}

    // Producer. False when the ring is full (the item was not taken).
    bool Push(const T& item) {
        const size_t tail = tailLocal_;
        if (tail - head_.load(std::memory_order_acquire) > mask_) return false;
        items_[tail & mask_] = item;
        tailLocal_ = tail + 1;
        return true;
    }
    void Publish() { tail_.store(tailLocal_, std::memory_order_release); }

    // Consumer.
    bool Pop(T& item) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = items_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    const size_t mask_;
    std::unique_ptr<T[]> items_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    size_t tailLocal_ = 0;  // producer only
};

}  // namespace platform
