// The adapter for dbx32.dll against real DLLs: probe libraries that write down what each call
// received (exported under plain names, under each stdcall decoration, and with one operation
// missing), and the library search.
#include "win/dbx32_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbx/connection.h"
#include "win/dbx32_test_folders.h"  // and <windows.h>

// Defined in dbx32_abi_c.c, so it needs C linkage to be found by the linker. No header declares it
// here: a change of its signature has to be made in both places.
extern "C" std::size_t Dbx32RecordSizesSeenFromC(std::size_t* sizes);

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;
using testing::VariantFolder;

TEST(Dbx32Abi, RecordsSeenFromCHaveTheirWireSizes) {
    // The C function is not told how much room there is. It writes ten sizes, so this array must
    // stay at least as long as its list.
    std::size_t sizes[16] = {};
    // Fatal on a mismatch, because the loop below reads ten entries from both arrays.
    ASSERT_EQ(Dbx32RecordSizesSeenFromC(sizes), 10u);
    // Paired with the C side by index alone, so the order must be that of the list in
    // Dbx32RecordSizesSeenFromC.
    const std::size_t wireSizes[] = {
        wire::kContextSize, wire::kDesignInfoSize, wire::kLayerSize,    wire::kItemSize,      wire::kComponentSize,
        wire::kPadSize,     wire::kPadStyleSize,   wire::kPadShapeSize, wire::kAttributeSize, wire::kPolyPointSize};
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(sizes[i], wireSizes[i]) << "record " << i;
}

// --- The search ---------------------------------------------------------------------------

struct SearchCase {
    const char* name;
    std::wstring programFolder;
    std::wstring pathVariable;
    std::vector<std::wstring> expected;  // after C:\Windows\system32 and C:\Windows, which follow the first
};

class Dbx32Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Dbx32Search, ListsTheProgramFolderThenTheSystemPathButNeverTheCurrentDirectory) {
    const SearchCase& c = GetParam();
    // The system folders are passed in as fixed text, so the result does not depend on where
    // Windows is installed on the test machine.
    const std::vector<std::wstring> folders =
        Dbx32SearchFolders(c.programFolder, L"C:\\Windows\\system32", L"C:\\Windows", c.pathVariable);
    std::vector<std::wstring> expected;
    // An empty program folder must add no entry at all, not an empty one; the system folders then
    // come first.
    if (!c.programFolder.empty()) expected.push_back(c.programFolder);
    expected.push_back(L"C:\\Windows\\system32");
    expected.push_back(L"C:\\Windows");
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(folders, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Dbx32Search,
    ::testing::Values(
        SearchCase{"path_in_order", L"C:\\Corvane", L"C:\\Editor;D:\\Tools\\bin", {L"C:\\Editor", L"D:\\Tools\\bin"}},
        SearchCase{"relative_and_empty_entries_dropped",
                   L"C:\\Corvane",
                   L".;;bin;..\\editor;\\rooted;C:relative;C:\\Editor;",
                   {L"C:\\Editor"}},
        SearchCase{"quotes_removed", L"C:\\Corvane", L"\"C:\\Program Files\\Editor\"", {L"C:\\Program Files\\Editor"}},
        SearchCase{"repeats_dropped_whatever_their_case_and_slashes",
                   L"C:\\Corvane",
                   L"c:\\corvane\\;C:/Windows/System32;C:\\Editor;C:\\EDITOR",
                   {L"C:\\Editor"}},
        SearchCase{"network_folders_kept", L"C:\\Corvane", L"\\\\server\\editor", {L"\\\\server\\editor"}},
        SearchCase{"no_program_folder", L"", L"C:\\Editor", {L"C:\\Editor"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Probe libraries: every operation reaches its own export with its arguments in order ---

constexpr std::size_t kRecordBytes = wire::kItemSize;

struct ProbeCall {
    const char* operation;
    // Calls the operation on `record` (the context itself for TOpenDesign and TCloseDesign).
    std::function<DbxStatus(DbxLibrary&, WireByte* context, WireByte* record, const char* refDes)> call;
    // The integer arguments in call order, as the probe should have noted them down; pointers are
    // not listed.
    std::vector<std::int32_t> numbers;
    std::string text;  // the text argument's bytes as they should arrive
    // Set for the two operations that take no separate record, where the probe's notes have to be
    // looked for in the context.
    bool recordIsContext = false;
};

// A refDes argument: the 100-byte field ("U7", a NUL, then bytes the library must still see)
// and one NUL after it.
std::string RefDesArgument() {
    // Grown byte by byte because the field has a NUL inside. The filler follows the index: byte 3
    // is 'd', and byte 26 starts again at 'a'. Neighbouring bytes differ, so a shifted or
    // shortened copy shows up.
    std::string field = "U7";
    field.push_back('\0');
    while (field.size() < wire::kShortText) field.push_back(static_cast<char>('a' + field.size() % 26));
    // Byte 100, making 101 in all. Only a pointer is passed to the operation, without a length.
    field.push_back('\0');
    return field;
}

// The order of the entries is part of the test: an entry's position, counted from 1, is the number
// its export must report. A new operation has to go where the probe libraries number it.
std::vector<ProbeCall> ProbeCalls() {
    using L = DbxLibrary;
    const std::string refDes = RefDesArgument();
    using namespace std::string_literals;
    // The s suffix keeps the written NUL, so "PCB\0"s is four bytes and the terminator is checked
    // too; a plain literal turned into a std::string would stop before it. The numbers within a
    // call differ, as in 42 and 1, so that swapped arguments are noticed, and -3 shows that the
    // sign survives.
    return {
        {"TOpenDesign",
         [](L& l, WireByte* c, WireByte*, const char*) { return l.TOpenDesign(0, 16000, "PCB", c); },
         {0, 16000},
         "PCB\0"s,
         true},
        {"TCloseDesign",
         [](L& l, WireByte* c, WireByte*, const char*) { return l.TCloseDesign(c, "x"); },
         {},
         "x\0"s,
         true},
        {"TGetDesignInfo", [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetDesignInfo(c, r); }, {}, ""},
        {"TGetLayerByName",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetLayerByName(c, "BOARD", r); },
         {},
         "BOARD\0"s},
        {"TGetLayerById",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetLayerById(c, 7, r); },
         {7},
         ""},
        {"TGetFirstLayerItem",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetFirstLayerItem(c, -3, r); },
         {-3},
         ""},
        {"TGetNextLayerItem",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextLayerItem(c, r); },
         {},
         ""},
        {"TGetFirstSelectedItem",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetFirstSelectedItem(c, r); },
         {},
         ""},
        {"TGetNextSelectedItem",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextSelectedItem(c, r); },
         {},
         ""},
        {"TGetFirstComponent",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetFirstComponent(c, r); },
         {},
         ""},
        {"TGetNextComponent",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextComponent(c, r); },
         {},
         ""},
        {"TGetFirstCompPad",
         [](L& l, WireByte* c, WireByte* r, const char* ref) { return l.TGetFirstCompPad(c, ref, r); },
         {},
         refDes},
        {"TGetNextCompPad",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextCompPad(c, r); },
         {},
         ""},
        {"TGetFirstCompItem",
         [](L& l, WireByte* c, WireByte* r, const char* ref) { return l.TGetFirstCompItem(c, ref, r); },
         {},
         refDes},
        {"TGetNextCompItem",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextCompItem(c, r); },
         {},
         ""},
        {"TGetFirstCompAttribute",
         [](L& l, WireByte* c, WireByte* r, const char* ref) { return l.TGetFirstCompAttribute(c, ref, r); },
         {},
         refDes},
        {"TGetNextCompAttribute",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextCompAttribute(c, r); },
         {},
         ""},
        {"TGetPadStyle",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetPadStyle(c, 42, r); },
         {42},
         ""},
        {"TGetPadShapeByLayer",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetPadShapeByLayer(c, 42, 1, r); },
         {42, 1},
         ""},
        {"TGetFirstPolyPoint",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetFirstPolyPoint(c, 123456789, r); },
         {123456789},
         ""},
        {"TGetNextPolyPoint",
         [](L& l, WireByte* c, WireByte* r, const char*) { return l.TGetNextPolyPoint(c, r); },
         {},
         ""},
    };
}

class Dbx32Probe : public ::testing::TestWithParam<const char*> {};

TEST_P(Dbx32Probe, EveryOperationReachesItsExportWithItsArgumentsInOrder) {
    // Loads the file by its path, so the folder search plays no part in this test.
    const std::unique_ptr<Dbx32Library> library = LoadDbx32LibraryFile(VariantFolder(GetParam()) / "dbx32.dll");
    const std::string refDes = RefDesArgument();
    const std::vector<ProbeCall> calls = ProbeCalls();
    // Stops an entry from being dropped unnoticed; the count has to change along with the table.
    ASSERT_EQ(calls.size(), 21u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const ProbeCall& c = calls[i];
        SCOPED_TRACE(c.operation);
        // Both the status and the notes carry this number. TOpenDesign is 1 and returns 1001,
        // TGetNextPolyPoint is 21 and returns 1021, so a name bound to the wrong export is caught.
        const std::int32_t place = static_cast<std::int32_t>(i + 1);
        // Fresh buffers for each call, filled with a marker byte, so that notes left by an earlier
        // call cannot pass for this one's.
        std::vector<WireByte> context(wire::kContextSize, 0xEE);
        std::vector<WireByte> record(kRecordBytes, 0xEE);
        EXPECT_EQ(c.call(*library, context.data(), record.data(), refDes.c_str()), 1000 + place);

        const std::vector<WireByte>& written = c.recordIsContext ? context : record;
        // The context is marked on every call, which shows that its pointer arrived even when the
        // notes go to the record.
        EXPECT_EQ(wire::ReadI32(context.data()), place);
        EXPECT_EQ(wire::ReadI32(written.data()), place);
        // The notes are laid out as the number of the operation, then the integers, then the text.
        // For TGetPadShapeByLayer that is 19 at offset 0, 42 at 4 and 1 at 8, with the marker byte
        // expected at 12.
        std::size_t at = 4;
        for (std::int32_t number : c.numbers) {
            EXPECT_EQ(wire::ReadI32(written.data() + at), number);
            at += 4;
        }
        // The length is given so that the comparison runs past NULs. A refDes takes offsets 4 to
        // 104, and the marker is then read at 105, so the record buffer must be longer than that.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data() + at), c.text.size()), c.text);
        // Nothing beyond what the call received was written.
        EXPECT_EQ(written[at + c.text.size()], 0xEE);
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, Dbx32Probe, ::testing::Values("plain", "decorated", "underscore_decorated"),
                         [](const auto& testCase) { return std::string(testCase.param); });

// --- Errors: each names the library or the operation and gives the system's reason --------

std::string Message(const std::function<void()>& load) {
    // Only Dbx32LoadError is turned into text; an exception of another type leaves this function
    // and fails the test.
    try {
        load();
    } catch (const Dbx32LoadError& error) {
        return error.what();
    }
    // Matches none of the expected messages, so a load that succeeds by mistake fails with a
    // readable result.
    return "(loaded)";
}

TEST(Dbx32LoadErrors, AMissingOperationIsNamedWithTheNamesTriedAndTheLibraryPath) {
    const fs::path path = VariantFolder("missing") / "dbx32.dll";
    const std::string message = Message([&] { LoadDbx32LibraryFile(path); });
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(message.rfind("The DBX library ", 0), 0u) << message;
    EXPECT_NE(message.find(path.filename().string()), std::string::npos) << message;
    EXPECT_NE(message.find("missing"), std::string::npos) << message;
    // The number after the @ is the size of the arguments in bytes: two pointers and two integers
    // of 4 bytes each make 16. The list also fixes the order in which the spellings are reported.
    EXPECT_NE(message.find(" has no operation TGetPadShapeByLayer (looked up as TGetPadShapeByLayer, "
                           "_TGetPadShapeByLayer@16, TGetPadShapeByLayer@16): "),
              std::string::npos)
        << message;
    // Only the error number is compared, since the system's wording depends on its language. 127
    // is Windows' code for a procedure that was not found.
    EXPECT_NE(message.find("(error 127)"), std::string::npos) << message;
}

TEST(Dbx32LoadErrors, NoLibraryInAnySearchedFolderNamesTheFoldersAndTheReason) {
    const fs::path empty = TestFolder() / "dbx32";
    const std::string message = Message([&] { LoadDbx32LibraryFrom({empty.wstring(), L"C:\\no such folder"}); });
    // Every folder tried is listed in search order, and the reason follows the colon. 126 is the
    // code for a module that was not found.
    EXPECT_EQ(
        message.rfind(
            "Could not load the DBX library dbx32.dll (looked in " + empty.string() + "; C:\\no such folder): ", 0),
        0u)
        << message;
    EXPECT_NE(message.find("(error 126)"), std::string::npos) << message;
}

TEST(Dbx32LoadErrors, AFileThatIsNoLibraryIsNamedWithTheSystemsReason) {
    // A subfolder of its own keeps the bad file out of the parent folder, which other tests here
    // search as one without a library.
    const fs::path folder = TestFolder() / "dbx32" / "not_a_library";
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the loader opens it.
    std::ofstream(folder / "dbx32.dll", std::ios::binary) << "not a library";
    const std::string message = Message([&] { LoadDbx32LibraryFrom({folder.wstring()}); });
    // Here a file was found, so the message gives its full path instead of the folders searched.
    // 193 is the code for a file that is not a valid Windows program.
    EXPECT_EQ(message.rfind("Could not load the DBX library " + (folder / "dbx32.dll").string() + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find("(error 193)"), std::string::npos) << message;
}

TEST(Dbx32SearchOrder, TheFirstFolderThatHoldsTheLibraryWins) {
    // The first folder has no library and must be passed over without an error. The next two both
    // have one, so only the order decides between them.
    const auto library = LoadDbx32LibraryFrom(
        {(TestFolder() / "dbx32").wstring(), VariantFolder("plain").wstring(), VariantFolder("decorated").wstring()});
    EXPECT_EQ(fs::path(library->path()), VariantFolder("plain") / "dbx32.dll");
}

}  // namespace
}  // namespace corvane
