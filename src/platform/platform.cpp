// POSIX layer: standard input through the engine's own buffer, the input test,
// the pause, the secure random source, clocks and signals.
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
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
// The head of an overlong line was refused; its rest is dropped on arrival.
bool droppingLine = false;
// Overlong lines are handed out in pieces instead of being refused.
bool longLinesInPieces = false;

// A termination request is noted whenever it comes, so that a long count or
// tool run can see it; only around the input wait is SIGTERM blocked, and
// ppoll unblocks it again atomically, so a request that arrives just before
// a blocking wait still interrupts it.
bool signalsInstalled = false;
sigset_t terminationOnly;
sigset_t waitMask;

int heldBytes() {
    return inputEnd - inputStart;
}

// Drops the rest of a refused overlong line as it arrives: everything up to
// and including its line end.
void dropRefusedRest() {
    if (!droppingLine || heldBytes() == 0) return;
    const char* text = inputBuffer + inputStart;
    const void* end = memchr(text, '\n', size_t(heldBytes()));
    if (!end) {
        inputStart = inputEnd;
        return;
    }
    inputStart += int(static_cast<const char*>(end) - text) + 1;
    droppingLine = false;
}

// A line can be handed out without waiting: a newline is held, or the held
// text is already longer than a line may be (the line is then refused).
bool lineHeld() {
    dropRefusedRest();
    int held = heldBytes();
    return held > MAX_LINE_CHARS ||
           (held > 0 && memchr(inputBuffer + inputStart, '\n', size_t(held)) != nullptr);
}

// Waits for the descriptor (timeoutMs -1: no limit); true when it is readable
// or at its end. A termination request ends the input.
bool waitReadableBlocked(int timeoutMs) {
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

bool waitReadable(int timeoutMs) {
    if (!signalsInstalled) return waitReadableBlocked(timeoutMs);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &terminationOnly, &previous);
    const bool readable = waitReadableBlocked(timeoutMs);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return readable;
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
    const int limit = size - 1;
    // Wait until a line is held (or known to be too long) or the input has ended.
    while (!lineHeld() && heldBytes() <= limit && !endOfInput) {
        if (waitReadable(-1)) readOnce();
    }
    int held = heldBytes();
    if (held == 0) {
        endReported = true;
        return -1;
    }
    const char* text = inputBuffer + inputStart;
    const char* end = static_cast<const char*>(memchr(text, '\n', size_t(held)));
    const int chars = end ? int(end - text) : held;  // the line end not counted
    const bool tooLong = chars > limit;
    if (longLinesInPieces && chars >= limit) {
        // A piece holds exactly limit characters and never the line end,
        // which comes with the last piece (alone, when nothing else is left).
        for (int i = 0; i < limit; ++i) buf[i] = text[i] == 0 ? ' ' : text[i];
        buf[limit] = 0;
        inputStart += limit;
        return limit;
    }
    // The line end is kept when it fits.
    const int n = tooLong ? limit : end && chars < limit ? chars + 1 : chars;
    for (int i = 0; i < n; ++i) {
        // A NUL byte reads as a blank, so it cannot hide the words after it.
        buf[i] = text[i] == 0 ? ' ' : text[i];
    }
    buf[n] = 0;
    inputStart += end ? chars + 1 : chars;
    if (!tooLong) return n;
    // Refused whole: a cut line would carry out a command nobody sent. What
    // is held of it is gone now, the rest goes as it arrives.
    droppingLine = end == nullptr && !endOfInput;
    return 0;
}

void handOutLongLinesInPieces() {
    longLinesInPieces = true;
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

namespace {

constexpr const char* NOT_REGULAR = "not a regular file";

// Opens with O_NONBLOCK, so that a named pipe without a writer or reader
// never holds the engine at its open, then asks the open file what it is.
int openWithoutWaiting(const char* name, int flags, const char** why) {
    const int fd = open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        *why = strerror(errno);
        close(fd);
        return -1;
    }
    const bool reads = (flags & O_ACCMODE) == O_RDONLY;
    // A reader must find a regular file: a pipe or a device may never end and
    // has no offsets. A writer may also write a device (a full disk to try a
    // run on, a bin for its output), never a pipe that waits for a reader.
    const char* refused = S_ISDIR(info.st_mode)                              ? strerror(EISDIR)
                          : reads && !S_ISREG(info.st_mode)                  ? NOT_REGULAR
                          : S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? NOT_REGULAR
                                                                             : nullptr;
    if (refused) {
        *why = refused;
        close(fd);
        return -1;
    }
    // From here on reads and writes wait as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* streamOf(int fd, const char* mode, const char** why) {
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file) {
        *why = strerror(errno);
        close(fd);
    }
    return file;
}

}  // namespace

FILE* openInputFile(const char* name, const char** why) {
    // Nothing named by a directory, a pipe or a device is opened for its
    // bytes: a pipe would hold the engine before the first of them.
    struct stat info;
    if (stat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? strerror(EISDIR) : NOT_REGULAR;
        return nullptr;
    }
    return streamOf(openWithoutWaiting(name, O_RDONLY, why), "rb", why);
}

FILE* createOutputFile(const char* name, const char** why) {
    struct stat info;
    if (stat(name, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        *why = NOT_REGULAR;
        return nullptr;
    }
    return streamOf(openWithoutWaiting(name, O_WRONLY | O_CREAT | O_TRUNC, why), "w", why);
}

bool isDirectory(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t regularFileSize(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return int64_t(info.st_size);
}

static_assert(sizeof(off_t) == 8, "file offsets of 64 bits in both builds");

bool seekFile(FILE* file, int64_t offset) {
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
}

int closeOutputFile(FILE* file) {
    // A failed write leaves the stream's error mark; fflush tries the rest
    // again and sets errno for it.
    errno = 0;
    const bool failed = fflush(file) != 0 || ferror(file);
    int error = errno;
    if (fclose(file) != 0 && !failed) return errno != 0 ? errno : EIO;
    if (failed) return error != 0 ? error : EIO;
    return 0;
}

bool inputEndReached() {
    return endOfInput && heldBytes() == 0;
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

namespace {

constexpr size_t HUGE_PAGE = size_t(1) << 21;

// Whole huge pages: a block fills its last one. 0 when the size cannot be had.
size_t blockLength(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - HUGE_PAGE) return 0;
    return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
}

}  // namespace

void* allocateLargeBlock(size_t bytes) {
    const size_t length = blockLength(bytes);
    if (length == 0) return nullptr;
    // Fresh anonymous pages read as zero and cost nothing until they are first
    // touched. The block starts on a huge page: one more is mapped and the
    // spare ends are given back.
    void* block = MAP_FAILED;
    if (length <= SIZE_MAX - HUGE_PAGE) {
        void* area = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area != MAP_FAILED) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(area);
            const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
            if (aligned > start) munmap(area, aligned - start);
            const uintptr_t end = aligned + length, areaEnd = start + length + HUGE_PAGE;
            if (areaEnd > end) munmap(reinterpret_cast<void*>(end), areaEnd - end);
            block = reinterpret_cast<void*>(aligned);
        }
    }
    if (block == MAP_FAILED) {
        // The extra huge page may not fit the address space where the block does.
        block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return nullptr;
    }
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void freeLargeBlock(void* block, size_t bytes) {
    if (block) munmap(block, blockLength(bytes));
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
    // A GUI that closes the engine sends SIGTERM right after quit, a user or a
    // script sends it to stop a long run: only note it, so the orderly
    // shutdown still writes out what the run has and closes the log. Writes
    // to a pipe that the signal interrupts go on where they were.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onTerminate;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    // The input wait blocks SIGTERM while it tests for an earlier request and
    // lets ppoll unblock it: a request is never missed just before a blocking
    // read. Outside that wait it is never blocked, whatever the engine was
    // started with.
    sigemptyset(&terminationOnly);
    sigaddset(&terminationOnly, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &terminationOnly, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    signalsInstalled = true;
    // A GUI that went away must not kill the engine mid-write.
    signal(SIGPIPE, SIG_IGN);
}
