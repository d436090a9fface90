// Stand-ins for the move machinery; removed as the real code lands.
#include "moves/moves.h"

// Defines the move state, zeroed as static storage, beside generators that yield no moves and a
// makeMove that refuses every one.
Bitboard pieceAttacks[64];
Bitboard wAttacks;
Bitboard bAttacks;
int inCheck;
uint64_t mgnodes;
int ply;
int searchError;
void computeAttacks(const Position&) {}
// The zero word is needed besides the count: loops testing list[i] stop only there.
int genPseudoMoves(const Position&, Move* list) { list[0] = 0; return 0; }
int genLegalMoves(const Position&, Move* list) { list[0] = 0; return 0; }
int makeMove(Position&, Move&) { return 0; }
int unmakeMove(Position&, Move&) { return 1; }
void moveToText(char* buf, Move) { buf[0] = 0; }
void printMove(int, Move) {}
int parseUserMove(const char*) { return 0; }
// Ends the text at once, so out never holds leftover bytes.
void parseSanMove(const Position&, char* out, const char*) { out[0] = 0; }
int perft(int) { return 1; }
uint64_t perftCommand(unsigned) { return 0; }
void divide(unsigned) {}
void listMoves(const Move*) {}
