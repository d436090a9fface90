// Polyglot books: files of 16-byte entries (key, move, weight, learn, each
// stored highest byte first) in ascending order of their keys. A position's
// entries stand together; the probe finds them by a binary search over the
// file and chooses among their moves by weight.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "book/book.h"
#include "book/book_internal.h"
#include "game/game.h"
#include "game/log.h"
#include "moves/moves.h"
#include "platform/platform.h"

int64_t polyglotEntryCount = 0;

namespace {

constexpr int ENTRY_BYTES = 16;
// Entries whose order open checks: a wrongly made file shows itself early,
// and a large book still opens at once.
constexpr int64_t ORDER_CHECKED_ENTRIES = 65536;

uint64_t bigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

bool readEntry(int64_t index, PolyglotEntry* entry) {
    unsigned char bytes[ENTRY_BYTES];
    if (!bookFile || index < 0 || index >= polyglotEntryCount) return false;
    if (!seekFile(bookFile, index * ENTRY_BYTES)) return false;
    if (fread(bytes, 1, ENTRY_BYTES, bookFile) != size_t(ENTRY_BYTES)) return false;
    entry->key = bigEndian(bytes, 8);
    entry->move = uint16_t(bigEndian(bytes + 8, 2));
    entry->weight = uint16_t(bigEndian(bytes + 10, 2));
    return true;
}

void squareText(int rank, int fileFromA, char* out) {
    out[0] = char('a' + fileFromA);
    out[1] = char('1' + rank);
}

}  // namespace

bool looksBinary(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        if ((c < 32 && c != '\n' && c != '\r' && c != '\t') || c >= 127) return true;
    }
    return false;
}

const char* openPolyglot(int64_t fileSize) {
    if (fileSize % ENTRY_BYTES != 0) return "a Polyglot book is whole entries of 16 bytes";
    polyglotEntryCount = fileSize / ENTRY_BYTES;
    PolyglotEntry previous{}, entry{};
    const int64_t checked =
        polyglotEntryCount < ORDER_CHECKED_ENTRIES ? polyglotEntryCount : ORDER_CHECKED_ENTRIES;
    for (int64_t i = 0; i < checked; ++i) {
        if (!readEntry(i, &entry)) {
            polyglotEntryCount = 0;
            return "an entry cannot be read";
        }
        if (i > 0 && entry.key < previous.key) {
            polyglotEntryCount = 0;
            return "Polyglot entries out of the order of their keys";
        }
        previous = entry;
    }
    return nullptr;
}

void closePolyglot() {
    polyglotEntryCount = 0;
}

bool polyglotMoveText(const Position& pos, uint16_t move, char* out) {
    const int toFile = move & 7, toRank = (move >> 3) & 7;
    const int fromFile = (move >> 6) & 7, fromRank = (move >> 9) & 7;
    const int promotion = (move >> 12) & 7;
    if (move == 0 || promotion > 4) return false;
    squareText(fromRank, fromFile, out);
    squareText(toRank, toFile, out + 2);
    out[4] = promotion ? "nbrq"[promotion - 1] : 0;
    out[5] = 0;
    // Castling is written as the king taking its own rook.
    const int fromSquare = fromRank * 8 + (7 - fromFile);
    const int king = pos.mailbox[fromSquare];
    if (fromFile == 4 && (fromRank == 0 || fromRank == 7) && toRank == fromRank &&
        (toFile == 0 || toFile == 7) && (king & 15) == W_KING &&
        (king == B_KING) == (fromRank == 7))
        out[2] = toFile == 7 ? 'g' : 'c';
    return true;
}

std::vector<PolyglotChoice> polyglotMoves(const Position& pos) {
    std::vector<PolyglotChoice> moves;
    const uint64_t key = polyglotKey(pos);
    // The first entry whose key is not below the position's.
    int64_t low = 0, high = polyglotEntryCount;
    PolyglotEntry entry{};
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (!readEntry(middle, &entry)) return moves;
        if (entry.key < key)
            low = middle + 1;
        else
            high = middle;
    }
    for (int64_t i = low; readEntry(i, &entry) && entry.key == key; ++i) {
        PolyglotChoice choice{};
        // Moves that are no legal move here (a key shared by chance, a
        // damaged entry) and moves of no weight are never played.
        if (entry.weight == 0 || !polyglotMoveText(pos, entry.move, choice.text) ||
            !legalMoveFromText(pos, choice.text))
            continue;
        choice.weight = entry.weight;
        moves.push_back(choice);
    }
    return moves;
}

Move probePolyglot() {
    const std::vector<PolyglotChoice> moves = polyglotMoves(mainBoard);
    if (moves.empty()) return 0;
    uint64_t total = 0;
    for (const PolyglotChoice& m : moves) total += m.weight;
    // Each move with a chance in proportion to its weight.
    uint64_t draw = random32() % total;
    size_t chosen = 0;
    while (draw >= moves[chosen].weight) draw -= moves[chosen++].weight;
    const PolyglotChoice& move = moves[chosen];
    logPrintf(LOG_CONSOLE,
              "# Polyglot book: %d moves of weight %" PRIu64 "; chose %s of weight %u\n",
              int(moves.size()), total, move.text, unsigned(move.weight));
    return legalMoveFromText(mainBoard, move.text);
}

void listPolyglotMoves() {
    const std::vector<PolyglotChoice> moves = polyglotMoves(mainBoard);
    uint64_t total = 0;
    for (const PolyglotChoice& m : moves) total += m.weight;
    for (const PolyglotChoice& m : moves)
        logPrintf(LOG_CONSOLE, " %s weight %u of %" PRIu64 "\n", m.text, unsigned(m.weight), total);
    if (moves.empty()) logPrintf(LOG_CONSOLE, " no book moves\n");
    logPrintf(LOG_CONSOLE, "\n");
}
