// Opening book: the text book of move lines, its probe and the book upgrade;
// and books in the Polyglot format, the binary one most published books use.
//
// The book is a text file of lines of equal length, read as fixed-size records:
// line i starts at byte i * bookRecordSize. A line holds a 7-column score and
// then the moves in coordinate notation, 4 characters each, without separators.
// Lines that begin with the same moves stand next to each other (the file is
// sorted by its move text), so a probe finds the lines that continue the game
// as one block.
#pragma once

#include <cstdint>

#include "game/game.h"

constexpr int BOOK_LINE_SIZE = 256;  // a book line is read as at most 255 characters
constexpr int BOOK_SCORE_WIDTH = 7;  // score columns in front of the moves

// The book file's name ("" when none); written by shell (configuration, UCI BookFile).
extern char rcBookName[96];
extern int bookOpen;           // 1 while the book file is open; written by book.cpp
extern int64_t bookLineCount;  // lines in the book (0 when none is open); written by book.cpp
extern int bookRecordSize;     // bytes of one line, line end included; written by book.cpp
// A Polyglot book is read when the name ends in ".bin" or the file starts with
// bytes no text book holds; both written by openBook.
extern bool polyglotBook;           // the open book is a Polyglot book
extern int64_t polyglotEntryCount;  // its 16-byte entries (0 when none is open)

int openBook();  // uses rcBookName; 0 when the book is open
// Why the last openBook found no book to play from ("" when it opened one).
extern const char* bookRefusal;
// A book move for the game on mainBoard (legal there, not played), or 0 when
// the book has none; how the line was chosen is shown on the console.
Move probeBook();
// Prints the book's next moves for the game on mainBoard, each with its share
// of the book lines, as blank-led lines closed by an empty one.
void listBookMoves();
void closeBook();
int upgradeBook();  // writes NAME.upg.txt; 0 on success

// The Polyglot key of a position, by the format's own table and rules.
uint64_t polyglotKey(const Position& pos);

// Reads record index of the open book into line (BOOK_LINE_SIZE characters).
// False when no book is open or the record cannot be read (line is then empty).
bool readBookRecord(int64_t index, char* line);

// The block a probe chooses from: the first line whose moves begin with the
// game's moves so far, and the last of the lines that follow it without a gap
// and begin so too. False when no line continues the game.
struct BookBlock {
    int64_t first;
    int64_t last;
};
// Through the index built when the book was opened (a few record reads).
bool findBookBlock(const char* game, BookBlock* block);
// Line by line from the start of the book; the index must agree with it.
bool scanBookBlock(const char* game, BookBlock* block);

// The index: the book as runs of lines in ascending order of their move text.
// Built by openBook; false when it could not be built (the probe then scans).
bool buildBookIndex();
void dropBookIndex();
