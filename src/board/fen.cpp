// Reading positions from FEN and EPD text.
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "game/game.h"

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
char epdId[64];
char epdBestMove[8];

namespace {

constexpr int BOARD_FIELD_SIZE = 256;
constexpr int OPERATION_SIZE = 256;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

int pieceCodeOf(char c) {
    switch (c) {
        case 'P':
            return W_PAWN;
        case 'N':
            return W_KNIGHT;
        case 'B':
            return W_BISHOP;
        case 'R':
            return W_ROOK;
        case 'Q':
            return W_QUEEN;
        case 'K':
            return W_KING;
        case 'p':
            return B_PAWN;
        case 'n':
            return B_KNIGHT;
        case 'b':
            return B_BISHOP;
        case 'r':
            return B_ROOK;
        case 'q':
            return B_QUEEN;
        case 'k':
            return B_KING;
        default:
            return EMPTY;
    }
}

// The digits a word begins with as a number, 0 when it begins otherwise: a
// depth has no sign, so "-3" reads as 0.
int leadingNumber(const char* word) {
    const char* p = word;
    long long value = 0;
    while (*p >= '0' && *p <= '9' && value < 100000000) value = value * 10 + (*p++ - '0');
    return int(value);
}

// Notes the first fault of its kind; later ones add nothing.
void noteFault(char* fault, const char* text) {
    if (!fault[0]) snprintf(fault, FAULT_SIZE, "%s", text);
}

// Copies one operation into the operation buffer, cut to 255 characters.
void copyOperation(char* op, const char* from, size_t length, FenFaults& faults) {
    if (length >= OPERATION_SIZE - 1) {
        logPrintf(LOG_CONSOLE, "ERROR: token>255\n");
        noteFault(faults.operations, "an EPD operation longer than 255 characters");
        length = OPERATION_SIZE - 1;
    }
    memcpy(op, from, length);
    op[length] = 0;
}

}  // namespace

void parseEpdOperation(const char* op) {
    char opcode[64];
    copyWord(wordAt(op, 0), opcode, sizeof opcode);
    if (strcmp(opcode, "id") == 0) {
        copyWord(wordAt(op, 1), epdId, sizeof epdId);
        logPrintf(LOG_CONSOLE, "parsed: id=%s\n", epdId);
    } else if (strcmp(opcode, "bm") == 0) {
        copyWord(wordAt(op, 1), epdBestMove, sizeof epdBestMove);
        logPrintf(LOG_CONSOLE, "parsed: bm=%s\n", epdBestMove);
        char second[8];
        copyWord(wordAt(op, 2), second, sizeof second);
        if (strlen(op) > strlen(epdBestMove) + 3 && second[0])
            logPrintf(LOG_CONSOLE, "parsed: bm=%s\n", second);
    } else if (strcmp(opcode, "sd") == 0) {
        char word[64];
        copyWord(wordAt(op, 1), word, sizeof word);
        fixedDepth = leadingNumber(word);
        logPrintf(LOG_CONSOLE, "searchDepth set at %d\n", fixedDepth);
    } else {
        logPrintf(LOG_CONSOLE, "not parsed:%s\n", op);
    }
}

FenFaults readFen(const char* text, Position& pos) {
    FenFaults faults{};
    int savedPly = pos.gamePly;
    memset(&pos, 0, sizeof pos);
    pos.gamePly = savedPly;
    pos.onMove = NO_SIDE;  // until the side field names one
    pos.wKingSquare = NO_KING;
    pos.bKingSquare = NO_KING;

    // The board field, read from its last character (h1) to its first (a8).
    size_t textLength = strlen(text);
    int fieldLength = 0;
    while (fieldLength < BOARD_FIELD_SIZE - 1 && text[fieldLength] &&
           !isWhiteSpace(text[fieldLength]))
        ++fieldLength;
    int k = 0;
    bool overfull = false;
    // Ranks as the text writes them, counted from the first one read (rank 1
    // when there are eight), for the fault report: the square counter itself
    // does not realign after a bad rank.
    int rank = 1;
    int rankSquares = 0;
    char fault[FAULT_SIZE];
    for (int i = fieldLength - 1; i >= 0; --i) {
        char c = text[i];
        int code = pieceCodeOf(c);
        if (code != EMPTY) {
            if (k < 64) {
                *pieceBoard(pos, code) |= squareMask[k];
                pos.mailbox[k] = code;
                if (code == W_KING) pos.wKingSquare = k;
                if (code == B_KING) pos.bKingSquare = k;
            } else {
                overfull = true;
            }
            ++k;
            ++rankSquares;
        } else if (c >= '1' && c <= '8') {
            k += c - '0';
            rankSquares += c - '0';
        } else if (c == '/') {
            if (k % 8 != 0) logPrintf(LOG_CONSOLE, "Error(Bad FEN): not 8 per row\n");
            if (rankSquares != 8) {
                snprintf(fault, sizeof fault, "rank %d does not hold 8 squares", rank);
                noteFault(faults.board, fault);
            }
            ++rank;
            rankSquares = 0;
        } else {
            logPrintf(LOG_CONSOLE, "Error (Unknown FEN character %c)\n", c);
            snprintf(fault, sizeof fault, "rank %d holds an unknown character", rank);
            noteFault(faults.board, fault);
            ++k;
            ++rankSquares;
        }
    }
    // Pieces beyond the 64th square have nowhere to stand.
    if (overfull)
        logPrintf(LOG_CONSOLE, "Error(Bad FEN): more than 64 squares, extra pieces ignored\n");
    if (fieldLength == 0) {
        snprintf(faults.board, FAULT_SIZE, "no board field");
    } else if (rank != 8) {
        // Without eight ranks the rank numbers mean nothing: this comes first.
        snprintf(faults.board, FAULT_SIZE, "the board field has %d rank%s, not 8", rank,
                 rank == 1 ? "" : "s");
    } else if (rankSquares != 8) {
        noteFault(faults.board, "rank 8 does not hold 8 squares");
    }

    pos.wPieces = pos.wKing | pos.wQueen | pos.wBishop | pos.wKnight | pos.wRook | pos.wPawn;
    pos.bPieces = pos.bKing | pos.bQueen | pos.bBishop | pos.bKnight | pos.bRook | pos.bPawn;
    for (int s = 0; s < 64; ++s) {
        if ((pos.wPieces | pos.bPieces) & squareMask[s]) {
            pos.occupiedA1H8 |= squareMaskA1H8[s];
            pos.occupiedH1A8 |= squareMaskH1A8[s];
            pos.occupiedL90 |= squareMaskL90[s];
        }
    }

    // Colour, one blank after the board field. A text that ends earlier has no
    // colour: the side to move stays unset, as for an unknown letter.
    size_t at = size_t(fieldLength) + 1;
    if (at < textLength) {
        char c = text[at];
        if (c == 'w')
            pos.onMove = 0;
        else if (c == 'b')
            pos.onMove = 1;
        else
            logPrintf(LOG_CONSOLE, "Error: Invalid FEN color(%c)\n", c);
    } else {
        logPrintf(LOG_CONSOLE, "Error: Invalid FEN color()\n");
    }

    // Castling rights: up to five characters until a blank.
    at = size_t(fieldLength) + 3;
    if (at <= textLength) {
        for (int n = 0; n < 5 && at < textLength && !isBlank(text[at]); ++n, ++at) {
            switch (text[at]) {
                case 'K':
                    pos.castleStat += 1;
                    break;
                case 'Q':
                    pos.castleStat += 2;
                    break;
                case 'k':
                    pos.castleStat += 4;
                    break;
                case 'q':
                    pos.castleStat += 8;
                    break;
                default:
                    break;
            }
        }
        if (at < textLength && isBlank(text[at])) ++at;
    } else {
        at = textLength;
    }

    // En passant: a file letter sets the state; the rank digit is not looked at.
    if (at < textLength) {
        char c = text[at];
        if (c == '-') {
            ++at;
        } else if (c >= 'a' && c <= 'h') {
            pos.castleStat = (pos.castleStat & 15) + 128 + 16 * unsigned('h' - c);
            at += at + 1 < textLength ? 2 : 1;
        }
    }

    // EPD operations, separated by ';'.
    while (at < textLength && isBlank(text[at])) ++at;
    char op[OPERATION_SIZE];
    for (;;) {
        const char* semicolon = strchr(text + at, ';');
        if (!semicolon) break;
        copyOperation(op, text + at, size_t(semicolon - (text + at)), faults);
        size_t n = strlen(op);
        while (n > 0 && isBlank(op[n - 1])) op[--n] = 0;
        if (n <= 1) {
            logPrintf(LOG_CONSOLE, "Error: NULL token\n");
            noteFault(faults.operations, "an empty EPD operation");
        } else
            parseEpdOperation(op);
        at = size_t(semicolon - text) + 1;
        while (at < textLength && isBlank(text[at])) ++at;
    }
    copyOperation(op, text + at, textLength - at, faults);
    if (strlen(op) >= 2) parseEpdOperation(op);

    pos.hashkey = computeHashKey(pos);
    return faults;
}
