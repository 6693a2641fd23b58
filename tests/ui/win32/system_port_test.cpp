#include "ui/win32/system_port.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// A key of the local machine's registry, made for each test and removed after it. Under Wine
// (where these tests run) the tests may write there; elsewhere they are skipped without the
// rights to.
constexpr const char* kTestKey = "SOFTWARE\\Corvane tests\\System port";

class Win32SystemPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr) !=
            ERROR_SUCCESS) {
            GTEST_SKIP() << "no right to write under HKEY_LOCAL_MACHINE";
        }
    }
    void TearDown() override {
        if (m_key == nullptr) return;
        ::RegCloseKey(m_key);
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane tests");
    }
    void Set(const char* name, DWORD type, const std::string& bytes) {
        ASSERT_EQ(::RegSetValueExA(m_key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }

    HKEY m_key = nullptr;
    Win32SystemPort m_port;
};

// What GetKeyValue makes of each value the registry gives the port: a string without its one
// terminating NUL, nothing usable for another type, and no value when it cannot be read whole.
TEST_F(Win32SystemPortTest, ReadsValuesAsTheAboutBoxAsks) {
    Set("PATH", REG_SZ, std::string("C:\\Tools\\msinfo32.exe") + '\0');
    // Only the one NUL at the end is left out.
    Set("TwoNuls", REG_SZ, std::string("C:\\Tools") + '\0' + '\0');
    Set("NoNul", REG_SZ, "C:\\Tools");
    Set("Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    Set("Long", REG_SZ, std::string(1500, 'x') + '\0');
    Set("Fits", REG_SZ, std::string(1023, 'y') + '\0');

    struct Case {
        const char* value;
        bool read;
        std::string text;
    };
    const Case cases[] = {
        {"PATH", true, "C:\\Tools\\msinfo32.exe"},
        {"NoNul", true, "C:\\Tools"},
        {"TwoNuls", true, std::string("C:\\Tools") + '\0'},
        {"Number", true, ""},
        {"Long", false, ""},
        {"Fits", true, std::string(1023, 'y')},
        {"Missing", false, ""},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(GetKeyValue(m_port, RegistryRoot::LocalMachine, kTestKey, c.value, text), c.read) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST_F(Win32SystemPortTest, MissingKeyIsNotRead) {
    std::string text = "left over";
    EXPECT_FALSE(GetKeyValue(m_port, RegistryRoot::LocalMachine, "SOFTWARE\\Corvane tests\\No such key", "PATH", text));
    EXPECT_EQ(text, "");
}

TEST(Win32SystemPort, FileExistsForFilesOnly) {
    Win32SystemPort port;
    char program[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program);
    folder.resize(folder.find_last_of("\\/"));
    EXPECT_TRUE(port.FileExists(program));
    EXPECT_FALSE(port.FileExists(folder));
    EXPECT_FALSE(port.FileExists(folder + "\\no such file.exe"));
}

}  // namespace
}  // namespace corvane
