// The page in a real browser against the real engine: moves are dragged on
// the board with the mouse, and what the page shows is read back.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { Chess } from '../../web/node_modules/chess.js/dist/esm/chess.js';
import { join } from 'node:path';
import { ROOT, launchBrowser, processAlive, startServer, until } from './helpers.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

async function openPage(url) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 800 }, acceptDownloads: true });
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.errors = errors;
  await page.goto(url);
  return page;
}

async function engineReady(page) {
  await page.waitForSelector('#engine[data-pid]:not(.down)');
  return Number(await page.getAttribute('#engine', 'data-pid'));
}

// Runs a check on a page of a server of its own, and closes both after it.
async function withPage(check, options) {
  const server = await startServer(options);
  const page = await openPage(server.url);
  try {
    await check(page, server);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    await server.close();
  }
}

const fenOf = page => page.getAttribute('#board', 'data-fen');

async function drag(page, from, to) {
  const centre = async square => {
    const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const [x1, y1] = await centre(from);
  const [x2, y2] = await centre(to);
  await page.mouse.move(x1, y1);
  await page.mouse.down();
  await page.mouse.move(x2, y2, { steps: 4 });
  await page.mouse.up();
}

// Drags a move and waits until the page has played it.
async function play(page, uci) {
  const before = await fenOf(page);
  await drag(page, uci.slice(0, 2), uci.slice(2, 4));
  await page.waitForFunction(fen => document.querySelector('#board').dataset.fen !== fen, before);
}

const moveTexts = page => page.$$eval('#moves button', buttons => buttons.map(b => b.textContent));
const firstLineMove = async page => (await page.textContent('#lines li .pv')).split(' ')[0];

function legalIn(fen, san) {
  try {
    new Chess(fen).move(san);
    return true;
  } catch (e) {
    return false;
  }
}

test('a whole game against the engine at a fast control ends with its result', () => withPage(async (page, server) => {
  const pid = await engineReady(page);
  await page.fill('#minutes', '0.25');
  await page.fill('#increment', '1');
  await page.click('#new-game');
  // The player makes the first legal move in every position, as fast as
  // the board takes it, until the game ends.
  for (let turn = 0; turn < 200; ++turn) {
    await page.waitForFunction(() => {
      const fen = document.querySelector('#board').dataset.fen;
      return document.querySelector('#status').dataset.result || fen.split(' ')[1] === 'w';
    }, null, { timeout: 60000 });
    if (await page.getAttribute('#status', 'data-result')) break;
    await play(page, new Chess(await fenOf(page)).moves({ verbose: true })[0].lan);
  }
  const result = await page.getAttribute('#status', 'data-result');
  assert.match(result, /^(1-0|0-1|1\/2-1\/2)$/);
  assert.match(await page.textContent('#moves .result'), new RegExp(result.replace('/', '\\/')));
  // The engine was told both clocks, and they had run.
  const goes = server.sent(pid).filter(l => l.startsWith('go '));
  assert.ok(goes.length > 0);
  for (const go of goes) assert.match(go, /^go wtime \d+ btime \d+ winc 1000 binc 1000$/);
  assert.ok(goes.some(go => Number(go.split(' ')[4]) < 15000), goes.join('\n'));
  assert.ok(Number(await page.getAttribute('#graph', 'data-points')) > 0);
  const download = page.waitForEvent('download');
  await page.click('#save-pgn');
  const pgn = readFileSync(await (await download).path(), 'utf8');
  assert.ok(pgn.includes(`[Result "${result}"]`) && pgn.trim().endsWith(result), pgn);
}));

test('a player whose flag falls loses on time, and a time control of no minutes is refused', () => withPage(async page => {
  await engineReady(page);
  await page.fill('#minutes', '0');
  await page.click('#new-game');
  assert.match(await page.textContent('#message'), /^The time control needs more than 0 minutes/);
  await page.fill('#minutes', '0.03');
  await page.fill('#increment', '0');
  await page.click('#new-game');
  await play(page, 'g1f3');
  // The engine answers within its 1.8 s; the player then lets the clock run.
  await page.waitForSelector('#status[data-result="0-1"]', { timeout: 10000 });
  assert.equal(await page.textContent('#status'), '0-1: White lost on time');
  assert.match(await page.textContent('#clock-bottom .time'), /^0:00\.0$/);
}));

test('take back returns the player\'s move and the engine\'s answer; flip turns the board and the clocks', () => withPage(async (page, server) => {
  const pid = await engineReady(page);
  await play(page, 'e2e4');
  await until(async () => (await moveTexts(page)).length === 2, 'the engine\'s answer');
  const searches = server.sent(pid).filter(l => l.startsWith('go ')).length;
  await page.click('#take-back');
  await until(async () => (await fenOf(page)) === START, 'the start position');
  assert.deepEqual(await moveTexts(page), []);
  assert.equal(await page.textContent('#status'), 'White to move');
  assert.equal(server.sent(pid).filter(l => l.startsWith('go ')).length, searches);

  const whiteSquare = async () => (await page.locator('#board rect[data-square="a1"]').boundingBox()).y;
  const bottomBefore = await whiteSquare();
  await page.click('#flip');
  await until(async () => (await whiteSquare()) < bottomBefore, 'a1 at the top');
  assert.equal(await page.getAttribute('#clock-bottom', 'data-color'), 'b');
}));

test('analysis shows lines of the position shown and follows the moves', () => withPage(async (page, server) => {
  const pid = await engineReady(page);
  await page.click('#analyse');
  await page.waitForFunction(() => /depth ([3-9]|\d\d) · \d+ kN\/s/.test(document.querySelector('#analysis-stats').textContent));
  assert.ok(legalIn(START, await firstLineMove(page)));
  assert.match(await page.textContent('#lines li .score'), /^[+-]?\d+\.\d\d$|^#-?\d+$/);

  await play(page, 'e2e4');
  const afterE4 = await fenOf(page);
  await until(async () => legalIn(afterE4, await firstLineMove(page).catch(() => '')), 'a line for Black');
  // Back to the start, with the button under the board.
  await page.click('#first');
  await until(async () => legalIn(START, await firstLineMove(page).catch(() => '')), 'a line for White again');

  // Out of the analysis the game goes on: the engine, Black, answers e4.
  const analysed = server.sent(pid).length;
  await page.click('#analyse');
  await until(async () => (await moveTexts(page)).length === 2, 'the engine\'s move');
  const sent = server.sent(pid);
  assert.ok(sent.includes('position startpos moves e2e4') && sent.includes('go infinite'), sent.join('\n'));
  assert.deepEqual(sent.slice(analysed, analysed + 2), ['stop', 'position startpos moves e2e4']);
  assert.match(sent[analysed + 2], /^go wtime/);
}));

test('an engine that offers MultiPV shows as many lines as are chosen', () => withPage(async (page, server) => {
  const pid = await engineReady(page);
  await page.click('#analyse');
  assert.ok(await page.isVisible('#multipv-label'));
  await page.waitForSelector('#lines li');
  await page.selectOption('#multipv', '3');
  await until(async () => (await page.$$('#lines li')).length === 3, 'three lines');
  assert.deepEqual(await page.$$eval('#lines li', items => items.map(li => li.textContent)),
    ['+0.40 e4 e5', '+0.20 d4 d5', '0.00 Nf3 Nf6']);
  const sent = server.sent(pid);
  const set = sent.indexOf('setoption name MultiPV value 3');
  assert.ok(set > 0 && sent[set + 2] === 'go infinite', sent.join('\n'));
}, { engine: join(ROOT, 'tests', 'web', 'multipv_engine.js') }));

test('a set-up position, a promotion through the dialog, and a bad FEN refused', () => withPage(async (page, server) => {
  await engineReady(page);
  const fen = '8/P5k1/8/8/8/8/1P6/K7 w - - 0 1';
  await page.fill('#fen', fen);
  await page.click('#set-fen');
  await until(async () => (await fenOf(page)) === fen, 'the position set up');

  await drag(page, 'a7', 'a8');
  await page.click('.promotion-dialog-button[data-piece="wn"]');
  await until(async () => (await moveTexts(page))[0] === 'a8=N', 'the promotion to a knight');
  await until(async () => (await moveTexts(page)).length === 2 &&
    /^N7\/.* w /.test(await fenOf(page)), 'the engine\'s answer');

  const shown = await fenOf(page);
  for (const bad of ['8/8/8/8/8/8/8/8 w - - 0 1', 'k7/8/8/8/8/8/8/R6K w - - 0 1', 'not a position']) {
    await page.fill('#fen', bad);
    await page.click('#set-fen');
    assert.match(await page.textContent('#message'), /^Illegal FEN: .+\. The position is unchanged\.$/);
    assert.equal(await fenOf(page), shown);
    assert.equal((await moveTexts(page)).length, 2);
  }
}));

test('a game saved as PGN loads back the same, a broken PGN changes nothing', () => withPage(async (page, server) => {
  await engineReady(page);
  await page.click('#analyse');
  await page.fill('#fen', 'r3k2r/pppq1ppp/2n5/3pp3/8/2N1P3/PPPQ1PPP/R3K2R w KQkq - 0 9');
  await page.click('#set-fen');
  for (const move of ['e1c1', 'e8g8', 'c3d5']) await play(page, move);
  const fen = await fenOf(page);
  const moves = await moveTexts(page);
  assert.deepEqual(moves, ['O-O-O', 'O-O', 'Nxd5']);

  const download = page.waitForEvent('download');
  await page.click('#save-pgn');
  const file = await (await download).path();
  assert.match(readFileSync(file, 'utf8'), /\[FEN "r3k2r\/pppq1ppp\/2n5\/3pp3\/8\/2N1P3\/PPPQ1PPP\/R3K2R w KQkq - 0 9"\]/);

  await page.click('#new-game');
  assert.deepEqual(await moveTexts(page), []);
  await until(async () => (await fenOf(page)) === START, 'the new game');
  await page.setInputFiles('#pgn-file', file);
  await until(async () => (await fenOf(page)) === fen, 'the loaded game');
  assert.deepEqual(await moveTexts(page), moves);
  // Stepping back through the list shows the earlier positions.
  await page.click('#moves button[data-ply="1"]');
  await until(async () => (await fenOf(page)).startsWith('r3k2r/pppq1ppp/2n5/3pp3/8/2N1P3/PPPQ1PPP/2KR3R b kq'),
    'the position after the first move');

  for (const broken of ['1. e4 e5 2. Qxz9 *', '[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', '   ']) {
    await page.fill('#pgn', broken);
    await page.click('#load-pgn');
    assert.match(await page.textContent('#message'), /(Broken|empty).*Nothing was changed\.$/);
    assert.deepEqual(await moveTexts(page), moves);
  }

  // A game loaded one move short of a threefold repetition, played out.
  await page.fill('#pgn', '1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 *');
  await page.click('#load-pgn');
  await until(async () => (await moveTexts(page)).length === 7, 'the loaded game');
  await until(async () => (await fenOf(page)).startsWith('rnbqkb1r/'), 'its last position');
  await play(page, 'f6g8');
  assert.equal(await page.textContent('#status'), '1/2-1/2: threefold repetition');
}));

test('each tab has an engine of its own, up to the limit, ended with the tab', async () => {
  const server = await startServer({ maxEngines: 2 });
  const first = await openPage(server.url);
  const second = await openPage(server.url);
  let third;
  try {
    const pids = [await engineReady(first), await engineReady(second)];
    assert.notEqual(pids[0], pids[1]);
    assert.ok(pids.every(processAlive));
    third = await openPage(server.url);
    await until(async () => /All 2 engines are in use/.test(await third.textContent('#engine-status')), 'the full message');

    await first.close();
    await until(() => !processAlive(pids[0]), 'the closed tab\'s engine to end');
    assert.ok(processAlive(pids[1]));
    await third.reload();
    const pid = await engineReady(third);
    assert.ok(!pids.includes(pid));
  } finally {
    await second.close();
    if (third) await third.close();
    await server.close();
  }
});

test('an engine killed under the page is reported, and a restart works', () => withPage(async (page, server) => {
  const pid = await engineReady(page);
  await page.click('#analyse');
  await page.waitForSelector('#lines li');
  process.kill(pid, 'SIGKILL');
  await until(async () => /The engine stopped \(killed by SIGKILL\)/.test(await page.textContent('#engine-status')),
    'the page to report the engine');
  assert.ok(await page.isVisible('#restart'));
  await page.click('#restart');
  const restarted = await engineReady(page);
  assert.notEqual(restarted, pid);
  await until(async () => legalIn(START, await firstLineMove(page).catch(() => '')), 'the analysis again');
}));

test('a line break in a FEN or a move never reaches the engine as a command', () => withPage(async (page, server) => {
  await engineReady(page);
  // A script in the page itself speaks to the server, as any script could.
  const answers = await page.evaluate(async () => {
    const socket = new WebSocket(`ws://${location.host}/engine`);
    const received = [];
    await new Promise(resolve => {
      socket.onmessage = event => {
        received.push(JSON.parse(event.data));
        if (received.at(-1).type === 'ready') resolve();
      };
    });
    const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -';
    const bad = [
      { fen: `${start} 0 1\nquit`, moves: [] },
      { fen: `${start}\n0 1`, moves: [] },
      { fen: `${start}\rquit`, moves: [] },
      { fen: `${start} 0 1`, moves: ['e2e4\nquit'] },
      { fen: `${start} 0 1`, moves: ['e2e4\r\nquit'] },
    ];
    bad.forEach((b, i) => socket.send(JSON.stringify({ type: 'search', id: i + 1, infinite: true, ...b })));
    socket.send(JSON.stringify({ type: 'search', id: 9, fen: `${start} 0 1`, moves: ['e2e4'],
      clock: { wtime: 2000, btime: 2000, winc: 0, binc: 0 } }));
    await new Promise(resolve => {
      socket.onmessage = event => {
        received.push(JSON.parse(event.data));
        if (received.at(-1).type === 'bestmove') resolve();
      };
    });
    socket.close();
    return { pid: received[0].pid, replies: received.filter(r => r.type !== 'info') };
  });
  const refused = answers.replies.filter(r => r.type === 'refused');
  assert.deepEqual(refused.map(r => r.id), [1, 2, 3, 4, 5]);
  assert.equal(answers.replies.at(-1).id, 9);
  assert.deepEqual(server.sent(answers.pid).filter(l => l !== 'quit'),
    ['uci', 'isready', 'position startpos moves e2e4', 'go wtime 2000 btime 2000 winc 0 binc 0']);
}));
