// Takes the docs' pictures of the page (docs/web-play.png, docs/web-analysis.png): a server on a
// free port, a short game played by clicks, then its analysis. Needs the page built (dist/).
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../server/server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const docs = resolve(here, '../../docs');
const server = startServer({ host: '127.0.0.1', port: 0, root: resolve(here, '../dist'), engine: process.env.QORAT_ENGINE ?? resolve(here, '../../build/qorat') });
const { port } = await server.ready;
const profile = mkdtempSync(join(tmpdir(), 'qorat-shots-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, timeout: 30_000,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  viewport: { width: 1000, height: 760 },
});
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  page.setDefaultTimeout(30_000);
  await page.goto(`http://127.0.0.1:${port}/?depth=6&analysisDepth=14&reviewDepth=8`);
  const click = async (square) => {
    const box = await page.locator('#board').boundingBox();
    await page.mouse.click(box.x + ((square.charCodeAt(0) - 97 + 0.5) * box.width) / 9, box.y + ((9 - Number(square[1]) + 0.5) * box.height) / 10);
  };
  for (const [from, to, plies] of [['h2', 'e2', 2], ['h0', 'g2', 4], ['i0', 'h0', 6]]) {
    await click(from);
    await page.locator('square.move-dest').first().waitFor();
    await click(to);
    await page.waitForFunction((n) => document.querySelectorAll('#moves li').length >= n, plies);
  }
  await click('b2');
  await page.waitForTimeout(1500);
  await page.screenshot({ path: join(docs, 'web-play.png') });
  await click('b2');
  await page.click('#tabs [data-mode=analysis]');
  await page.click('#review');
  await page.waitForFunction(() => document.querySelector('#status').textContent === 'Review done.', null, { timeout: 120_000 });
  await page.waitForFunction(() => /depth 14/.test(document.querySelector('#engine-stats').textContent), null, { timeout: 120_000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(docs, 'web-analysis.png') });
} finally {
  await browser.close();
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
}
