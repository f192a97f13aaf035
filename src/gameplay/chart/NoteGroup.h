#pragma once
// One row of the chart: the note that places its tile and the notes sounded when it is tapped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "gameplay/chart/NoteData.h"

// The notes a row sounds. Rows of a built chart view a slice of the chart's sorted note list (no list
// of their own: a song has tens of thousands of rows); rows put together by hand own theirs, and so
// does a view once something is added to it.
class RowNotes {
public:
    RowNotes() = default;
    // The slice must outlive the list (the chart keeps it).
    static RowNotes View(std::span<NoteRef> notes) {
        RowNotes list;
        list.data_ = notes.data();
        list.size_ = static_cast<uint32_t>(notes.size());
        return list;
    }

    RowNotes(const RowNotes& other) { *this = other; }
    RowNotes(RowNotes&& other) noexcept { Swap(other); }
    RowNotes& operator=(const RowNotes& other) {
        if (this == &other) return *this;
        if (!other.capacity_) {
            Release();
            data_ = other.data_;
            size_ = other.size_;
        } else {
            RowNotes copy;
            copy.Grow(std::max<uint32_t>(other.size_, 1));
            for (NoteRef n : other) copy.data_[copy.size_++] = n;
            Swap(copy);
        }
        return *this;
    }
    RowNotes& operator=(RowNotes&& other) noexcept {
        RowNotes taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~RowNotes() { Release(); }

    const NoteRef* begin() const { return data_; }
    const NoteRef* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    NoteRef front() const { return data_[0]; }
    NoteRef operator[](size_t i) const { return data_[i]; }

    void push_back(NoteRef note) {
        if (size_ >= capacity_) Grow(std::max<uint32_t>(4, size_ * 2));  // full, or a view
        data_[size_++] = note;
    }

private:
    // Owned storage of at least n entries, keeping the notes in it.
    void Grow(uint32_t n) {
        auto* grown = new NoteRef[n];
        for (uint32_t i = 0; i < size_; ++i) grown[i] = data_[i];
        Release();
        data_ = grown;
        capacity_ = n;
    }
    void Release() {
        if (capacity_) delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
    }
    void Swap(RowNotes& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    NoteRef* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;  // of owned storage; 0 while the list views someone else's
};

struct NoteGroup {
    float timeAppearGroup = 0.0f;   // earliest timeAppear of the row's notes; 0 in recording mode
    NoteRef mainNote = nullptr;     // its timeAppear places the tile, its totalTick gives the length
    std::optional<RowNotes> notes;  // absent in recording mode; empty for a silent row

    NoteGroup() = default;
    explicit NoteGroup(bool createNotes) {
        if (createNotes) notes.emplace();
    }

    void AddMainNote(NoteRef note) { mainNote = note; }

    // The silent second tile of a dual row: same main note object, so same height and length.
    static NoteGroup CloneSilence(NoteRef note) {
        NoteGroup row(true);
        row.mainNote = note;
        row.timeAppearGroup = note->timeAppear;
        return row;
    }
};
