// The search's memories: the transposition table, the history counters and the
// killer moves.
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "search/search_internal.h"

static_assert(sizeof(TTEntry) == 16, "a table entry is 16 bytes in both builds");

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

// The tag of an entry: bit 0 says whether the key is other than 0 (an entry
// of key 0 is taken for empty, and an empty entry is all zeros), bits 1-2 hold
// the entry's place in the bucket of its key's home slot, bits 3-4 the bound,
// bits 5-20 the depth, and the bits from 21 up are the key's own. Its low 21
// bits follow from the home slot where there are at least 2^21 home slots:
// keys that share their high bits lie less than 2^21 apart, so no two of them
// share a home slot. A smaller table keeps them beside the entries.
constexpr uint64_t TAG_KEYED = 1;
constexpr int TAG_PLACE_SHIFT = 1;
constexpr int TAG_BOUND_SHIFT = 3;
constexpr int TAG_DEPTH_SHIFT = 5;
constexpr int KEY_LOW_BITS = 21;
constexpr uint64_t KEY_LOW_MASK = (uint64_t(1) << KEY_LOW_BITS) - 1;
// The tag bits that tell keys apart: all but the bound and the depth.
constexpr uint64_t TAG_KEY_BITS =
    ~((uint64_t(0xFFFF) << TAG_DEPTH_SHIFT) | (3u << TAG_BOUND_SHIFT));

// The low bits of each entry's key (entry for entry) in a table of fewer than
// 2^21 home slots; nullptr in larger tables.
uint32_t* keyLows = nullptr;

// Whether anything was stored since the table was had or last cleared: a
// table with nothing stored is all zeros and needs no clearing, and its pages
// are not touched before the search needs them.
bool tableWritten = false;

// Whether every page of the table has been written since it was had: a page
// the system hands out at its first write costs a fault, and a search that
// meets a few hundred thousand of them (a table of a gigabyte) takes several
// times as long as it should.
bool tablePagesTouched = false;
constexpr size_t PAGE_BYTES = 4096;  // the smallest page size of the systems served

// A key as sought in a bucket: the tag bits of its entry at the bucket's first
// place (each further place adds placeStep) and the low bits of the key.
struct Sought {
    TTEntry* bucket;
    uint64_t tag;
    uint64_t placeStep;
    uint32_t low;
};

inline Sought soughtKey(uint64_t key) {
    TTEntry* bucket = bucketAhead.bucket && bucketAhead.key == key ? bucketAhead.bucket
                                                                   : trantable + homeSlot(key);
    // A bucket starts at a home slot and may reach into the spare entries.
    assert(bucket + BUCKET_ENTRIES <= trantable + ttEntries + SPARE_ENTRIES);
    if (key == 0) return {bucket, 0, 0, 0};
    return {bucket, (key & ~KEY_LOW_MASK) | TAG_KEYED, uint64_t(1) << TAG_PLACE_SHIFT,
            uint32_t(key & KEY_LOW_MASK)};
}

// Whether the entry at place i of the bucket holds the sought key.
inline bool holds(const Sought& sought, int i) {
    if ((sought.bucket[i].tag & TAG_KEY_BITS) != sought.tag + uint64_t(i) * sought.placeStep)
        return false;
    // A small table tells keys apart by their low bits too.
    return !keyLows || !(sought.tag & TAG_KEYED) ||
           keyLows[sought.bucket + i - trantable] == sought.low;
}

inline int tagDepth(uint64_t tag) {
    return int16_t(uint16_t(tag >> TAG_DEPTH_SHIFT));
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
    uint32_t* lows = nullptr;
    if (entries < (int64_t(1) << KEY_LOW_BITS)) {
        lows = static_cast<uint32_t*>(calloc(size_t(count), sizeof(uint32_t)));
        if (!lows) {
            freeLargeBlock(table, size_t(count) * sizeof(TTEntry));
            return false;
        }
    }
    freeTable();
    trantable = table;
    keyLows = lows;
    ttEntries = entries;
    tableWritten = false;
    tablePagesTouched = false;
    bucketAhead.bucket = nullptr;
    ttReciprocal = UINT64_MAX / uint64_t(entries);
    return true;
}

void freeTable() {
    freeLargeBlock(trantable, size_t(ttEntries + SPARE_ENTRIES) * sizeof(TTEntry));
    free(keyLows);
    trantable = nullptr;
    keyLows = nullptr;
    ttEntries = 0;
    bucketAhead.bucket = nullptr;
}

void clearTables() {
    if (trantable && tableWritten) {
        memset(trantable, 0, size_t(ttEntries + SPARE_ENTRIES) * sizeof(TTEntry));
        if (keyLows) memset(keyLows, 0, size_t(ttEntries + SPARE_ENTRIES) * sizeof(uint32_t));
        tablePagesTouched = true;
    }
    tableWritten = false;
    memset(history, 0, sizeof history);
    memset(killers, 0, sizeof killers);
}

int tableUsePerMille() {
    if (!trantable || ttEntries < 1) return 0;
    const int64_t sample = ttEntries < 1000 ? ttEntries : 1000;
    int64_t used = 0;
    for (int64_t i = 0; i < sample; ++i)
        if (trantable[i].tag != 0) ++used;
    return int(used * 1000 / sample);
}

void touchTablePages() {
    if (!trantable || tablePagesTouched) return;
    // One write a page: a table with nothing stored is all zeros, and in one
    // with entries each byte written keeps its value.
    volatile unsigned char* bytes = reinterpret_cast<volatile unsigned char*>(trantable);
    const size_t size = size_t(ttEntries + SPARE_ENTRIES) * sizeof(TTEntry);
    for (size_t at = 0; at < size; at += PAGE_BYTES) bytes[at] = tableWritten ? bytes[at] : 0;
    tablePagesTouched = true;
}

TableSlot readSlot(int64_t slot) {
    assert(trantable && slot >= 0 && slot < ttEntries + SPARE_ENTRIES);
    const TTEntry& entry = trantable[slot];
    const uint64_t tag = entry.tag;
    uint64_t key = 0;
    if (tag & TAG_KEYED) {
        key = tag & ~KEY_LOW_MASK;
        if (keyLows) {
            key |= keyLows[slot];
        } else {
            // The one key of these high bits whose home slot is this one.
            const uint64_t home = uint64_t(slot - int64_t((tag >> TAG_PLACE_SHIFT) & 3));
            const uint64_t n = uint64_t(ttEntries);
            key += (home + n - key % n) % n;
        }
    }
    return {key, tagDepth(tag), int((tag >> TAG_BOUND_SHIFT) & 3), entry.score, entry.move};
}

ProbeResult probeTable(uint64_t key, int depth, int alpha, int beta) {
    ProbeResult result{false, 0, false, 0};
    if (!trantable) return result;
    const Sought sought = soughtKey(key);
    const TTEntry* entry = nullptr;
    for (int i = 0; i < BUCKET_ENTRIES; ++i) {
        if (holds(sought, i)) {
            entry = &sought.bucket[i];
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
    if (tagDepth(entry->tag) < depthNeeded) return result;

    switch (int((entry->tag >> TAG_BOUND_SHIFT) & 3)) {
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
    // The tag holds the depth in 16 bits and the bound in 2.
    assert(depth >= INT16_MIN && depth <= INT16_MAX && hashf >= 0 && hashf <= 3);
    tableWritten = true;
    const Sought sought = soughtKey(key);
    int place = -1;
    for (int i = 0; i < BUCKET_ENTRIES; ++i) {
        if (!(sought.bucket[i].tag & TAG_KEYED) || holds(sought, i)) {
            place = i;
            break;
        }
    }
    if (place < 0) {
        // All four hold other positions: replace the shallowest, the earliest of
        // equal depths; entries of depth 500 or more only as a last resort.
        place = 0;
        int bound = REPLACE_DEPTH_BOUND;
        for (int i = 0; i < BUCKET_ENTRIES; ++i) {
            const int d = tagDepth(sought.bucket[i].tag);
            if (d < bound) {
                bound = d;
                place = i;
            }
        }
    }
    if (score > MATE_BOUND)
        score = shiftedScore(score, rootDepth - depth);
    else if (score < -MATE_BOUND)
        score = shiftedScore(score, -(rootDepth - depth));
    TTEntry& slot = sought.bucket[place];
    slot.tag = (sought.tag + uint64_t(place) * sought.placeStep) |
               (uint64_t(uint16_t(depth)) << TAG_DEPTH_SHIFT) |
               (uint64_t(hashf) << TAG_BOUND_SHIFT);
    slot.move = move;
    slot.score = score;
    if (keyLows) keyLows[&slot - trantable] = sought.low;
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
