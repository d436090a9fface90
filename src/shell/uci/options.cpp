// setoption: the table size, its clearing, the book, the ponder flag, the
// time kept back for the interface and the number of best lines.
#include <cctype>
#include <cstring>

#include "book/book.h"
#include "search/search.h"
#include "shell/engine_state.h"
#include "shell/uci/uci_internal.h"

bool ownBook = false;
bool ponderOption = false;
int moveOverheadMs = MOVE_OVERHEAD_DEFAULT_MS;
int multiPvLines = 1;

namespace {

// Option names are matched without regard to case.
bool sameName(const std::string& a, const char* b) {
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
    return true;
}

bool readCheck(const std::string& name, const std::string& value, bool* out) {
    if (value == "true" || value == "false") {
        *out = value == "true";
        return true;
    }
    uciInfo("option %s takes true or false, not '%s'", name.c_str(), value.c_str());
    return false;
}

// A spin option's value: a whole number in its range, or the old value kept
// with a message that says why.
void setSpin(const char* name, const std::string& value, int least, int most, int* target) {
    int64_t number = 0;
    if (!readCount(value, &number) || number < least || number > most) {
        uciInfo("%s must be %d to %d, not '%s'; it stays %d", name, least, most, value.c_str(),
                *target);
        return;
    }
    *target = int(number);
}

void setHash(const std::string& value) {
    int64_t megabytes = 0;
    if (!readCount(value, &megabytes) || megabytes < 1 || megabytes > MAX_HASH_MB) {
        uciInfo("Hash must be 1 to %d MB, not '%s'; the table stays at %d MB", MAX_HASH_MB,
                value.c_str(), hashMegabytes());
        return;
    }
    if (!resizeTable(hashEntriesOf(int(megabytes)))) {
        uciInfo("a table of %d MB cannot be had; the table stays at %d MB", int(megabytes),
                hashMegabytes());
        return;
    }
    clearTables();
}

void setBookFile(const std::string& value) {
    if (value.size() >= sizeof rcBookName) {
        uciInfo("book file name longer than %d characters", int(sizeof rcBookName) - 1);
        return;
    }
    // "off" is what the configuration's book line says for no book, and what
    // the option shows as its default then; a GUI that sends every option's
    // default back at start-up must not get a complaint for it.
    if (value.empty() || value == "<empty>" || value == "off") {
        strcpy(rcBookName, value == "off" ? "off" : "");
        if (bookOpen) closeBook();
        return;
    }
    strcpy(rcBookName, value.c_str());
    if (openBook() != 0)
        uciInfo("cannot open book file '%s' (%s): no book", rcBookName, bookRefusal);
}

}  // namespace

int hashMegabytes() {
    return int((ttEntries * BYTES_PER_ENTRY + 500000) / 1000000);
}

void setOption(const std::string& line) {
    // setoption name <name, maybe several words> [value <the rest of the line>]
    const Words words = splitWords(line);
    if (words.size() < 3 || words[1] != "name") {
        uciInfo("setoption needs: setoption name <option> [value <value>]");
        return;
    }
    std::string name;
    size_t i = 2;
    for (; i < words.size() && words[i] != "value"; ++i)
        name += (name.empty() ? "" : " ") + words[i];
    std::string value;
    if (i < words.size()) {
        // The value is the rest of the line as it stands, so a file name keeps its blanks.
        size_t at = line.find(" value ");
        if (at != std::string::npos) value = line.substr(at + 7);
        while (!value.empty() && isspace((unsigned char)value.front())) value.erase(0, 1);
        while (!value.empty() && isspace((unsigned char)value.back())) value.pop_back();
    }
    const bool hasValue = i < words.size();

    if (sameName(name, "Clear Hash")) {
        clearTables();
    } else if (!hasValue) {
        uciInfo("option '%s' needs a value", name.c_str());
    } else if (sameName(name, "Hash")) {
        setHash(value);
    } else if (sameName(name, "OwnBook")) {
        readCheck(name, value, &ownBook);
    } else if (sameName(name, "Ponder")) {
        readCheck(name, value, &ponderOption);
    } else if (sameName(name, "BookFile")) {
        setBookFile(value);
    } else if (sameName(name, "Move Overhead")) {
        setSpin("Move Overhead", value, 0, MOVE_OVERHEAD_MAX_MS, &moveOverheadMs);
    } else if (sameName(name, "MultiPV")) {
        setSpin("MultiPV", value, 1, MULTI_PV_MAX, &multiPvLines);
    } else {
        uciInfo("unknown option '%s'", name.c_str());
    }
}
