#!/usr/bin/env node
// A stand-in engine that offers MultiPV, so that the page's several lines
// are shown working before the engine itself has the option: it answers the
// handshake, keeps the number of lines it is set to, and answers go infinite
// from the start position with one info line for each, until stop.
import { createInterface } from 'node:readline';

const LINES = ['e2e4 e7e5', 'd2d4 d7d5', 'g1f3 g8f6', 'c2c4 e7e5', 'b1c3 d7d5'];
let count = 1;
const say = text => process.stdout.write(text + '\n');

for await (const line of createInterface({ input: process.stdin })) {
  const words = line.trim().split(/\s+/);
  if (line === 'uci') {
    say('id name Lines\noption name MultiPV type spin default 1 min 1 max 8\nuciok');
  } else if (line === 'isready') {
    say('readyok');
  } else if (words[0] === 'setoption' && words[2] === 'MultiPV') {
    count = Number(words[4]);
  } else if (line === 'go infinite') {
    for (let k = 1; k <= count; ++k)
      say(`info depth 7 multipv ${k} score cp ${60 - 20 * k} nodes 5000 nps 100000 time 50 pv ${LINES[k - 1]}`);
  } else if (line === 'stop') {
    say('bestmove e2e4');
  } else if (line === 'quit') {
    break;
  }
}
