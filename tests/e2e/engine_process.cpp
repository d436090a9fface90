// The end-to-end harness: fork/exec with three pipes, poll-driven reads with
// deadlines, and a temporary working directory per engine.
#include "engine_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Seconds on the monotonic clock, so setting the system time cannot stretch or cut a deadline.
// Only differences between two calls mean anything.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void removeTree(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (d) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string full = path + "/" + name;
            struct stat st;
            // lstat does not follow symbolic links: a link to a directory is unlinked like a file,
            // and the tree it points to stays untouched.
            if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(full);
            else
                unlink(full.c_str());
        }
        closedir(d);
    }
    // rmdir takes only an empty directory, so it comes after the entries are gone.
    rmdir(path.c_str());
}

std::string tempRoot() {
    const char* t = getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

}  // namespace

std::string ExitStatus::describe() const {
    std::ostringstream s;
    switch (kind) {
        case Exited:
            s << "exited with status " << code;
            break;
        case Signaled:
            s << "killed by signal " << signal << " (" << strsignal(signal) << ")";
            break;
        case TimedOut:
            s << "did not exit in time (killed)";
            break;
        case NotStarted:
            s << "not started";
            break;
    }
    return s.str();
}

EngineProcess::EngineProcess(const EngineFiles& files) {
    std::string templ = tempRoot() + "/skarvel-e2e-XXXXXX";
    // mkdtemp replaces the X's in place and needs a writable, null-terminated buffer. If it fails,
    // dir_ stays empty, which start() reports and the destructor checks before removing anything.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) dir_ = buf.data();
    for (const auto& f : files) writeFile(f.first, f.second);
}

EngineProcess::~EngineProcess() {
    closeFd(toEngine_);
    if (running()) {
        // SIGKILL cannot be caught or ignored, so the blocking waitpid after it ends, and the
        // process is reaped rather than left as a zombie.
        kill(pid_, SIGKILL);
        int st;
        waitpid(pid_, &st, 0);
        reaped_ = true;
    }
    closeFd(fromEngine_);
    closeFd(errFromEngine_);
    if (!dir_.empty() && !getenv("SKARVEL_KEEP_E2E_DIRS")) removeTree(dir_);
}

// Takes the descriptor by reference and leaves it at -1. A second close then does nothing, and the
// other methods read a negative value as closed.
void EngineProcess::closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool EngineProcess::start(const std::string& binary) {
    std::string exe = binary;
    if (exe.empty()) {
        const char* env = getenv("SKARVEL_ENGINE");
        if (!env || !*env) {
            failure_ = "SKARVEL_ENGINE is not set";
            return false;
        }
        exe = env;
    }
    if (dir_.empty()) {
        failure_ = "could not create the working directory";
        return false;
    }
    // An engine path relative to the test's directory must survive the chdir.
    if (exe[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) exe = std::string(cwd) + "/" + exe;
    }
    // Index 0 of each pair is the read end and 1 the write end: the engine gets in[0], out[1] and
    // err[1], the harness keeps the other three.
    int in[2], out[2], err[2];
    // Close-on-exec, so an engine never inherits the pipes of another one.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        failure_ = std::string("pipe: ") + strerror(errno);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        failure_ = std::string("fork: ") + strerror(errno);
        return false;
    }
    if (pid == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so 0, 1 and 2 survive execl
        // while the original pipe ends close by themselves.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The engine starts with default signal handling whatever the test runner set.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        // The limit is set in the child, after the fork, so the test process itself stays
        // uncapped.
        if (addressSpaceLimit_ > 0) {
            struct rlimit limit = {rlim_t(addressSpaceLimit_), rlim_t(addressSpaceLimit_)};
            setrlimit(RLIMIT_AS, &limit);
        }
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice. waitExit shows these failures as exit status
        // 126 (no chdir) or 127 (no exec).
        if (chdir(dir_.c_str()) != 0) _exit(126);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop the engine's ends. While it held out[1] or err[1] itself, read would
    // never report end of file, and while it held in[0], writing to a dead engine would give no
    // error.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    toEngine_ = in[1];
    fromEngine_ = out[0];
    errFromEngine_ = err[0];
    // pump reads until a pipe is empty; without O_NONBLOCK its last read would block past the
    // caller's deadline.
    fcntl(fromEngine_, F_SETFL, fcntl(fromEngine_, F_GETFL) | O_NONBLOCK);
    fcntl(errFromEngine_, F_SETFL, fcntl(errFromEngine_, F_GETFL) | O_NONBLOCK);
    // Writing to an engine that died must give an error, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    pid_ = pid;
    reaped_ = false;
    return true;
}

bool EngineProcess::sendRaw(const std::string& bytes) {
    if (toEngine_ < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(toEngine_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the bytes; the loop goes on from the first one not yet
        // written.
        done += size_t(n);
    }
    return true;
}

bool EngineProcess::send(const std::string& line) {
    if (!line.empty() && line.back() == '\n') return sendRaw(line);
    return sendRaw(line + "\n");
}

void EngineProcess::closeInput() {
    closeFd(toEngine_);
}

bool EngineProcess::pump(double seconds) {
    struct pollfd fds[2];
    int n = 0;
    if (fromEngine_ >= 0) fds[n++] = {fromEngine_, POLLIN, 0};
    if (errFromEngine_ >= 0) fds[n++] = {errFromEngine_, POLLIN, 0};
    if (n == 0) return false;
    // Rounds up to at least 1 ms: 0.0004 s gives 1, where plain truncation would give 0 and make
    // the callers spin until their deadline. 0.02 s gives 21.
    int ms = seconds <= 0 ? 0 : int(seconds * 1000) + 1;
    int r = poll(fds, nfds_t(n), ms);
    // A timeout and a failed or interrupted poll both count as still open; the callers check their
    // own deadline and call again.
    if (r <= 0) return true;
    for (int i = 0; i < n; ++i) {
        // Tests for any event, not just POLLIN: a hang-up without data must reach read too, since
        // its result of 0 is what closes the descriptor.
        if (!fds[i].revents) continue;
        // A reference to the member, so that closeFd below resets fromEngine_ or errFromEngine_
        // itself and not a copy.
        int& fd = fds[i].fd == fromEngine_ ? fromEngine_ : errFromEngine_;
        std::string& sink = &fd == &fromEngine_ ? out_ : err_;
        char buf[4096];
        for (;;) {
            ssize_t got = read(fd, buf, sizeof buf);
            if (got > 0) {
                sink.append(buf, size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            closeFd(fd);  // end of file or error
            break;
        }
    }
    return fromEngine_ >= 0 || errFromEngine_ >= 0;
}

bool EngineProcess::waitFor(const std::string& needle, double seconds) {
    double deadline = now() + seconds;
    for (;;) {
        // The search comes before the deadline check, so text already collected matches even with
        // a wait of 0, and so does output that came just before the pipe closed. Each round starts
        // again at the cursor, which finds a needle split over two reads. With "pong 1\npong 2\n"
        // collected, waiting for "pong 1\n" moves the cursor from 0 to 7.
        size_t at = out_.find(needle, cursor_);
        if (at != std::string::npos) {
            cursor_ = at + needle.size();
            return true;
        }
        double left = deadline - now();
        if (left <= 0 || fromEngine_ < 0) return false;
        pump(left);
    }
}

bool EngineProcess::waitForAnywhere(const std::string& needle, double seconds) {
    double deadline = now() + seconds;
    for (;;) {
        if (out_.find(needle) != std::string::npos) return true;
        double left = deadline - now();
        if (left <= 0 || fromEngine_ < 0) return false;
        pump(left);
    }
}

const std::string& EngineProcess::readAll(double seconds) {
    double deadline = now() + seconds;
    // Only standard output ends the loop; standard error is collected along the way.
    while (fromEngine_ >= 0) {
        double left = deadline - now();
        if (left <= 0) break;
        pump(left);
    }
    return out_;
}

void EngineProcess::drain(double seconds) {
    double deadline = now() + seconds;
    for (;;) {
        double left = deadline - now();
        if (left <= 0) break;
        // With both pipes closed pump returns at once, so looping on would burn processor time
        // until the deadline.
        if (!pump(left)) {
            // Nothing left to read: just let the time pass.
            struct timespec ts = {time_t(left), long((left - double(time_t(left))) * 1e9)};
            // The time left is split into whole seconds and nanoseconds: 1.25 s becomes 1 and
            // 250000000.
            nanosleep(&ts, nullptr);
            break;
        }
    }
}

std::vector<std::string> EngineProcess::lines() const {
    std::vector<std::string> result;
    std::istringstream s(out_);
    std::string line;
    while (std::getline(s, line)) result.push_back(line);
    return result;
}

ExitStatus EngineProcess::waitExit(double seconds) {
    // Before a successful start status_ still says NotStarted; after the process was reaped the
    // stored result is returned, so repeated calls agree and waitpid is not called again for a pid
    // that is gone.
    if (pid_ <= 0) return status_;
    if (reaped_) return status_;
    double deadline = now() + seconds;
    for (;;) {
        int st = 0;
        // WNOHANG returns at once while the engine runs, which lets the loop alternate between
        // checking for its end and emptying the pipes.
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            if (WIFEXITED(st)) {
                status_.kind = ExitStatus::Exited;
                status_.code = WEXITSTATUS(st);
            } else if (WIFSIGNALED(st)) {
                status_.kind = ExitStatus::Signaled;
                status_.signal = WTERMSIG(st);
            }
            break;
        }
        double left = deadline - now();
        if (left <= 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            reaped_ = true;
            status_.kind = ExitStatus::TimedOut;
            break;
        }
        // Keep the pipes drained so the engine never blocks on a full pipe.
        pump(left < 0.02 ? left : 0.02);
    }
    // Collect whatever the engine wrote before it ended.
    while (pump(0.05)) {
    }
    return status_;
}

bool EngineProcess::sendSignal(int sig) {
    // Once reaped, the pid may belong to another process, so running() must be checked before
    // kill.
    return running() && kill(pid_, sig) == 0;
}

bool EngineProcess::writeFile(const std::string& name, const std::string& content) const {
    std::ofstream f(path(name), std::ios::binary);
    f << content;
    // A file that could not be opened leaves the stream in a failed state, so this one test covers
    // the opening as well.
    return bool(f);
}

bool EngineProcess::readFile(const std::string& name, std::string* content) const {
    std::ifstream f(path(name), std::ios::binary);
    // On failure the caller's string keeps its old content.
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    *content = s.str();
    return true;
}

std::vector<std::string> EngineProcess::listFiles() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    if (!d) return names;
    // The names come in directory order, which is not sorted, and include subdirectories without
    // entering them.
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    // Advancing by one character, not by the needle's length, is what counts overlaps: "aa" occurs
    // twice in "aaa". An empty needle matches at every position and at the end, so "ab" gives 3.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

std::string runSession(EngineProcess& engine, const std::vector<SessionStep>& steps,
                       double secondsPerStep) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const SessionStep& step = steps[i];
        // An empty text means nothing to send; a step that should send a blank line needs "\n",
        // which send passes on unchanged.
        if (!step.send.empty() && !engine.send(step.send))
            return "step " + std::to_string(i) + ": could not send \"" + step.send + "\"";
        // All steps share the engine's cursor, so the expected texts must appear in the order of
        // the steps.
        if (!step.expect.empty() && !engine.waitFor(step.expect, secondsPerStep))
            return "step " + std::to_string(i) + " (sent \"" + step.send + "\"): expected \"" +
                   step.expect + "\" in:\n" + engine.unread() + "\n--- whole output:\n" +
                   engine.output();
    }
    return "";
}

void startEngineIdle(EngineProcess& engine) {
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for the failure.
    ASSERT_TRUE(engine.start()) << engine.failure();
    ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
}

void quitEngineCleanly(EngineProcess& engine) {
    // The result of send is not checked: if the engine has already ended, waitExit tells how.
    engine.send("quit");
    ExitStatus st = engine.waitExit();
    EXPECT_TRUE(st.exitedWith(0)) << st.describe() << "\n" << engine.output();
}
