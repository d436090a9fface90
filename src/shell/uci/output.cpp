// The UCI front end's output: protocol lines on standard output, the info
// lines of the search, and with debug on the engine's console texts (kept in
// the log) as info strings.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "moves/moves.h"
#include "platform/platform.h"
#include "search/search.h"
#include "shell/uci/uci_internal.h"

// Every line here is formatted in one fixed buffer, flushed to standard output and copied to the
// log when one is open. Search lines go out through uciSend, console texts through uciInfo, the
// latter only while this flag is on.
bool uciDebug = false;

namespace {

std::string chatterLine;  // a console text waiting for its line end

constexpr int PROTOCOL_LINE_SIZE = 8192;

void sendText(const char* text) {
    fputs(text, stdout);
    // Standard output to a pipe is usually block-buffered; without the flush the interface could
    // wait for a line already written.
    fflush(stdout);
    if (logstream) fputs(text, logstream);
}

void sendFormatted(const char* prefix, const char* format, va_list args) {
    char text[PROTOCOL_LINE_SIZE];
    int n = snprintf(text, sizeof text, "%s", prefix);
    // Text too long for the buffer is cut, but the line end is added afterwards, so even a cut
    // line stays a line of its own.
    vsnprintf(text + n, sizeof text - size_t(n) - 1, format, args);
    std::string line = text;
    line += '\n';
    sendText(line.c_str());
}

}  // namespace

// Text may arrive in fragments: "ab", then "c\n", gives one info string "abc". Blank lines send
// nothing.
void echoConsoleText(const char* text, size_t length) {
    if (!uciDebug) return;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            if (!chatterLine.empty()) uciInfo("%s", chatterLine.c_str());
            chatterLine.clear();
        } else if (text[i] != '\r') {
            chatterLine += text[i];
        }
    }
}

void uciSend(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sendFormatted("", format, args);
    va_end(args);
}

void uciInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sendFormatted("info string ", format, args);
    va_end(args);
}

void sendInfoLine(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line,
                  int deepestPly, int multiPv) {
    char scoreText[32];
    // Scores strictly beyond the bound on either side become moves to mate, negative when being
    // mated.
    if (score > MATE_BOUND || score < -MATE_BOUND) {
        snprintf(scoreText, sizeof scoreText, "mate %d", mateInMoves(score));
    } else {
        snprintf(scoreText, sizeof scoreText, "cp %d", score);
    }
    const int64_t millis = int64_t(elapsed * 1000);
    // 50000 nodes in 0.25 s are 250 ms and give 200000; under one millisecond the rate is 0, which
    // avoids dividing by zero.
    const uint64_t nps = millis > 0 ? nodeCount * 1000 / uint64_t(millis) : 0;
    std::string pv;
    char move[6];
    for (int i = 0; i < line.count; ++i) {
        moveToText(move, line.moves[i]);
        pv += ' ';
        pv += move;
    }
    char rank[24] = "";
    if (multiPv > 0) snprintf(rank, sizeof rank, " multipv %d", multiPv);
    char reached[24] = "";
    if (deepestPly > 0) snprintf(reached, sizeof reached, " seldepth %d", deepestPly);
    uciSend("info depth %d%s score %s nodes %" PRIu64 " nps %" PRIu64 " time %" PRId64
            "%s hashfull %d%s%s",
            depth, rank, scoreText, nodeCount, nps, millis, reached, tableUsePerMille(),
            pv.empty() ? "" : " pv", pv.c_str());
}
