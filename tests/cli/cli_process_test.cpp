// corvane-cli as a separate process: signals that end it in the middle of writing its files,
// and a stdout that cannot be written. The pair is checked as a pair: both old or both new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/file_text.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const std::string kOldBoard = "the board file of an earlier run\r\n";
const std::string kOldLibrary = "the library file of an earlier run\r\n";

using testing::ReadFile;
using testing::WriteFile;

class CliProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("corvane-cli-process-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // Enough components, each of its own type, for files of several megabytes.
        std::string design = R"({"layers": [{"id": 3, "name": "BOARD"}], "items": [
            {"type": "line", "layer": 3, "start": [0, 0], "end": [254000, 0]}], "components": [)";
        for (int i = 0; i < 40000; ++i) {
            if (i > 0) design += ",\n";
            design += R"({"refDes": "U)" + std::to_string(i) + R"(", "type": "T)" + std::to_string(i) +
                      R"(", "pattern": "SO8", "at": [)" + std::to_string(i * 100) + ", 0]}";
        }
        design += "]}";
        WriteFile(m_folder / "design.json", design);
        writeOldPair();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    void writeOldPair() const {
        WriteFile(m_folder / "design.BRD", kOldBoard);
        WriteFile(m_folder / "design.LIB", kOldLibrary);
    }

    // Starts corvane-cli on the design, its stdout going to `stdoutPath` and stderr to
    // `stderrPath`, with at most `addressSpace` bytes of memory when that is not 0.
    pid_t start(const char* stdoutPath, const char* stderrPath = "/dev/null", rlim_t addressSpace = 0) const {
        const std::string design = (m_folder / "design.json").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(stdoutPath, O_WRONLY);
            const int err = ::open(stderrPath, O_WRONLY);
            if (out < 0 || err < 0) ::_exit(126);
            ::dup2(out, 1);
            ::dup2(err, 2);
            const rlimit limit{addressSpace, addressSpace};
            if (addressSpace != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
#ifdef CORVANE_CLI_EMULATOR
            ::execlp(CORVANE_CLI_EMULATOR, CORVANE_CLI_EMULATOR, CORVANE_CLI_PROGRAM, design.c_str(),
                     static_cast<char*>(nullptr));
#else
            ::execl(CORVANE_CLI_PROGRAM, "corvane-cli", design.c_str(), static_cast<char*>(nullptr));
#endif
            ::_exit(127);
        }
        return pid;
    }

    static int exitStatus(pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    bool hasTemporaryFile() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_folder, error)) {
            if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
        }
        return false;
    }

    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : fs::directory_iterator(m_folder)) result.insert(entry.path().filename().string());
        return result;
    }

    // The pair is the old one or a new one, never one of each.
    void expectWholePair() const {
        const std::string board = ReadFile(m_folder / "design.BRD");
        const std::string library = ReadFile(m_folder / "design.LIB");
        const bool oldBoard = board == kOldBoard;
        const bool oldLibrary = library == kOldLibrary;
        EXPECT_EQ(oldBoard, oldLibrary) << "a board file and a library file of different runs";
        if (!oldBoard) {
            EXPECT_EQ(board.rfind(".HEADER\r\n", 0), 0u);
            EXPECT_EQ(board.substr(board.size() - 16), ".END_PLACEMENT\r\n");
            EXPECT_EQ(library.rfind(".HEADER\r\n", 0), 0u);
        }
    }

    fs::path m_folder;
};

struct SignalCase {
    const char* name;
    int signal;
    int exitStatus;
};

class CliSignal : public CliProcess, public ::testing::WithParamInterface<SignalCase> {};

// The signal comes as soon as a temporary file appears, so while a file is being written: the
// program removes its temporary files and ends with the signal's status; the pair stays whole.
TEST_P(CliSignal, RemovesItsTemporaryFilesAndKeepsThePairWhole) {
    int caught = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        writeOldPair();
        const pid_t pid = start("/dev/null");
        ASSERT_GT(pid, 0);
        bool sent = false;
        while (!sent) {
            if (hasTemporaryFile()) {
                ::kill(pid, GetParam().signal);
                sent = true;
            } else if (::waitpid(pid, nullptr, WNOHANG) != 0) {
                break;  // it ended before a temporary file was seen
            }
        }
        if (!sent) continue;
        // A run that finished in the instant between the look and the signal ends with 0.
        const int status = exitStatus(pid);
        EXPECT_TRUE(status == GetParam().exitStatus || status == 0) << status;
        if (status == GetParam().exitStatus) ++caught;
        EXPECT_EQ(names(), (std::set<std::string>{"design.BRD", "design.LIB", "design.json"}));
        expectWholePair();
    }
    EXPECT_GT(caught, 0) << "no run was caught while writing";
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignal,
                         ::testing::Values(SignalCase{"interrupt", SIGINT, 130}, SignalCase{"terminate", SIGTERM, 143},
                                           SignalCase{"hang_up", SIGHUP, 129}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A description larger than the memory there is: its message names the file, and nothing is
// written. (A sparse file: the buffer for it cannot be had, so it is never read.)
TEST_F(CliProcess, DescriptionLargerThanMemoryIsRefusedByName) {
#if defined(CORVANE_CLI_EMULATOR) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space also limits the emulator or the sanitizer";
#else
    fs::resize_file(m_folder / "design.json", std::uintmax_t{512} << 20);
    const fs::path stderrPath = m_folder / "stderr.txt";
    WriteFile(stderrPath, "");
    const pid_t pid = start("/dev/null", stderrPath.c_str(), rlim_t{256} << 20);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitStatus(pid), 2);
    EXPECT_EQ(ReadFile(stderrPath),
              "error: " + (m_folder / "design.json").string() + ": the file is too large to load (out of memory)\n");
    EXPECT_EQ(ReadFile(m_folder / "design.BRD"), kOldBoard);
    EXPECT_EQ(ReadFile(m_folder / "design.LIB"), kOldLibrary);
#endif
}

// Nesting deeper than the memory left once the file is read (a bit a level for the parser, more
// for a syntax message): the same message, not a crash. The program starts in less than 48 MiB
// and needs about 70 MiB for this 40 MB file of 40 million levels.
TEST_F(CliProcess, NestingDeeperThanMemoryIsRefusedByName) {
#if defined(CORVANE_CLI_EMULATOR) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space also limits the emulator or the sanitizer";
#else
    WriteFile(m_folder / "design.json", R"({"components": [{"pads": )" + std::string(40'000'000, '['));
    const fs::path stderrPath = m_folder / "stderr.txt";
    WriteFile(stderrPath, "");
    const pid_t pid = start("/dev/null", stderrPath.c_str(), rlim_t{56} << 20);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitStatus(pid), 2);
    EXPECT_EQ(ReadFile(stderrPath),
              "error: " + (m_folder / "design.json").string() + ": the file is too large to load (out of memory)\n");
    EXPECT_EQ(ReadFile(m_folder / "design.BRD"), kOldBoard);
#endif
}

TEST_F(CliProcess, FullStdoutFailsTheRunButTheFilesAreWritten) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const pid_t pid = start("/dev/full");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitStatus(pid), 3);
    EXPECT_NE(ReadFile(m_folder / "design.BRD"), kOldBoard);
    expectWholePair();
}

}  // namespace
}  // namespace corvane
