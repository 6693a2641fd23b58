/*
 * Exercises the about box and the registry reader beneath it without a real window or registry. A
 * test fills an in-memory system, calls one of the box's event methods, then reads what the system
 * and the view recorded: programs started, addresses opened, messages shown. The search for the
 * system information program and the reading of registry values are driven by tables of cases; the
 * box's texts, link and OK button have a test each. Box, view and system are built anew for each
 * test or case, so no record carries over.
 */
#include "app/about_box.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

const std::string kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string kSharedToolsKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

// A system whose registry, files and programs are what the case says.
class FakeSystem final : public SystemPort {
public:
    // Looked up by key name and value name; the root that the caller passes is ignored. A value is
    // its registry type number and its raw bytes: type 1 is a string, type 4 a 32-bit number.
    std::map<std::pair<std::string, std::string>, RegistryValue> registry;
    std::set<std::string> files;
    // Kept apart from files, so a case can have a program that would start although its file is
    // not reported, or the reverse.
    std::set<std::string> startable;
    std::optional<std::string> tool;

    // Holds successful starts; a refused start leaves no entry, so an empty list does not show
    // whether one was tried.
    std::vector<std::string> started;
    std::vector<std::string> opened;
    std::vector<std::uint32_t> accessMasks;
    std::vector<std::size_t> bufferSizes;

    std::optional<RegistryValue> ReadRegistryValue(RegistryRoot, const std::string& keyName,
                                                   const std::string& valueName, std::uint32_t accessMask,
                                                   std::size_t bufferBytes) override {
        // Noted before the lookup, so a read that finds nothing still leaves its mask and size to
        // be checked.
        accessMasks.push_back(accessMask);
        bufferSizes.push_back(bufferBytes);
        const auto found = registry.find({keyName, valueName});
        // A missing key and a missing value look the same to the caller.
        if (found == registry.end()) return std::nullopt;
        return found->second;
    }
    bool FileExists(const std::string& path) override { return files.count(path) > 0; }
    bool RunProgram(const std::string& path) override {
        if (startable.count(path) == 0) return false;
        started.push_back(path);
        return true;
    }
    std::optional<std::string> SystemInfoTool() override { return tool; }
    void OpenAddress(const std::string& address) override { opened.push_back(address); }
};

// Counts and keeps what the box asks of its window, and answers Ok at once so that no test waits
// for a user.
class RecordingView final : public AboutBoxView {
public:
    std::vector<MessageBoxRequest> messages;
    int refreshes = 0;
    int closes = 0;

    void Refresh() override { ++refreshes; }
    void Close() override { ++closes; }
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return MessageAnswer::Ok;
    }
};

// Each text is different, so two fields put in each other's place show up in the expected strings.
// The minor number has two digits and the revision is zero: 2, 10 and 0 must give "Version
// 2.10.0", with the zero kept.
VersionRecord TestVersion() {
    VersionRecord version;
    version.productName = "Corvane";
    version.major = 2;
    version.minor = 10;
    version.revision = 0;
    version.description = "Description.";
    version.legalNotice = "Legal.";
    version.company = "Company.";
    version.comments = "Comments.";
    version.contactAddress = "someone@example.com";
    return version;
}

// A box over the test's version record, a recording view and a system set up by the test.
struct AboutBoxFixture {
    const VersionRecord version = TestVersion();
    RecordingView view;
    FakeSystem system;
    // Must stay the last member: members are built in the order of declaration, and the box takes
    // the three above. It works on them in place, so a test may still change the system after the
    // fixture is built.
    AboutBox box{version, view, system};
};

TEST(AboutBoxTest, LoadFillsTheTextsFromTheVersionRecord) {
    AboutBoxFixture f;
    f.box.Load();

    EXPECT_EQ(f.box.state().caption, "About Corvane");
    EXPECT_EQ(f.box.state().lblTitle, "Corvane");
    EXPECT_EQ(f.box.state().lblVersion, "Version 2.10.0");
    // The parts are joined by single carriage returns, with a second one before the comments that
    // leaves an empty line.
    EXPECT_EQ(f.box.state().lblDescription, "Description.\rLegal.\rCompany.\r\rComments.");
    EXPECT_EQ(f.box.state().lblEmail, "someone@example.com");
    EXPECT_EQ(f.box.state().lblDisclaimer, "");
    // Asks for at least one refresh and leaves their number open.
    EXPECT_GT(f.view.refreshes, 0);
}

TEST(AboutBoxTest, MailLinkOpensAMessageWithTheSubject) {
    AboutBoxFixture f;
    f.box.Load();
    f.box.EmailClick();
    EXPECT_EQ(f.system.opened,
              std::vector<std::string>{"mailto:someone@example.com?subject=Corvane: Bug Report or comments"});
}

TEST(AboutBoxTest, LinkColourFollowsThePointer) {
    AboutBoxFixture f;
    f.box.Load();
    EXPECT_EQ(f.box.state().emailColour, LinkColour::Blue);
    f.box.EmailMouseMove();
    EXPECT_EQ(f.box.state().emailColour, LinkColour::HighlightText);
    f.box.MouseMove();
    EXPECT_EQ(f.box.state().emailColour, LinkColour::Blue);
}

TEST(AboutBoxTest, OkClosesTheBox) {
    AboutBoxFixture f;
    // The box is closed without having been loaded, so OK must not depend on Load.
    f.box.OkClick();
    EXPECT_EQ(f.view.closes, 1);
}

// The four fields after the name are copied into the fake system. The table fills the members by
// position, so a change of their order must be made there too.
struct SysInfoCase {
    const char* name;
    std::map<std::pair<std::string, std::string>, RegistryValue> registry;
    std::set<std::string> files;
    std::set<std::string> startable;
    std::optional<std::string> tool;
    // The program started, or nothing when the box says that there is none.
    std::optional<std::string> expectedStart;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const SysInfoCase& c, std::ostream* os) { *os << c.name; }

// Adds the terminator as a counted character, as registry strings usually carry it: "abc" has size
// 3 and becomes size 4.
std::string WithNul(std::string text) { return text + '\0'; }

class StartSysInfoTest : public ::testing::TestWithParam<SysInfoCase> {};

TEST_P(StartSysInfoTest, StartsTheToolOrSaysThereIsNone) {
    const SysInfoCase& c = GetParam();
    AboutBoxFixture f;
    f.system.registry = c.registry;
    f.system.files = c.files;
    f.system.startable = c.startable;
    f.system.tool = c.tool;
    // Load is not called first, so the message's title must come out right without it.
    f.box.SysInfoClick();

    if (c.expectedStart) {
        EXPECT_EQ(f.system.started, std::vector<std::string>{*c.expectedStart});
        EXPECT_TRUE(f.view.messages.empty());
    } else {
        EXPECT_TRUE(f.system.started.empty());
        // Stops here when there is no message, since the next lines index the first one.
        ASSERT_EQ(f.view.messages.size(), 1u);
        EXPECT_EQ(f.view.messages[0].text, "System Information Is Unavailable At This Time");
        EXPECT_EQ(f.view.messages[0].title, "Corvane");
        EXPECT_EQ(f.view.messages[0].buttons, MessageButtons::Ok);
    }
    // These loops check each read that was made; a case without reads would pass them, so they do
    // not prove that one took place.
    for (const std::uint32_t mask : f.system.accessMasks) EXPECT_EQ(mask, 0x2003Fu);
    for (const std::size_t size : f.system.bufferSizes) EXPECT_EQ(size, 1024u);
}

const std::string kTool = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
const std::string kFolder = "C:\\PROGRA~1\\COMMON~1\\MICROS~1\\MSINFO";

// The PATH cases list no files, so the program named there must be started without its file being
// reported. The lookup of startable programs is exact, so a NUL left on the path would make
// path_value_with_nul fail. The shared-tools value names a folder, to which the box adds
// \MSINFO32.EXE, and there the file must exist: in shared_tools_folder_without_the_program it
// could be started, and the missing file alone prevents it. The system's own tool serves when the
// registry has nothing.
INSTANTIATE_TEST_SUITE_P(
    Registry, StartSysInfoTest,
    ::testing::Values(
        SysInfoCase{"nothing_anywhere", {}, {}, {}, std::nullopt, std::nullopt},
        SysInfoCase{"path_value_with_nul", {{{kMsinfoKey, "PATH"}, {1, WithNul(kTool)}}}, {}, {kTool}, {}, kTool},
        SysInfoCase{"path_value_without_nul", {{{kMsinfoKey, "PATH"}, {1, kTool}}}, {}, {kTool}, {}, kTool},
        // A value that is not a string names no program; the shared-tools folder is not tried.
        SysInfoCase{"path_value_not_a_string",
                    {{{kMsinfoKey, "PATH"}, {4, std::string("\x01\x00\x00\x00", 4)}},
                     {{kSharedToolsKey, "MSINFO"}, {1, WithNul(kFolder)}}},
                    {kFolder + "\\MSINFO32.EXE"},
                    {kFolder + "\\MSINFO32.EXE"},
                    {},
                    std::nullopt},
        SysInfoCase{"path_names_a_program_that_does_not_start",
                    {{{kMsinfoKey, "PATH"}, {1, WithNul(kTool)}}},
                    {},
                    {},
                    {},
                    std::nullopt},
        SysInfoCase{"shared_tools_folder",
                    {{{kSharedToolsKey, "MSINFO"}, {1, WithNul(kFolder)}}},
                    {kFolder + "\\MSINFO32.EXE"},
                    {kFolder + "\\MSINFO32.EXE"},
                    {},
                    kFolder + "\\MSINFO32.EXE"},
        SysInfoCase{"shared_tools_folder_without_the_program",
                    {{{kSharedToolsKey, "MSINFO"}, {1, WithNul(kFolder)}}},
                    {},
                    {kFolder + "\\MSINFO32.EXE"},
                    {},
                    std::nullopt},
        SysInfoCase{"no_registry_but_a_tool", {}, {}, {"/usr/bin/hardinfo"}, "/usr/bin/hardinfo", "/usr/bin/hardinfo"},
        SysInfoCase{"tool_that_does_not_start", {}, {}, {}, "/usr/bin/hardinfo", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct KeyValueCase {
    const char* name;
    std::optional<RegistryValue> value;
    bool expectedRead;
    std::string expectedKeyVal;
};

void PrintTo(const KeyValueCase& c, std::ostream* os) { *os << c.name; }

class GetKeyValueTest : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(GetKeyValueTest, ReadsStringValues) {
    const KeyValueCase& c = GetParam();
    FakeSystem system;
    if (c.value) system.registry[{"Key", "Value"}] = *c.value;
    // Starts with text in it to show that the result is overwritten in every case, also when the
    // value is missing and the call returns false.
    std::string keyVal = "left over";
    EXPECT_EQ(GetKeyValue(system, RegistryRoot::LocalMachine, "Key", "Value", keyVal), c.expectedRead);
    EXPECT_EQ(keyVal, c.expectedKeyVal);
}

// Strings with NULs are built with an explicit length, since the constructor from a plain literal
// would stop at the first NUL. A missing value and one that is not a string both give an empty
// text; the returned flag tells them apart, false for the first and true for the second.
INSTANTIATE_TEST_SUITE_P(
    Values, GetKeyValueTest,
    ::testing::Values(KeyValueCase{"missing", std::nullopt, false, ""},
                      KeyValueCase{"string_with_nul", RegistryValue{1, std::string("abc\0", 4)}, true, "abc"},
                      // Only the one last NUL goes.
                      KeyValueCase{"string_with_two_nuls", RegistryValue{1, std::string("ab\0\0", 4)}, true,
                                   std::string("ab\0", 3)},
                      KeyValueCase{"string_without_nul", RegistryValue{1, "abc"}, true, "abc"},
                      KeyValueCase{"empty_string", RegistryValue{1, std::string("\0", 1)}, true, ""},
                      KeyValueCase{"not_a_string", RegistryValue{4, std::string("\x2a\0\0\0", 4)}, true, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane
