// The page's server: serves the page's own files and gives every open page
// an engine process of its own over a WebSocket, up to a fixed number of
// engines at once. The engine is ended when its page goes.
//
//   node server.js --engine PATH --workdir DIR [--port N] [--host ADDR]
//                  [--max-engines N] [--log FILE]
import { appendFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { isIP } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocketServer } from 'ws';
import { EngineSession } from './lib/engine.js';
import { pageFiles, serveFile } from './lib/static.js';
import { searchRequest } from './lib/uci.js';

const USAGE = 'usage: node server.js --engine PATH --workdir DIR [--port N] [--host ADDR] ' +
  '[--max-engines N] [--log FILE]';
const MAX_MESSAGE_BYTES = 64 * 1024;
const LOOPBACK = ['127.0.0.1', 'localhost', '::1'];

function parseArguments(args) {
  const settings = { port: 8080, host: '127.0.0.1', maxEngines: 4, log: null };
  const number = (text, min, max) => /^\d+$/.test(text) && +text >= min && +text <= max ? +text : null;
  for (let i = 0; i < args.length; ++i) {
    const flag = args[i];
    if (flag === '--help') return { help: true };
    const value = args[i + 1];
    if (value === undefined || !flag.startsWith('--')) return { error: `unknown argument '${flag}'` };
    ++i;
    if (flag === '--port') {
      settings.port = number(value, 0, 65535);
      if (settings.port === null) return { error: `--port takes 0 to 65535, not '${value}'` };
    } else if (flag === '--host') {
      if (!isIP(value) && value !== 'localhost') return { error: `--host takes an IP address, not '${value}'` };
      settings.host = value;
    } else if (flag === '--max-engines') {
      settings.maxEngines = number(value, 1, 64);
      if (settings.maxEngines === null) return { error: `--max-engines takes 1 to 64, not '${value}'` };
    } else if (flag === '--engine') settings.engine = resolve(value);
    else if (flag === '--workdir') settings.workDir = resolve(value);
    else if (flag === '--log') settings.log = resolve(value);
    else return { error: `unknown argument '${flag}'` };
  }
  if (!settings.engine || !settings.workDir) return { error: '--engine and --workdir are needed' };
  return settings;
}

// A browser names the page that opens a socket; only the page served here
// may drive an engine, not some other site open in the same browser. On the
// loopback address the page must also be asked for by that address, so that
// a site whose name is made to point here cannot pass for it.
function sameOrigin(request, settings, port) {
  const origin = request.headers.origin;
  const host = request.headers.host;
  if (origin !== undefined && origin !== `http://${host}`) return false;
  if (!LOOPBACK.includes(settings.host)) return true;
  return ['127.0.0.1', 'localhost', '[::1]'].some(name => host === `${name}:${port}`);
}

function serve(settings) {
  const root = join(dirname(fileURLToPath(import.meta.url)), 'public');
  const files = pageFiles(root);
  const log = settings.log
    ? (pid, direction, line) => appendFileSync(settings.log, `${pid} ${direction} ${line}\n`)
    : null;
  let engines = 0;
  const sessions = new Set();

  const http = createServer((request, response) => serveFile(files, request, response));
  const sockets = new WebSocketServer({
    server: http, path: '/engine', maxPayload: MAX_MESSAGE_BYTES,
    verifyClient: (info, answer) => answer(sameOrigin(info.req, settings, http.address().port), 403, 'Forbidden'),
  });

  sockets.on('connection', socket => {
    const say = message => {
      if (socket.readyState === socket.OPEN) socket.send(JSON.stringify(message));
    };
    if (engines >= settings.maxEngines) {
      say({ type: 'full', limit: settings.maxEngines });
      socket.close(1013, 'all engines are in use');
      return;
    }
    ++engines;
    let engine = null;
    let open = true;

    const startEngine = () => {
      const session = new EngineSession(settings.engine, settings.workDir,
        log && ((direction, line) => log(session.pid, direction, line)));
      engine = session;
      sessions.add(session);
      session.on('info', info => say({ type: 'info', ...info }));
      session.on('bestmove', best => say({ type: 'bestmove', ...best }));
      session.on('exit', ({ code, signal }) => say({ type: 'engine-exit', code, signal }));
      session.on('gone', () => sessions.delete(session));
      session.start().then(
        ready => {
          if (!open) session.close();
          else say({ type: 'ready', name: ready.name, pid: session.pid, multipv: ready.multipv, limit: settings.maxEngines });
        },
        error => say({ type: 'engine-exit', message: error.message }));
    };
    startEngine();

    socket.on('message', (data, isBinary) => {
      let message;
      try {
        message = isBinary ? null : JSON.parse(data.toString());
      } catch (e) {
        message = null;
      }
      if (!message || typeof message !== 'object') return say({ type: 'refused', message: 'not a message' });
      if (message.type === 'restart') {
        if (engine.state === 'gone') startEngine();
        return;
      }
      if (engine.state === 'gone' || engine.state === 'starting')
        return say({ type: 'refused', id: message.id, message: 'the engine is not running' });
      if (message.type === 'stop') return engine.stop();
      if (message.type !== 'search') return say({ type: 'refused', message: 'unknown message' });
      const search = searchRequest(message);
      if (search.error) return say({ type: 'refused', id: message.id, message: search.error });
      engine.search(search);
    });
    socket.on('close', () => {
      open = false;
      --engines;
      engine.close();
    });
  });

  // The socket server passes on the errors of the server it is attached to.
  sockets.on('error', error => {
    console.error(`cannot serve on ${settings.host} port ${settings.port}: ${error.message}`);
    process.exit(1);
  });
  http.listen(settings.port, settings.host, () => {
    const { port } = http.address();
    const host = settings.host.includes(':') ? `[${settings.host}]` : settings.host;
    console.log(`Skarvel in the browser: http://${host}:${port}/`);
    if (!LOOPBACK.includes(settings.host))
      console.log('# the page is open to other machines: anyone who reaches it can start engines');
  });
  const end = () => {
    for (const session of sessions) if (session.child) session.child.kill('SIGKILL');
    for (const socket of sockets.clients) socket.terminate();
    http.close();
    process.exit(0);
  };
  process.on('SIGINT', end);
  process.on('SIGTERM', end);
}

const settings = parseArguments(process.argv.slice(2));
if (settings.help) {
  console.log(USAGE);
} else if (settings.error) {
  console.error(`${settings.error}\n${USAGE}`);
  process.exit(2);
} else {
  serve(settings);
}
