// A real UCI client library drives the engine: the handshake and its options,
// a game of thirty moves a side under a clock, one at 2 s and 0.5 s a move,
// a fixed-depth search, several ranked lines, and an analysis ended by stop.
//
//   node session.js ENGINE SOURCE_DIR
// Exits 0 on success, 1 on a failed check, 77 when the client library is not
// installed (scripts/install_uci_client.sh installs it).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

let Engine;
try {
  ({ Engine } = require('node-uci'));
} catch (e) {
  console.log('node-uci is not installed: run scripts/install_uci_client.sh');
  process.exit(77);
}

const [enginePath, sourceDir] = process.argv.slice(2).map(p => path.resolve(p));
const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

function check(condition, what) {
  if (!condition) throw new Error('check failed: ' + what);
}

// How the engine ended, should it end before the session does, and what it
// wrote on standard error: a crash or an early exit is then reported as such
// instead of as the client's failed write to a closed pipe.
let engineEnd = null;
let engineErrors = '';
function watchEngine(proc) {
  proc.stderr.setEncoding('utf8');
  proc.stderr.on('data', d => { engineErrors += d; });
  proc.on('exit', (code, signal) => {
    engineEnd = signal ? 'killed by ' + signal : 'exited with status ' + code;
  });
  proc.stdin.on('error', e => {
    console.error('writing to the engine failed: ' + e.message + ' (engine ' +
                  (engineEnd || 'still running') + ')\n' + engineErrors);
    process.exit(1);
  });
}

async function main() {
  // The engine reads its configuration and book from the working directory.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvel-uci-'));
  fs.copyFileSync(path.join(sourceDir, 'Skarvel.rc'), path.join(dir, 'Skarvel.rc'));
  fs.copyFileSync(path.join(sourceDir, 'book', 'skarvel_book.txt'),
                  path.join(dir, 'skarvel_book.txt'));
  process.chdir(dir);

  const engine = new Engine(enginePath);
  try {
    await engine.init();
    watchEngine(engine.proc);
    check(engine.id.name === 'Skarvel 2.32b ZK', 'id name: ' + engine.id.name);
    const hash = engine.options.get('Hash');
    check(hash && hash.type === 'spin' && hash.default === 64 && hash.max === 2147, 'Hash option');
    check(engine.options.get('OwnBook').default === true, 'OwnBook default from Skarvel.rc');
    check(engine.options.get('BookFile').default === 'skarvel_book.txt', 'BookFile default');
    check(engine.options.get('Clear Hash').type === 'button', 'Clear Hash button');
    await engine.setoption('Hash', 16);
    await engine.isready();
    await engine.ucinewgame();

    // Both sides under one clock each: 10 seconds and a tenth per move.
    const clock = { wtime: 10000, btime: 10000, winc: 100, binc: 100 };
    const moves = [];
    for (let ply = 0; ply < 60; ++ply) {
      await engine.position('startpos', moves);
      const side = ply % 2 ? 'btime' : 'wtime';
      const started = Date.now();
      const result = await engine.go(clock);
      clock[side] += 100 - (Date.now() - started);
      check(clock[side] > 0, 'time left at ply ' + ply);
      if (result.bestmove === '0000') break;  // the game is over
      check(MOVE.test(result.bestmove), 'move text ' + result.bestmove);
      if (result.ponder) check(MOVE.test(result.ponder), 'ponder move ' + result.ponder);
      moves.push(result.bestmove);
    }
    check(moves.length >= 20, 'moves played: ' + moves.length);

    // 2 s and 0.5 s a move: the increment is spent, most moves take more than
    // a third of it (a whole-second increment gave them 2 / 35 s), and the
    // clock never runs out.
    check(engine.options.get('Move Overhead').default === 0, 'Move Overhead default');
    await engine.setoption('Move Overhead', 20);
    await engine.setoption('OwnBook', false);
    await engine.ucinewgame();
    const fast = { wtime: 2000, btime: 2000, winc: 500, binc: 500 };
    const fastMoves = [];
    let longMoves = 0;
    for (let ply = 0; ply < 24; ++ply) {
      await engine.position('startpos', fastMoves);
      const side = ply % 2 ? 'btime' : 'wtime';
      const started = Date.now();
      const result = await engine.go(fast);
      const spent = Date.now() - started;
      fast[side] += 500 - spent;
      check(fast[side] > 0, 'time left at 2 s + 0.5 s, ply ' + ply + ': ' + fast[side]);
      if (result.bestmove === '0000') break;
      if (spent > 500 / 3) ++longMoves;
      fastMoves.push(result.bestmove);
    }
    check(longMoves >= fastMoves.length / 2,
          'moves using the increment: ' + longMoves + ' of ' + fastMoves.length);

    // Out of the book, so that the search itself answers.
    await engine.setoption('OwnBook', false);
    await engine.position('startpos', moves.slice(0, 10));
    const deep = await engine.go({ depth: 5 });
    const last = deep.info.filter(i => i.depth !== undefined).pop();
    check(last.depth === 5 && last.score && last.pv, 'depth 5 info line');
    check(MOVE.test(deep.bestmove), 'depth search bestmove');
    check(last.seldepth >= 1 && last.time !== undefined && last.nps !== undefined,
          'seldepth, time and nps on the depth 5 line');

    // Three ranked lines an iteration, each of its own first move; the answer
    // is the first line's move. Back at one line, no rank is shown.
    check(engine.options.get('MultiPV').default === 1 && engine.options.get('MultiPV').max >= 8,
          'MultiPV option');
    await engine.setoption('MultiPV', 3);
    const ranked = await engine.go({ depth: 4 });
    const lines = ranked.info.filter(i => i.depth === 4 && i.multipv !== undefined);
    check(lines.map(l => l.multipv).join() === '1,2,3', 'ranks at depth 4: ' +
          lines.map(l => l.multipv).join());
    const firsts = lines.map(l => l.pv.split(' ')[0]);
    check(new Set(firsts).size === 3, 'first moves of the lines: ' + firsts.join());
    check(firsts[0] === ranked.bestmove, 'bestmove ' + ranked.bestmove + ' is line 1');
    await engine.setoption('MultiPV', 1);
    const single = await engine.go({ depth: 4 });
    check(single.info.every(i => i.multipv === undefined), 'no multipv at MultiPV 1');

    await engine.position('r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3');
    const seen = [];
    const analysis = engine.goInfinite();
    analysis.on('data', d => seen.push(d));
    await new Promise(resolve => setTimeout(resolve, 1500));
    check(!seen.some(d => d.bestmove), 'no bestmove before stop');
    const stopped = await engine.stop();
    check(MOVE.test(stopped.bestmove), 'bestmove after stop: ' + stopped.bestmove);
    check(seen.some(d => d.depth >= 3), 'analysis reached depth 3');
    await engine.quit();
    console.log('UCI client session passed: ' + moves.length + ' plies played; at 2 s + 0.5 s ' +
                longMoves + ' of ' + fastMoves.length + ' moves used the increment, ' +
                Math.min(fast.wtime, fast.btime) + ' ms left');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch(e => {
  // The client rejects a wait with the exit code alone when the engine closes.
  console.error(e instanceof Error ? e.message : 'the engine closed its output');
  if (engineEnd) console.error('the engine ' + engineEnd + ' before the session ended');
  if (engineErrors) console.error('engine standard error:\n' + engineErrors);
  process.exit(1);
});
