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

// The child's answer: complete once the child has closed its end; not when `limit` passed first
// (or the waiting failed).
struct Answer {
    bool complete = false;
    bool late = false;
    std::string bytes;
};

Answer ReadAnswer(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Answer answer;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            answer.late = true;
            return answer;
        }
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) return answer;
        if (ready <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return answer;
        if (got == 0) {
            answer.complete = true;
            return answer;
        }
        answer.bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

StepMaxima MeasureInChild(StepMeasureEntry* measure, const std::string& path,
                          const std::vector<std::array<double, 3>>& directions, std::chrono::milliseconds limit) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return StepMaxima{{}, path + ": not read, no process could be started for it (" + std::strerror(errno) + ")"};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        RunChild(measure, pipeEnds[1], path, directions);
    }
    const int forkError = errno;
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return StepMaxima{{},
                          path + ": not read, no process could be started for it (" + std::strerror(forkError) + ")"};
    }
    const Answer answer = ReadAnswer(pipeEnds[0], limit);
    close(pipeEnds[0]);
    if (!answer.complete) {
        kill(child, SIGKILL);
        WaitFor(child);
        if (!answer.late) return StepMaxima{{}, path + ": OpenCASCADE's answer on it could not be read"};
        return StepMaxima{{},
                          path + ": OpenCASCADE took more than " + std::to_string((limit.count() + 999) / 1000) +
                              " s over it and was stopped"};
    }
    const int status = WaitFor(child);
    if (WIFSIGNALED(status)) {
        return StepMaxima{{}, path + ": OpenCASCADE ended abnormally on it (" + strsignal(WTERMSIG(status)) + ")"};
    }
    std::optional<StepMaxima> measured = Decode(answer.bytes, directions.size());
    if (!measured || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return StepMaxima{{}, path + ": OpenCASCADE ended on it without an answer"};
    }
    return *measured;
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

StepMaxima MeasureStepModel(const std::string& path, const std::vector<std::array<double, 3>>& directions) {
    static const LoadedModule module = LoadStepModule();
    if (!module.measure) {
        return StepMaxima{
            {}, path + ": STEP models cannot be read, the module that reads them did not load (" + module.error + ")"};
    }
    std::error_code sizeError;
    const std::uintmax_t bytes = std::filesystem::file_size(path, sizeError);
    return MeasureInChild(module.measure, path, directions, StepTimeLimit(sizeError ? 0 : bytes));
}

}  // namespace corvane
