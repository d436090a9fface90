// Transposition table, history and killers: buckets and the spare entries,
// the replacement rule, mate scores relative to the node, cutoffs by bound,
// history credit, overflow and aging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "search/search_internal.h"
#include "search_fixture.h"

namespace {

constexpr int64_t ENTRIES = 2666666;  // a 64 MB table

class Tables : public SearchTest {
   protected:
    void SetUp() override {
        SearchTest::SetUp();
        ASSERT_TRUE(allocateTable(ENTRIES));
        clearTables();
    }
    void TearDown() override { allocateTable(1 << 16); }

    // The k-th key whose home slot is home.
    static uint64_t keyAt(int64_t home, int k) { return uint64_t(home) + uint64_t(k) * ENTRIES; }
};

}  // namespace

TEST_F(Tables, BucketAtTheLastHomeSlotRunsIntoTheSpareEntries) {
    const int64_t home = ENTRIES - 1;
    for (int k = 0; k < 4; ++k) storeEntry(keyAt(home, k), 40 + k, 0, k, Move(100 + k));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(readSlot(home + k).key, keyAt(home, k));
        const ProbeResult r = probeTable(keyAt(home, k), 40, -1000, 1000);
        EXPECT_TRUE(r.hit && r.cutoff);
        EXPECT_EQ(r.value, k);
        EXPECT_EQ(r.hashMove, Move(100 + k));
    }
    EXPECT_FALSE(probeTable(keyAt(home, 4), 0, -1000, 1000).hit);
}

TEST_F(Tables, ABucketFetchedBeforeANewTableIsSoughtInTheNewOne) {
    // The key's home slot is 5 in the old table and 4 in the new one.
    const uint64_t key = keyAt(5, 1);
    prefetchEntry(key);
    ASSERT_TRUE(allocateTable(ENTRIES + 1));
    clearTables();
    storeEntry(key, 40, 0, 7, 0);
    EXPECT_EQ(readSlot(4).key, key);
    EXPECT_TRUE(probeTable(key, 40, -1000, 1000).hit);
}

// An entry keeps the high bits of its key, from which its home slot gives the
// rest in a large table; a small table keeps the low bits beside it. Keys of
// one home slot stay apart in either, the top of the key range included.
TEST_F(Tables, KeysOfOneHomeSlotStayApartInTablesOfEverySize) {
    for (const int64_t entries :
         {int64_t(1), int64_t(1) << 16, (int64_t(1) << 21) - 1, int64_t(1) << 21, ENTRIES}) {
        ASSERT_TRUE(allocateTable(entries));
        const uint64_t n = uint64_t(entries);
        // Keys n apart from one at a multiple of 2^21 share their high bits
        // while they are less than 2^21 apart.
        const uint64_t first = uint64_t(5) << 21, home = first % n;
        const uint64_t keys[4] = {UINT64_MAX - (UINT64_MAX - home) % n, first, first + n,
                                  first + 2 * n};
        for (int k = 0; k < 4; ++k) storeEntry(keys[k], 40, BOUND_EXACT, k, Move(k + 1));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(readSlot(int64_t(home) + k).key, keys[k]) << entries << " entries";
            const ProbeResult r = probeTable(keys[k], 40, -9, 9);
            EXPECT_TRUE(r.hit && r.cutoff) << entries << " entries, key " << k;
            EXPECT_EQ(r.value, k) << entries << " entries";
        }
        EXPECT_FALSE(probeTable(first + 3 * n, 0, 0, 0).hit) << entries << " entries";
    }
}

TEST_F(Tables, ReplacementTakesTheShallowestEarliestEntry) {
    struct Case {
        int depths[4];
        int replaced;
    } cases[] = {
        {{40, 20, 20, 30}, 1},
        {{500, 600, 500, 700}, 0},  // all deep: the first
        {{600, 450, 499, 450}, 1},
        {{30, 40, 50, 10}, 3},
    };
    const int64_t home = 12345;
    for (const Case& c : cases) {
        clearTables();
        for (int k = 0; k < 4; ++k) storeEntry(keyAt(home, k), c.depths[k], 0, 0, 0);
        storeEntry(keyAt(home, 9), 10, 0, 0, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(readSlot(home + k).key == keyAt(home, 9), k == c.replaced)
                << "depths " << c.depths[0] << " " << c.depths[1] << " " << c.depths[2] << " "
                << c.depths[3] << ", entry " << k;
    }
}

TEST_F(Tables, AStoreTakesTheFirstEmptyOrSameKeyEntry) {
    const int64_t home = 777;
    storeEntry(keyAt(home, 0), 40, 0, 1, 0);
    storeEntry(keyAt(home, 1), 40, 0, 2, 0);
    storeEntry(keyAt(home, 0), 50, 0, 3, 0);  // the same key is overwritten in place
    EXPECT_EQ(readSlot(home).depth, 50);
    EXPECT_EQ(readSlot(home + 2).key, 0u);
    // An empty entry in front of the key's entry takes a second copy; probes see the first.
    trantable[home] = TTEntry{};
    storeEntry(keyAt(home, 1), 60, 0, 4, 0);
    EXPECT_EQ(readSlot(home).key, keyAt(home, 1));
    EXPECT_EQ(readSlot(home + 1).key, keyAt(home, 1));
    EXPECT_EQ(probeTable(keyAt(home, 1), 60, -1000, 1000).value, 4);
}

TEST_F(Tables, MateScoresAreStoredRelativeToTheNode) {
    rootDepth = 60;
    const uint64_t key = keyAt(99, 0);
    storeEntry(key, 30, 0, 31950, 0);
    EXPECT_EQ(readSlot(99).score, 31980);
    // Read back at any depth, without a depth requirement.
    ProbeResult r = probeTable(key, 30, -32767, 32767);
    EXPECT_TRUE(r.cutoff);
    EXPECT_EQ(r.value, 31950);
    r = probeTable(key, 40, -32767, 32767);
    EXPECT_TRUE(r.cutoff);
    EXPECT_EQ(r.value, 31960);

    storeEntry(key, 30, 0, -31950, 0);
    EXPECT_EQ(readSlot(99).score, -31980);
    EXPECT_EQ(probeTable(key, 40, -32767, 32767).value, -31960);

    storeEntry(key, 30, 0, 250, 0);  // an ordinary score is kept as it is
    EXPECT_EQ(readSlot(99).score, 250);
}

TEST_F(Tables, CutoffsByBoundAndDepth) {
    const uint64_t key = keyAt(5, 0);
    struct Case {
        int hashf, score, probeDepth, alpha, beta;
        bool cutoff;
        int value;
    } cases[] = {
        {1, 10, 40, 10, 50, true, 10},  // upper bound at alpha
        {1, 10, 40, 9, 50, false, 0},   // upper bound above alpha
        {2, 60, 40, 0, 60, true, 60},   // lower bound at beta
        {2, 60, 40, 0, 61, false, 0},   // lower bound below beta
        {0, 33, 40, 0, 20, true, 33},   // exact: its own score, even outside the window
        {0, 33, 41, 0, 50, false, 0},   // the entry is too shallow
        {1, -90, 40, 0, 50, true, 0},   // fail-hard: alpha, not the stored score
    };
    for (const Case& c : cases) {
        storeEntry(key, 40, c.hashf, c.score, Move(4242));
        const ProbeResult r = probeTable(key, c.probeDepth, c.alpha, c.beta);
        EXPECT_TRUE(r.hit);
        EXPECT_EQ(r.hashMove, Move(4242));  // reported with or without a cutoff
        EXPECT_EQ(r.cutoff, c.cutoff) << "hashf " << c.hashf << " score " << c.score;
        if (c.cutoff) {
            EXPECT_EQ(r.value, c.value);
        }
    }
}

TEST_F(Tables, ClearEmptiesTheSpareEntriesToo) {
    for (int k = 0; k < 4; ++k) storeEntry(keyAt(ENTRIES - 1, k), 40, 0, 1, 1);
    EXPECT_NE(readSlot(ENTRIES + 2).key, 0u);
    clearTables();
    EXPECT_EQ(readSlot(ENTRIES + 2).key, 0u);
    EXPECT_FALSE(probeTable(keyAt(ENTRIES - 1, 3), 0, 0, 0).hit);
}

// A table with nothing stored is not cleared again, so each clear must know
// whether anything was stored since the last one or since the table was had.
TEST_F(Tables, EveryClearAfterAStoreEmptiesTheTable) {
    const uint64_t key = keyAt(17, 2);
    for (int round = 0; round < 2; ++round) {
        storeEntry(key, 40, 0, 5, 1);
        ASSERT_TRUE(probeTable(key, 0, 0, 0).hit);
        clearTables();
        EXPECT_FALSE(probeTable(key, 0, 0, 0).hit) << "round " << round;
        clearTables();  // nothing stored in between
        EXPECT_FALSE(probeTable(key, 0, 0, 0).hit) << "round " << round;
    }
    storeEntry(key, 40, 0, 5, 1);
    ASSERT_TRUE(allocateTable(ENTRIES));
    EXPECT_FALSE(probeTable(key, 0, 0, 0).hit);  // a new table holds nothing
    storeEntry(key, 40, 0, 5, 1);
    clearTables();
    EXPECT_FALSE(probeTable(key, 0, 0, 0).hit);
}

// Resident memory of this process in bytes, from /proc/self/statm.
static long residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int got = fscanf(f, "%ld %ld", &pages, &resident);
    fclose(f);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// Starting the engine or a perft costs nothing for the table's pages: they
// are had from the system as the search first touches them.
TEST_F(Tables, ANewTableTakesItsPagesOnlyAsTheyAreTouched) {
    freeTable();
    const long before = residentBytes();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(allocateTable(ENTRIES));
    clearTables();
    EXPECT_LT(residentBytes() - before, 16L << 20) << "of a 64 MB table";
    EXPECT_FALSE(probeTable(keyAt(ENTRIES / 2, 1), 0, 0, 0).hit);
}

// Touching the pages has the system hand them all out at once, and keeps
// every entry, whether the table is empty or holds some.
TEST_F(Tables, TouchingThePagesTakesThemAllAndKeepsTheEntries) {
    freeTable();
    const long before = residentBytes();
    ASSERT_TRUE(allocateTable(ENTRIES));
    touchTablePages();
    const long tableBytes = long(ENTRIES * int64_t(sizeof(TTEntry)));
    EXPECT_GT(residentBytes() - before, tableBytes / 10 * 9) << "of " << tableBytes << " bytes";
    EXPECT_FALSE(probeTable(keyAt(ENTRIES / 2, 1), 0, 0, 0).hit);

    ASSERT_TRUE(allocateTable(ENTRIES));
    const int64_t homes[] = {0, 4096 / 16, ENTRIES / 2, ENTRIES - 1};
    for (int64_t home : homes) storeEntry(keyAt(home, 1), 40, 0, 7, Move(99));
    touchTablePages();
    for (int64_t home : homes) {
        const ProbeResult r = probeTable(keyAt(home, 1), 40, -1000, 1000);
        EXPECT_TRUE(r.hit && r.value == 7 && r.hashMove == Move(99)) << home;
    }
}

TEST_F(Tables, AllocationRefusesTablesThatCannotExist) {
    EXPECT_FALSE(allocateTable(0));
    EXPECT_FALSE(allocateTable(INT64_MAX - 8));  // its size in bytes overflows
    EXPECT_EQ(trantable, nullptr);
    EXPECT_TRUE(allocateTable(1));
    EXPECT_EQ(ttEntries, 1);
    // A single home slot: every key shares it, and the spare entries hold the rest.
    for (int k = 0; k < 4; ++k) storeEntry(uint64_t(k + 1), 40, 0, k, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(probeTable(uint64_t(k + 1), 40, -9, 9).value, k);
}

TEST_F(Tables, HistoryCreditOverflowAndAging) {
    const Move e2e4 = makeMoveWord(squareOf("e2"), W_PAWN, squareOf("e4"), 0);
    const Move g1f3 = makeMoveWord(squareOf("g1"), W_KNIGHT, squareOf("f3"), 0);
    EXPECT_FALSE(creditHistory(e2e4, 40));
    EXPECT_EQ(history[squareOf("e2")][squareOf("e4")], 25u);
    EXPECT_FALSE(creditHistory(e2e4, 80));
    EXPECT_EQ(history[squareOf("e2")][squareOf("e4")], 125u);
    EXPECT_FALSE(creditHistory(g1f3, 5));  // 25 / 64 adds nothing
    EXPECT_FALSE(creditHistory(g1f3, 60));
    EXPECT_EQ(history[squareOf("g1")][squareOf("f3")], 56u);

    ageHistory();
    EXPECT_EQ(history[squareOf("e2")][squareOf("e4")], 0u);

    // Passing 4,222,333 shifts every counter down by 8 bits.
    history[squareOf("e2")][squareOf("e4")] = 4222333 - 25;
    history[squareOf("g1")][squareOf("f3")] = 1000;
    EXPECT_FALSE(creditHistory(e2e4, 40));  // exactly the limit is no overflow
    EXPECT_TRUE(creditHistory(e2e4, 8));
    EXPECT_EQ(history[squareOf("e2")][squareOf("e4")], (4222333u + 1) >> 8);
    EXPECT_EQ(history[squareOf("g1")][squareOf("f3")], 1000u >> 8);
}
