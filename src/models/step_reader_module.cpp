// The STEP reader of a build with OpenCASCADE: the module that reads STEP models is loaded when
// the first one is measured (step_module.h says why), and stays loaded for the run; each file is
// measured in a child process of its own, within an address space limit.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <new>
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

// What the child sends back: "E" and the error, "M" and the maxima's bytes, or kNeedsMore when it
// failed for want of address space.
constexpr std::string_view kNeedsMore = "N";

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

// What a reader child's handlers need to know: set in the child after the fork, never used in the
// parent.
struct ReaderChild {
    std::uint64_t startBytes = 0;      // the address space it started with
    std::uint64_t startPeakBytes = 0;  // the peak it started with: its parent's, inherited
    std::uint64_t limitBytes = 0;      // the address space it may reach
    int answer = -1;
};
ReaderChild readerChild;
volatile std::sig_atomic_t allocationRefused = 0;
// The stack the child's crash handler runs on, since the child's own may be what ran out.
alignas(16) char crashHandlerStack[64 * 1024];

// A size of /proc/self/status (`key` such as "\nVmPeak:") in bytes, 0 when it cannot be read. Only
// open, read, close and string functions, so that a signal handler may call it.
std::uint64_t ProcessStatusBytes(const char* key) {
    char text[4096];
    const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status < 0) return 0;
    std::size_t size = 0;
    while (size < sizeof text - 1) {
        const ssize_t got = read(status, text + size, sizeof text - 1 - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    close(status);
    text[size] = '\0';
    const char* at = strstr(text, key);
    if (at == nullptr) return 0;
    at += strlen(key);
    while (*at == ' ' || *at == '\t') ++at;
    std::uint64_t kibibytes = 0;
    for (; *at >= '0' && *at <= '9'; ++at) kibibytes = kibibytes * 10 + static_cast<std::uint64_t>(*at - '0');
    return kibibytes * 1024;
}

// The child's failure came from want of memory: an allocation was refused, or what it took beyond
// its start came near its allowance.
bool OutOfAddressSpace() {
    if (allocationRefused != 0) return true;
    // The peak is the parent's until the child goes past it; until then its size now stands in.
    const std::uint64_t peakNow = ProcessStatusBytes("\nVmPeak:");
    const std::uint64_t peak = peakNow > readerChild.startPeakBytes ? peakNow : ProcessStatusBytes("\nVmSize:");
    const std::uint64_t start = readerChild.startBytes;
    const std::uint64_t allowance = readerChild.limitBytes > start ? readerChild.limitBytes - start : 0;
    return NearAddressSpaceLimit(peak > start ? peak - start : 0, allowance);
}

void RefuseAllocation() {
    allocationRefused = 1;
    throw std::bad_alloc();
}

// A crash or abort of the child: when it came from want of memory, the parent is told so before the
// child dies of it (the handler is reset on entry, so the signal raised again ends the child).
void OnCrash(int signal) {
    if (OutOfAddressSpace()) (void)!write(readerChild.answer, kNeedsMore.data(), kNeedsMore.size());
    raise(signal);
}

// Holds the child, which started with `startBytes` of address space, to `limitBytes` (or to the
// less it is held to already) and watches for the failures that follow from it.
void LimitAddressSpace(std::uint64_t startBytes, std::uint64_t limitBytes, int answer) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const bool heldToLess = limit.rlim_cur != RLIM_INFINITY && limitBytes >= limit.rlim_cur;
    readerChild = {startBytes, ProcessStatusBytes("\nVmPeak:"),
                   heldToLess ? static_cast<std::uint64_t>(limit.rlim_cur) : limitBytes, answer};
    std::set_new_handler(RefuseAllocation);
    stack_t stack{};
    stack.ss_sp = crashHandlerStack;
    stack.ss_size = sizeof crashHandlerStack;
    sigaltstack(&stack, nullptr);
    struct sigaction onCrash {};
    onCrash.sa_handler = OnCrash;
    onCrash.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&onCrash.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT}) sigaction(signal, &onCrash, nullptr);
    if (heldToLess) return;
    limit.rlim_cur = static_cast<rlim_t>(limitBytes);
    setrlimit(RLIMIT_AS, &limit);
}

// The address space that a child may reach: what it starts with (the parent's, inherited), and
// `allowanceBytes` more for the reading. A program that reserves much address space it does not
// use (one built with the address sanitizer reserves terabytes) still gives its readers room.
std::uint64_t AddressSpaceWithAllowance(std::uint64_t startBytes, std::uint64_t allowanceBytes) {
    const std::uint64_t most = std::numeric_limits<rlim_t>::max() - 1;
    return startBytes >= most || allowanceBytes >= most - startBytes ? most : startBytes + allowanceBytes;
}

// The child: measures, answers and ends without running the parent's exit handlers or flushing
// its buffers. The parent's signal handlers (which remove its temporary files) are not its own.
// The module is already loaded (by the parent), so the limit is set before anything is read: the
// child may take `limitBytes` of address space beyond what it starts with.
[[noreturn]] void RunChild(StepMeasureEntry* measure, int answer, const std::string& path,
                           const std::vector<std::array<double, 3>>& directions, std::uint64_t limitBytes) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::uint64_t startBytes = ProcessStatusBytes("\nVmSize:");
    LimitAddressSpace(startBytes, AddressSpaceWithAllowance(startBytes, limitBytes), answer);
    try {
        StepMaxima measured;
        measure(path, directions, measured);
        if (!measured.error.empty() && OutOfAddressSpace()) _exit(WriteAll(answer, kNeedsMore) ? 0 : 1);
        _exit(WriteAll(answer, Encode(measured)) ? 0 : 1);
    } catch (...) {
        _exit(OutOfAddressSpace() && WriteAll(answer, kNeedsMore) ? 0 : 1);
    }
}

// The address space a child may have: `wanted`, or less when this process is held to less.
std::uint64_t AddressSpaceLimitWithin(std::uint64_t wanted) {
    rlimit own{};
    if (getrlimit(RLIMIT_AS, &own) != 0 || own.rlim_cur == RLIM_INFINITY) return wanted;
    return std::min<std::uint64_t>(wanted, own.rlim_cur);
}

// A child at work on one job: the end of the pipe it answers through, and what came so far.
struct Child {
    std::size_t job = 0;
    pid_t pid = -1;
    int answer = -1;
    std::chrono::steady_clock::time_point deadline;
    std::string bytes;
};

// The child's status once it has ended, and what it used (`usage`).
int WaitFor(pid_t child, rusage& usage) {
    int status = 0;
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return status;
}

std::string NotStarted(const std::string& path, int error) {
    return path + ": not read, no process could be started for it (" + std::strerror(error) + ")";
}

// Starts the child for `job`; an error for the job's file when none can be started.
std::optional<std::string> Start(Child& child, StepMeasureEntry* measure, const StepJob& job,
                                 std::uint64_t limitBytes) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return NotStarted(job.path, errno);
    child.pid = fork();
    if (child.pid == 0) {
        close(pipeEnds[0]);
        RunChild(measure, pipeEnds[1], job.path, job.directions, limitBytes);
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

// The answer of a child that has ended its work, or been stopped: it is waited for either way. A
// child that said it wanted memory, or was killed with its resident memory (which its address space
// holds) near the limit, needs more than the limit.
StepMaxima Conclude(Child& child, Ending ending, const StepJob& job, const StepReaderLimits& limits) {
    close(child.answer);
    rusage usage{};
    if (ending != Ending::Answered) {
        kill(child.pid, SIGKILL);
        WaitFor(child.pid, usage);
        if (ending == Ending::Unread)
            return StepMaxima{{}, job.path + ": OpenCASCADE's answer on it could not be read"};
        return StepMaxima{{},
                          job.path + ": OpenCASCADE took more than " +
                              std::to_string((limits.time.count() + 999) / 1000) + " s over it and was stopped"};
    }
    const int status = WaitFor(child.pid, usage);
    const std::uint64_t residentPeakBytes = static_cast<std::uint64_t>(std::max(usage.ru_maxrss, 0L)) * 1024;
    if (child.bytes == kNeedsMore ||
        (WIFSIGNALED(status) && NearAddressSpaceLimit(residentPeakBytes, limits.addressSpaceBytes))) {
        return StepMaxima{{}, NeedsMoreMemoryError(job.path, limits.addressSpaceBytes), true};
    }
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
                                          const std::vector<StepReaderLimits>& wantedLimits, std::size_t atOnce) {
    std::vector<StepReaderLimits> limits = wantedLimits;
    for (StepReaderLimits& limit : limits) limit.addressSpaceBytes = AddressSpaceLimitWithin(limit.addressSpaceBytes);
    std::vector<StepMaxima> answers(jobs.size());
    std::vector<Child> running;
    std::size_t next = 0;
    char buffer[4096];
    while (next < jobs.size() || !running.empty()) {
        while (running.size() < std::max<std::size_t>(atOnce, 1) && next < jobs.size()) {
            Child child;
            child.job = next++;
            const StepReaderLimits& limit = limits[child.job];
            if (std::optional<std::string> error = Start(child, measure, jobs[child.job], limit.addressSpaceBytes)) {
                answers[child.job].error = *error;
                continue;
            }
            child.deadline = std::chrono::steady_clock::now() + limit.time;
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

std::string NeedsMoreMemoryError(const std::string& path, std::uint64_t limitBytes) {
    return path + ": needs more than " + std::to_string(limitBytes >> 20) + " MiB to read";
}

bool NearAddressSpaceLimit(std::uint64_t peakBytes, std::uint64_t limitBytes) {
    return peakBytes >= limitBytes - limitBytes / 8;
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

StepMeasureEntry* StepModuleEntry(std::string& error) {
    static const LoadedModule module = LoadStepModule();
    error = module.error;
    return module.measure;
}

bool StepModelsSupported() { return true; }

std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs, const StepReadLimits& limits) {
    if (jobs.empty()) return {};
    std::string notLoaded;
    StepMeasureEntry* measure = StepModuleEntry(notLoaded);
    if (!measure) {
        std::vector<StepMaxima> answers;
        for (const StepJob& job : jobs) {
            answers.push_back({{},
                               job.path + ": STEP models cannot be read, the module that reads them did not load (" +
                                   notLoaded + ")"});
        }
        return answers;
    }
    std::vector<StepReaderLimits> readerLimits;
    for (const StepJob& job : jobs) readerLimits.push_back({StepTimeLimit(job.bytes), limits.readerBytes});
    return MeasureInChildren(measure, jobs, readerLimits, limits.atOnce);
}

std::vector<StepMaxima> MeasureStepModels(const std::vector<StepJob>& jobs) {
    if (jobs.empty()) return {};
    return MeasureStepModels(jobs, MachineStepReadLimits());
}

}  // namespace corvane
