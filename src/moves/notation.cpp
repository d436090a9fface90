// Move notation: coordinate text out and in, the diagnostic move print, and
// the reading of standard algebraic notation.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "moves/moves.h"

namespace {

// Letter of a piece code; codes past the table print as a blank.
inline char letterOf(int code) {
    return code >= 0 && code < 24 ? pieceLetters[code] : ' ';
}

inline bool isFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}
inline bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}
inline int squareFromText(char file, char rank) {
    return 8 * (rank - '1') + ('h' - file);
}

int promotionFromLetter(char c, int colour) {
    switch (c) {
        case 'q':
            return W_QUEEN | colour;
        case 'b':
            return W_BISHOP | colour;
        case 'n':
            return W_KNIGHT | colour;
        case 'r':
            return W_ROOK | colour;
        default:
            return 0;
    }
}

// An en-passant capture takes a pawn although its target square is empty.
bool isCapture(Move m) {
    if (moveCaptured(m) != EMPTY) return true;
    // A generated pawn move with an odd step goes diagonally: onto an empty
    // square that is en passant.
    return (movePiece(m) & 15) == W_PAWN && ((moveTo(m) - moveFrom(m)) & 1);
}

}  // namespace

void moveToText(char* buf, Move move) {
    squareName(moveFrom(move), buf);
    squareName(moveTo(move), buf + 2);
    buf[4] = 0;
    buf[5] = 0;
    const int to = moveTo(move);
    if (to <= 7 || to >= 56) {
        switch ((move >> 22) & 15) {
            case W_QUEEN:
                buf[4] = 'q';
                break;
            case W_ROOK:
                buf[4] = 'r';
                break;
            case W_BISHOP:
                buf[4] = 'b';
                break;
            case W_KNIGHT:
                buf[4] = 'n';
                break;
            default:
                break;
        }
    }
}

void printMove(int mask, Move move) {
    char text[6];
    moveToText(text, move);
    logPrintf(mask, "(%c)%s(%c) ", letterOf(movePiece(move)), text, letterOf(moveCaptured(move)));
    logPrintf(mask, "spec=%d ", moveSpecial(move));
}

int parseUserMove(const char* text) {
    // Up to five characters; a short text reads as zeros past its end.
    char c[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && text[i]; ++i) c[i] = text[i];
    const int from = squareFromText(c[0], c[1]);
    const int to = squareFromText(c[2], c[3]);

    const int piece = from >= 0 && from < 64 ? mainBoard.mailbox[from] : EMPTY;
    int special = 0;
    if (c[3] == '8' && piece == W_PAWN)
        special = promotionFromLetter(c[4], 0);
    else if (c[3] == '1' && piece == B_PAWN)
        special = promotionFromLetter(c[4], BLACK_BIT);
    else if ((piece & 15) == W_KING && from - to == 2)
        special = CASTLE_KING_SIDE;
    else if ((piece & 15) == W_KING && from - to == -2)
        special = CASTLE_QUEEN_SIDE;

    Move list[MOVE_LIST_SIZE];
    genLegalMoves(mainBoard, list);
    int i = 0;
    for (; i < 250; ++i) {
        if (list[i] == 0) return 0;
        if (moveFrom(list[i]) == from && moveTo(list[i]) == to && moveSpecial(list[i]) == special)
            break;
    }
    if (i >= 249) {
        logPrintf(LOG_CONSOLE, "Error: Move not found\n");
        return 0;
    }

    return playGameMove(list[i]);
}

void parseSanMove(const Position& pos, char* out, const char* san) {
    const int length = int(strlen(san));
    if (san[0] == 'O' || san[0] == 'o' || san[0] == '0') {
        const bool queenSide = length >= 4 && san[3] == '-';
        const bool white = pos.onMove == 0;
        strcpy(out, queenSide ? (white ? "e1c1" : "e8c8") : (white ? "e1g1" : "e8g8"));
        return;
    }

    Move list[MOVE_LIST_SIZE];
    const int count = genLegalMoves(pos, list);

    // Read from the end: check mark, promotion, destination, capture mark,
    // from-rank, from-file, piece letter. Nothing before the text is read.
    int at = length - 1;
    if (at >= 0 && (san[at] == '#' || san[at] == '+')) --at;
    int promotion = 0;
    if (at >= 1 && san[at - 1] == '=') {
        switch (san[at]) {
            case 'Q':
                promotion = W_QUEEN;
                break;
            case 'R':
                promotion = W_ROOK;
                break;
            case 'B':
                promotion = W_BISHOP;
                break;
            case 'N':
                promotion = W_KNIGHT;
                break;
            default:
                break;
        }
        at -= 2;
    }
    int dest = -1;
    if (at >= 1 && isFileLetter(san[at - 1]) && isRankDigit(san[at])) {
        dest = squareFromText(san[at - 1], san[at]);
    } else {
        // The two characters where the square should stand; one the text
        // does not have (a lone result mark such as *) shows as a blank, so
        // no byte of another string and no NUL reaches the console.
        const char file = at >= 1 ? san[at - 1] : ' ';
        const char rank = at >= 0 ? san[at] : ' ';
        logPrintf(LOG_CONSOLE_AND_FILE, "Error parsing Sqto: %c%c\n", file, rank);
    }
    at -= 2;
    bool captureMark = false;
    if (at >= 0 && san[at] == 'x') {
        captureMark = true;
        --at;
    }
    int fromRank = -1;
    if (at >= 0 && isRankDigit(san[at])) fromRank = san[at--] - '1';
    int fromFile = -1;
    if (at >= 0 && isFileLetter(san[at])) fromFile = 'h' - san[at--];
    int kind = W_PAWN;
    if (at >= 0) {
        switch (san[at]) {
            case 'Q':
                kind = W_QUEEN;
                break;
            case 'R':
                kind = W_ROOK;
                break;
            case 'N':
                kind = W_KNIGHT;
                break;
            case 'B':
                kind = W_BISHOP;
                break;
            case 'K':
                kind = W_KING;
                break;
            default:
                break;
        }
    }

    if (count == 0) {
        strcpy(out, "NONE");
        return;
    }
    int matches = 0;
    Move found = 0;
    for (int i = 0; i < count; ++i) {
        const Move m = list[i];
        if (moveTo(m) != dest || (movePiece(m) & 15) != kind) continue;
        if (promotion && int((m >> 22) & 15) != promotion) continue;
        if (fromRank >= 0 && rankOf(moveFrom(m)) != fromRank) continue;
        if (fromFile >= 0 && fileOf(moveFrom(m)) != fromFile) continue;
        // A written capture mark must name a capture; a missing one names either.
        if (captureMark && !isCapture(m)) continue;
        ++matches;
        found = m;
    }
    if (matches == 1)
        moveToText(out, found);
    else
        strcpy(out, matches ? "MULT" : "NONE");
}

bool sameMove(Move a, Move b) {
    char textA[6], textB[6];
    moveToText(textA, a);
    moveToText(textB, b);
    return strcmp(textA, textB) == 0;
}

Move legalMoveFromText(const Position& pos, const char* text) {
    const size_t length = strlen(text);
    if (length < 4 || length > 5) return 0;
    char wanted[6];
    for (size_t i = 0; i <= length; ++i) wanted[i] = char(tolower((unsigned char)text[i]));
    Move list[MOVE_LIST_SIZE];
    const int n = genLegalMoves(pos, list);
    char moveText[6];
    for (int i = 0; i < n; ++i) {
        moveToText(moveText, list[i]);
        if (strcmp(wanted, moveText) == 0) return list[i];
    }
    return 0;
}
