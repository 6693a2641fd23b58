// The stand-in editor built as dbx32.dll, loaded through the adapter as a program loads the
// editor's library: it exports the operations under their plain names and converts a design
// exactly as the stand-in inside the program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogue.h"
#include "dbx/dbx_operations.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "win/dbx32_library.h"
#include "win/dbx32_test_folders.h"  // and <windows.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::VariantFolder;

// The names a loaded module exports, from its export directory.
std::vector<std::string> ExportedNames(HMODULE module) {
    // A module handle from LoadLibraryExW, when the file is mapped as an image, is the address of
    // its first byte, so the headers can be read in place. Every address in the export directory
    // is an offset from that base, not from the start of the file.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    // Without exports the entry's address is 0, and following it would read the module's own
    // header as an export directory.
    if (entry.Size == 0) return names;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* nameAddresses = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // Copies each name, because the caller frees the module before it compares them.
        names.emplace_back(reinterpret_cast<const char*>(base + nameAddresses[i]));
    }
    return names;
}

TEST(StandinDbx32, ExportsExactlyThe21OperationsUnderTheirPlainNames) {
    const fs::path path = VariantFolder("standin") / "dbx32.dll";
    HMODULE module = ::LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    std::vector<std::string> names = ExportedNames(module);
    ::FreeLibrary(module);
    std::vector<std::string> expected;
    for (const DbxOperationInfo& operation : kDbxOperations) expected.emplace_back(operation.name);
    // The list of operations need not be in the order of the export table, so both sides are
    // sorted. A missing, extra or doubled name still makes them differ.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

struct ConversionResult {
    std::map<std::string, std::string> files;
    std::vector<std::string> boxes;
    std::vector<std::string> tables;
};

// Ends each cell with a tab and each row with a newline, header row included, so a different shape
// shows as well as different text: rows "a", "b" and "c", "d" become "a\tb\t\nc\td\t\n".
std::string Cells(const WorkTable& table) {
    std::string text;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        for (std::size_t column = 0; column < table.columnCount(); ++column) {
            text.append(table.cell(row, column)).push_back('\t');
        }
        text.push_back('\n');
    }
    return text;
}

// Runs one whole conversion with files in memory and a fixed clock, so the library passed in is
// the only thing that differs between two runs.
ConversionResult Convert(DbxLibrary& library) {
    testing::MemoryFiles files;
    testing::FakeView view;
    Dialogue dialogue(DialogueEnvironment{library, files, testing::FixedClock}, view);
    dialogue.Load();
    dialogue.Activate();
    dialogue.StartClick();
    const WorkTables& t = dialogue.tables();
    return {files.files,
            view.boxTexts(),
            {Cells(t.grdPoint), Cells(t.grdPointTri), Cells(t.grdHoles), Cells(t.grdCompInst), Cells(t.grdCompDef)}};
}

TEST(StandinDbx32, ConvertsTheExampleExactlyAsTheStandInInsideTheProgram) {
    const std::string design = std::string(CORVANE_SOURCE_DIR) + "/examples/demo.json";
    // Set before the library is loaded, since the load call itself carries no design path.
    ASSERT_EQ(_putenv_s("CORVANE_STANDIN_DESIGN", design.c_str()), 0);
    const std::unique_ptr<Dbx32Library> viaLibrary = LoadDbx32LibraryFile(VariantFolder("standin") / "dbx32.dll");
    StandinLibrary inProgram(LoadDesign(design));

    const ConversionResult expected = Convert(inProgram);
    const ConversionResult actual = Convert(*viaLibrary);
    // Keeps two empty results from passing as equal.
    ASSERT_EQ(expected.files.size(), 2u);
    EXPECT_EQ(actual.files, expected.files);
    EXPECT_EQ(actual.boxes, expected.boxes);
    EXPECT_EQ(actual.tables, expected.tables);
}

}  // namespace
}  // namespace corvane
