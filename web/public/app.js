// The page: a game against the engine under a clock, or an analysis of the
// position shown, with the engine process the server keeps for this tab.
import { Chess } from 'chess.js';
import { Chessboard, COLOR, FEN, INPUT_EVENT_TYPE } from '/vendor/cm-chessboard/src/Chessboard.js';
import { MARKER_TYPE, Markers } from '/vendor/cm-chessboard/src/extensions/markers/Markers.js';
import { PROMOTION_DIALOG_RESULT_TYPE, PromotionDialog } from '/vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { START_FEN, checkFen, gameEnd, replay, timeLoss } from '/rules.js';

const $ = id => document.getElementById(id);
const MAX_LINES_SHOWN = 5;

// The game: its start, its moves ({ uci, san }), the ply shown and its end.
const game = {
  startFen: START_FEN,
  moves: [],
  view: 0,
  result: null,
  scores: [],       // the engine's score of the position after each ply, White's view
  newGame: true,    // the engine's next search starts a new game
};
const settings = { human: 'w', orientation: 'w', analysing: false, multipv: 1 };
// Milliseconds left for each side; `side` runs since `since`.
const clock = { w: 300000, b: 300000, inc: 3000, side: null, since: 0 };
const engine = { socket: null, ready: false, full: false, name: '', pid: null, maxLines: 0, task: null, nextId: 1, lines: new Map() };

const board = new Chessboard($('board'), {
  position: FEN.start,
  assetsUrl: '/vendor/cm-chessboard/assets/',
  style: { animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: null } }, { class: PromotionDialog }],
});

// Positions ---------------------------------------------------------------

// The game after its first plies, with the positions before them, which
// repetitions need.
function gameAt(ply) {
  return replay(game.startFen, game.moves.slice(0, ply).map(m => m.uci)).chess;
}

// A position of the game by itself, from its FEN: the board and every drag
// over it ask for one, so each is worked out once.
const fens = new Map();
function positionAt(ply) {
  const key = `${game.startFen} ${game.moves.slice(0, ply).map(m => m.uci).join(' ')}`;
  if (!fens.has(key)) {
    if (fens.size > 4000) fens.clear();
    fens.set(key, gameAt(ply).fen());
  }
  return new Chess(fens.get(key));
}

const sideName = color => (color === 'w' ? 'White' : 'Black');

function say(text) {
  $('message').textContent = text;
}

// Scores are the engine's, for the side to move; the page shows White's view.
function whiteView(score, turn) {
  if (turn === 'w') return score;
  return score.mate !== undefined ? { mate: -score.mate } : { cp: -score.cp };
}

function scoreText(score) {
  if (score.mate !== undefined) return score.mate > 0 ? `#${score.mate}` : `#-${-score.mate}`;
  return (score.cp > 0 ? '+' : '') + (score.cp / 100).toFixed(2);
}

// Clocks ------------------------------------------------------------------

function left(color) {
  return clock[color] - (clock.side === color ? performance.now() - clock.since : 0);
}

// The clock runs in a game under way, for the side to move: the engine's
// from its first search on, the player's from the game's first move.
function runningSide() {
  if (settings.analysing || game.result) return null;
  const turn = positionAt(game.moves.length).turn();
  if (turn === settings.human) return game.moves.length > 0 ? turn : null;
  return engine.ready ? turn : null;
}

function settleClock() {
  if (clock.side) clock[clock.side] = left(clock.side);
  clock.side = null;
}

function runClock() {
  settleClock();
  clock.side = runningSide();
  clock.since = performance.now();
}

function resetClock() {
  clock.side = null;
  const minutes = Number($('minutes').value);
  const increment = Number($('increment').value);
  if (!(minutes > 0 && minutes <= 600 && increment >= 0 && increment <= 600)) {
    say('The time control needs more than 0 minutes, up to 600, and an increment of 0 to 600 seconds.');
    return false;
  }
  clock.w = clock.b = Math.round(minutes * 60000);
  clock.inc = Math.round(increment * 1000);
  return true;
}

function clockText(ms) {
  const t = Math.max(0, ms);
  const minutes = Math.floor(t / 60000);
  const seconds = Math.floor(t / 1000) % 60;
  const tenths = t < 20000 ? '.' + Math.floor(t / 100) % 10 : '';
  return `${minutes}:${String(seconds).padStart(2, '0')}${tenths}`;
}

function drawClocks() {
  for (const [id, color] of [['clock-bottom', settings.orientation],
    ['clock-top', settings.orientation === 'w' ? 'b' : 'w']]) {
    const el = $(id);
    const ms = left(color);
    const who = color === settings.human ? 'You' : 'Skarvel';
    el.innerHTML = `<span>${sideName(color)} · ${who}</span><span class="time">${clockText(ms)}</span>`;
    el.dataset.color = color;
    el.classList.toggle('running', clock.side === color);
    el.classList.toggle('low', clock.side === color && ms < 10000);
  }
}

setInterval(() => {
  if (clock.side && left(clock.side) <= 0) {
    const flagged = clock.side;
    settleClock();
    clock[flagged] = 0;
    game.result = timeLoss(positionAt(game.moves.length), flagged);
    update();
  }
  drawClocks();
}, 100);

// Moves -------------------------------------------------------------------

// Plays a move in the position shown; a move from an earlier position ends
// the game there (or steps on, when it is the move the game went on with).
// The engine's move goes at the game's end, and the board follows it there
// unless an earlier position is being looked at.
function playMove(uci, byEngine = false) {
  const viewed = game.view;
  const following = viewed === game.moves.length;
  if (byEngine) game.view = game.moves.length;
  const chess = gameAt(game.view);
  let move;
  try {
    move = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  } catch (e) {
    return false;
  }
  if (game.view < game.moves.length) {
    if (game.moves[game.view].uci === move.lan) {
      ++game.view;
      update();
      return true;
    }
    game.moves.length = game.view;
    game.scores.length = game.view + 1;
    game.result = null;
  }
  if (!settings.analysing && !game.result) {
    settleClock();
    clock[move.color] += clock.inc;
  }
  game.moves.push({ uci: move.lan, san: move.san });
  game.view = following || !byEngine ? game.moves.length : viewed;
  game.result = gameEnd(chess);
  if (!byEngine) say('');
  update();
  return true;
}

function humanMayMove() {
  if (settings.analysing) return true;
  if (game.result || game.view !== game.moves.length) return false;
  return positionAt(game.view).turn() === settings.human;
}

// A move made on the board is played once the board has finished moving the
// piece; a promotion waits for the choice of piece.
let inputMove = null;
let choosing = false;

function moveInput(event) {
  const chess = positionAt(game.view);
  if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
    const piece = chess.get(event.squareFrom);
    return humanMayMove() && !!piece && piece.color === chess.turn();
  }
  if (event.type === INPUT_EVENT_TYPE.validateMoveInput) {
    const moves = chess.moves({ square: event.squareFrom, verbose: true }).filter(m => m.to === event.squareTo);
    if (moves.length === 0) return false;
    if (moves[0].promotion) {
      choosing = true;
      board.showPromotionDialog(event.squareTo, chess.turn() === 'w' ? COLOR.white : COLOR.black, choice => {
        choosing = false;
        if (choice && choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected)
          playMove(event.squareFrom + event.squareTo + choice.piece.charAt(1));
        else
          drawBoard();
      });
      return true;
    }
    inputMove = moves[0].lan;
    return true;
  }
  if (event.type === INPUT_EVENT_TYPE.moveInputFinished) {
    const move = inputMove;
    inputMove = null;
    if (move) setTimeout(() => playMove(move));
    else if (!choosing) drawBoard();
  }
  return undefined;
}
board.enableMoveInput(moveInput);

// The engine --------------------------------------------------------------

function connect() {
  const socket = new WebSocket(`ws://${location.host}/engine`);
  engine.socket = socket;
  engine.ready = false;
  socket.onmessage = event => received(JSON.parse(event.data));
  socket.onclose = () => {
    if (engine.socket !== socket) return;
    engine.ready = false;
    engine.task = null;
    if (!engine.full) engineDown('The connection to the server is lost.');
    update();
  };
}

function send(message) {
  if (engine.socket && engine.socket.readyState === WebSocket.OPEN) engine.socket.send(JSON.stringify(message));
}

function engineDown(text) {
  $('engine').classList.add('down');
  $('engine-status').textContent = text;
  $('restart').hidden = false;
}

function received(message) {
  if (message.type === 'full') {
    engine.full = true;
    $('engine').classList.add('down');
    const engines = message.limit === 1 ? 'The one engine is' : `All ${message.limit} engines are`;
    $('engine-status').textContent = `${engines} in use: close another tab of this page, then reload this one.`;
  } else if (message.type === 'ready') {
    Object.assign(engine, { ready: true, name: message.name, pid: message.pid, maxLines: message.multipv, task: null });
    $('engine').classList.remove('down');
    $('engine').dataset.pid = message.pid;
    $('engine-status').textContent = `${message.name} · process ${message.pid}`;
    $('restart').hidden = true;
    const lines = Math.min(engine.maxLines, MAX_LINES_SHOWN);
    $('multipv-label').hidden = lines < 2;
    $('multipv').innerHTML = Array.from({ length: lines }, (_, i) => `<option>${i + 1}</option>`).join('');
    game.newGame = true;
    update();
  } else if (message.type === 'engine-exit') {
    engine.ready = false;
    engine.task = null;
    const why = message.signal ? `killed by ${message.signal}` : message.message || `exit code ${message.code}`;
    engineDown(`The engine stopped (${why}).`);
    update();
  } else if (message.type === 'info' && engine.task && message.id === engine.task.id) {
    engineInfo(message);
  } else if (message.type === 'bestmove' && engine.task && message.id === engine.task.id) {
    const task = engine.task;
    engine.task = null;
    if (task.kind === 'play' && !playMove(message.move, true))
      say(`The engine answered ${message.move}, which is no legal move here.`);
  } else if (message.type === 'refused') {
    // A refused search is not retried until the game or the view changes.
    if (engine.task && message.id === engine.task.id) engine.task = { ...engine.task, id: null };
    say(`The server refused a request: ${message.message}.`);
  }
}

function engineInfo(info) {
  const task = engine.task;
  if (info.multipv === 1) game.scores[task.ply] = whiteView(info.score, task.turn);
  if (task.kind === 'analyse') {
    engine.lines.set(info.multipv, info);
    drawAnalysis();
  }
  drawGraph();
}

// What the engine should be doing now: analysing the position shown,
// thinking about its move in the game, or nothing.
function wantedTask() {
  if (!engine.ready) return null;
  if (settings.analysing) {
    const chess = positionAt(game.view);
    if (chess.moves().length === 0) return null;
    const moves = game.moves.slice(0, game.view).map(m => m.uci);
    return { kind: 'analyse', ply: game.view, turn: chess.turn(), moves, key: `a ${game.startFen} ${moves} ${settings.multipv}` };
  }
  if (game.result) return null;
  const chess = positionAt(game.moves.length);
  if (chess.turn() === settings.human) return null;
  const moves = game.moves.map(m => m.uci);
  return { kind: 'play', ply: moves.length, turn: chess.turn(), moves, key: `p ${game.startFen} ${moves}` };
}

function steerEngine() {
  const task = wantedTask();
  if (!task) {
    if (engine.task) send({ type: 'stop' });
    engine.task = null;
    return;
  }
  if (engine.task && engine.task.key === task.key) return;
  task.id = engine.nextId++;
  const request = { type: 'search', id: task.id, fen: game.startFen, moves: task.moves, newGame: game.newGame };
  if (engine.maxLines > 1) request.multipv = settings.multipv;
  if (task.kind === 'analyse') {
    request.infinite = true;
    engine.lines.clear();
  } else {
    const ms = color => Math.max(0, Math.floor(left(color)));
    request.clock = { wtime: ms('w'), btime: ms('b'), winc: clock.inc, binc: clock.inc };
  }
  game.newGame = false;
  engine.task = task;
  send(request);
}

// Drawing -----------------------------------------------------------------

function drawBoard() {
  const chess = positionAt(game.view);
  const fen = chess.fen();
  // data-fen names the position once the board shows it, moves made.
  board.setPosition(fen, true).then(() => {
    if (positionAt(game.view).fen() === fen) $('board').dataset.fen = fen;
  });
  board.removeMarkers(MARKER_TYPE.square);
  if (game.view > 0) {
    const last = game.moves[game.view - 1].uci;
    board.addMarker(MARKER_TYPE.square, last.slice(0, 2));
    board.addMarker(MARKER_TYPE.square, last.slice(2, 4));
  }
  if (board.getOrientation() !== settings.orientation)
    board.setOrientation(settings.orientation === 'w' ? COLOR.white : COLOR.black);
  $('current-fen').textContent = fen;
}

function drawStatus() {
  const chess = positionAt(game.view);
  let text;
  if (game.result && game.view === game.moves.length) {
    text = `${game.result.result}: ${game.result.reason}`;
  } else {
    text = `${sideName(chess.turn())} to move`;
    if (chess.inCheck()) text += ', in check';
    if (game.view !== game.moves.length) text += ` (move ${game.view} of ${game.moves.length} shown)`;
  }
  $('status').textContent = text;
  $('status').dataset.result = game.result ? game.result.result : '';
}

function drawMoves() {
  const list = $('moves');
  const first = positionAt(0);
  let number = Number(first.fen().split(' ')[5]);
  let html = '';
  let ply = 0;
  const cell = i => `<button data-ply="${i + 1}" class="${i + 1 === game.view ? 'current' : ''}">${game.moves[i].san}</button>`;
  if (first.turn() === 'b' && game.moves.length) {
    html += `<li><span class="number">${number}.</span><span>…</span>${cell(0)}</li>`;
    ply = 1;
    ++number;
  }
  for (; ply < game.moves.length; ply += 2, ++number)
    html += `<li><span class="number">${number}.</span>${cell(ply)}${ply + 1 < game.moves.length ? cell(ply + 1) : '<span></span>'}</li>`;
  if (game.result) html += `<li><span class="result">${game.result.result} (${game.result.reason})</span></li>`;
  list.innerHTML = html;
  const current = list.querySelector('.current');
  if (current) current.scrollIntoView({ block: 'nearest' });
}

function drawAnalysis() {
  $('analysis').hidden = !settings.analysing;
  $('analyse').setAttribute('aria-pressed', String(settings.analysing));
  if (!settings.analysing) return;
  const task = engine.task;
  const first = task && task.kind === 'analyse' && engine.lines.get(1);
  $('analysis-stats').textContent = first
    ? `depth ${first.depth} · ${Math.round((first.nps || 0) / 1000)} kN/s · ${first.nodes || 0} nodes · scores for White`
    : (task ? 'thinking…' : 'no analysis of this position');
  const items = [];
  const lines = task && task.kind === 'analyse' ? [...engine.lines].sort((a, b) => a[0] - b[0]) : [];
  for (const [, info] of lines) {
    const chess = positionAt(task.ply);
    const san = [];
    for (const uci of info.pv || []) {
      try {
        san.push(chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san);
      } catch (e) {
        break;
      }
    }
    const score = scoreText(whiteView(info.score, task.turn));
    items.push(`<li><span class="score">${score}</span> <span class="pv">${san.join(' ')}</span></li>`);
  }
  $('lines').innerHTML = items.join('');
}

function drawGraph() {
  const plies = Math.max(game.moves.length, 20);
  const y = s => {
    const pawns = s.mate !== undefined ? (s.mate > 0 ? 5 : -5) : Math.max(-5, Math.min(5, s.cp / 100));
    return (40 - pawns * 7.6).toFixed(1);
  };
  const points = [];
  game.scores.forEach((s, ply) => {
    if (s && ply <= game.moves.length) points.push(`${(ply / plies * 300).toFixed(1)},${y(s)}`);
  });
  const x = (game.view / plies * 300).toFixed(1);
  $('graph').innerHTML = '<line class="zero" x1="0" y1="40" x2="300" y2="40"/>' +
    `<line class="now" x1="${x}" y1="0" x2="${x}" y2="80"/>` +
    `<polyline class="line" points="${points.join(' ')}"/>`;
  $('graph').dataset.points = points.length;
}

function update() {
  if (runningSide() !== clock.side) runClock();
  steerEngine();
  drawBoard();
  drawStatus();
  drawMoves();
  drawAnalysis();
  drawGraph();
  drawClocks();
}

// Commands ----------------------------------------------------------------

function startGame(startFen, moves, result) {
  game.startFen = startFen;
  game.moves = moves;
  game.view = moves.length;
  game.scores = [];
  game.newGame = true;
  game.result = result || gameEnd(gameAt(moves.length));
  say('');
  update();
}

$('new-game').onclick = () => {
  if (!resetClock()) return;
  settings.orientation = settings.human;
  startGame(START_FEN, []);
};

$('take-back').onclick = () => {
  if (game.moves.length === 0) return;
  let take = 1;
  if (!settings.analysing) {
    const before = positionAt(game.moves.length - 1);
    if (before.turn() !== settings.human && game.moves.length > 1) take = 2;
  }
  settleClock();
  game.moves.length -= take;
  game.scores.length = Math.min(game.scores.length, game.moves.length + 1);
  game.view = game.moves.length;
  game.result = null;
  update();
};

$('analyse').onclick = () => {
  settings.analysing = !settings.analysing;
  settleClock();
  update();
};

$('flip').onclick = () => {
  settings.orientation = settings.orientation === 'w' ? 'b' : 'w';
  update();
};

$('human').onchange = () => {
  settings.human = $('human').value;
  settings.orientation = settings.human;
  update();
};

$('multipv').onchange = () => {
  settings.multipv = Number($('multipv').value);
  update();
};

const step = ply => {
  game.view = Math.max(0, Math.min(game.moves.length, ply));
  update();
};
$('first').onclick = () => step(0);
$('back').onclick = () => step(game.view - 1);
$('forward').onclick = () => step(game.view + 1);
$('last').onclick = () => step(game.moves.length);
$('moves').onclick = event => {
  const ply = event.target.dataset && event.target.dataset.ply;
  if (ply) step(Number(ply));
};
$('graph').onclick = event => {
  const box = $('graph').getBoundingClientRect();
  const plies = Math.max(game.moves.length, 20);
  step(Math.round((event.clientX - box.left) / box.width * plies));
};
document.addEventListener('keydown', event => {
  if (event.target.closest('input, textarea, select')) return;
  if (event.key === 'ArrowLeft') step(game.view - 1);
  if (event.key === 'ArrowRight') step(game.view + 1);
});

$('fen-form').onsubmit = event => {
  event.preventDefault();
  const set = checkFen($('fen').value);
  if (set.error) {
    say(`Illegal FEN: ${set.error}. The position is unchanged.`);
    return;
  }
  if (!resetClock()) return;
  startGame(set.fen, []);
};

function loadPgn(text) {
  if (text.trim() === '') {
    say('The PGN is empty. Nothing was changed.');
    return;
  }
  const chess = new Chess();
  try {
    chess.loadPgn(text);
  } catch (e) {
    say(`Broken PGN: ${e.message}. Nothing was changed.`);
    return;
  }
  const headers = chess.getHeaders();
  const start = checkFen(headers.FEN || START_FEN);
  if (start.error) {
    say(`Broken PGN: its FEN is illegal (${start.error}). Nothing was changed.`);
    return;
  }
  const moves = chess.history({ verbose: true }).map(m => ({ uci: m.lan, san: m.san }));
  const played = replay(start.fen, moves.map(m => m.uci));
  if (played.error) {
    say(`Broken PGN: ${played.error}. Nothing was changed.`);
    return;
  }
  let result = gameEnd(played.chess);
  if (!result && ['1-0', '0-1', '1/2-1/2'].includes(headers.Result))
    result = { result: headers.Result, reason: 'as the game file says' };
  if (!resetClock()) return;
  startGame(start.fen, moves, result);
}

$('load-pgn').onclick = () => loadPgn($('pgn').value);
$('pgn-file').onchange = async () => {
  const file = $('pgn-file').files[0];
  if (!file) return;
  const text = await file.text();
  $('pgn').value = text;
  $('pgn-file').value = '';
  loadPgn(text);
};

function gamePgn() {
  const chess = new Chess(game.startFen);
  for (const m of game.moves) chess.move(m.san);
  const today = new Date();
  const date = `${today.getFullYear()}.${String(today.getMonth() + 1).padStart(2, '0')}.${String(today.getDate()).padStart(2, '0')}`;
  const engineName = engine.name || 'Skarvel';
  chess.setHeader('Event', settings.analysing ? 'Analysis' : 'Game in the browser');
  chess.setHeader('Site', 'Skarvel web page');
  chess.setHeader('Date', date);
  chess.setHeader('White', settings.human === 'w' ? 'You' : engineName);
  chess.setHeader('Black', settings.human === 'b' ? 'You' : engineName);
  chess.setHeader('Result', game.result ? game.result.result : '*');
  chess.setHeader('TimeControl', `${Math.round(Number($('minutes').value) * 60)}+${clock.inc / 1000}`);
  if (game.result) chess.setHeader('Termination', game.result.reason);
  return chess.pgn() + '\n';
}

$('save-pgn').onclick = () => {
  const text = gamePgn();
  $('pgn').value = text;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  link.download = 'skarvel-game.pgn';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
};

$('restart').onclick = () => {
  if (engine.socket && engine.socket.readyState === WebSocket.OPEN) send({ type: 'restart' });
  else connect();
  $('engine-status').textContent = 'Starting the engine…';
  $('restart').hidden = true;
};

resetClock();
connect();
update();
