// The page's server with the real engine, and the system's Chromium.
import { spawn } from 'node:child_process';
import { accessSync, constants, copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const ENGINE = resolve(process.env.SKARVEL_ENGINE || join(ROOT, 'build/ship/skarvel'));

// Resolves with the first line of a process's output that matches, or
// rejects when the process ends first.
export function waitForLine(child, pattern, timeoutMs = 20000) {
  return new Promise((resolveLine, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`no line like ${pattern} in: ${seen}`)), timeoutMs);
    const read = data => {
      seen += data;
      const m = pattern.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolveLine(m);
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', code => {
      clearTimeout(timer);
      reject(new Error(`ended with ${code} before a line like ${pattern}: ${seen}`));
    });
  });
}

// Starts web/server.js on a free port, in a working folder of its own with
// the shipped configuration and book; every line to and from the engines
// goes to the transcript.
export async function startServer({ maxEngines = 4, engine = ENGINE } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'skarvel-web-'));
  copyFileSync(join(ROOT, 'Skarvel.rc'), join(dir, 'Skarvel.rc'));
  copyFileSync(join(ROOT, 'book', 'skarvel_book.txt'), join(dir, 'skarvel_book.txt'));
  const transcript = join(dir, 'transcript.txt');
  const child = spawn(process.execPath, [join(ROOT, 'web', 'server.js'), '--engine', engine,
    '--workdir', dir, '--port', '0', '--max-engines', String(maxEngines), '--log', transcript]);
  const [, url] = await waitForLine(child, /(http:\/\/127\.0\.0\.1:\d+\/)/);
  return {
    url,
    // The lines sent to the engine of one process: [text, ...].
    sent(pid) {
      let text = '';
      try {
        text = readFileSync(transcript, 'utf8');
      } catch (e) {
        return [];
      }
      return text.split('\n').filter(l => l.startsWith(`${pid} > `)).map(l => l.slice(`${pid} > `.length));
    },
    async close() {
      child.kill('SIGTERM');
      await new Promise(done => (child.exitCode !== null ? done() : child.on('exit', done)));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    try {
      accessSync(join(dir, name), constants.X_OK);
      return join(dir, name);
    } catch (e) { /* not here */ }
  }
  return null;
}

// The browser: CHROMIUM names it, or the first chromium on the PATH.
export async function launchBrowser() {
  const { chromium } = await import('playwright-core');
  const executablePath = process.env.CHROMIUM || onPath('chromium') || onPath('chromium-browser');
  if (!executablePath) throw new Error('no chromium on the PATH (scripts/install_web.sh --browser installs it)');
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, headless: true, args });
}

export function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return false;
  }
}

export async function until(condition, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await condition()) return;
    await new Promise(done => setTimeout(done, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}
