// One engine process for one page, spoken to in UCI. A new search while one
// runs stops the old one first and starts once its bestmove has come, so the
// engine's answers always belong to the search they are reported for.
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { createInterface } from 'node:readline';
import { parseInfo, parseOption } from './uci.js';

const HANDSHAKE_MS = 15000;
const QUIT_GRACE_MS = 2000;

export class EngineSession extends EventEmitter {
  // enginePath: the program; workDir: the folder it runs in (its Skarvel.rc,
  // book and logs); log(direction, line): every line both ways, or null.
  constructor(enginePath, workDir, log = null) {
    super();
    this.enginePath = enginePath;
    this.workDir = workDir;
    this.log = log;
    this.options = new Map();
    this.name = '';
    this.state = 'starting';  // starting, idle, searching, gone
    this.current = null;      // the search the engine is busy with
    this.pending = null;      // the search to start when it is free
    this.stopSent = false;
    this.multipv = 1;
    this.closing = false;
  }

  get pid() {
    return this.child ? this.child.pid : null;
  }

  // Starts the process and waits for uciok and readyok: { name, multipv }
  // where multipv is the engine's highest line count, 0 without the option.
  start() {
    this.child = spawn(this.enginePath, [], { cwd: this.workDir, stdio: ['pipe', 'pipe', 'ignore'] });
    this.child.stdin.on('error', () => {});
    const lines = createInterface({ input: this.child.stdout });
    lines.on('line', line => this.read(line));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the engine did not answer uci')), HANDSHAKE_MS);
      this.child.on('error', error => {
        clearTimeout(timer);
        this.state = 'gone';
        this.emit('gone');
        reject(error);
      });
      this.child.on('exit', (code, signal) => {
        clearTimeout(timer);
        const wasReady = this.state !== 'starting';
        this.state = 'gone';
        this.emit('gone');
        if (!wasReady) reject(new Error(`the engine ended before uciok (${signal || code})`));
        else if (!this.closing) this.emit('exit', { code, signal });
      });
      this.handshake = () => {
        clearTimeout(timer);
        this.state = 'idle';
        const option = this.options.get('multipv');
        resolve({ name: this.name, multipv: option && option.type === 'spin' ? option.max || 1 : 0 });
      };
      this.send('uci');
    });
  }

  send(line) {
    // The lines are built from checked values; a line end here would be a
    // fault of this server, never something to pass on.
    if (/[\r\n]/.test(line)) throw new Error('a command with a line end');
    if (this.state === 'gone') return;
    if (this.log) this.log('>', line);
    this.child.stdin.write(line + '\n');
  }

  read(line) {
    if (this.log) this.log('<', line);
    if (this.state === 'starting') {
      if (line.startsWith('id name ')) this.name = line.slice(8).trim();
      const option = parseOption(line);
      if (option) this.options.set(option.name.toLowerCase(), option);
      if (line.trim() === 'uciok') this.send('isready');
      if (line.trim() === 'readyok') this.handshake();
      return;
    }
    if (line.startsWith('bestmove')) {
      const [, move, , ponder] = line.trim().split(/\s+/);
      const finished = this.current;
      const stopped = this.stopSent;
      this.current = null;
      this.stopSent = false;
      this.state = 'idle';
      if (finished && !stopped) this.emit('bestmove', { id: finished.id, move, ponder: ponder || null });
      if (this.pending) this.begin();
      return;
    }
    if (this.current && !this.stopSent) {
      const info = parseInfo(line);
      if (info) this.emit('info', { id: this.current.id, ...info });
    }
  }

  // search: a checked request from uci.js's searchRequest.
  search(search) {
    this.pending = search;
    if (this.state === 'idle') this.begin();
    else this.stop(true);
  }

  // Stops the search under way; keepPending leaves a queued search to follow.
  stop(keepPending = false) {
    if (!keepPending) this.pending = null;
    if (this.state === 'searching' && !this.stopSent) {
      this.stopSent = true;
      this.send('stop');
    }
  }

  begin() {
    const search = this.pending;
    this.pending = null;
    const wanted = search.multipv || 1;
    if (this.options.has('multipv') && wanted !== this.multipv) {
      const max = this.options.get('multipv').max || 1;
      this.multipv = Math.min(wanted, max);
      this.send(`setoption name MultiPV value ${this.multipv}`);
    }
    this.current = search;
    this.state = 'searching';
    for (const line of search.lines) this.send(line);
  }

  // Ends the process: quit, and a kill when it does not go in time.
  close() {
    if (!this.child || this.state === 'gone') return;
    this.closing = true;
    this.stop();
    this.send('quit');
    const child = this.child;
    const timer = setTimeout(() => child.kill('SIGKILL'), QUIT_GRACE_MS);
    child.on('exit', () => clearTimeout(timer));
  }
}
