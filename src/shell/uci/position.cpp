// position startpos|fen FEN [moves ...]: the game the next go searches, built
// from its start with the game's own move routine, so that repetitions and
// the book see the moves played.
#include <cctype>
#include <cstring>

#include "moves/moves.h"
#include "shell/uci/uci_internal.h"

namespace {

constexpr int64_t MOST_HALF_MOVES = 1000;  // a larger half-move clock counts as this

// Why the FEN's fields after the board are no position (nullptr when they are
// well formed): the side to move, castling rights, an en-passant square and,
// when given, the two move counters. The board field is the reader's to judge.
const char* fenFieldProblem(const Words& fields) {
    if (fields.size() < 2 || fields.size() > 6) return "it needs two to six fields";
    if (fields[1] != "w" && fields[1] != "b") return "the side to move is not w or b";
    if (fields.size() > 2 && fields[2] != "-" &&
        fields[2].find_first_not_of("KQkq") != std::string::npos)
        return "castling rights other than KQkq or -";
    if (fields.size() > 3 && fields[3] != "-" &&
        !(fields[3].size() == 2 && fields[3][0] >= 'a' && fields[3][0] <= 'h' &&
          (fields[3][1] == '3' || fields[3][1] == '6')))
        return "an en-passant square other than a file and rank 3 or 6";
    int64_t counter = 0;
    for (size_t i = 4; i < fields.size(); ++i)
        if (!readCount(fields[i], &counter)) return "a move counter that is no number";
    return nullptr;
}

std::string joined(const Words& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

void setPosition(const Words& words) {
    size_t at = 1;
    std::string fen;
    bool fromStart = false;
    int64_t halfMoveClock = 0;
    if (words.size() > 1 && words[1] == "startpos") {
        fen = START_FEN;
        fromStart = true;
        at = 2;
    } else if (words.size() > 1 && words[1] == "fen") {
        Words fields;
        for (at = 2; at < words.size() && words[at] != "moves"; ++at) fields.push_back(words[at]);
        if (const char* problem = fenFieldProblem(fields)) {
            uciInfo("illegal FEN (%s): '%s'; the position is unchanged", problem,
                    joined(fields).c_str());
            return;
        }
        // The half-move clock counts towards the fifty-move rule; the move
        // number plays no part (the game record starts here).
        if (fields.size() > 4) readCount(fields[4], &halfMoveClock);
        if (fields.size() > 4) fields.resize(4);
        fen = joined(fields);
    } else {
        uciInfo("position needs startpos or fen; the position is unchanged");
        return;
    }
    if (at < words.size() && words[at] != "moves") {
        uciInfo("position: '%s' where moves should stand; the rest is ignored", words[at].c_str());
        at = words.size();
    }

    Position setUp{};
    FenFaults faults;
    const char* problem = readSetUpPosition(fen.c_str(), setUp, faults);
    if (problem) {
        uciInfo("illegal position (%s): '%s'; the position is unchanged", problem, fen.c_str());
        return;
    }

    // A new game record: the book follows the moves from the start position
    // only, and no earlier game's positions count as repetitions.
    for (MoveRecord& record : moveHistory) record = MoveRecord{0, 0, 0};
    mainBoard = setUp;
    mainBoard.gamePly = fromStart ? 0 : mainBoard.onMove == 1 ? 3 : 2;
    strcpy(gameRecord, fromStart ? "" : "8");
    // A clock past the rule's hundred plies counts as it (the last capture
    // or pawn move before the game record starts is never looked at).
    lastIrreversible =
        mainBoard.gamePly - int(halfMoveClock < MOST_HALF_MOVES ? halfMoveClock : MOST_HALF_MOVES);
    gameStartPly = mainBoard.gamePly;
    for (++at; at < words.size(); ++at) {
        const Move move = legalMoveFromText(mainBoard, words[at].c_str());
        if (!move) {
            uciInfo("illegal move '%s'; the position is the one before it", words[at].c_str());
            return;
        }
        if (!playGameMove(move)) {
            uciInfo("game too long at move '%s'; the position is the one before it",
                    words[at].c_str());
            return;
        }
    }
}
