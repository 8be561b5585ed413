// A static file server for the page, on 127.0.0.1 only:
//   node web/serve.mjs DIR [PORT]
// PORT 0 takes a free port. Prints "serving http://127.0.0.1:PORT/" once
// it listens.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  // Needed for the module to be compiled while it downloads.
  '.wasm': 'application/wasm',
};

const [root = '.', portText = '8080'] = process.argv.slice(2);
const base = path.resolve(root);
const port = Number(portText);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve: bad port '${portText}'`);
  process.exit(2);
}

// The file for a request path, or null when it names nothing inside DIR.
function fileFor(urlPath) {
  let relative;
  try {
    relative = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (relative.endsWith('/')) relative += 'index.html';
  const file = path.resolve(base, '.' + relative);
  return file === base || file.startsWith(base + path.sep) ? file : null;
}

const server = http.createServer((request, response) => {
  const file = fileFor(request.url || '/');
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, {Allow: 'GET, HEAD'}).end();
    return;
  }
  fs.stat(file || '', (error, stats) => {
    if (!file || error || !stats.isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stats.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(file).pipe(response);
  });
});

server.on('error', (error) => {
  console.error(`serve: ${error.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});
