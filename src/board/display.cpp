// FEN writing, the board display, the bitboard print and the consistency checks.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/position.h"

namespace {

// The member pointer lets one table serve any position: pos.*view.board picks that piece's
// bitboard out of the record. Labels are three characters wide, trailing blank included, so the
// board columns line up.
struct PieceView {
    Bitboard Position::*board;
    char letter;
    const char* label;
};

// The twelve piece bitboards in the order the display and FEN writer use.
const PieceView pieceViews[12] = {
    {&Position::wKing, 'K', "wK "},   {&Position::wQueen, 'Q', "wQ "},
    {&Position::wBishop, 'B', "wB "}, {&Position::wKnight, 'N', "wN "},
    {&Position::wRook, 'R', "wR "},   {&Position::wPawn, 'P', "wP "},
    {&Position::bKing, 'k', "bK "},   {&Position::bQueen, 'q', "bQ "},
    {&Position::bBishop, 'b', "bB "}, {&Position::bKnight, 'n', "bN "},
    {&Position::bRook, 'r', "bR "},   {&Position::bPawn, 'p', "bP "},
};

const char* mailboxLabel(int code) {
    switch (code) {
        case EMPTY:
            return "-- ";
        case W_PAWN:
            return "wP ";
        case W_KNIGHT:
            return "wN ";
        case W_KING:
            return "wK ";
        case W_BISHOP:
            return "wB ";
        case W_ROOK:
            return "wR ";
        case W_QUEEN:
            return "wQ ";
        case B_PAWN:
            return "bP ";
        case B_KNIGHT:
            return "bN ";
        case B_KING:
            return "bK ";
        case B_BISHOP:
            return "bB ";
        case B_ROOK:
            return "bR ";
        case B_QUEEN:
            return "bQ ";
        default:
            return "?? ";
    }
}

}  // namespace

// Works from the piece bitboards alone and never looks at the mailbox. The longest text is 82
// bytes with its terminator: 64 squares, 7 slashes and at most 11 more.
void writeFen(char* out, const Position& pos) {
    int n = 0;
    int empties = 0;
    // Square 63 is a8 and 0 is h1, so counting down gives FEN order. With only a white pawn on e4
    // (square 27), squares 31 to 28 count four empties, 27 writes "4P", and 26 to 24 leave three,
    // written as "3/" at the rank's end.
    for (int s = 63; s >= 0; --s) {
        char letter = 0;
        for (const PieceView& view : pieceViews) {
            if (pos.*view.board & squareMask[s]) {
                letter = view.letter;
                break;
            }
        }
        if (letter) {
            if (empties) out[n++] = char('0' + empties);
            empties = 0;
            out[n++] = letter;
        } else {
            ++empties;
        }
        // A multiple of 8 is an h-file square, the last of its rank. The run of empties has to be
        // flushed here, since a FEN digit cannot span two ranks.
        if (s % 8 == 0) {
            if (empties) out[n++] = char('0' + empties);
            empties = 0;
            if (s > 0) out[n++] = '/';
        }
    }
    out[n++] = ' ';
    out[n++] = pos.onMove == 0 ? 'w' : 'b';
    out[n++] = ' ';
    static const char rightLetters[4] = {'K', 'Q', 'k', 'q'};
    bool anyRight = false;
    for (int i = 0; i < 4; ++i) {
        if (pos.castleStat & (1u << i)) {
            out[n++] = rightLetters[i];
            anyRight = true;
        }
    }
    if (!anyRight) out[n++] = '-';
    out[n++] = ' ';
    // Bit 7 marks an en-passant state and bits 4 to 6 hold its file counted from h. A status of
    // 176 is 128 + 3 * 16, so the file is 'h' - 3 = 'e'. The rank is the one passed over: 3 when
    // Black is to move, 6 otherwise.
    if (pos.castleStat & 128) {
        out[n++] = char('h' - ((pos.castleStat >> 4) & 7));
        out[n++] = pos.onMove == 1 ? '3' : '6';
    } else {
        out[n++] = '-';
    }
    out[n] = 0;
}

// Nonzero detail draws from the piece bitboards, zero from the mailbox, so calling it both ways
// shows where the two disagree.
void displayBoard(const Position& pos, int detail) {
    char fen[256];
    writeFen(fen, pos);
    logPrintf(LOG_CONSOLE, "FEN: %s\n", fen);
    logPrintf(LOG_CONSOLE, detail ? "from bitboards:\n" : "via mailbox:\n");
    for (int s = 63; s >= 0; --s) {
        if (detail) {
            for (const PieceView& view : pieceViews)
                if (pos.*view.board & squareMask[s]) logPrintf(LOG_CONSOLE, "%s", view.label);
            // Emptiness is judged by the two colour sets, not by the labels just printed. If they
            // disagree with the piece boards, a square shows both a label and dashes, or nothing
            // at all.
            if (!((pos.wPieces | pos.bPieces) & squareMask[s])) logPrintf(LOG_CONSOLE, "-- ");
        } else {
            logPrintf(LOG_CONSOLE, "%s", mailboxLabel(pos.mailbox[s]));
        }
        // Squares 56, 48 and 40 end the top three rows, so these notes land to the right of the
        // board, before the line break below.
        if (s == 56 && !detail) logPrintf(LOG_CONSOLE, "   mb[64]:%d", pos.mailbox[64]);
        if (s == 48) logPrintf(LOG_CONSOLE, "   castleStat: %u", pos.castleStat);
        if (s == 40) logPrintf(LOG_CONSOLE, "   hashkey: %" PRIX64, pos.hashkey);
        if (s % 8 == 0) logPrintf(LOG_CONSOLE, "\n");
    }
}

void printBitboard(Bitboard b) {
    logPrintf(LOG_CONSOLE, "bitboard: %" PRIX64 "\n", b);
    for (int byte = 0; byte < 8; ++byte) {
        // The lowest byte holds squares 56 to 63 with a8 in bit 0, so going from low bits to high
        // prints rank 8 first and the a-file on the left.
        unsigned value = unsigned(b >> (8 * byte)) & 255;
        char row[9];
        for (int bit = 0; bit < 8; ++bit) row[bit] = (value >> bit) & 1 ? '1' : '0';
        row[8] = 0;
        logPrintf(LOG_CONSOLE, "%s\n", row);
    }
    logPrintf(LOG_CONSOLE, "\n");
}

// Returns 1 when the positions agree, 0 otherwise. The messages treat a as the new position and b
// as the old one. Every difference is reported rather than just the first; gamePly is not
// compared.
int compareBoards(const Position& a, const Position& b) {
    int same = 1;
    struct Field {
        Bitboard Position::*board;
        const char* message;
    };
    static const Field fields[] = {
        {&Position::wKing, "Error: probs with wKing\n"},
        {&Position::wQueen, "Error: probs with wQueen\n"},
        {&Position::wBishop, "Error: probs with wBishop\n"},
        {&Position::wKnight, "Error: probs with wKnight\n"},
        {&Position::wRook, "Error: probs with wRook\n"},
        {&Position::wPawn, "Error: probs with wPawn\n"},
        {&Position::bKing, "Error: probs with bKing\n"},
        {&Position::bQueen, "Error: probs with bQueen\n"},
        {&Position::bBishop, "Error: probs with bBishop\n"},
        {&Position::bKnight, "Error: probs with bKnight\n"},
        {&Position::bRook, "Error: probs with bRook\n"},
        {&Position::bPawn, "Error: probs with bPawn\n"},
        {&Position::wPieces, "Error: probs with wPieces\n"},
        {&Position::bPieces, "Error: probs with bPieces\n"},
        {&Position::occupiedA1H8, "Error: probs with occupiedA1H8\n"},
        {&Position::occupiedH1A8, "Error: probs with occupiedH1A8\n"},
        {&Position::occupiedL90, "Error: probs with occupiedL90\n"},
    };
    for (const Field& field : fields) {
        if (a.*field.board != b.*field.board) {
            logPrintf(LOG_CONSOLE, "%s", field.message);
            same = 0;
        }
    }
    if (a.onMove != b.onMove) {
        logPrintf(LOG_CONSOLE, "Error: probs with onMove\n");
        same = 0;
    }
    if (a.castleStat != b.castleStat) {
        logPrintf(LOG_CONSOLE, "Error: probs with castleStat: old=%u, new=%u\n", b.castleStat,
                  a.castleStat);
        same = 0;
    }
    if (a.wKingSquare != b.wKingSquare) {
        logPrintf(LOG_CONSOLE, "Error: probs with wKingSquare\n");
        same = 0;
    }
    if (a.bKingSquare != b.bKingSquare) {
        logPrintf(LOG_CONSOLE, "Error: probs with bKingSquare: old=%d new=%d\n", b.bKingSquare,
                  a.bKingSquare);
        same = 0;
    }
    for (int i = 0; i < 65; ++i) {
        if (a.mailbox[i] != b.mailbox[i]) {
            logPrintf(LOG_CONSOLE, "Error: probs with mailbox[%d]\n", i);
            same = 0;
        }
    }
    if (a.hashkey != b.hashkey) {
        logPrintf(LOG_CONSOLE, "Error: probs with hashkey\n");
        logPrintf(LOG_CONSOLE, "oldhash=%" PRIX64 "  newhash=%" PRIX64 "\n", b.hashkey, a.hashkey);
        same = 0;
    }
    // Two positions can match and still share the same stale rotated occupancy, so each is also
    // checked against its own pieces.
    if (!checkOccupancy(b)) {
        logPrintf(LOG_CONSOLE, "Error: probs with oldB\n");
        same = 0;
    }
    if (!checkOccupancy(a)) {
        logPrintf(LOG_CONSOLE, "Error: probs with newB\n");
        return 0;
    }
    return same;
}

// Rebuilds the rotated occupancies by writing the position as FEN and reading it back, since
// readFen derives them square by square from the pieces. Returns 1 when all three match.
int checkOccupancy(const Position& pos) {
    char fen[256];
    writeFen(fen, pos);
    Position scratch;
    // readFen carries gamePly over from the record it is given, so it must be set before the call;
    // the other fields are cleared there.
    scratch.gamePly = 0;
    readFen(fen, scratch);
    int ok = 1;
    if (scratch.occupiedA1H8 != pos.occupiedA1H8) {
        logPrintf(LOG_CONSOLE, "Error in occupiedA1H8\n");
        ok = 0;
    }
    if (scratch.occupiedH1A8 != pos.occupiedH1A8) {
        logPrintf(LOG_CONSOLE, "Error in occupiedH1A8\n");
        ok = 0;
    }
    if (scratch.occupiedL90 != pos.occupiedL90) {
        logPrintf(LOG_CONSOLE, "Error in occupiedL90\n");
        ok = 0;
    }
    return ok;
}
