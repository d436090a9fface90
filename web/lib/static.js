// The page's own files and nothing else: the folder is listed once at start,
// and a request is answered only when its path is one of the listed names,
// so no path, encoded or not, can reach a file outside it.
import { readdirSync, readFileSync } from 'node:fs';
import { extname, join } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

function walk(dir, prefix, files) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    const url = `${prefix}/${entry.name}`;
    if (entry.isDirectory()) walk(path, url, files);
    else if (entry.isFile() && TYPES[extname(entry.name)]) files.set(url, path);
  }
}

// url path -> { type, body }, read into memory at start (the page is small).
export function pageFiles(root) {
  const paths = new Map();
  walk(root, '', paths);
  const files = new Map();
  for (const [url, path] of paths)
    files.set(url, { type: TYPES[extname(path)], body: readFileSync(path) });
  if (files.has('/index.html')) files.set('/', files.get('/index.html'));
  return files;
}

export function serveFile(files, request, response) {
  const url = request.url.split('?')[0];
  const file = request.method === 'GET' || request.method === 'HEAD' ? files.get(url) : undefined;
  if (!file) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end('Not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': file.type,
    'Content-Length': file.body.length,
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-cache',
  });
  response.end(request.method === 'HEAD' ? undefined : file.body);
}
