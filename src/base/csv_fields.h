// The fields of comma-separated text: quoting a field for a report, and splitting a line of a
// table that the user writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// `text` as one field: as it is, or in double quotes (a quote doubled) when it holds a comma, a
// double quote or a line break.
std::string CsvField(std::string_view text);

// The fields of a line, split at commas outside double quotes, each trimmed of blanks; a field
// may stand in double quotes ("" for a quote), and then keeps its blanks. Nothing when a quote is
// not closed or text follows a closing quote.
std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line);

}  // namespace corvane
