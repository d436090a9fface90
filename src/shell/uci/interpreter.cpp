// The UCI interpreter: joins the pieces of a long line, finds the command by
// its first word, and holds back the lines that must wait for a running go
// (they wait in the shell's queue, with those of the xboard side).
#include <cstring>

#include "play/play.h"
#include "search/search.h"
#include "shell/engine_state.h"
#include "shell/uci/uci.h"
#include "shell/uci/uci_internal.h"

namespace {

// A position line of a long game is longer than a ring slot; no line of the
// protocol comes near this.
constexpr size_t LONGEST_LINE = 65536;

std::string pieces;  // the start of a line that came in pieces

// The interface waits for readyok before it sends a go: the table's pages are
// had now, outside the search's time, unless a search is running.
void cmdIsready(const Words&, const std::string&) {
    if (!inSearch) touchTablePages();
    uciSend("readyok");
}

void cmdUciAgain(const Words&, const std::string&) {
    sendIdentification();
}

void cmdDebug(const Words& words, const std::string&) {
    if (words.size() == 2 && (words[1] == "on" || words[1] == "off"))
        uciDebug = words[1] == "on";
    else
        uciInfo("debug takes on or off");
}

void cmdRegister(const Words&, const std::string&) {
    uciInfo("Skarvel needs no registration");
}

void cmdUcinewgame(const Words&, const std::string&) {
    newGame();
    touchTablePages();
    // The interface decides when the engine moves.
    forceMode = 1;
    computerColor = NO_SIDE;
}

void cmdPosition(const Words& words, const std::string&) {
    setPosition(words);
}

void cmdGoUci(const Words& words, const std::string&) {
    startGo(words);
}

void cmdStop(const Words&, const std::string&) {
    stopGo();
}

void cmdPonderhit(const Words&, const std::string&) {
    ponderHit();
}

void cmdSetoption(const Words&, const std::string& line) {
    setOption(line);
}

void cmdQuitUci(const Words&, const std::string& line) {
    const std::string text = line + "\n";
    cmdQuit(splitCommandLine(text.c_str()));
}

using Handler = void (*)(const Words&, const std::string&);
struct Entry {
    const char* name;
    Handler handler;
};
const Entry uciTable[] = {
    {"isready", cmdIsready},
    {"uci", cmdUciAgain},
    {"debug", cmdDebug},
    {"register", cmdRegister},
    {"ucinewgame", cmdUcinewgame},
    {"position", cmdPosition},
    {"go", cmdGoUci},
    {"stop", cmdStop},
    {"ponderhit", cmdPonderhit},
    {"setoption", cmdSetoption},
    {"quit", cmdQuitUci},
};

// While a go runs: whether the line waits until it has answered. A new
// position or game ends the go; its moves and a later go follow in order,
// and a stop after such a go is that go's. A go after a stop (or a new
// position) waits for the stopped go's answer; one into a search that still
// runs is refused, whatever waits. Options change only between searches.
// isready and quit never wait. Without a go, a line waits only behind older
// waiting lines.
bool mustWait(const std::string& word) {
    if (!goActive) return linesWaitingAhead();
    if (word == "position" || word == "ucinewgame") {
        stopGo();  // a new position or game ends the running go
        return true;
    }
    if (word == "go") {
        if (!goStopped()) {
            uciInfo("go while searching; ignored");
            return false;
        }
        return true;
    }
    if (word == "stop" || word == "ponderhit") return linesWaitingAhead() && lineWaits("go");
    return word == "setoption";
}

bool isCommand(const std::string& word) {
    for (const Entry& entry : uciTable)
        if (word == entry.name) return true;
    return false;
}

// The line from its first command word on. Words the engine does not know are
// passed over as the protocol asks ("joho debug on" turns debug on), with an
// info string naming them; a line without a command is all unknown.
std::string fromFirstCommand(const std::string& line) {
    const Words words = splitWords(line);
    size_t first = 0;
    while (first < words.size() && !isCommand(words[first])) ++first;
    if (first == 0) return line;
    if (first == words.size()) {
        uciInfo("unknown command '%s'; ignored", words[0].c_str());
        return "";
    }
    std::string skipped;
    for (size_t i = 0; i < first; ++i) skipped += (i ? " " : "") + words[i];
    uciInfo("unknown words '%s' before %s; passed over", skipped.c_str(), words[first].c_str());
    // The command's own text as it stands, so that a value keeps its blanks.
    size_t at = 0;
    for (size_t i = 0; i < first; ++i) {
        at = line.find(words[i], at) + words[i].size();
    }
    return line.substr(line.find(words[first], at));
}

void carryOut(const std::string& whole) {
    const std::string line = fromFirstCommand(whole);
    const Words words = splitWords(line);
    if (words.empty()) return;  // a blank line says nothing
    if (mustWait(words[0])) {
        pushBackCommand(line.c_str());
        return;
    }
    if (goActive && words[0] == "go") return;  // refused above
    for (const Entry& entry : uciTable) {
        if (words[0] == entry.name) {
            entry.handler(words, line);
            return;
        }
    }
}

std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

void uciCommand(const char* text) {
    // A slot filled to the brim without a line end is a piece of a longer line.
    const size_t length = strlen(text);
    if (length == size_t(LINE_SIZE - 1) && text[length - 1] != '\n') {
        if (pieces.size() < LONGEST_LINE) pieces += text;
        return;
    }
    std::string line = pieces + text;
    pieces.clear();
    if (line.size() > LONGEST_LINE) {
        uciInfo("line longer than %d characters; ignored", int(LONGEST_LINE));
        return;
    }
    line = withoutLineEnd(line);
    if (logstream) fprintf(logstream, "> %s\n", line.c_str());
    carryOut(line);
}

void uciWaitingCommand(const char* line) {
    // Whole already: the pieces of a long line being read stay apart from it.
    carryOut(withoutLineEnd(line));
}
