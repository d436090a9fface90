// The fuzz harnesses: command lines through the interpreter, text through the
// FEN/EPD reader, text through the SAN reader.
#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "search/search.h"
#include "shell/commands.h"
#include "shell/engine_state.h"

namespace {

// A violated expectation is a finding: stop the way a sanitizer would.
[[noreturn]] void finding(const char* what) {
    fprintf(stderr, "fuzz finding: %s\n", what);
    abort();
}

// Commands left out of the command fuzzing: the benchmark, the perft self-test,
// the EPD runner, the book tools (they search for seconds or read and write
// files named by the input) and protover (a fixed pause). perft and divide run
// only at the depths that finish at once.
bool skipInFuzzing(const char* line) {
    // The command word as the interpreter finds it.
    const std::string word = splitCommandLine(line).word;
    // uci switches the process to the other front end for good, whose go
    // searches at once and waits for input: it has sessions of its own.
    static const char* const skipped[] = {"bench",   "test",     "epdscore", "book",
                                          "upgrade", "protover", "uci"};
    for (const char* name : skipped)
        if (word == name) return true;
    if (word == "perft" || word == "divide") {
        char depth[64];
        if (!commandArgument(line, word.c_str(), 0, ArgKind::Bounded, depth, sizeof depth))
            return false;  // an over-long word reads as depth 0
        int n = parseNumber(depth);
        return n < 0 || n > 2;
    }
    return false;
}

// State a command session starts from: as after start-up, with short
// searches: two plies unless the input asks for one to three (sd is clamped),
// and a low assumed speed that makes the search poll every few dozen nodes,
// so that lines reach it while it runs.
void startSession() {
    setStateDefaults();
    fixedDepth = 2;
    assumedNps = 100;
    clearTables();
}

// sd with a depth of one to three plies, so a search ends within moments.
std::string clampedDepth(const std::string& line) {
    char depth[64];
    commandArgument(line.c_str(), "sd", 0, ArgKind::Plain, depth, sizeof depth);
    int n = parseNumber(depth);
    return "sd " + std::to_string(n < 1 ? 1 : n > 3 ? 3 : n) + "\n";
}

// The session's input as the engine's main loop and its polls take it. While
// a search runs, each poll takes the lines up to the next blank line (several
// lines waiting at once); the next poll goes on after it. Outside a search
// the blank lines are passed over. The end of the lines is the end of input.
struct Session {
    std::vector<std::string> lines;
    size_t next = 0;
    bool pollEnded = false;  // a blank line has ended the current poll's lines
};
Session session;

bool isPause(size_t at) {
    return at < session.lines.size() && session.lines[at] == "\n";
}

int sessionWaiting() {
    if (isPause(session.next)) {
        if (!session.pollEnded) {
            session.pollEnded = true;
            return 0;
        }
        ++session.next;
        session.pollEnded = false;
    }
    // The end of input is reported by the main loop's read only: a search
    // runs to its depth.
    return session.next < session.lines.size() ? 1 : 0;
}

int sessionReadLine(char* buf, int size) {
    while (isPause(session.next)) ++session.next;
    session.pollEnded = false;
    if (session.next >= session.lines.size()) {
        buf[0] = 0;
        return -1;
    }
    const std::string& line = session.lines[session.next++];
    snprintf(buf, size_t(size), "%s", line.c_str());
    return int(strlen(buf));
}

const InputSource sessionSource = {sessionWaiting, sessionReadLine};

std::string textOf(const uint8_t* data, size_t size) {
    // Up to the first NUL: the engine only ever sees C strings.
    std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}

bool hasOneKingEach(const Position& pos) {
    return bitCount(pos.wKing) == 1 && bitCount(pos.bKing) == 1;
}

}  // namespace

void prepareFuzzEngine() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    initMoveTables();
    setStateDefaults();
    if (!allocateTable(1 << 12)) finding("no transposition table");
    clearTables();
}

int fuzzCommandLines(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    startSession();
    // Lines as the input reader hands them out: at most 511 characters with
    // the newline kept when it fits, a longer line in pieces, a NUL ending the
    // text of a line.
    std::string input(reinterpret_cast<const char*>(data), size);
    session = Session{};
    size_t at = 0;
    while (at < input.size() && session.lines.size() < 64) {
        size_t end = input.find('\n', at);
        size_t length = (end == std::string::npos ? input.size() : end + 1) - at;
        if (length > size_t(MAX_LINE_CHARS)) length = MAX_LINE_CHARS;
        std::string piece = input.substr(at, length);
        at += length;
        piece = piece.substr(0, piece.find('\0'));
        if (skipInFuzzing(piece.c_str())) continue;
        const std::string word = splitCommandLine(piece.c_str()).word;
        if (word == "sd") piece = clampedDepth(piece);
        session.lines.push_back(piece);
        // The position text's own sd operation sets the depth too, to
        // anything (sd c6 is depth 0, no limit): the short depth again.
        if (word == "setboard") session.lines.push_back("sd 2\n");
    }
    // The engine's own main loop, with its searches, until quit or the end of
    // the lines (which ends it as quit does).
    setInputSource(&sessionSource);
    mainLoop();
    setInputSource(nullptr);
    if (mainBoard.hashkey != computeHashKey(mainBoard)) finding("game position with a stale key");
    if (inSearch || thinkMode != -1) finding("the engine still counts itself searching");
    return 0;
}

int fuzzReadFen(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    std::string text = textOf(data, size);
    // Exactly the text's bytes on the heap, so a read past its end is caught.
    std::vector<char> exact(text.begin(), text.end());
    exact.push_back(0);
    Position pos;
    pos.gamePly = 0;
    readFen(exact.data(), pos);

    char fen[256];
    writeFen(fen, pos);
    if (strlen(fen) >= sizeof fen) finding("FEN text overflows its buffer");
    displayBoard(pos, 1);
    checkOccupancy(pos);
    if (pos.hashkey != computeHashKey(pos)) finding("hash key differs from a fresh computation");

    // The move machinery is defined on positions a game can reach; set-up
    // positions pass the same gate as setboard and the EPD runner apply.
    dropImpossibleEnPassant(pos);
    if (pos.hashkey != computeHashKey(pos)) finding("hash key stale after the en-passant check");
    if (positionProblem(pos)) return 0;
    if (!hasOneKingEach(pos)) finding("a position without one king each passed the check");
    Move list[MOVE_LIST_SIZE];
    int count = genLegalMoves(pos, list);
    if (count < 0 || count >= MOVE_LIST_SIZE) finding("move count outside the list");
    int savedPly = ply;
    for (int i = 0; i < count; ++i) {
        Position before = pos;
        Move m = list[i];
        // A king capture (the side not to move is in check) is refused and
        // leaves the position as it was; there is nothing to take back.
        if (makeMove(pos, m)) unmakeMove(pos, m);
        if (memcmp(&before, &pos, sizeof pos) != 0) {
            compareBoards(before, pos);
            finding("make and unmake do not restore the position");
        }
        if (m != list[i]) finding("unmake does not restore the move word");
    }
    ply = savedPly;
    searchError = 0;
    endSearch = 1;
    return 0;
}

int fuzzSanMove(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    static const char* const positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
        // promotions with and without capture, both colours
        "1r2k3/P1P5/8/8/8/8/1p1p4/R3K3 w Q -",
        "1r2k3/P1P5/8/8/8/8/1p1p4/R3K3 b - -",
        // en passant on the d-file, knights that need disambiguation
        "rn2k3/8/5n2/2pPp3/8/8/8/1N2K1N1 w - c6",
        // mated: no legal move at all
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -",
    };
    constexpr size_t positionCount = sizeof positions / sizeof positions[0];
    if (size == 0) return 0;
    Position pos;
    pos.gamePly = 0;
    readFen(positions[data[0] % positionCount], pos);
    std::string san = textOf(data + 1, size - 1);
    std::vector<char> exact(san.begin(), san.end());
    exact.push_back(0);

    Position before = pos;
    char out[8];
    memset(out, 0x55, sizeof out);
    parseSanMove(pos, out, exact.data());
    if (memchr(out, 0, sizeof out) == nullptr) finding("SAN result not terminated");
    if (memcmp(&before, &pos, sizeof pos) != 0) finding("SAN reading changed the position");
    if (strcmp(out, "NONE") == 0 || strcmp(out, "MULT") == 0) return 0;
    // Castling is answered without a legality test; anything else must be a
    // legal move of the position.
    if (exact[0] == 'O' || exact[0] == 'o' || exact[0] == '0') return 0;
    Move list[MOVE_LIST_SIZE];
    int count = genLegalMoves(pos, list);
    for (int i = 0; i < count; ++i) {
        char text[6];
        moveToText(text, list[i]);
        if (strcmp(text, out) == 0) return 0;
    }
    finding("SAN reading answered a move that is not legal");
}
