// Starts the web server: settings from flags or the environment, Ctrl-C ends it and every engine.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { DEFAULTS, startServer } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const env = process.env;

const { values } = parseArgs({
  options: {
    host: { type: 'string', default: env.QORAT_WEB_HOST ?? DEFAULTS.host },
    port: { type: 'string', default: env.QORAT_WEB_PORT ?? String(DEFAULTS.port) },
    engine: { type: 'string', default: env.QORAT_ENGINE ?? resolve(here, '../../build/qorat') },
    'max-pages': { type: 'string', default: env.QORAT_WEB_MAX_PAGES ?? String(DEFAULTS.maxPages) },
    root: { type: 'string', default: resolve(here, '../dist') },
    help: { type: 'boolean', default: false },
  },
});

if (values.help) {
  console.log(`usage: node server/main.mjs [--host H] [--port P] [--engine PATH] [--max-pages N]
  --host       address to listen on (QORAT_WEB_HOST, default ${DEFAULTS.host})
  --port       port, 0 for any free one (QORAT_WEB_PORT, default ${DEFAULTS.port})
  --engine     the qorat program (QORAT_ENGINE, default build/qorat)
  --max-pages  pages served at once, each with its own engine (QORAT_WEB_MAX_PAGES, default ${DEFAULTS.maxPages})`);
  process.exit(0);
}

const number = (text, name, min, max) => {
  const value = Number(text);
  if (!Number.isInteger(value) || value < min || value > max) {
    console.error(`error: ${name} must be a whole number from ${min} to ${max}`);
    process.exit(2);
  }
  return value;
};

const port = number(values.port, 'port', 0, 65535);
const maxPages = number(values['max-pages'], 'max-pages', 1, 64);
if (!existsSync(values.engine)) {
  console.error(`error: no engine at ${values.engine}; build it with "make all" or name it with --engine`);
  process.exit(2);
}
if (!existsSync(join(values.root, 'index.html'))) {
  console.error(`error: no built page in ${values.root}; run "npm run build" in web/`);
  process.exit(2);
}
if (!['127.0.0.1', 'localhost', '::1'].includes(values.host)) {
  console.warn(`warning: listening on ${values.host}: anyone who reaches this address can start engines on this machine`);
}

const server = startServer({ host: values.host, port, maxPages, engine: values.engine, root: values.root });
server.ready.then(
  (address) => {
    const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
    console.log(`qorat web board at http://${host}:${address.port}/ (Ctrl-C stops it)`);
  },
  (error) => {
    console.error(`error: cannot listen on ${values.host}:${port}: ${error.message}`);
    process.exit(1);
  },
);

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    server.stop().finally(() => setTimeout(() => process.exit(0), 400));
  });
}
