// End-to-end harness: runs the real engine binary in a fresh temporary working
// directory, talks to it over pipes and tells a crash from a hang.
//
//   EngineProcess engine;                      // empty temp dir
//   EngineProcess engine(EngineFiles{{"Skarvel.rc", "hash 1\n"}});  // files first
//   ASSERT_TRUE(engine.start()) << engine.failure();
//   engine.send("ping 7");
//   EXPECT_TRUE(engine.waitFor("pong 7\n")) << engine.output();
//   engine.send("quit");
//   ExitStatus st = engine.waitExit();
//   EXPECT_TRUE(st.exitedWith(0)) << st.describe();
//
// The engine binary comes from the environment variable SKARVEL_ENGINE (set by
// CTest for each build of the engine).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct ExitStatus {
    enum Kind { Exited, Signaled, TimedOut, NotStarted };
    Kind kind = NotStarted;
    int code = -1;   // exit status when kind is Exited
    int signal = 0;  // signal number when kind is Signaled
    bool exitedWith(int status) const { return kind == Exited && code == status; }
    bool crashed() const { return kind == Signaled || (kind == Exited && code != 0); }
    std::string describe() const;
};

// Files for the working directory: name relative to it -> content.
using EngineFiles = std::map<std::string, std::string>;

class EngineProcess {
   public:
    // Creates the working directory and writes the given files into it (name
    // relative to the directory -> content). The engine is not started yet.
    explicit EngineProcess(const EngineFiles& files = {});
    ~EngineProcess();  // kills a still running engine and removes the directory
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Starts the binary named by SKARVEL_ENGINE, or the given one. False on
    // failure, with the reason in failure().
    bool start(const std::string& binary = "");
    // Caps the engine's address space (bytes, applied before it starts), to
    // make a large allocation fail on purpose. 0 = no cap.
    void limitAddressSpace(size_t bytes) { addressSpaceLimit_ = bytes; }
    const std::string& failure() const { return failure_; }

    // Sends one line; a newline is added when the text has none.
    bool send(const std::string& line);
    // Sends the bytes exactly as given (partial lines, garbage, no newline).
    bool sendRaw(const std::string& bytes);
    // Closes the engine's standard input (end of input).
    void closeInput();
    bool inputOpen() const { return toEngine_ >= 0; }

    // Waits until the output after the cursor contains needle; on success the
    // cursor moves past the match, so the next wait looks at later output only.
    // On timeout (or when the engine closed its output) returns false.
    bool waitFor(const std::string& needle, double seconds = 10.0);
    // Like waitFor, but searches the whole output (ignores the cursor).
    bool waitForAnywhere(const std::string& needle, double seconds = 10.0);
    // Reads until the engine closes its output (normally: it exits) or the
    // deadline passes; returns everything read so far.
    const std::string& readAll(double seconds = 10.0);
    // Collects output for the given time (no expectation): useful to check
    // that something does NOT appear.
    void drain(double seconds);

    // Everything the engine wrote on standard output / standard error so far.
    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }
    // Output after the cursor, and where the cursor stands.
    std::string unread() const { return out_.substr(cursor_); }
    size_t cursor() const { return cursor_; }
    // Output lines (without their line ends).
    std::vector<std::string> lines() const;

    // Waits for the process to end; on timeout kills it (SIGKILL) and reports
    // TimedOut. Standard input is left as it is (close it first to test end of
    // input, or send quit).
    ExitStatus waitExit(double seconds = 10.0);
    bool running() const { return pid_ > 0 && !reaped_; }
    pid_t pid() const { return pid_; }
    bool sendSignal(int sig);

    // The working directory and its files.
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    bool writeFile(const std::string& name, const std::string& content) const;
    bool readFile(const std::string& name, std::string* content) const;
    std::vector<std::string> listFiles() const;

   private:
    // Reads what is ready on the output pipes, waiting at most the given time.
    // Returns false once both pipes are closed.
    bool pump(double seconds);
    void closeFd(int& fd);

    std::string dir_;
    std::string failure_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus status_;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    int errFromEngine_ = -1;
    std::string out_;
    std::string err_;
    size_t cursor_ = 0;
    size_t addressSpaceLimit_ = 0;
};

// A scripted exchange: each step sends a line (none when empty) and then
// waits for the expected text (none when empty). Returns "" when every step
// succeeded, else a description of the first step that failed with the output.
struct SessionStep {
    std::string send;
    std::string expect;
};
std::string runSession(EngineProcess& engine, const std::vector<SessionStep>& steps,
                       double secondsPerStep = 10.0);

// How often needle occurs in text (overlapping occurrences count).
size_t countOf(const std::string& text, const std::string& needle);

// The lines every clean shutdown ends with.
inline const char* const CLOSING_LINES =
    "#Exited loop.\n"
    "#Book closed.\n"
    "#closed trantable.\n"
    "#closed logstream. bye!\n";

// Starts the engine and waits until its start-up lines are out (the engine is
// then idle in force mode). Fails the running test when it does not start.
void startEngineIdle(EngineProcess& engine);
// Sends quit and expects the engine to end with exit status 0.
void quitEngineCleanly(EngineProcess& engine);
