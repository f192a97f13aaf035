#pragma once
// Reads delimited text tables into records, matching each column to a field of the record by name.
// Rows end at a line feed; cells end at the delimiter; no quoting. Cells are trimmed. The first row
// names the columns. A cell that does not convert leaves its field as the record's constructor set
// it; the table as a whole never fails.
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "content/XName.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/serial/Fields.h"
#include "platform/serial/Nullable.h"

// Names of an enumeration's members for the reader: a function found by argument-dependent lookup,
//   constexpr std::span<const XEnumName> XEnumNames(MyEnum);  (any range of XEnumName works)
// Without one, an enumeration cell must hold the member's number.
struct XEnumName {
    std::string_view name;
    long long value;
};

namespace xreader_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class E>
concept HasEnumNames = requires(E e) {
    XEnumNames(e);
};

}  // namespace xreader_detail

class XReader {
public:
    static constexpr char EndLine = '\n';

    // A setter for one field of T: converts a cell into the field; true when a value was set.
    template <class T>
    struct FieldRef {
        std::string_view name;
        std::function<bool(T& record, std::string_view cell)> parse;
    };
    template <class T>
    using FieldMap = std::map<std::string, FieldRef<T>, std::less<>>;

    // Removes leading and trailing white space, ASCII and Unicode (no-break, ideographic, ...).
    static std::string_view Trim(std::string_view s);
    // The text without a leading UTF-8 byte-order mark, which would otherwise join the first
    // column's name.
    static std::string_view StripBom(std::string_view text);
    // Decimal integer with an optional sign; surrounding white space is allowed.
    static std::optional<int32_t> ParseInt(std::string_view s);
    // Decimal number with a point as the separator and an optional exponent; finite values only.
    static std::optional<float> ParseFloat(std::string_view s);
    static std::vector<std::string_view> Split(std::string_view s, char sep);
    static platform::Vec3 GetVector3(std::string_view text);

    template <class T>
    static void InitField(FieldMap<T>& nameMap, FieldMap<T>& aliasMap) {
        platform::ForEachField<T>([&](const auto& f) {
            auto member = f.member;
            FieldRef<T> ref{f.name, [member](T& record, std::string_view cell) {
                                return ParseValue(record.*member, cell);
                            }};
            nameMap.insert_or_assign(std::string(Trim(f.name)), ref);
            if constexpr (HasXNames<T>) {
                for (const XName& x : T::XNames)
                    if (x.field == f.name) aliasMap.insert_or_assign(std::string(Trim(x.Name)), ref);
            }
        });
    }

    // Converts `cell` into `field` of `record` by the field's declared type.
    template <class T, class M>
    static bool ParseField(T& record, M T::*field, std::string_view cell) {
        return ParseValue(record.*field, cell);
    }

    // The vector rule: exactly three comma-separated parts; a part that does not parse gives 0.
    template <class T>
    static bool VectorParse(T& record, platform::Vec3 T::*field, std::string_view cell) {
        return ParseValue(record.*field, cell);
    }

    // The records of a table; none when the content is empty.
    template <class T>
    static std::optional<std::vector<T>> Load(std::string_view content, char delimiter) {
        content = StripBom(content);
        if (content.empty()) return std::nullopt;
        FieldMap<T> nameMap, aliasMap;
        InitField<T>(nameMap, aliasMap);

        std::vector<T> result;
        std::vector<const FieldRef<T>*> columns;  // per header name; null when no field matches
        std::string buffer;
        size_t i = 0, j = 0;
        T record{};
        for (size_t k = 0; k < content.size(); ++k) {
            const char c = content[k];
            const bool last = k + 1 == content.size();
            if (c != delimiter && c != EndLine) {
                buffer.push_back(c);
                if (!last) continue;
            }
            const std::string_view cell = Trim(buffer);
            if (j == 0) {
                if (!cell.empty()) columns.push_back(Lookup(nameMap, aliasMap, cell));
            } else if (i < columns.size()) {
                if (const FieldRef<T>* f = columns[i]) f->parse(record, cell);
                ++i;
            } else {
                platform::Log::Warning("Songthing wrong, value out of attribute range");
            }
            buffer.clear();
            if (c == EndLine || last) {
                if (j > 0) result.push_back(std::move(record));
                if (last) break;
                record = T{};
                i = 0;
                ++j;
            }
        }
        return result;
    }

    // One record from lines of "name<delimiter>value"; none for empty content. A last line without
    // a line feed is not applied.
    template <class T>
    static std::optional<T> LoadVerticalData(std::string_view content, char delimiter) {
        content = StripBom(content);
        if (content.empty()) return std::nullopt;
        FieldMap<T> nameMap, aliasMap;
        InitField<T>(nameMap, aliasMap);
        T record{};
        std::string name, value;
        bool inValue = false;
        for (char c : content) {
            if (c == EndLine) {
                if (const FieldRef<T>* f = Lookup(nameMap, aliasMap, name)) f->parse(record, value);
                name.clear();
                value.clear();
                inValue = false;
            } else if (c == delimiter) {
                inValue = true;
            } else {
                (inValue ? value : name).push_back(c);
            }
        }
        return record;
    }

    // (key, value) pairs, one per line, produced as they are read.
    class HorizontalData {
    public:
        using Pair = std::pair<std::string, std::string>;
        HorizontalData(std::string_view content, char delimiter) : content_(content), delimiter_(delimiter) {}
        // The next pair; false at the end of the text.
        bool Next(Pair& out);

        class iterator {
        public:
            iterator() = default;
            explicit iterator(HorizontalData* owner) : owner_(owner) { ++*this; }
            const Pair& operator*() const { return pair_; }
            const Pair* operator->() const { return &pair_; }
            iterator& operator++() {
                if (owner_ && !owner_->Next(pair_)) owner_ = nullptr;
                return *this;
            }
            bool operator==(const iterator& o) const { return owner_ == o.owner_; }

        private:
            HorizontalData* owner_ = nullptr;
            Pair pair_;
        };
        iterator begin() { return iterator(this); }
        iterator end() { return iterator(); }

    private:
        std::string_view content_;
        char delimiter_;
        size_t pos_ = 0;
    };
    static HorizontalData GetHorizontalData(std::string_view content, char delimiter) {
        return HorizontalData(content, delimiter);
    }

    // A loosely typed value: the result of GetValue.
    struct EnumValue {
        long long value;
        bool operator==(const EnumValue&) const = default;
    };
    using Value = std::variant<std::monostate, std::string, bool, int32_t, float, platform::Vec3, EnumValue>;

    // `text` as a value of type T; monostate ("nothing") for unsupported types and failed enums.
    template <class T>
    static Value GetValue(std::string_view text) {
        if constexpr (IsText<T>()) {
            return std::string(text);
        } else {
            if (text.empty()) return false;
            if constexpr (std::is_same_v<T, int32_t>) {
                if (auto v = ParseInt(text)) return *v;
                platform::Log::Warning("Parse int fail: val " + std::string(text));
                return int32_t{0};
            } else if constexpr (std::is_same_v<T, float>) {
                if (auto v = ParseFloat(text)) return *v;
                platform::Log::Warning("Parse float fail: val " + std::string(text));
                return 0.0f;
            } else if constexpr (std::is_same_v<T, bool>) {
                if (text.size() == 1) return text == "1";
                return std::monostate{};
            } else if constexpr (std::is_same_v<T, platform::Vec3>) {
                return GetVector3(text);
            } else if constexpr (std::is_enum_v<T>) {
                if (auto v = ParseEnum<T>(text)) return EnumValue{static_cast<long long>(*v)};
                return std::monostate{};
            } else {
                return std::monostate{};
            }
        }
    }

private:
    template <class T>
    static const FieldRef<T>* Lookup(const FieldMap<T>& nameMap, const FieldMap<T>& aliasMap,
                                     std::string_view name) {
        if (auto it = nameMap.find(name); it != nameMap.end()) return &it->second;
        if (auto it = aliasMap.find(name); it != aliasMap.end()) return &it->second;
        return nullptr;
    }

    template <class M>
    static constexpr bool IsText() {
        return std::is_same_v<M, std::string> || std::is_same_v<M, platform::NullableText>;
    }

    template <class E>
    static std::optional<E> ParseEnum(std::string_view cell) {
        using U = std::underlying_type_t<E>;
        if constexpr (xreader_detail::HasEnumNames<E>) {
            for (const XEnumName& n : XEnumNames(E{}))
                if (n.name == cell) return static_cast<E>(n.value);
        }
        long long v = 0;
        const char* begin = cell.data();
        const char* end = cell.data() + cell.size();
        if (begin != end && *begin == '+') ++begin;
        auto [p, ec] = std::from_chars(begin, end, v);
        if (ec != std::errc() || p != end || begin == end) return std::nullopt;
        if (v < static_cast<long long>(std::numeric_limits<U>::min()) ||
            (v > 0 && static_cast<unsigned long long>(v) >
                          static_cast<unsigned long long>(std::numeric_limits<U>::max())))
            return std::nullopt;
        return static_cast<E>(static_cast<U>(v));
    }

    template <class M>
    static bool ParseValue(M& out, std::string_view cell) {
        if constexpr (IsText<M>()) {
            out = std::string(cell);
            return true;
        } else {
            if (cell.empty()) return false;
            if constexpr (std::is_same_v<M, int32_t>) {
                auto v = ParseInt(cell);
                if (!v) {
                    platform::Log::Warning("Parse int fail: val " + std::string(cell));
                    return false;
                }
                out = *v;
                return true;
            } else if constexpr (std::is_same_v<M, float>) {
                auto v = ParseFloat(cell);
                if (!v) return false;
                out = *v;
                return true;
            } else if constexpr (std::is_same_v<M, bool>) {
                if (cell.size() != 1) return false;
                out = cell == "1";
                return true;
            } else if constexpr (std::is_same_v<M, platform::Vec3>) {
                auto parts = Split(cell, ',');
                if (parts.size() != 3) return false;
                out = platform::Vec3(ParseFloat(parts[0]).value_or(0), ParseFloat(parts[1]).value_or(0),
                                     ParseFloat(parts[2]).value_or(0));
                return true;
            } else if constexpr (std::is_enum_v<M>) {
                auto v = ParseEnum<M>(cell);
                if (!v) return false;
                out = *v;
                return true;
            } else if constexpr (std::is_same_v<M, std::vector<int32_t>> ||
                                 std::is_same_v<M, platform::List<int32_t>>) {
                std::vector<int32_t> list;
                for (std::string_view part : Split(cell, ','))
                    if (auto v = ParseInt(part)) list.push_back(*v);
                out = std::move(list);
                return true;
            } else if constexpr (std::is_same_v<M, std::vector<std::string>> ||
                                 std::is_same_v<M, platform::List<std::string>>) {
                std::vector<std::string> list;
                for (std::string_view part : Split(cell, ','))
                    if (!part.empty()) list.emplace_back(part);
                out = std::move(list);
                return true;
            } else {
                return false;
            }
        }
    }
};
