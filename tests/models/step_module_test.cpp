#include "models/step_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "models/model_files.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

struct ModuleCase {
    const char* name;
    const char* program;
    const char* expected;
};

// A program inside the build tree loads the module built there; any other finds it from its own
// folder, even one whose path begins with the build tree's name or climbs back into it.
TEST(StepModulePath, BuildTreeOrBesideTheInstalledProgram) {
    const ModuleCase cases[] = {
        {"program_in_tree", "/src/build/src/cli/corvane-cli", "/src/build/src/models/libcorvane-step.so"},
        {"test_in_tree", "/src/build/tests/corvane_tests", "/src/build/src/models/libcorvane-step.so"},
        {"installed", "/usr/bin/corvane-cli", "/usr/lib/corvane/libcorvane-step.so"},
        {"sibling_named_like_the_tree", "/src/build-other/corvane-cli", "/src/lib/corvane/libcorvane-step.so"},
        {"dots_out_of_the_tree", "/src/build/../opt/bin/corvane-cli", "/src/opt/lib/corvane/libcorvane-step.so"},
        {"the_tree_itself", "/src/build", "/lib/corvane/libcorvane-step.so"},
    };
    for (const ModuleCase& c : cases) {
        EXPECT_EQ(StepModulePath(c.program, "/src/build", "/src/build/src/models/libcorvane-step.so",
                                 "../lib/corvane/libcorvane-step.so")
                      .string(),
                  c.expected)
            << c.name;
    }
}

// A stand-in for the module's entry that does, for each file, what OpenCASCADE might do with it.
using Directions = std::vector<std::array<double, 3>>;

const double kMaxima[] = {1.27, -0.0, std::numeric_limits<double>::denorm_min(), std::nextafter(2.54, 3.0)};

// Where the allocations of the stand-in go, so that none is left out as unused.
void* volatile allocated = nullptr;

// Allocates 64 KiB at a time, as a reader's small allocations do, until one is refused; false when
// 64 GiB came without a refusal (no limit held the child).
bool AllocateUntilRefused() {
    for (int i = 0; i < (1 << 20); ++i) {
        allocated = std::malloc(64 * 1024);
        if (allocated == nullptr) return true;
    }
    return false;
}

void Pretend(const std::string& path, const Directions& directions, StepMaxima& result) {
    if (path == "answers.step") {
        result.maxima.assign(kMaxima, kMaxima + directions.size());
    } else if (path == "refuses.step") {
        result.error = path + ": the STEP file holds no shape";
    } else if (path == "aborts.step") {
        std::abort();
    } else if (path == "ends_without_answer.step") {
        _exit(0);
    } else if (path == "asks_for_16_gib_at_once.step") {
        try {
            allocated = new char[std::size_t{16} << 30];
            result.error = path + ": no limit refused 16 GiB";
        } catch (const std::bad_alloc&) {
            result.error = path + ": too large to read into memory";
        }
    } else if (path == "allocates_until_refused.step") {
        result.error = path + (AllocateUntilRefused() ? ": OpenCASCADE could not read it (Standard_OutOfMemory)"
                                                      : ": no limit refused 64 GiB");
    } else if (path == "crashes_once_refused.step") {
        if (AllocateUntilRefused()) std::abort();
        result.error = path + ": no limit refused 64 GiB";
    } else {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

struct ChildCase {
    const char* file;
    std::string error;  // empty: the maxima come back
    std::chrono::milliseconds limit = std::chrono::seconds(20);
};

// Whatever happens to a child, the run goes on with an answer for each file, in their order, or an
// error naming the file; two children at a time, so one that loops does not hold the others up.
TEST(StepMeasureInChildren, AnswersBitForBitOrNamesTheFileWhateverTheChildDoes) {
    const Directions directions = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    const ChildCase cases[] = {
        {"loops.step", "loops.step: OpenCASCADE took more than 1 s over it and was stopped",
         std::chrono::milliseconds(300)},
        {"answers.step", ""},
        {"refuses.step", "refuses.step: the STEP file holds no shape"},
        {"aborts.step", "aborts.step: OpenCASCADE ended abnormally on it (Aborted)"},
        {"ends_without_answer.step", "ends_without_answer.step: OpenCASCADE ended on it without an answer"},
        {"answers.step", ""},
    };
    std::vector<StepJob> jobs;
    std::vector<StepReaderLimits> limits;
    for (const ChildCase& c : cases) {
        jobs.push_back({c.file, directions, 0});
        limits.push_back({c.limit, kStepReaderBytesMax});
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<StepMaxima> answers = MeasureInChildren(Pretend, jobs, limits, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const ChildCase& c = cases[i];
        EXPECT_EQ(answers[i].error, c.error) << i << " " << c.file;
        if (!c.error.empty()) {
            EXPECT_TRUE(answers[i].maxima.empty()) << i << " " << c.file;
            continue;
        }
        ASSERT_EQ(answers[i].maxima.size(), directions.size()) << i;
        for (std::size_t k = 0; k < directions.size(); ++k) {
            EXPECT_EQ(std::signbit(answers[i].maxima[k]), std::signbit(kMaxima[k])) << i << " " << k;
            EXPECT_EQ(answers[i].maxima[k], kMaxima[k]) << i << " " << k;
        }
    }
}

std::string NeedsMoreThan(const std::string& path, std::uint64_t limitBytes) {
    return path + ": needs more than " + std::to_string(limitBytes / (1024 * 1024)) + " MiB to read";
}

enum class Outcome { answered, refused, abnormal };

struct MemoryCase {
    const char* name;
    const char* file;
    Outcome outcome;
};

class StepChildMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

// A child held to 256 MiB more than it starts with: a failure from want of memory (one large
// request refused, many small ones until one is, or a crash after that) names the file and the
// limit; an abort far under the limit is reported as before, and a child within it answers.
TEST_P(StepChildMemoryTest, WantOfMemoryNamesTheLimit) {
    const MemoryCase& c = GetParam();
#ifdef __SANITIZE_ADDRESS__
    if (c.outcome == Outcome::refused) {
        GTEST_SKIP() << "the address sanitizer's allocator takes small requests from space it reserved at the "
                        "start, which a limit on the address space does not see, and ends the process on a "
                        "refused one";
    }
#endif
    const Directions directions = {{0, 0, 1}};
    const std::uint64_t limitBytes = std::uint64_t{256} << 20;
    const std::vector<StepMaxima> answers =
        MeasureInChildren(Pretend, {{c.file, directions, 0}}, {{std::chrono::seconds(20), limitBytes}}, 1);
    ASSERT_EQ(answers.size(), 1U);
    switch (c.outcome) {
        case Outcome::answered:
            EXPECT_EQ(answers[0].error, "");
            EXPECT_EQ(answers[0].maxima, std::vector<double>{kMaxima[0]});
            break;
        case Outcome::refused:
            EXPECT_EQ(answers[0].error, NeedsMoreThan(c.file, limitBytes));
            EXPECT_TRUE(answers[0].maxima.empty());
            break;
        case Outcome::abnormal:
            EXPECT_EQ(answers[0].error, std::string(c.file) + ": OpenCASCADE ended abnormally on it (Aborted)");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limited, StepChildMemoryTest,
    ::testing::Values(MemoryCase{"one_request_past_the_limit", "asks_for_16_gib_at_once.step", Outcome::refused},
                      MemoryCase{"small_requests_up_to_the_limit", "allocates_until_refused.step", Outcome::refused},
                      MemoryCase{"crash_at_the_limit", "crashes_once_refused.step", Outcome::refused},
                      MemoryCase{"abort_far_under_the_limit", "aborts.step", Outcome::abnormal},
                      MemoryCase{"answer_within_the_limit", "answers.step", Outcome::answered}),
    [](const auto& named) { return std::string(named.param.name); });

// What the fresh program says of each file, a line each.
std::string ProbeAnswers(const std::vector<std::pair<std::string, std::uint64_t>>& jobs) {
    std::string command = CORVANE_STEP_LIMIT_PROBE;
    for (const auto& [file, allowance] : jobs) command += " '" + file + "' " + std::to_string(allowance);
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return "the probe did not start";
    std::string text;
    char buffer[4096];
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, output)) text.append(buffer, got);
    pclose(output);
    return text;
}

// Each reader may take its allowance beyond the address space it starts with: a model whose
// reading needs more is named, and the reader beside it goes on. The readers run under a fresh
// program, whose children start with a heap as small as the programs' own.
TEST(StepMeasureInChildren, AModelOverItsLimitIsRefusedAndTheOtherRead) {
    corvane::testing::ScratchFolder folder("step-memory");
    const std::string read = folder.file("read.step");
    const std::string refused = folder.file("refused.step");
    corvane::testing::WriteStepBox(read, 0, 0, 0, 2, 3, 4);
    // Reading fifty solids takes some MiB beyond what a reader starts with.
    std::vector<std::array<double, 6>> boxes;
    for (int i = 0; i < 50; ++i) boxes.push_back({3.0 * i, 0, 0, 3.0 * i + 2, 3, 4});
    corvane::testing::WriteStepBoxes(refused, boxes);
    EXPECT_EQ(ProbeAnswers({{refused, std::uint64_t{1} << 20}, {read, kStepReaderBytesMax}}),
              "error: " + refused + ": needs more than 1 MiB to read\nhighest: 4 2\n");
    // With room enough, the same file is read.
    EXPECT_EQ(ProbeAnswers({{refused, kStepReaderBytesMax}}), "highest: 4 149\n");
}

}  // namespace
}  // namespace corvane
