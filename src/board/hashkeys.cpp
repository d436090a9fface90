// The random number generator and the hash keys of positions.
#include <cstdio>

#include "board/position.h"

// Produces the random numbers behind position hashing and combines them into a key. All draws
// share one generator state, so each key depends on how many numbers were drawn before it.
// generateHashKeys must therefore run at a fixed point in the sequence, and before computeHashKey
// is used.
uint64_t pieceKeys[24][64];
uint64_t sideKey;
uint64_t castleKey[16];
uint64_t epKey[8];

namespace {

// Additive lagged generator over 55 words, seeded from fixed constants so the
// keys are the same in every run.
const uint32_t seedWords[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
};
uint32_t y[55];
int j, k;
bool unseeded = true;

}  // namespace

// Seeds itself on the first call. Each draw adds the word at j to the word at k, modulo 2^32; both
// indices step down and wrap to 54, keeping their distance. The first result is seedWords[54] +
// seedWords[23].
uint32_t random32() {
    if (unseeded) {
        for (int i = 0; i < 55; ++i) y[i] = seedWords[i];
        j = 23;
        k = 54;
        unseeded = false;
    }
    y[k] += y[j];
    uint32_t result = y[k];
    if (--j < 0) j = 54;
    if (--k < 0) k = 54;
    return result;
}

uint64_t random64() {
    // Separate statements fix the draw order; inside one expression the compiler could choose
    // either.
    uint64_t low = random32();
    uint64_t high = random32();
    return (high << 32) | low;
}

void generateHashKeys() {
    // Per square, the twelve pieces in this order.
    static const int keyOrder[12] = {W_PAWN, W_ROOK, W_KNIGHT, W_BISHOP, W_QUEEN, W_KING,
                                     B_PAWN, B_ROOK, B_KNIGHT, B_BISHOP, B_QUEEN, B_KING};
    // Reordering these draws changes the keys. Codes not listed keep zero keys.
    for (int s = 0; s < 64; ++s)
        for (int code : keyOrder) pieceKeys[code][s] = random64();
    sideKey = random64();
    for (int i = 0; i < 8; ++i) {
        castleKey[i] = random64();
        epKey[i] = random64();
    }
    for (int i = 8; i < 16; ++i) castleKey[i] = random64();
}

uint64_t computeHashKey(const Position& pos) {
    uint64_t key = 0;
    for (int s = 0; s < 64; ++s) {
        int code = pos.mailbox[s];
        // Skips empty squares and keeps the index inside the table.
        if (code > 0 && code < 24) key ^= pieceKeys[code][s];
    }
    if (pos.castleStat & 128) key ^= epKey[(pos.castleStat >> 4) & 7];
    if (pos.onMove == 0) key ^= sideKey;
    key ^= castleKey[pos.castleStat & 15];
    return key;
}

void warmUpRandom(double clockSeconds) {
    // For example, 1234567 seconds gives 167 draws.
    int n = int(static_cast<long long>(clockSeconds) % 200);
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) random32();
    printf("# Generated %d random numbers\n", n);
}
