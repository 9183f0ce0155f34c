// The page in a real browser (Debian's chromium, headless, driven by playwright-core): playing
// by clicks against the engine, takeback, clocks, analysis lines and arrows, FEN and PGN in
// and out, and a game finished on the board. Exits 77 (skipped) where chromium is missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
if (!existsSync(CHROMIUM)) {
  console.log(`skipped: no chromium at ${CHROMIUM}`);
  process.exit(77);
}

const { chromium } = await import('playwright-core');
const { startServer } = await import('../server/server.mjs');

const here = dirname(fileURLToPath(import.meta.url));
const ENGINE = process.env.QORAT_ENGINE ?? resolve(here, '../../build/qorat');
// Generous, so that a busy machine, or a checked build of the engine, still passes.
const WAIT = 60_000;
// Small limits keep the engine quick on a busy machine.
const QUERY = '?depth=2&analysisDepth=5&reviewDepth=2';
// Red to move and mate with b0b9.
const MATE_IN_ONE = '3k5/R8/9/9/9/9/9/9/9/1R2K4 w - - 0 1';

const scratch = mkdtempSync(join(tmpdir(), 'qorat-web-browser-'));
execFileSync(process.execPath, [join(here, '../build.mjs'), '--out', join(scratch, 'dist')], { timeout: 60_000 });
const server = startServer({ host: '127.0.0.1', port: 0, root: join(scratch, 'dist'), engine: ENGINE, maxPages: 2 });
const { port } = await server.ready;
const browser = await chromium.launchPersistentContext(join(scratch, 'profile'), {
  executablePath: CHROMIUM,
  headless: true,
  timeout: WAIT,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
  viewport: { width: 1100, height: 850 },
});
const page = browser.pages()[0] ?? (await browser.newPage());
page.setDefaultTimeout(WAIT);
const errors = [];
page.on('pageerror', (error) => errors.push(error.message));

test.after(async () => {
  await browser.close();
  await server.stop();
  rmSync(scratch, { recursive: true, force: true });
});

// Clicks the point of a square (file a-i, rank 0-9) as the board is oriented.
async function click(square) {
  const box = await page.locator('#board').boundingBox();
  const flipped = await page.evaluate(() => document.querySelector('#board').classList.contains('orientation-black'));
  let file = square.charCodeAt(0) - 97;
  let row = 9 - Number(square[1]);
  if (flipped) [file, row] = [8 - file, 9 - row];
  await page.mouse.click(box.x + ((file + 0.5) * box.width) / 9, box.y + ((row + 0.5) * box.height) / 10);
}

const moveCount = () => page.locator('#moves li').count();
const waitMoves = (n) => page.waitForFunction((count) => document.querySelectorAll('#moves li').length === count, n, { timeout: WAIT });

// The board animates: pieces come and go over a few frames.
const pieces = (n) => page.waitForFunction((count) => document.querySelectorAll('cg-board piece:not(.fading)').length === count, n, { timeout: WAIT });

async function point(square) {
  const box = await page.locator('#board').boundingBox();
  return [box.x + ((square.charCodeAt(0) - 97 + 0.5) * box.width) / 9, box.y + ((9 - Number(square[1]) + 0.5) * box.height) / 10];
}

async function drag(from, to) {
  const [x0, y0] = await point(from);
  const [x1, y1] = await point(to);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await page.mouse.move((x0 + x1) / 2, (y0 + y1) / 2, { steps: 4 });
  await page.mouse.move(x1, y1, { steps: 4 });
  await page.mouse.up();
}

async function move(from, to) {
  await click(from);
  await page.locator('square.move-dest').first().waitFor({ timeout: WAIT });
  await click(to);
}

test('plays by clicks and drags, the engine answers, takeback, clocks run', async () => {
  await page.goto(`http://127.0.0.1:${port}/${QUERY}`);
  await pieces(32);
  await click('h2');
  await page.locator('square.move-dest').first().waitFor();
  assert.equal(await page.locator('square.move-dest').count(), 12);
  await click('e2');
  await waitMoves(2);
  assert.match(await page.locator('#moves li').first().innerText(), /C2=5/);
  await page.locator('#clock-bottom.running').waitFor();
  const before = await page.locator('#clock-bottom .time').innerText();
  await page.waitForFunction((shown) => document.querySelector('#clock-bottom .time').textContent !== shown, before, { timeout: WAIT });
  await move('i0', 'i1');
  await waitMoves(4);
  await page.click('#takeback');
  await waitMoves(2);
  await drag('a0', 'a1');
  await waitMoves(4);
  assert.match(await page.locator('#moves li').nth(2).innerText(), /R9\+1/);
  assert.deepEqual(errors, []);
});

test('analysis shows lines and arrows; arrow keys step', async () => {
  await page.click('#tabs [data-mode=analysis]');
  await page.selectOption('#multipv', '2');
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 2, null, { timeout: WAIT });
  await page.locator('.cg-shapes line, .cg-shapes path').first().waitFor({ state: 'attached' });
  assert.match(await page.locator('#engine-stats').innerText(), /depth \d+/);
  await page.selectOption('#notation', 'iccs');
  assert.match(await page.locator('#lines li').first().innerText(), /[a-i][0-9][a-i][0-9]/);
  const current = () => page.locator('#moves li.current').getAttribute('data-ply');
  assert.equal(await current(), '4');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await current(), '3');
  await page.keyboard.press('ArrowRight');
  assert.equal(await current(), '4');
});

test('a review fills the graph and lists the costly moves; a click on the graph goes there', async () => {
  await page.click('#review');
  await page.waitForFunction(() => document.querySelector('#status').textContent === 'Review done.', null, { timeout: WAIT });
  assert.ok((await page.locator('#review-list li').count()) >= 1);
  const points = (await page.locator('#graph polyline').getAttribute('points')).trim().split(' ');
  assert.equal(points.length, (await moveCount()) + 1);
  const box = await page.locator('#graph').boundingBox();
  await page.mouse.click(box.x + 2, box.y + box.height / 2);
  assert.equal(await page.locator('#moves li.current').count(), 0);
  await page.keyboard.press('End');
});

test('a PGN exported reads back as the same game', async () => {
  const moves = await moveCount();
  await page.click('#tabs [data-mode=io]');
  await page.click('#export-pgn');
  const pgn = await page.inputValue('#io-text');
  assert.match(pgn, /\[Variant "xiangqi"\]/);
  assert.match(pgn, /1\. h2e2 /);
  await page.click('#export-fen');
  await page.fill('#io-text', pgn);
  await page.click('#io-load');
  await page.waitForFunction(() => /Loaded|Cannot/.test(document.querySelector('#status').textContent), null, { timeout: WAIT });
  assert.match(await page.locator('#status').innerText(), /Loaded: \d+ moves/);
  assert.equal(await moveCount(), moves);
  await page.click('#tabs [data-mode=io]');
  await page.click('#export-pgn');
  assert.equal(await page.inputValue('#io-text'), pgn);

  // The same through files: downloaded, then opened.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT }), page.click('#download-pgn')]);
  const saved = join(scratch, 'saved.pgn');
  await download.saveAs(saved);
  assert.equal(readFileSync(saved, 'utf8'), pgn);
  await page.fill('#io-text', MATE_IN_ONE);
  await page.click('#io-load');
  await waitMoves(0);
  await page.click('#tabs [data-mode=io]');
  await page.setInputFiles('#io-file', saved);
  await waitMoves(moves);
});

test('a bare move list in WXF is read against the legal moves', async () => {
  await page.click('#tabs [data-mode=io]');
  await page.fill('#io-text', 'C2=5 H8+7 H2+3 R9+1');
  await page.click('#io-load');
  await page.waitForFunction(() => /Loaded|Cannot/.test(document.querySelector('#status').textContent), null, { timeout: WAIT });
  assert.match(await page.locator('#status').innerText(), /Loaded: 4 moves/);
  await page.click('#tabs [data-mode=io]');
  await page.click('#export-iccs');
  assert.equal(await page.inputValue('#io-text'), 'h2e2 h9g7 h0g2 i9i8');
  // A long game read in asks the engine once a move, paced under the server's rate limit.
  const shuffle = ['h0g2', 'h9g7', 'g2h0', 'g7h9'];
  const long = Array.from({ length: 160 }, (_, i) => shuffle[i % 4]).join(' ');
  await page.fill('#io-text', long);
  await page.click('#io-load');
  await page.waitForFunction(() => /Loaded: 160|Cannot/.test(document.querySelector('#status').textContent), null, { timeout: WAIT });
  assert.match(await page.locator('#status').innerText(), /Loaded: 160 moves/);
  await page.click('#tabs [data-mode=io]');
  await page.fill('#io-text', 'C2=5 C2=5 C2=5');
  await page.click('#io-load');
  await page.locator('#status.error').waitFor();
  assert.match(await page.locator('#status').innerText(), /move 3 \(C2=5\) is not legal/);
});

test('a position set up on the board is analysed, an impossible one refused', async () => {
  await page.click('#tabs [data-mode=editor]');
  await page.click('#editor-clear');
  await page.click('#editor-done');
  await page.locator('#status.error').waitFor();
  for (const [piece, square] of [['white-k', 'e0'], ['black-k', 'd9'], ['white-r', 'a8']]) {
    await page.click(`.palette-piece.${piece}`);
    await click(square);
  }
  await pieces(3);
  await page.click('.palette-piece.erase');
  await click('a8');
  await pieces(2);
  await page.click('.palette-piece.white-r');
  await click('a7');
  await page.click('#editor-done');
  await page.waitForFunction(() => document.body.dataset.mode === 'analysis', null, { timeout: WAIT });
  await page.locator('#lines li').first().waitFor();
  await pieces(3);
});

test('a new game as Black: the board turns, the engine opens, a draw offer is answered, resigning ends it', async () => {
  await page.click('#tabs [data-mode=play]');
  await page.selectOption('#colour', 'b');
  await page.click('#new-game');
  await page.waitForFunction(() => document.querySelector('#board').classList.contains('orientation-black'), null, { timeout: WAIT });
  await waitMoves(1);
  await page.click('#offer-draw');
  await page.waitForFunction(() => /declines/.test(document.querySelector('#status').textContent) || !document.querySelector('#result').hidden, null, { timeout: WAIT });
  if (await page.locator('#result').isHidden()) {
    await page.click('#resign');
    assert.match(await page.locator('#result').innerText(), /1-0.*Black resigns/);
  }
  await page.click('#flip');
  assert.equal(await page.evaluate(() => document.querySelector('#board').classList.contains('orientation-white')), true);
  await page.selectOption('#colour', 'w');
});

test('a side whose clock runs out loses', async () => {
  await page.selectOption('#time-control', 'custom');
  await page.fill('#custom-minutes', '0.1');
  await page.fill('#custom-increment', '0');
  await page.click('#new-game');
  await move('h2', 'e2');
  await waitMoves(2);
  await page.locator('#result:not([hidden])').waitFor({ timeout: WAIT });
  // Red's clock runs out while Red waits to move (Black's could only on a very slow machine).
  assert.match(await page.locator('#result').innerText(), /0-1.*Red runs out of time|1-0.*Black runs out of time/);
  await page.selectOption('#time-control', '3+2');
});

test('a pasted FEN is shown, and a game from it ends in mate with its result', async () => {
  await page.click('#tabs [data-mode=io]');
  await page.fill('#io-text', '9/9/9/9/9/9/9/9/9/9 w');
  await page.click('#io-load');
  await page.locator('#status.error').waitFor();
  await page.fill('#io-text', MATE_IN_ONE);
  await page.click('#io-load');
  await pieces(4);
  await page.click('#play-from-here');
  await move('b0', 'b9');
  await page.locator('#result:not([hidden])').waitFor();
  assert.match(await page.locator('#result').innerText(), /1-0.*Red mates/);
  assert.deepEqual(errors, []);
});

test('the page past the cap is told why it has no engine', async () => {
  const second = await browser.newPage();
  const third = await browser.newPage();
  try {
    await second.goto(`http://127.0.0.1:${port}/${QUERY}`);
    // Connected once its engine has answered the first question.
    await second.waitForFunction(() => window.qorat.app.game.rules[0] !== undefined, null, { timeout: WAIT });
    await third.goto(`http://127.0.0.1:${port}/${QUERY}`);
    await third.waitForFunction(() => /limit/.test(document.querySelector('#status').textContent), null, { timeout: WAIT });
    assert.match(await third.locator('#status').innerText(), /already serves 2 pages/);
  } finally {
    await second.close();
    await third.close();
  }
});
