// The search's memories: the transposition table, the history counters and the
// killer moves.
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "search/search_internal.h"

static_assert(sizeof(TTEntry) == 24, "a table entry is 24 bytes in both builds");

TTEntry* trantable = nullptr;
int64_t ttEntries = 0;
uint32_t history[64][64];
Move killers[100];
uint64_t ttReciprocal = 0;
BucketAhead bucketAhead = {0, nullptr};

namespace {

// Entries after the last home slot, for buckets that run past it.
constexpr int64_t SPARE_ENTRIES = 8;
// Replacement looks for the shallowest entry below this depth.
constexpr int REPLACE_DEPTH_BOUND = 500;
constexpr uint32_t HISTORY_LIMIT = 4222333;

// Whether anything was stored since the table was had or last cleared: a
// table with nothing stored is all zeros and needs no clearing, and its pages
// are not touched before the search needs them.
bool tableWritten = false;

inline TTEntry* bucketOf(uint64_t key) {
    // A bucket starts at a home slot and may reach into the spare entries.
    assert(int64_t(homeSlot(key)) + BUCKET_ENTRIES <= ttEntries + SPARE_ENTRIES);
    if (bucketAhead.bucket && bucketAhead.key == key) return bucketAhead.bucket;
    return trantable + homeSlot(key);
}

// A mate score moved by a distance in tenths of a ply. The window's own
// bounds (a fail-high on beta = -INFINITE_SCORE) lie beyond every mate score
// and stay at the edge of the score range instead of wrapping round.
inline int shiftedScore(int score, int by) {
    int64_t shifted = int64_t(score) + by;
    if (shifted > INFINITE_SCORE) return INFINITE_SCORE;
    if (shifted < -INFINITE_SCORE) return -INFINITE_SCORE;
    return int(shifted);
}

}  // namespace

bool allocateTable(int64_t entries) {
    freeTable();
    return resizeTable(entries);
}

bool resizeTable(int64_t entries) {
    if (entries < 1) return false;
    const uint64_t count = uint64_t(entries) + uint64_t(SPARE_ENTRIES);
    if (count > SIZE_MAX / sizeof(TTEntry)) return false;  // does not fit the address space
    // The new block is had before the old one goes, so a refusal keeps the old.
    auto* table = static_cast<TTEntry*>(allocateLargeBlock(size_t(count) * sizeof(TTEntry)));
    if (!table) return false;
    freeTable();
    trantable = table;
    ttEntries = entries;
    tableWritten = false;
    bucketAhead.bucket = nullptr;
    ttReciprocal = UINT64_MAX / uint64_t(entries);
    return true;
}

void freeTable() {
    freeLargeBlock(trantable, size_t(ttEntries + SPARE_ENTRIES) * sizeof(TTEntry));
    trantable = nullptr;
    ttEntries = 0;
    bucketAhead.bucket = nullptr;
}

void clearTables() {
    if (trantable && tableWritten)
        memset(trantable, 0, size_t(ttEntries + SPARE_ENTRIES) * sizeof(TTEntry));
    tableWritten = false;
    memset(history, 0, sizeof history);
    memset(killers, 0, sizeof killers);
}

ProbeResult probeTable(uint64_t key, int depth, int alpha, int beta) {
    ProbeResult result{false, 0, false, 0};
    if (!trantable) return result;
    const TTEntry* bucket = bucketOf(key);
    const TTEntry* entry = nullptr;
    for (int i = 0; i < BUCKET_ENTRIES; ++i) {
        if (bucket[i].key == key) {
            entry = &bucket[i];
            break;
        }
    }
    if (!entry) return result;
    result.hit = true;
    result.hashMove = entry->move;

    // A mate score was stored as its distance from the node; convert it back to
    // the distance from this root. A mate no farther from the node than the
    // depth left to search is one this search could prove itself, so it is
    // good at any remaining depth; a longer one, proved through entries of
    // earlier searches, needs the depth of an ordinary score: taken at any
    // depth, such mates add up search after search to mates that no
    // iteration reaches, and would cut every deeper search short.
    int score = entry->score;
    int depthNeeded = depth;
    if (score > MATE_BOUND) {
        if (MATE_SCORE - score <= depth) depthNeeded = 0;
        score = shiftedScore(score, -(rootDepth - depth));
    } else if (score < -MATE_BOUND) {
        if (MATE_SCORE + score <= depth) depthNeeded = 0;
        score = shiftedScore(score, rootDepth - depth);
    }
    if (entry->depth < depthNeeded) return result;

    switch (entry->hashf) {
        case BOUND_EXACT:
            result.cutoff = true;
            result.value = score;
            break;
        case BOUND_UPPER:
            if (score <= alpha) {
                result.cutoff = true;
                result.value = alpha;
            }
            break;
        case BOUND_LOWER:
            if (score >= beta) {
                result.cutoff = true;
                result.value = beta;
            }
            break;
        default:
            break;
    }
    return result;
}

void storeEntry(uint64_t key, int depth, int hashf, int score, Move move) {
    if (!trantable) return;
    tableWritten = true;
    TTEntry* bucket = bucketOf(key);
    TTEntry* slot = nullptr;
    for (int i = 0; i < BUCKET_ENTRIES; ++i) {
        if (bucket[i].key == 0 || bucket[i].key == key) {
            slot = &bucket[i];
            break;
        }
    }
    if (!slot) {
        // All four hold other positions: replace the shallowest, the earliest of
        // equal depths; entries of depth 500 or more only as a last resort.
        slot = &bucket[0];
        int bound = REPLACE_DEPTH_BOUND;
        for (int i = 0; i < BUCKET_ENTRIES; ++i) {
            if (bucket[i].depth < bound) {
                bound = bucket[i].depth;
                slot = &bucket[i];
            }
        }
    }
    if (score > MATE_BOUND)
        score = shiftedScore(score, rootDepth - depth);
    else if (score < -MATE_BOUND)
        score = shiftedScore(score, -(rootDepth - depth));
    slot->key = key;
    slot->move = move;
    slot->hashf = hashf;
    slot->depth = depth;
    slot->score = score;
}

bool creditHistory(Move move, int depth) {
    uint32_t& counter = history[moveFrom(move)][moveTo(move)];
    counter += uint32_t(depth * depth / 64);
    if (counter <= HISTORY_LIMIT) return false;
    for (auto& row : history)
        for (uint32_t& c : row) c >>= 8;
    return true;
}

void ageHistory() {
    for (auto& row : history)
        for (uint32_t& c : row) c >>= 11;
}
