// The server without a browser: which files it serves, who may open an
// engine socket, and the scripts that start it, with their bad arguments.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { ENGINE, ROOT, startServer, waitForLine } from './helpers.js';

function get(url, path) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    // The path goes out as written, without the client's own clean-up.
    const req = request({ hostname, port, path, method: 'GET' }, res => {
      let body = '';
      res.on('data', d => (body += d));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

let server;
before(async () => {
  server = await startServer();
});
after(() => server.close());

test('the page\'s own files are served, nothing else', async () => {
  for (const [path, type] of [['/', 'text/html'], ['/app.js', 'text/javascript'],
    ['/vendor/chess.js/chess.js', 'text/javascript'], ['/vendor/cm-chessboard/assets/pieces/standard.svg', 'image/svg+xml']]) {
    const res = await get(server.url, path);
    assert.equal(res.status, 200, path);
    assert.ok(res.type.startsWith(type), `${path}: ${res.type}`);
  }
  for (const path of ['/../server.js', '/%2e%2e/server.js', '/vendor/../../server.js', '/..%2fserver.js',
    '/%2e%2e%2f%2e%2e%2fpackage.json', '//etc/passwd', '/server.js', '/lib/uci.js', '/package.json',
    '/vendor/cm-chessboard/assets/chessboard.scss', '/index.html/..']) {
    const res = await get(server.url, path);
    assert.equal(res.status, 404, path);
  }
});

test('only the page served here may open an engine socket', async () => {
  const { WebSocket } = await import('../../web/node_modules/ws/wrapper.mjs');
  const open = (origin, host) => new Promise(resolve => {
    const socket = new WebSocket(server.url.replace('http', 'ws') + 'engine', { origin, headers: host && { host } });
    socket.on('message', data => {
      resolve(JSON.parse(data).type);
      socket.close();
    });
    socket.on('error', error => resolve(error.message));
  });
  assert.match(await open('http://elsewhere.example'), /403/);
  // A name of some site that has been made to point at this machine.
  const port = new URL(server.url).port;
  assert.match(await open(`http://elsewhere.example:${port}`, `elsewhere.example:${port}`), /403/);
  assert.equal(await open(server.url.replace(/\/$/, '')), 'ready');
});

function run(command, args) {
  const result = spawnSync(command, args, { cwd: ROOT, encoding: 'utf8', timeout: 60000 });
  return { status: result.status, output: result.stdout + result.stderr };
}

test('the scripts and the server refuse bad arguments with their usage', () => {
  const script = join(ROOT, 'web', 'server.js');
  const engine = ['--engine', ENGINE, '--workdir', ROOT];
  const cases = [
    ['bash', ['scripts/web.sh', '--port', 'http'], '--port takes'],
    ['bash', ['scripts/web.sh', '--port', '65536'], '--port takes'],
    ['bash', ['scripts/web.sh', '--port', '-1'], '--port takes'],
    ['bash', ['scripts/web.sh', '--port'], '--port needs a value'],
    ['bash', ['scripts/web.sh', '--host', '300.1.1.1'], '--host takes'],
    ['bash', ['scripts/web.sh', '--host', 'example.org'], '--host takes'],
    ['bash', ['scripts/web.sh', '--host', '127.0.0.1\nquit'], '--host takes'],
    ['bash', ['scripts/web.sh', '8080'], 'unknown argument'],
    ['bash', ['scripts/install_web.sh', '--chromium'], 'usage'],
    ['bash', ['scripts/install_web.sh', '--browser', '--browser'], 'usage'],
    ['bash', ['scripts/test_web.sh', 'all'], 'usage'],
    [process.execPath, [script, ...engine, '--port', '8x'], '--port takes'],
    [process.execPath, [script, ...engine, '--host', '::g'], '--host takes'],
    [process.execPath, [script, ...engine, '--max-engines', '0'], '--max-engines takes'],
    [process.execPath, [script, ...engine, '--colour', 'blue'], 'unknown argument'],
    [process.execPath, [script, '--port', '80'], '--engine and --workdir are needed'],
  ];
  for (const [command, args, message] of cases) {
    const { status, output } = run(command, args);
    assert.equal(status, 2, `${args.join(' ')}: ${output}`);
    assert.ok(output.includes(message) && output.includes('usage:'), `${args.join(' ')}: ${output}`);
  }
  const taken = run(process.execPath, [script, ...engine, '--port', new URL(server.url).port]);
  assert.equal(taken.status, 1);
  assert.match(taken.output, /^cannot serve on 127\.0\.0\.1 port \d+: .*EADDRINUSE/);
  for (const [command, args] of [['bash', ['scripts/web.sh', '--help']], [process.execPath, [script, '--help']]]) {
    const { status, output } = run(command, args);
    assert.equal(status, 0);
    assert.match(output, /^usage: /);
  }
});

test('scripts/web.sh starts the page on this machine and prints its address', async () => {
  const child = spawn('bash', ['scripts/web.sh', '--port', '0'], { cwd: ROOT });
  try {
    const [, url] = await waitForLine(child, /(http:\/\/127\.0\.0\.1:\d+\/)/, 240000);
    const res = await get(url, '/');
    assert.equal(res.status, 200);
    assert.match(res.body, /<title>Skarvel<\/title>/);
  } finally {
    child.kill('SIGTERM');
  }
});
