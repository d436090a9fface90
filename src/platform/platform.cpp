// POSIX layer: standard input through the engine's own buffer, the input test,
// the pause, the secure random source, clocks and signals.
#include "platform/platform.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

volatile sig_atomic_t terminationRequested = 0;

namespace {

// Bytes read from descriptor 0 but not yet handed out as lines.
char inputBuffer[8192];
int inputStart = 0;
int inputEnd = 0;
bool endOfInput = false;   // nothing more will come from the descriptor
bool readFailed = false;   // the end came from a read error, not from end of file
bool endReported = false;  // readInputLine has returned -1 once

// SIGTERM is blocked except while the engine waits in ppoll, so a request
// that arrives just before a blocking wait still interrupts it.
bool signalsInstalled = false;
sigset_t waitMask;

int heldBytes() {
    return inputEnd - inputStart;
}

// A line can be handed out without waiting: a newline is held, or the held
// text already fills a whole line.
bool lineHeld() {
    int held = heldBytes();
    return held >= MAX_LINE_CHARS ||
           (held > 0 && memchr(inputBuffer + inputStart, '\n', size_t(held)) != nullptr);
}

// Waits for the descriptor (timeoutMs -1: no limit); true when it is readable
// or at its end. A termination request ends the input.
bool waitReadable(int timeoutMs) {
    for (;;) {
        if (terminationRequested) {
            endOfInput = true;
            return false;
        }
        struct pollfd pfd;
        pfd.fd = 0;
        pfd.events = POLLIN;
        pfd.revents = 0;
        struct timespec limit = {timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
        int r = ppoll(&pfd, 1, timeoutMs < 0 ? nullptr : &limit,
                      signalsInstalled ? &waitMask : nullptr);
        if (r > 0) return true;
        if (r == 0) return false;  // nothing within the time
        if (errno == EINTR) continue;
        endOfInput = readFailed = true;
        return false;
    }
}

// One read() into the free part of the buffer; call only when the descriptor
// is readable. False when nothing was added.
bool readOnce() {
    if (inputStart > 0) {
        memmove(inputBuffer, inputBuffer + inputStart, size_t(heldBytes()));
        inputEnd -= inputStart;
        inputStart = 0;
    }
    if (inputEnd >= int(sizeof inputBuffer)) return false;
    for (;;) {
        ssize_t n = read(0, inputBuffer + inputEnd, sizeof inputBuffer - size_t(inputEnd));
        if (n > 0) {
            inputEnd += int(n);
            return true;
        }
        if (n < 0 && errno == EINTR) {
            if (terminationRequested) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n < 0) readFailed = true;
        break;
    }
    endOfInput = true;
    return false;
}

}  // namespace

int readInputLine(char* buf, int size) {
    buf[0] = 0;
    // Wait until a line is held or the input has ended.
    while (!lineHeld() && heldBytes() < size - 1 && !endOfInput) {
        if (waitReadable(-1)) readOnce();
    }
    int held = heldBytes();
    if (held == 0) {
        endReported = true;
        return -1;
    }
    // Up to and including the newline; a longer line is handed out in pieces
    // of size - 1 characters, the rest following as the next line(s).
    const char* text = inputBuffer + inputStart;
    int n = 0;
    while (n < held && n < size - 1) {
        if (text[n++] == '\n') break;
    }
    memcpy(buf, text, size_t(n));
    buf[n] = 0;
    inputStart += n;
    return n;
}

int inputBytesWaiting() {
    if (endReported) return 0;
    if (!lineHeld() && !endOfInput && waitReadable(0)) readOnce();
    if (lineHeld()) return heldBytes();
    // At the end a last line without newline still waits; after it the end
    // itself is reported once, so the reader can react to it.
    if (endOfInput) return heldBytes() > 0 ? heldBytes() : 1;
    return 0;
}

bool inputReadFailed() {
    return readFailed;
}

void sleepMilliseconds(int ms) {
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void* allocateLargeBlock(size_t bytes) {
    // Whole huge pages: the block starts on one and fills its last one.
    const size_t hugePage = size_t(1) << 21;
    if (bytes == 0 || bytes > SIZE_MAX - hugePage) return nullptr;
    const size_t rounded = (bytes + hugePage - 1) & ~(hugePage - 1);
    void* block = aligned_alloc(hugePage, rounded);
    if (!block) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    memset(block, 0, rounded);
    return block;
}

void freeLargeBlock(void* block) {
    free(block);
}

uint32_t secureRandom32() {
    uint32_t value = 0;
    if (getrandom(&value, sizeof value, 0) == ssize_t(sizeof value)) return value;
    FILE* f = fopen("/dev/urandom", "rb");
    if (f) {
        size_t got = fread(&value, sizeof value, 1, f);
        fclose(f);
        if (got == 1) return value;
    }
    // Without a secure source fall back on the clock; the value only names the log.
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return uint32_t(tv.tv_usec) * 2654435761u ^ uint32_t(tv.tv_sec);
}

double wallClockSeconds() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec % 10000000) + double(tv.tv_usec / 1000) / 1000.0;
}

void localDate(int* year, int* month, int* day) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
}

void pacificTimeStamp(char* text26, unsigned short* millis) {
    setenv("TZ", "PST8PDT", 1);
    tzset();
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    struct tm local;
    localtime_r(&seconds, &local);
    char buf[64];
    asctime_r(&local, buf);
    // The calendar text is 24 characters and its line end (longer only past
    // the year 9999): keep those 25.
    memcpy(text26, buf, 25);
    text26[25] = 0;
    *millis = (unsigned short)(tv.tv_usec / 1000);
}

namespace {
void onTerminate(int) {
    terminationRequested = 1;
}
}  // namespace

void installSignalHandlers() {
    // xboard interrupts engines before time and result lines; an engine that
    // does not declare otherwise must simply carry on.
    signal(SIGINT, SIG_IGN);
    // A GUI that closes the engine sends SIGTERM right after quit: only note it,
    // so the orderly shutdown still closes the log.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    // Keep SIGTERM blocked outside the input waits: the waits unblock it
    // atomically, so a request is never missed just before a blocking read.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    signalsInstalled = true;
    // A GUI that went away must not kill the engine mid-write.
    signal(SIGPIPE, SIG_IGN);
}
