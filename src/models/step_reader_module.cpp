// The STEP reader of a build with OpenCASCADE: the module that reads STEP models is loaded when
// the first one is measured (step_module.h says why), and stays loaded for the run; each file is
// measured in a child process of its own.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "models/step_module.h"
#include "models/step_reader.h"

namespace corvane {
namespace {

// The module of this program, or why it could not be loaded: looked for once per run.
struct LoadedModule {
    StepMeasureEntry* measure = nullptr;
    std::string error;
};

LoadedModule LoadStepModule() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {nullptr, "the program's own place is unknown (" + failed.message() + ")"};
    const std::filesystem::path module =
        StepModulePath(program, CORVANE_BUILD_TREE, CORVANE_STEP_MODULE_BUILT, CORVANE_STEP_MODULE_FROM_PROGRAM);
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, dlerror()};
    auto* measure = reinterpret_cast<StepMeasureEntry*>(dlsym(handle, kStepMeasureEntryName));
    if (!measure) return {nullptr, module.string() + ": " + kStepMeasureEntryName + " is missing"};
    return {measure, {}};
}

// What the child sends back: "E" and the error, or "M" and the maxima's bytes.
std::string Encode(const StepMaxima& measured) {
    if (!measured.error.empty()) return "E" + measured.error;
    std::string bytes = "M";
    bytes.append(reinterpret_cast<const char*>(measured.maxima.data()), measured.maxima.size() * sizeof(double));
    return bytes;
}

std::optional<StepMaxima> Decode(std::string_view bytes, std::size_t directions) {
    if (bytes.starts_with('E') && bytes.size() > 1) return StepMaxima{{}, std::string(bytes.substr(1))};
    if (!bytes.starts_with('M') || bytes.size() != 1 + directions * sizeof(double)) return std::nullopt;
    StepMaxima measured;
    measured.maxima.resize(directions);
    std::memcpy(measured.maxima.data(), bytes.data() + 1, directions * sizeof(double));
    return measured;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The child: measures, answers and ends without running the parent's exit handlers or flushing
// its buffers. The parent's signal handlers (which remove its temporary files) are not its own.
[[noreturn]] void RunChild(StepMeasureEntry* measure, int answer, const std::string& path,
                           const std::vector<std::array<double, 3>>& directions) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    StepMaxima measured;
    measure(path, directions, measured);
    _exit(WriteAll(answer, Encode(measured)) ? 0 : 1);
}

// A child at work on one job: the end of the pipe it answers through, and what came so far.
struct Child {
    std::size_t job = 0;
    pid_t pid = -1;
    int answer = -1;
    std::chrono::steady_clock::time_point deadline;
    std::string bytes;
};

int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string NotStarted(const std::string& path, int error) {
    return path + ": not read, no process could be started for it (" + std::strerror(error) + ")";
}

// Starts the child for `job`; an error for the job's file when none can be started.
std::optional<std::string> Start(Child& child, StepMeasureEntry* measure, const StepJob& job) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return NotStarted(job.path, errno);
    child.pid = fork();
    if (child.pid == 0) {
        close(pipeEnds[0]);
        RunChild(measure, pipeEnds[1], job.path, job.directions);
    }
    const int forkError = errno;
    close(pipeEnds[1]);
    if (child.pid < 0) {
        close(pipeEnds[0]);
        return NotStarted(job.path, forkError);
    }
    child.answer = pipeEnds[0];
    return std::nullopt;
}

enum class Ending { Answered, Late, Unread };

// The answer of a child that has ended its work, or been stopped: it is waited for either way.
StepMaxima Conclude(Child& child, Ending ending, const StepJob& job, std::chrono::milliseconds limit) {
    close(child.answer);
    if (ending != Ending::Answered) {
        kill(child.pid, SIGKILL);
        WaitFor(child.pid);
        if (ending == Ending::Unread)
            return StepMaxima{{}, job.path + ": OpenCASCADE's answer on it could not be read"};
        return StepMaxima{{},
                          job.path + ": OpenCASCADE took more than " + std::to_string((limit.count() + 999) / 1000) +
                              " s over it and was stopped"};
    }
    const int status = WaitFor(child.pid);
    if (WIFSIGNALED(status)) {
        return StepMaxima{{}, job.path + ": OpenCASCADE ended abnormally on it (" + strsignal(WTERMSIG(status)) + ")"};
    }
    std::optional<StepMaxima> measured = Decode(child.bytes, job.directions.size());
    if (!measured || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return StepMaxima{{}, job.path + ": OpenCASCADE ended on it without an answer"};
    }
    return *measured;
}

}  // namespace

std::vector<StepMaxima> MeasureInChildren(StepMeasureEntry* measure, const std::vector<StepJob>& jobs,
                                          const std::vector<std::chrono::milliseconds>& limits, std::size_t atOnce) {
    std::vector<StepMaxima> answers(jobs.size());
    std::vector<Child> running;
    std::size_t next = 0;
    char buffer[4096];
    while (next < jobs.size() || !running.empty()) {
        while (running.size() < std::max<std::size_t>(atOnce, 1) && next < jobs.size()) {
            Child child;
            child.job = next++;
            if (std::optional<std::string> error = Start(child, measure, jobs[child.job])) {
                answers[child.job].error = *error;
                continue;
            }
            child.deadline = std::chrono::steady_clock::now() + limits[child.job];
            running.push_back(std::move(child));
        }
        if (running.empty()) continue;

        std::vector<pollfd> waits;
        auto first = running.front().deadline;
        for (const Child& child : running) {
            waits.push_back({child.answer, POLLIN, 0});
            first = std::min(first, child.deadline);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
        const int ready =
            poll(waits.data(), waits.size(), static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000)));
        const bool waitFailed = ready < 0 && errno != EINTR;
        const auto now = std::chrono::steady_clock::now();

        for (std::size_t i = running.size(); i-- > 0;) {
            Child& child = running[i];
            std::optional<Ending> ending;
            if (waitFailed) {
                ending = Ending::Unread;
            } else if (ready > 0 && waits[i].revents != 0) {
                const ssize_t got = read(child.answer, buffer, sizeof buffer);
                if (got > 0) child.bytes.append(buffer, static_cast<std::size_t>(got));
                if (got == 0) ending = Ending::Answered;
                if (got < 0 && errno != EINTR) ending = Ending::Unread;
            }
            if (!ending && now >= child.deadline) ending = Ending::Late;
            if (!ending) continue;
            answers[child.job] = Conclude(child, *ending, jobs[child.job], limits[child.job]);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return answers;
}

std::chrono::milliseconds StepTimeLimit(std::uintmax_t bytes) {
    return std::chrono::seconds(30) + std::chrono::milliseconds(bytes * 2000 / (1024 * 1024));
}

std::filesystem::path StepModulePath(const std::filesystem::path& program, const std::filesystem::path& buildTree,
                                     const std::filesystem::path& builtModule,
                                     const std::filesystem::path& fromProgram) {
    const std::filesystem::path where = program.lexically_normal();
    const std::filesystem::path inTree = where.lexically_relative(buildTree.lexically_normal());
    if (!inTree.empty() && inTree != "." && *inTree.begin() != "..") return builtModule;
    return (where.parent_path() / fromProgram).lexically_normal();
}

bool StepModelsSupported() { return true; }

std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs) {
    if (jobs.empty()) return {};
    static const LoadedModule module = LoadStepModule();
    if (!module.measure) {
        std::vector<StepMaxima> answers;
        for (const StepJob& job : jobs) {
            answers.push_back({{},
                               job.path + ": STEP models cannot be read, the module that reads them did not load (" +
                                   module.error + ")"});
        }
        return answers;
    }
    std::vector<std::chrono::milliseconds> limits;
    for (const StepJob& job : jobs) limits.push_back(StepTimeLimit(job.bytes));
    // One reading of a large file can take hundreds of MB: a machine of many processors still
    // reads at most 8 at a time.
    const std::size_t atOnce = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return MeasureInChildren(module.measure, jobs, limits, atOnce);
}

}  // namespace corvane
