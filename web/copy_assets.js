// Copies the page's libraries out of node_modules into public/vendor when
// the packages are installed, so the server serves them as the page's own
// files and nothing is fetched while the page runs.
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const modules = join(here, 'node_modules');
const vendor = join(here, 'public', 'vendor');
const kept = new Set(['', '.js', '.css', '.svg']);
const wanted = source => kept.has(extname(source)) || /LICENSE$/.test(source);

rmSync(vendor, { recursive: true, force: true });
mkdirSync(vendor, { recursive: true });
cpSync(join(modules, 'chess.js', 'dist', 'esm', 'chess.js'), join(vendor, 'chess.js', 'chess.js'));
cpSync(join(modules, 'chess.js', 'LICENSE'), join(vendor, 'chess.js', 'LICENSE.txt'));
for (const part of ['src', 'assets'])
  cpSync(join(modules, 'cm-chessboard', part), join(vendor, 'cm-chessboard', part),
         { recursive: true, filter: wanted });
cpSync(join(modules, 'cm-chessboard', 'LICENSE'), join(vendor, 'cm-chessboard', 'LICENSE.txt'));
