// The book's index. A book sorted by its move text needs none to be probed
// quickly: the lines that continue a game stand together, found by a binary
// search over the records. The index records where that order holds: the book
// as runs of consecutive lines whose move texts ascend. A probe searches each
// run in turn and so finds the same block as a scan from the first line; a
// sorted book is one run, and a probe reads a few dozen records.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "book/book.h"
#include "book/book_internal.h"
#include "platform/platform.h"

namespace {

struct Run {
    int64_t first;  // first line of the run
    int64_t end;    // one past its last line
};
std::vector<Run> runs;
bool indexBuilt = false;

// How a move text stands to the game's moves: below 0 when it sorts before
// every text that begins with them, 0 when it begins with them, above 0 when
// it sorts after all those.
int comparePrefix(const char* text, size_t length, const char* game, size_t n) {
    int c = memcmp(text, game, std::min(length, n));
    if (c != 0) return c;
    return length < n ? -1 : 0;
}

// comparePrefix for record index; records too short to hold moves never
// stand in a run.
int compareRecord(int64_t index, const char* game, size_t n) {
    char line[BOOK_LINE_SIZE];
    const char* text = "";
    size_t length = 0;
    if (!readBookRecord(index, line) || !bookMoveText(line, &text, &length)) return 1;
    return comparePrefix(text, length, game, n);
}

// First line of [from, end) whose comparison is above 0 (aboveZero) or at
// least 0; the comparison ascends along a run.
int64_t partition(int64_t from, int64_t end, const char* game, size_t n, bool aboveZero) {
    while (from < end) {
        const int64_t middle = from + (end - from) / 2;
        const int c = compareRecord(middle, game, n);
        if (aboveZero ? c <= 0 : c < 0)
            from = middle + 1;
        else
            end = middle;
    }
    return from;
}

// Reads the records one after another in large pieces, as readBookRecord
// would see them, without a seek per line.
class RecordReader {
   public:
    explicit RecordReader(FILE* file) : file_(file), buffer_(size_t(1) << 22) {}
    // Points text at record index as fgets and strlen would leave it: up to
    // its line end, at most BOOK_LINE_SIZE - 1 bytes, cut at a NUL byte.
    // False when the record cannot be read.
    bool record(int64_t index, const char** text, size_t* length) {
        const int64_t offset = index * bookRecordSize;
        if (offset < start_ || (offset + BOOK_LINE_SIZE > start_ + held_ && !atEnd_)) {
            if (!seekFile(file_, offset)) return false;
            start_ = offset;
            held_ = int64_t(fread(buffer_.data(), 1, buffer_.size(), file_));
            atEnd_ = held_ < int64_t(buffer_.size());
        }
        const int64_t at = offset - start_;
        const int64_t available = std::min<int64_t>(held_ - at, BOOK_LINE_SIZE - 1);
        if (available <= 0) return false;
        const char* bytes = buffer_.data() + at;
        const size_t untilNul = strnlen(bytes, size_t(available));
        const void* end = memchr(bytes, '\n', untilNul);
        *text = bytes;
        *length = end ? size_t(static_cast<const char*>(end) - bytes) + 1 : untilNul;
        return true;
    }

   private:
    FILE* file_;
    std::vector<char> buffer_;
    int64_t start_ = 0;
    int64_t held_ = 0;
    bool atEnd_ = false;
};

}  // namespace

bool buildBookIndex() {
    dropBookIndex();
    if (!bookFile) return false;
    try {
        RecordReader reader(bookFile);
        char previous[BOOK_LINE_SIZE];
        size_t previousLength = 0;
        bool inRun = false;
        for (int64_t i = 0; i < bookLineCount; ++i) {
            const char* record;
            size_t recordLength;
            if (!reader.record(i, &record, &recordLength)) {
                dropBookIndex();
                return false;
            }
            // Such a line continues no game: a gap between runs.
            if (recordLength < size_t(BOOK_SCORE_WIDTH)) {
                inRun = false;
                continue;
            }
            const char* text = record + BOOK_SCORE_WIDTH;
            const size_t length = recordLength - BOOK_SCORE_WIDTH;
            int order = memcmp(text, previous, std::min(length, previousLength));
            if (order == 0) order = length < previousLength ? -1 : 0;
            if (inRun && order >= 0) {
                runs.back().end = i + 1;
            } else {
                runs.push_back(Run{i, i + 1});
                inRun = true;
            }
            memcpy(previous, text, length);
            previousLength = length;
        }
    } catch (const std::bad_alloc&) {
        dropBookIndex();
        return false;
    }
    indexBuilt = true;
    return true;
}

void dropBookIndex() {
    std::vector<Run>().swap(runs);
    indexBuilt = false;
}

bool findBookBlock(const char* game, BookBlock* block) {
    if (!indexBuilt) return scanBookBlock(game, block);
    const size_t n = strlen(game);
    for (size_t r = 0; r < runs.size(); ++r) {
        const int64_t first = partition(runs[r].first, runs[r].end, game, n, false);
        if (first == runs[r].end || compareRecord(first, game, n) != 0) continue;
        // The block goes on into the next run when that one starts right
        // after this one's end with a line that continues the game too.
        int64_t end = partition(first, runs[r].end, game, n, true);
        while (end == runs[r].end && r + 1 < runs.size() && runs[r + 1].first == end &&
               compareRecord(end, game, n) == 0) {
            ++r;
            end = partition(end, runs[r].end, game, n, true);
        }
        *block = BookBlock{first, end - 1};
        return true;
    }
    return false;
}
