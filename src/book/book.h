// Opening book: the text book of move lines, its probe and the book upgrade.
#pragma once

extern int bookOpen;        // 1 while the book file is open
extern int bookLineCount;   // lines in the book (0 when none is open)
extern int bookRecordSize;  // bytes of one line, line end included

int openBook();     // uses rcBookName; 0 when the book is open
int probeBook();    // 1 when a book move was played on mainBoard and announced
void closeBook();
int upgradeBook();  // writes NAME.upg.txt; 0 on success
