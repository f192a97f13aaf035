#pragma once
// A further column name for a record field. A record lists its extra names next to its field table:
//
//   struct Row {
//       std::string title;
//       TILES_FIELDS(Row, title)
//       static constexpr XName XNames[] = {{"title", "name"}};
//   };
//
// A column is matched by field name first and by these names only when no field has that name.
#include <string_view>

struct XName {
    std::string_view field;  // the field the name belongs to
    std::string_view Name;   // the extra column name
};

template <class T>
concept HasXNames = requires {
    T::XNames[0];
};
