// The web server and its engine bridge: what a page may send, what it gets back, and that every
// engine it started ends with its page (checked by process id).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import WebSocket from 'ws';
import { startServer } from '../server/server.mjs';
import { parseMessage, Refusal } from '../server/protocol.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ENGINE = process.env.QORAT_ENGINE ?? resolve(here, '../../build/qorat');
const FAKE = join(here, 'fake-engine.mjs');
const WAIT = 15_000;

const scratch = mkdtempSync(join(tmpdir(), 'qorat-web-server-'));
writeFileSync(join(scratch, 'index.html'), '<!doctype html><title>t</title>');
test.after(() => rmSync(scratch, { recursive: true, force: true }));

async function serve(settings = {}) {
  const server = startServer({ host: '127.0.0.1', port: 0, root: scratch, engine: ENGINE, ...settings });
  const address = await server.ready;
  server.url = `ws://127.0.0.1:${address.port}/engine`;
  server.http = `http://127.0.0.1:${address.port}`;
  return server;
}

// A page's socket with a way to wait for the next message that matches.
function connect(url, headers) {
  const ws = new WebSocket(url, { headers });
  const inbox = [];
  const waiters = [];
  ws.on('message', (data) => {
    const message = JSON.parse(data.toString());
    inbox.push(message);
    for (const waiter of [...waiters]) waiter();
  });
  ws.closed = new Promise((resolveClosed) => ws.on('close', (code, reason) => resolveClosed({ code, reason: reason.toString() })));
  ws.next = (match, timeout = WAIT) =>
    new Promise((resolveNext, reject) => {
      const check = () => {
        const index = inbox.findIndex(match);
        if (index < 0) return false;
        const [message] = inbox.splice(index, 1);
        waiters.splice(waiters.indexOf(check), 1);
        clearTimeout(timer);
        resolveNext(message);
        return true;
      };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(check), 1);
        reject(new Error(`no matching message within ${timeout} ms; got ${JSON.stringify(inbox)}`));
      }, timeout);
      waiters.push(check);
      check();
    });
  ws.opened = new Promise((resolveOpen, reject) => {
    ws.on('open', resolveOpen);
    ws.on('error', reject);
  });
  ws.ask = (message) => ws.send(JSON.stringify(message));
  return ws;
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return !readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch {
    return false;
  }
};

async function gone(pids, timeout = WAIT) {
  const until = Date.now() + timeout;
  while (pids.some(alive)) {
    if (Date.now() > until) throw new Error(`engines still running: ${pids.filter(alive).join(' ')}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const pidsOf = (server) => [...server.engines].map((engine) => engine.pid);

test('messages are checked and turned into engine commands', () => {
  const cases = [
    [{ type: 'rules', id: 1 }, ['position startpos']],
    [{ type: 'rules', id: 2, moves: ['h2e2', 'h9g7'] }, ['position startpos moves h2e2 h9g7']],
    [{ type: 'rules', id: 3, fen: '4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1' }, ['position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1']],
    [{ type: 'options', skill: 3, multipv: 5, wdl: true }, ['setoption name Skill Level value 3', 'setoption name MultiPV value 5', 'setoption name UCI_ShowWDL value true']],
    [{ type: 'options', limitStrength: true, elo: 1500 }, ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value 1500']],
  ];
  for (const [message, commands] of cases) assert.deepEqual(parseMessage(JSON.stringify(message)).commands, commands);
  assert.equal(parseMessage(JSON.stringify({ type: 'go', id: 4, limits: { wtime: 1000, btime: 2000, winc: 10, binc: 10 } })).go, 'go wtime 1000 btime 2000 winc 10 binc 10');
  assert.equal(parseMessage(JSON.stringify({ type: 'go', id: 5, limits: { infinite: true } })).go, 'go infinite');

  const refused = [
    'not json', '[]', '"text"', JSON.stringify({ type: 'quit' }),
    JSON.stringify({ type: 'rules', id: 1, fen: 'startpos\nsetoption name EvalFile value /etc/passwd' }),
    JSON.stringify({ type: 'rules', id: 1, moves: ['h2e2\nquit'] }),
    JSON.stringify({ type: 'rules', id: 1, moves: ['h2e2 quit'] }),
    JSON.stringify({ type: 'rules', id: 1, fen: '4k4/9/9/9/9/9/9/9/9/4K4 w moves' }),
    JSON.stringify({ type: 'rules', id: 1, moves: 'h2e2' }),
    JSON.stringify({ type: 'rules', id: -1 }),
    JSON.stringify({ type: 'options', skill: 21 }),
    JSON.stringify({ type: 'options', skill: '3\nsetoption name EvalFile value x' }),
    JSON.stringify({ type: 'options', multipv: 6 }),
    JSON.stringify({ type: 'options', elo: 99999 }),
    JSON.stringify({ type: 'options', evalFile: 'net.nnue' }),
    JSON.stringify({ type: 'options', 'Book File': 'x' }),
    JSON.stringify({ type: 'options', threads: 64 }),
    JSON.stringify({ type: 'go', id: 1, limits: { depth: 0 } }),
    JSON.stringify({ type: 'go', id: 1, limits: { movetime: 1.5 } }),
    JSON.stringify({ type: 'go', id: 1, limits: { searchmoves: 'h2e2' } }),
    JSON.stringify({ type: 'go', id: 1, limits: { infinite: 'yes' } }),
  ];
  for (const text of refused) assert.throws(() => parseMessage(text), Refusal, text);
});

test('a page gets the rules and a search from its own engine', { skip: !existsSync(ENGINE) && 'no engine built' }, async () => {
  const server = await serve();
  const ws = connect(server.url);
  try {
    await ws.opened;
    ws.ask({ type: 'rules', id: 1 });
    const start = await ws.next((m) => m.type === 'rules');
    assert.equal(start.legal.length, 44);
    assert.equal(start.check, false);
    assert.equal(start.result, null);
    ws.ask({ type: 'rules', id: 2, fen: '3k5/4R4/4R4/9/9/9/9/9/9/4K4 b - - 0 1' });
    assert.match((await ws.next((m) => m.id === 2)).result.score, /1-0/);
    ws.ask({ type: 'rules', id: 3, fen: '9/9/9/9/9/9/9/9/9/9 w - - 0 1' });
    assert.equal((await ws.next((m) => m.id === 3)).illegal, true);
    ws.ask({ type: 'go', id: 4, moves: ['h2e2'], limits: { depth: 3 } });
    const info = await ws.next((m) => m.type === 'info' && m.id === 4);
    assert.ok(info.depth >= 1 && Array.isArray(info.pv));
    const best = await ws.next((m) => m.type === 'bestmove' && m.id === 4);
    assert.match(best.move, /^[a-i][0-9][a-i][0-9]$/);
  } finally {
    ws.close();
    await server.stop();
  }
});

test('a malformed message is refused and the page goes on', async () => {
  const server = await serve({ engine: FAKE });
  const ws = connect(server.url);
  try {
    await ws.opened;
    ws.send('{"type": "rules", ');
    assert.match((await ws.next((m) => m.type === 'error')).message, /not JSON/);
    ws.ask({ type: 'teleport' });
    assert.match((await ws.next((m) => m.type === 'error')).message, /unknown message type/);
    ws.ask({ type: 'rules', id: 7 });
    assert.deepEqual((await ws.next((m) => m.type === 'rules')).legal, ['h2e2']);
  } finally {
    ws.close();
    await server.stop();
  }
});

test('a command smuggled inside a value never reaches the engine', async () => {
  const log = join(scratch, 'smuggled.log');
  process.env.FAKE_ENGINE_LOG = log;
  const server = await serve({ engine: FAKE });
  const ws = connect(server.url);
  try {
    await ws.opened;
    const smuggled = [
      { type: 'rules', id: 1, fen: '4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1\nsetoption name EvalFile value /tmp/evil.nnue' },
      { type: 'rules', id: 2, moves: ['h2e2\nsetoption name EvalFile value /tmp/evil.nnue'] },
      { type: 'options', skill: 5, 'Skill Level\nsetoption name EvalFile value /tmp/evil.nnue': 1 },
      { type: 'options', EvalFile: '/tmp/evil.nnue' },
    ];
    for (const message of smuggled) {
      ws.ask(message);
      assert.equal((await ws.next((m) => m.type === 'error')).code, 'refused');
    }
    ws.ask({ type: 'rules', id: 3 });
    await ws.next((m) => m.type === 'rules' && m.id === 3);
    const sent = readFileSync(log, 'utf8');
    assert.doesNotMatch(sent, /EvalFile|evil|Book File/);
    assert.match(sent, /^position startpos$/m);
  } finally {
    delete process.env.FAKE_ENGINE_LOG;
    ws.close();
    await server.stop();
  }
});

test('an over-long message closes the page and its engine', async () => {
  const server = await serve({ engine: FAKE, maxMessageBytes: 1024 });
  const ws = connect(server.url);
  await ws.opened;
  await ws.next((m) => m.type === 'hello');
  const pids = pidsOf(server);
  assert.equal(pids.length, 1);
  ws.ask({ type: 'rules', id: 1, moves: Array(400).fill('h2e2') });
  assert.equal((await ws.closed).code, 1009);
  await gone(pids);
  await server.stop();
});

test('too many messages at once are dropped with a message', async () => {
  const server = await serve({ engine: FAKE, messageRate: 1, messageBurst: 5 });
  const ws = connect(server.url);
  try {
    await ws.opened;
    for (let i = 0; i < 20; i++) ws.ask({ type: 'rules', id: i });
    const dropped = await ws.next((m) => m.type === 'error');
    assert.equal(dropped.code, 'rate');
    assert.ok(dropped.id >= 5, 'the dropped request is named, so that its page stops waiting');
  } finally {
    ws.close();
    await server.stop();
  }
});

test('the page past the cap is told so; a freed place is taken again', async () => {
  const server = await serve({ engine: FAKE, maxPages: 2 });
  const first = connect(server.url);
  const second = connect(server.url);
  await Promise.all([first.opened, second.opened]);
  await Promise.all([first.next((m) => m.type === 'hello'), second.next((m) => m.type === 'hello')]);
  const third = connect(server.url);
  const refusal = await third.next((m) => m.type === 'error');
  assert.equal(refusal.code, 'busy');
  assert.match(refusal.message, /limit/);
  assert.equal((await third.closed).code, 1013);
  assert.equal(server.engines.size, 2);
  const firstPid = pidsOf(server);
  first.close();
  await first.closed;
  await gone([firstPid[0]]);
  const fourth = connect(server.url);
  await fourth.next((m) => m.type === 'hello');
  fourth.close();
  second.close();
  await Promise.all([fourth.closed, second.closed]);
  await server.stop();
});

test('a page closed mid-search ends its engine', { skip: !existsSync(ENGINE) && 'no engine built' }, async () => {
  const server = await serve();
  const ws = connect(server.url);
  await ws.opened;
  ws.ask({ type: 'go', id: 1, limits: { infinite: true } });
  await ws.next((m) => m.type === 'info');
  const pids = pidsOf(server);
  assert.ok(pids.every(alive));
  ws.terminate();
  await gone(pids);
  await server.stop();
});

test('a page from another site may not open an engine', async () => {
  const server = await serve({ engine: FAKE });
  const ws = connect(server.url, { Origin: 'http://evil.example' });
  await assert.rejects(ws.opened);
  const port = new URL(server.url).port;
  const rebound = connect(server.url, { Host: `evil.example:${port}`, Origin: `http://evil.example:${port}` });
  await assert.rejects(rebound.opened);
  assert.equal(server.engines.size, 0);
  const response = await fetch(`${server.http}/../../etc/passwd`);
  assert.notEqual(response.status, 200);
  assert.equal((await fetch(`${server.http}/`)).status, 200);
  await server.stop();
});

test('stopping the server ends every engine', async () => {
  const server = await serve({ engine: FAKE });
  const pages = [connect(server.url), connect(server.url)];
  await Promise.all(pages.map((ws) => ws.next((m) => m.type === 'hello')));
  const pids = pidsOf(server);
  assert.equal(pids.length, 2);
  await server.stop();
  await gone(pids);
});

test('a request sent right behind an endless search is still answered', { skip: !existsSync(ENGINE) && 'no engine built' }, async () => {
  const server = await serve();
  const ws = connect(server.url);
  try {
    await ws.opened;
    ws.ask({ type: 'go', id: 1, limits: { infinite: true } });
    ws.ask({ type: 'rules', id: 2 });
    assert.equal((await ws.next((m) => m.type === 'rules' && m.id === 2)).legal.length, 44);
    await ws.next((m) => m.type === 'bestmove' && m.id === 1);
  } finally {
    ws.close();
    await server.stop();
  }
});

test('a stop sent right behind an endless search ends it', { skip: !existsSync(ENGINE) && 'no engine built' }, async () => {
  const server = await serve();
  const ws = connect(server.url);
  try {
    await ws.opened;
    ws.ask({ type: 'go', id: 1, limits: { infinite: true } });
    ws.ask({ type: 'stop' });
    await ws.next((m) => m.type === 'bestmove' && m.id === 1);
  } finally {
    ws.close();
    await server.stop();
  }
});
