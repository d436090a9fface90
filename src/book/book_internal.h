// Pieces the book's own files share: the open file and the move text of a
// record as the probe reads it.
#pragma once

#include <cstddef>
#include <cstdio>

extern FILE* bookFile;  // the open book, read as bytes; nullptr when none

// The move text of a record read by readBookRecord: from the column after the
// score up to the record's end (its line end included, cut at a NUL byte).
// False for a record too short to hold a score, which continues no game.
bool bookMoveText(const char* record, const char** text, size_t* length);
