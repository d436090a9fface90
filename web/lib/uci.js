// What the server says to an engine and reads from it. Every line sent is
// built here from checked values: a FEN the rules have written out anew,
// moves that match the coordinate pattern and were played on a board, and
// whole numbers. Nothing a page sends is passed on as text.
import { MOVE_TEXT, START_FEN, checkFen, replay } from '../public/rules.js';

const MAX_PLIES = 1200;
const MAX_CLOCK_MS = 24 * 3600 * 1000;
const MAX_LINES = 64;

function wholeNumber(value, max) {
  return Number.isInteger(value) && value >= 0 && value <= max;
}

// Checks a search request from a page: { id, fen, moves, newGame, multipv,
// infinite } or { id, ..., clock: { wtime, btime, winc, binc } }. Returns
// the search with the engine's lines built, or { error }.
export function searchRequest(message) {
  if (!wholeNumber(message.id, Number.MAX_SAFE_INTEGER)) return { error: 'a search needs a number' };
  const set = checkFen(message.fen);
  if (set.error) return { error: `illegal FEN: ${set.error}` };
  const moves = message.moves;
  if (!Array.isArray(moves) || moves.length > MAX_PLIES) return { error: 'the moves are no list' };
  const played = replay(set.fen, moves);
  if (played.error) return { error: played.error };

  const lines = [];
  if (message.newGame === true) lines.push('ucinewgame');
  let multipv = null;
  if (message.multipv !== undefined) {
    if (!wholeNumber(message.multipv, MAX_LINES) || message.multipv < 1)
      return { error: 'the number of lines is out of range' };
    multipv = message.multipv;
  }
  lines.push(positionCommand(set.fen, moves));
  if (message.infinite === true) {
    lines.push('go infinite');
  } else {
    const c = message.clock;
    if (!c || !['wtime', 'btime', 'winc', 'binc'].every(k => wholeNumber(c[k], MAX_CLOCK_MS)))
      return { error: 'a search needs the clocks or infinite' };
    lines.push(`go wtime ${c.wtime} btime ${c.btime} winc ${c.winc} binc ${c.binc}`);
  }
  return { id: message.id, lines, multipv };
}

export function positionCommand(fen, moves) {
  const text = fen === START_FEN ? 'position startpos' : `position fen ${fen}`;
  return moves.length ? `${text} moves ${moves.join(' ')}` : text;
}

// One line of the engine's search output: { depth, score: { cp } or
// { mate }, nodes, nps, time, multipv, pv } or null for other lines.
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info' || words.includes('string')) return null;
  const info = { multipv: 1 };
  const numbers = ['depth', 'seldepth', 'nodes', 'nps', 'time', 'multipv', 'hashfull'];
  for (let i = 1; i < words.length; ++i) {
    const w = words[i];
    if (numbers.includes(w) && /^\d+$/.test(words[i + 1] || '')) {
      info[w] = Number(words[++i]);
    } else if (w === 'score' && (words[i + 1] === 'cp' || words[i + 1] === 'mate') &&
               /^-?\d+$/.test(words[i + 2] || '')) {
      info.score = { [words[i + 1]]: Number(words[i + 2]) };
      i += 2;
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1).filter(m => MOVE_TEXT.test(m));
      break;
    }
  }
  if (info.depth === undefined || info.score === undefined) return null;
  return info;
}

// The options an engine's uci answer lists: name -> { type, default, min, max }.
export function parseOption(line) {
  const m = /^option name (.+?) type (\w+)(.*)$/.exec(line.trim());
  if (!m) return null;
  const option = { name: m[1], type: m[2] };
  const rest = m[3];
  const field = key => {
    const f = new RegExp(`\\b${key} (\\S+)`).exec(rest);
    return f ? f[1] : undefined;
  };
  if (field('default') !== undefined) option.default = field('default');
  if (field('min') !== undefined) option.min = Number(field('min'));
  if (field('max') !== undefined) option.max = Number(field('max'));
  return option;
}
