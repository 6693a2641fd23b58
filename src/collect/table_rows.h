// Building work-table rows: cells joined by TAB, as the tables take them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace corvane {

inline std::string JoinCells(std::initializer_list<std::string_view> cells) {
    std::string row;
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first) row.push_back('\t');
        row.append(cell);
        first = false;
    }
    return row;
}

}  // namespace corvane
