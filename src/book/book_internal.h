// Pieces the book's own files share: the open file and the move text of a
// record as the probe reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/game.h"

extern FILE* bookFile;  // the open book, read as bytes; nullptr when none

// The move text of a record read by readBookRecord: from the column after the
// score up to the record's end (its line end included, cut at a NUL byte).
// False for a record too short to hold a score, which continues no game.
bool bookMoveText(const char* record, const char** text, size_t* length);

// Polyglot books (polyglot.cpp). One entry as stored (its learn field unused),
// and one move of the position with its weight, in coordinate notation.
struct PolyglotEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};
struct PolyglotChoice {
    char text[6];
    uint16_t weight;
};
// True when the bytes hold a control character or a byte past ASCII: no text book.
bool looksBinary(const unsigned char* bytes, size_t count);
// Counts the entries of bookFile and checks their order; why the file is no
// Polyglot book, or nullptr when it is one.
const char* openPolyglot(int64_t fileSize);
void closePolyglot();
// The move of an entry as coordinate text, castling as the king's two-square
// step; false for the empty move and unknown promotions.
bool polyglotMoveText(const Position& pos, uint16_t move, char* out);
// The legal moves the book gives the position, with weights above zero.
std::vector<PolyglotChoice> polyglotMoves(const Position& pos);
Move probePolyglot();  // as probeBook
void listPolyglotMoves();
