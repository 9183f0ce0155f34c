// Runs the real program through pipes: feeds its standard input, collects its standard
// output and error, and never waits for anything without a time limit.
#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "board/board.h"
#include "board/keys.h"
#include "board/notation.h"
#include "rules/lawyer.h"

namespace qorat::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Close-on-exec, so that a program started later never holds another session's pipe open.
void makePipe(int fds[2]) {
    // Without its pipes no session can run, so failure aborts the whole test process.
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
}

}  // namespace

const char* const prompt = "Enter move or command: ";
// The literals join at compile time around the data folder that the build defines.
const char* const noBookMessages = "Can't open " QORAT_DATA_DIR "/book.dat\nCan't open book.dat\nCan't open my book!\n";

namespace {

// Makes larger allocations fail: the sanitizers' allocator is told so, since it reserves
// far more address space than any limit on it would allow; a plain build gets a limit on it.
// Each sanitizer reads its own variable, and keeps what it was given there.
void limitMemory(int megabytes) {
#ifdef QORAT_SANITIZED_PROGRAM
    const std::string limit = "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(megabytes);
    for (const char* variable : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        std::string settings = limit;
        // Settings already in the environment come first and the limit last.
        if (const char* given = std::getenv(variable)) settings = std::string(given) + ":" + settings;
        setenv(variable, settings.c_str(), 1);
    }
#else
    // Shifting by 20 turns megabytes into bytes: 64 gives 67108864, which is both the soft and the
    // hard limit on the address space.
    const rlim_t bytes = static_cast<rlim_t>(megabytes) << 20;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

Session::Session(const std::vector<std::string>& args, const std::string& directory, bool nonBlockingInput,
                 int memoryLimitMegabytes, const std::string& program) {
    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    pid = fork();
    if (pid == 0) {
        // dup2 gives the copies no close-on-exec flag, so descriptors 0, 1 and 2 survive execv
        // while the originals are closed.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (nonBlockingInput) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        if (memoryLimitMegabytes > 0) limitMemory(memoryLimitMegabytes);
        // Exit codes 126 and 127 tell a failed chdir from a failed execv, and the child's status
        // reports them.
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        std::string binary = program;
        argv.push_back(binary.data());
        // execv takes non-const strings, so writable copies are made, and they live until the
        // call.
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes the child's ends; otherwise the output pipes would never report end of
    // file after the program exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    inputFd = in[1];
    // A write never blocks, so that a program that stops reading cannot hold the test.
    fcntl(inputFd, F_SETFL, fcntl(inputFd, F_GETFL) | O_NONBLOCK);
    outputFd = out[0];
    errorFd = err[0];
    // With SIGPIPE ignored, writing to a program that has exited makes write fail instead of
    // ending the test process.
    signal(SIGPIPE, SIG_IGN);
}

Session::~Session() {
    // A status of -1 means finish never reaped the child; after finish, whether it succeeded or
    // timed out, there is nothing left to kill.
    if (pid > 0 && status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    for (int fd : {inputFd, outputFd, errorFd})
        if (fd >= 0) close(fd);
}

bool Session::send(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::size_t sent = 0;
    while (sent < text.size()) {
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the program read no input for " << limit.count() << " ms";
            return false;
        }
        pollfd p{inputFd, POLLOUT, 0};
        // Drain the program's output while writing, so that neither side blocks the other.
        if (poll(&p, 1, 10) <= 0) {
            pump(std::chrono::milliseconds(0));
            continue;
        }
        const ssize_t n = write(inputFd, text.data() + sent, text.size() - sent);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Any other failure, such as a closed pipe, gives false without a test failure.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void Session::sendSignal(int number) { kill(pid, number); }

void Session::closeInput() {
    // Closing the write end gives the program end of file on its standard input.
    if (inputFd >= 0) close(inputFd);
    inputFd = -1;
}

bool Session::pump(std::chrono::milliseconds wait) {
    std::vector<pollfd> fds;
    if (outputFd >= 0) fds.push_back({outputFd, POLLIN, 0});
    if (errorFd >= 0) fds.push_back({errorFd, POLLIN, 0});
    if (fds.empty()) return false;
    // A timeout or failed poll counts as "still open", so callers keep pumping until their own
    // deadline.
    if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) <= 0) return true;
    for (const pollfd& p : fds) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        // Each ready stream is read once per call, up to 64 KiB; a read of zero or an error marks
        // that stream ended.
        const ssize_t n = read(p.fd, buffer, sizeof buffer);
        std::string& target = p.fd == outputFd ? stdoutText : stderrText;
        if (n > 0) {
            target.append(buffer, static_cast<std::size_t>(n));
        } else {
            close(p.fd);
            (p.fd == outputFd ? outputFd : errorFd) = -1;
        }
    }
    return outputFd >= 0 || errorFd >= 0;
}

int occurrences(const std::string& haystack, const std::string& needle) {
    int count = 0;
    // Restarting one past each match counts overlaps: "aa" stands twice in "aaa".
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

bool Session::waitForOutput(const std::string& text, std::chrono::milliseconds limit, int count) {
    const auto deadline = Clock::now() + limit;
    // The count is taken on the filtered output, so lines that tell which evaluation plays never
    // match.
    while (occurrences(out(), text) < count) {
        if (Clock::now() > deadline) return false;
        // The count is checked again because the last read before both streams ended may have
        // brought the text.
        if (!pump(std::chrono::milliseconds(20)) && occurrences(out(), text) < count) return false;
    }
    return true;
}

long Session::residentMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    // Once the child is reaped its status file is gone, so no line matches.
    return -1;
}

bool Session::finish(std::chrono::milliseconds limit) {
    closeInput();
    const auto deadline = Clock::now() + limit;
    // Output is drained until both streams end; a child that blocks on a full pipe would otherwise
    // never exit.
    while (pump(std::chrono::milliseconds(20)))
        if (Clock::now() > deadline) break;
    int raw = 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            // -2 marks a program that was killed for overrunning the limit.
            status = -2;
            return false;
        }
        usleep(10000);
    }
    // A signal death is reported as 128 plus its number: SIGKILL gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

std::string withoutEvaluationNotes(const std::string& text) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // A last line without a newline is handled as well, running to the end of the text.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, next - start);
        const bool note = line.starts_with("info string Evaluation: ") || line.starts_with("# Evaluation: ") ||
                          line.starts_with("Evaluation: ");
        if (!note) kept.append(line);
        start = next;
    }
    return kept;
}

RunResult runProgram(const std::vector<std::string>& args, const std::string& input, const std::string& directory) {
    // With no directory given, the program runs in the scratch folder, where there is no book.
    Session session(args, directory.empty() ? bookFreeDirectory() : directory);
    session.send(input);
    session.finish();
    return {session.out(), session.err(), session.exitStatus()};
}

namespace {

// The process's scratch folder, removed with all it holds when the tests end.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorat-e2e-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, so pattern then holds the real
        // path.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

std::string bookFreeDirectory() {
    // A function-local static is created on the first call and destroyed at exit, so every test
    // shares one folder.
    static const ScratchFolder folder;
    return folder.path;
}

bool legalIn(const std::string& fen, const std::string& text) {
    fillKeyTables(1);
    Board board;
    Lawyer lawyer(board);
    // The lawyer is added as the board's observer before the position is set, so that it follows
    // what setFen does.
    board.addObserver(&lawyer);
    board.setFen(fen);
    Move m = parseMove(text);
    return lawyer.isLegal(m);
}

std::string boardText(const std::string& fen) {
    Board board;
    board.setFen(fen);
    std::ostringstream out;
    // The board's stream output is framed by a newline before and after it.
    out << '\n' << board << '\n';
    return out.str();
}

}  // namespace qorat::testing
