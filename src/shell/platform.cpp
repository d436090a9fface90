// POSIX layer: standard input through the engine's own buffer, the input test,
// the pause, the secure random source, clocks and signals.
#include "shell/platform.h"

#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

volatile int terminationRequested = 0;

namespace {

// Bytes read from descriptor 0 but not yet handed out as lines.
char inputBuffer[8192];
int inputStart = 0;
int inputEnd = 0;
bool endOfInput = false;

// Refills the buffer with one read() call; false at end of input or on error.
bool fillInput() {
    if (endOfInput) return false;
    if (inputStart > 0) {
        memmove(inputBuffer, inputBuffer + inputStart, size_t(inputEnd - inputStart));
        inputEnd -= inputStart;
        inputStart = 0;
    }
    if (inputEnd >= int(sizeof inputBuffer)) return true;  // full: a line is there to take
    for (;;) {
        ssize_t n = read(0, inputBuffer + inputEnd, sizeof inputBuffer - size_t(inputEnd));
        if (n > 0) {
            inputEnd += int(n);
            return true;
        }
        // An interrupted read goes on, unless a termination request ends the input.
        if (n < 0 && errno == EINTR && !terminationRequested) continue;
        endOfInput = true;
        return false;
    }
}

}  // namespace

int readInputLine(char* buf, int size) {
    buf[0] = 0;
    int stored = 0;
    for (;;) {
        // Take characters from the buffer up to and including a newline.
        while (inputStart < inputEnd) {
            char c = inputBuffer[inputStart];
            if (stored < size - 1) {
                buf[stored++] = c;
                ++inputStart;
                if (c == '\n') {
                    buf[stored] = 0;
                    return stored;
                }
            } else {
                // The line is longer than the buffer: hand out what fits; the
                // rest follows as the next line, as a stream reader would do.
                buf[stored] = 0;
                return stored;
            }
        }
        if (!fillInput()) {
            buf[stored] = 0;
            // A last line without a newline still counts as a line.
            return stored > 0 ? stored : -1;
        }
    }
}

int inputBytesWaiting() {
    int held = inputEnd - inputStart;
    if (held > 0) return held;
    if (endOfInput) return 0;
    struct pollfd pfd;
    pfd.fd = 0;
    pfd.events = POLLIN;
    pfd.revents = 0;
    int r = poll(&pfd, 1, 0);
    if (r > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR))) return 1;
    return 0;
}

bool inputClosed() { return endOfInput && inputStart >= inputEnd; }

void sleepMilliseconds(int ms) {
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint32_t secureRandom32() {
    uint32_t value = 0;
    FILE* f = fopen("/dev/urandom", "rb");
    if (f) {
        if (fread(&value, sizeof value, 1, f) != 1) value = 0;
        fclose(f);
    }
    if (value == 0) {
        // Without the device fall back on the clock; the value only names the log.
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        value = uint32_t(tv.tv_usec) * 2654435761u ^ uint32_t(tv.tv_sec);
    }
    return value;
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
    strncpy(text26, buf, 25);
    text26[25] = 0;
    *millis = (unsigned short)(tv.tv_usec / 1000);
}

namespace {
void onTerminate(int) { terminationRequested = 1; }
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
    // A GUI that went away must not kill the engine mid-write.
    signal(SIGPIPE, SIG_IGN);
}
