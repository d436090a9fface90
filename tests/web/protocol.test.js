// What the server takes from a page and what it makes of the engine's lines,
// without a browser or an engine.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkFen, gameEnd, replay, timeLoss } from '../../web/public/rules.js';
import { parseInfo, searchRequest } from '../../web/lib/uci.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

test('set-up positions are refused with the reason, or written out anew', () => {
  const refused = [
    ['', 'empty'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nquit', 'line break'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0\n1', 'line break'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', '8'],
    ['8/8/8/8/8/8/8/K7 w - - 0 1', 'missing black king'],
    ['k7/8/8/8/8/8/8/R6K w - - 0 1', 'the side not to move is in check'],
    ['k7/pppppppp/p7/8/8/8/8/K7 w - - 0 1', 'more than 8 black pawns'],
    ['k7/8/8/8/8/8/PPPPPPPP/KQQ5 w - - 0 1', 'more white pieces than promotions give'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', 'side-to-move'],
    ['x'.repeat(121), 'too long'],
    ['not a position', 'it has 3 fields, where a FEN has 6 (or 4 without the move counters)'],
  ];
  for (const [fen, reason] of refused) {
    const set = checkFen(fen);
    assert.ok(set.error && set.error.includes(reason), `${JSON.stringify(fen)}: ${set.error}`);
  }
  const taken = [
    // The move counters may be left out.
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -', START],
    // Rights to castle without the king or the rook at home are dropped.
    ['r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1', 'r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1'],
    // So is an en-passant square with no pawn that has just passed it.
    ['4k3/8/8/8/8/8/8/4K3 b - e3 0 1', '4k3/8/8/8/8/8/8/4K3 b - - 0 1'],
    ['4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1', '4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1'],
  ];
  for (const [fen, written] of taken) assert.equal(checkFen(fen).fen, written);
});

test('a search is built only from checked values', () => {
  const ok = searchRequest({ id: 7, fen: START, moves: ['e2e4', 'e7e5'], newGame: true,
    clock: { wtime: 60000, btime: 59000, winc: 1000, binc: 1000 } });
  assert.deepEqual(ok.lines, ['ucinewgame', 'position startpos moves e2e4 e7e5',
    'go wtime 60000 btime 59000 winc 1000 binc 1000']);
  const fen = '4k3/8/8/8/8/8/8/4K2R w K - 0 1';
  assert.deepEqual(searchRequest({ id: 1, fen, moves: ['e1g1'], infinite: true }).lines,
    [`position fen ${fen} moves e1g1`, 'go infinite']);

  const refused = [
    [{ fen: START, moves: [], infinite: true }, 'number'],
    [{ id: 1, fen: `${START}\nquit`, moves: [], infinite: true }, 'illegal FEN'],
    [{ id: 1, fen: START, moves: ['e2e4\nquit'], infinite: true }, 'no move text'],
    [{ id: 1, fen: START, moves: ['e2e4 quit'], infinite: true }, 'no move text'],
    [{ id: 1, fen: START, moves: ['e2e5'], infinite: true }, 'illegal'],
    [{ id: 1, fen: START, moves: 'e2e4', infinite: true }, 'no list'],
    [{ id: 1, fen: START, moves: [] }, 'clocks'],
    [{ id: 1, fen: START, moves: [], clock: { wtime: '1\nquit', btime: 1, winc: 0, binc: 0 } }, 'clocks'],
    [{ id: 1, fen: START, moves: [], clock: { wtime: -5, btime: 1, winc: 0, binc: 0 } }, 'clocks'],
    [{ id: 1, fen: START, moves: [], infinite: true, multipv: '2\nquit' }, 'lines'],
  ];
  for (const [message, reason] of refused) {
    const search = searchRequest(message);
    assert.ok(search.error && search.error.includes(reason), `${JSON.stringify(message)}: ${search.error}`);
  }
});

test('the engine\'s info lines are read into searches, other lines are not', () => {
  const cases = [
    ['info depth 9 score cp -46 nodes 7471104 nps 3729957 time 2003 pv g1f3 b8c6',
      { multipv: 1, depth: 9, score: { cp: -46 }, nodes: 7471104, nps: 3729957, time: 2003, pv: ['g1f3', 'b8c6'] }],
    ['info depth 12 multipv 3 score mate -2 lowerbound nodes 5 pv e7e8q',
      { multipv: 3, depth: 12, score: { mate: -2 }, bound: 'lowerbound', nodes: 5, pv: ['e7e8q'] }],
    ['info depth 3 score cp 10 nodes 1 nps 0 time 0',
      { multipv: 1, depth: 3, score: { cp: 10 }, nodes: 1, nps: 0, time: 0 }],
    ['info string illegal move \'e2e5\'; depth 3 score cp 1', null],
    ['info nodes 100 nps 50', null],
    ['bestmove e2e4', null],
  ];
  for (const [line, info] of cases) assert.deepEqual(parseInfo(line), info, line);
});

test('the end of a game and a fallen flag', () => {
  const end = (fen, moves) => gameEnd(replay(fen, moves).chess);
  assert.deepEqual(end(START, ['f2f3', 'e7e5', 'g2g4', 'd8h4']), { result: '0-1', reason: 'White is checkmated' });
  assert.equal(end('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', []).reason, 'stalemate');
  assert.equal(end('4k3/8/8/8/8/8/8/3NK3 w - - 0 1', []).reason, 'insufficient material');
  assert.equal(end(START, ['g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8']).reason,
    'threefold repetition');
  assert.equal(end('4k3/8/8/8/8/8/8/R3K3 w - - 99 80', ['a1a2']).reason, 'fifty-move rule');
  assert.equal(end(START, ['e2e4']), null);

  const chess = fen => replay(fen, []).chess;
  assert.deepEqual(timeLoss(chess(START), 'w'), { result: '0-1', reason: 'White lost on time' });
  assert.equal(timeLoss(chess('4k3/8/8/8/8/8/8/R3K3 w - - 0 1'), 'w').result, '1/2-1/2');
});
