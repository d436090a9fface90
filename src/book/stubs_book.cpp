// Stand-ins for the opening book; removed as the real code lands.
#include "book/book.h"

int bookOpen = 0;
int bookLineCount = 0;
int bookRecordSize = 0;
int openBook() { return 1; }
int probeBook() { return 0; }
void closeBook() {}
int upgradeBook() { return 1; }
