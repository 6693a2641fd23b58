// Runs conversion phases against the stand-in editor serving a design description given as
// JSON text, with message boxes and status lines written down.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "collect/conversion.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"

namespace corvane::testing {

class RecordingMessages final : public MessagePort {
public:
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        texts.push_back(request.text);
        return MessageAnswer::Ok;
    }
    std::vector<std::string> texts;
};

class RecordingStatus final : public StatusLines {
public:
    void SetStatus(int line, std::string_view text) override {
        lines[static_cast<std::size_t>(line)].assign(text);
        history.emplace_back(text);
    }
    std::array<std::string, 2> lines;
    std::vector<std::string> history;
};

struct ConversionHarness {
    explicit ConversionHarness(const std::string& json)
        : library(ParseDesignDescription(json, "test.json")), dbx(library) {
        dbx.TOpenDesign("pcb");
    }

    StandinLibrary library;
    DbxConnection dbx;
    SharedRecords records;
    WorkTables tables;
    RecordingMessages messages;
    RecordingStatus status;
    HoleOptions holeOptions;
    Conversion run{dbx, records, tables, messages, status, holeOptions};
};

// The rows of a table after the header, each as its cells joined by "|".
inline std::vector<std::string> DataRows(const WorkTable& table) {
    std::vector<std::string> rows;
    for (std::size_t row = 1; row < table.rowCount(); ++row) {
        std::string text;
        for (std::size_t column = 0; column < table.columnCount(); ++column) {
            if (column > 0) text.push_back('|');
            text.append(table.cell(row, column));
        }
        rows.push_back(text);
    }
    return rows;
}

}  // namespace corvane::testing
