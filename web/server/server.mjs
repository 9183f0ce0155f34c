// The web server: serves the built page from dist/ and gives each page, over a WebSocket,
// its own engine, with caps on pages, message size and message rate.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { WebSocketServer } from 'ws';
import { Engine } from './engine.mjs';
import { parseMessage, Refusal } from './protocol.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.map': 'application/json', '.ico': 'image/x-icon',
};

const SECURITY_HEADERS = {
  'Content-Security-Policy': "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src 'self'",
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
};

export const DEFAULTS = {
  host: '127.0.0.1',
  port: 8080,
  maxPages: 4,
  maxMessageBytes: 16 * 1024,
  // Messages a page may send per second on average, and in one burst.
  messageRate: 50,
  messageBurst: 100,
};

async function serveFile(root, request, response) {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = resolve(root, normalize(`.${path === '/' ? '/index.html' : path}`));
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, SECURITY_HEADERS).end();
    return;
  }
  if (!file.startsWith(root + sep)) {
    response.writeHead(404, SECURITY_HEADERS).end();
    return;
  }
  try {
    const body = await readFile(file);
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', ...SECURITY_HEADERS });
    response.end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain', ...SECURITY_HEADERS }).end('not found');
  }
}

const LOOPBACK = ['127.0.0.1', 'localhost', '::1', '[::1]'];

// On a loopback address the Host must name it too: a site whose name is made to point at
// 127.0.0.1 (DNS rebinding) is then still another host.
function loopbackHost(request, options) {
  if (!LOOPBACK.includes(options.host)) return true;
  try {
    return LOOPBACK.includes(new URL(`http://${request.headers.host}`).hostname);
  } catch {
    return false;
  }
}

// A page on another site must not drive the engine through the visitor's browser.
function sameOrigin(request) {
  const origin = request.headers.origin;
  if (!origin) return true;
  try {
    return new URL(origin).host === request.headers.host;
  } catch {
    return false;
  }
}

export function startServer(settings) {
  const options = { ...DEFAULTS, ...settings };
  const root = resolve(options.root);
  const engines = new Set();
  const http = createServer((request, response) => {
    serveFile(root, request, response).catch(() => response.destroy());
  });
  const wss = new WebSocketServer({ noServer: true, maxPayload: options.maxMessageBytes });
  let pages = 0;

  http.on('upgrade', (request, socket, head) => {
    if (new URL(request.url, 'http://x').pathname !== '/engine' || !sameOrigin(request) || !loopbackHost(request, options)) {
      socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
      return;
    }
    wss.handleUpgrade(request, socket, head, (ws) => {
      if (pages >= options.maxPages) {
        ws.send(JSON.stringify({ type: 'error', code: 'busy', message: `The server already serves ${options.maxPages} pages, its limit; close one and reload.` }));
        ws.close(1013, 'too many pages');
        return;
      }
      pages++;
      attach(ws);
    });
  });

  function attach(ws) {
    const send = (message) => {
      if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(message));
    };
    const engine = new Engine(options.engine, send, (code) => {
      engines.delete(engine);
      if (ws.readyState === ws.OPEN) {
        send({ type: 'error', code: 'engine', message: `The engine stopped (exit ${code}).` });
        ws.close(1011, 'engine stopped');
      }
    });
    engines.add(engine);
    let tokens = options.messageBurst;
    let last = Date.now();
    send({ type: 'hello', maxMessageBytes: options.maxMessageBytes });
    ws.on('message', (data, isBinary) => {
      const now = Date.now();
      tokens = Math.min(options.messageBurst, tokens + ((now - last) / 1000) * options.messageRate);
      last = now;
      if (tokens < 1) {
        // The request's id, when it has one, lets the page give up waiting for its answer.
        let id;
        try {
          id = JSON.parse(data.toString('utf8')).id;
        } catch {}
        send({ type: 'error', code: 'rate', message: 'Too many messages; this one was dropped.', ...(Number.isInteger(id) ? { id } : {}) });
        return;
      }
      tokens--;
      if (isBinary) {
        send({ type: 'error', code: 'refused', message: 'binary messages are not accepted' });
        return;
      }
      try {
        engine.enqueue(parseMessage(data.toString('utf8')));
      } catch (error) {
        // Whatever a page sends, the server goes on serving the others.
        if (!(error instanceof Refusal)) console.error(`error: ${error.stack ?? error}`);
        send({ type: 'error', code: 'refused', message: error instanceof Refusal ? error.message : 'message not understood' });
      }
    });
    ws.on('close', () => {
      pages--;
      engine.close();
    });
    ws.on('error', () => ws.terminate());
  }

  const ready = new Promise((resolveReady, rejectReady) => {
    http.once('error', rejectReady);
    http.listen(options.port, options.host, () => resolveReady(http.address()));
  });

  async function stop() {
    for (const engine of engines) engine.close();
    for (const client of wss.clients) client.terminate();
    const closed = new Promise((done) => http.close(done));
    http.closeAllConnections();
    await closed;
  }

  return { ready, stop, engines };
}
