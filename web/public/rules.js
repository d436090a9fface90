// The rules the page and its server share: which set-up positions are taken,
// how a move is written on the wire, and how a game ends. The page imports
// this file through its import map, the server straight from node_modules,
// so both judge a position the same way.
import { Chess, validateFen } from 'chess.js';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// A move in coordinate text, the only move form the engine is ever sent.
export const MOVE_TEXT = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

const MAX_FEN_LENGTH = 120;

function count(board, piece) {
  let n = 0;
  for (const row of board) for (const sq of row) if (sq && sq.color + sq.type === piece) ++n;
  return n;
}

function kingSquare(chess, color) {
  for (const row of chess.board())
    for (const sq of row) if (sq && sq.type === 'k' && sq.color === color) return sq.square;
  return null;
}

// A side's pieces could stand on the board in a game: at most eight pawns,
// and no more extra pieces than pawns that have gone (each is a promotion).
function materialProblem(board, color) {
  const name = color === 'w' ? 'white' : 'black';
  const pawns = count(board, color + 'p');
  if (pawns > 8) return `more than 8 ${name} pawns`;
  const extra = (type, allowed) => Math.max(0, count(board, color + type) - allowed);
  const promoted = extra('q', 1) + extra('r', 2) + extra('b', 2) + extra('n', 2);
  if (promoted > 8 - pawns) return `more ${name} pieces than promotions give`;
  return null;
}

// Castling rights only where king and rook still stand on their squares.
function possibleCastling(chess, rights) {
  const at = (square, piece) => {
    const p = chess.get(square);
    return p && p.color + p.type === piece;
  };
  const keep = {
    K: at('e1', 'wk') && at('h1', 'wr'),
    Q: at('e1', 'wk') && at('a1', 'wr'),
    k: at('e8', 'bk') && at('h8', 'br'),
    q: at('e8', 'bk') && at('a8', 'br'),
  };
  const kept = [...rights].filter(r => keep[r]).join('');
  return kept || '-';
}

// An en-passant square only where a pawn has just passed over it.
function possibleEnPassant(chess, square, turn) {
  if (square === '-') return '-';
  const file = square[0];
  const [passed, origin, landed] = turn === 'w' ? ['6', '7', '5'] : ['3', '2', '4'];
  const pawn = chess.get(file + landed);
  const mover = turn === 'w' ? 'b' : 'w';
  if (square[1] !== passed || !pawn || pawn.type !== 'p' || pawn.color !== mover) return '-';
  if (chess.get(file + passed) || chess.get(file + origin)) return '-';
  return square;
}

// Reads a set-up position: { fen } with the position written out anew, or
// { error } saying what is wrong with it. The move counters may be left out.
export function checkFen(text) {
  if (typeof text !== 'string' || text.trim() === '') return { error: 'the FEN is empty' };
  if (text.length > MAX_FEN_LENGTH) return { error: 'the FEN is too long' };
  if (/[\x00-\x1f\x7f]/.test(text))
    return { error: 'the FEN holds a line break or another control character' };
  const fields = text.trim().split(/ +/);
  if (fields.length !== 4 && fields.length !== 6)
    return { error: `it has ${fields.length} fields, where a FEN has 6 (or 4 without the move counters)` };
  if (fields.length === 4) fields.push('0', '1');
  const fen = fields.join(' ');
  const valid = validateFen(fen);
  if (!valid.ok) return { error: valid.error.replace(/^Invalid FEN: /, '') };
  let chess = new Chess(fen);
  const board = chess.board();
  const material = materialProblem(board, 'w') || materialProblem(board, 'b');
  if (material) return { error: material };
  const turn = chess.turn();
  if (chess.isAttacked(kingSquare(chess, turn === 'w' ? 'b' : 'w'), turn))
    return { error: 'the side not to move is in check' };
  const rebuilt = [
    fields[0], turn, possibleCastling(chess, fields[2] === '-' ? '' : fields[2]),
    possibleEnPassant(chess, fields[3], turn), fields[4], fields[5],
  ].join(' ');
  chess = new Chess(rebuilt);
  return { fen: chess.fen() };
}

// Plays coordinate moves from a position: the game (a chess.js instance that
// knows its repetitions) or { error } naming the first move that fails.
export function replay(startFen, moves) {
  const chess = new Chess(startFen);
  for (let i = 0; i < moves.length; ++i) {
    const m = moves[i];
    if (typeof m !== 'string' || !MOVE_TEXT.test(m)) return { error: `move ${i + 1} is no move text` };
    try {
      chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    } catch (e) {
      return { error: `move ${i + 1} (${m}) is illegal` };
    }
  }
  return { chess };
}

// How a game stands after its last move: null while it goes on, otherwise
// { result: '1-0' | '0-1' | '1/2-1/2', reason }.
export function gameEnd(chess) {
  const mover = chess.turn() === 'w' ? 'White' : 'Black';
  if (chess.isCheckmate())
    return { result: chess.turn() === 'w' ? '0-1' : '1-0', reason: `${mover} is checkmated` };
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
  return null;
}

// The result when a side's flag falls: a loss, unless the other side has
// only its king left, which cannot mate.
export function timeLoss(chess, color) {
  const winner = color === 'w' ? 'b' : 'w';
  const name = color === 'w' ? 'White' : 'Black';
  let winnerPieces = 0;
  for (const row of chess.board()) for (const sq of row) if (sq && sq.color === winner) ++winnerPieces;
  if (winnerPieces === 1)
    return { result: '1/2-1/2', reason: `${name} lost on time, but the other side cannot mate` };
  return { result: color === 'w' ? '0-1' : '1-0', reason: `${name} lost on time` };
}
