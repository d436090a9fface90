// Stand-ins for the evaluation; removed as the real code lands.
#include "eval/eval.h"

int evaluate(const Position&, int) { return 0; }
int staticExchange(Move, const Position&) { return 0; }
