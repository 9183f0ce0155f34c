// The page's notation code (src/wxf.ts, src/pgn.ts, src/position.ts), bundled by esbuild into a
// scratch folder and run here: WXF both ways, FEN in and out, PGN written out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'qorat-web-notation-'));
test.after(() => rmSync(scratch, { recursive: true, force: true }));
await build({
  stdin: {
    contents: "export * from './wxf.ts'; export * from './position.ts'; export * from './pgn.ts'; export * from './game.ts';",
    resolveDir: join(here, '../src'),
    loader: 'ts',
  },
  bundle: true, format: 'esm', platform: 'node', outfile: join(scratch, 'notation.mjs'), logLevel: 'error',
});
const n = await import(pathToFileURL(join(scratch, 'notation.mjs')).href);
const start = n.parseFen(n.START_FEN);

test('WXF of moves, from each side', () => {
  const afterCannon = n.applyMove(start, 'h2e2');
  const cases = [
    [start, 'h2e2', 'C2=5'], [start, 'b2e2', 'C8=5'], [start, 'h0g2', 'H2+3'], [start, 'b0c2', 'H8+7'],
    [start, 'i0i1', 'R1+1'], [start, 'a0a2', 'R9+2'], [start, 'f0e1', 'A4+5'], [start, 'c0e2', 'E7+5'],
    [start, 'g3g4', 'P3+1'], [start, 'e0e1', 'K5+1'], [start, 'b2b9', 'C8+7'],
    [afterCannon, 'b7e7', 'C2=5'], [afterCannon, 'b9c7', 'H2+3'], [afterCannon, 'a9a8', 'R1+1'],
    [afterCannon, 'g6g5', 'P7+1'], [afterCannon, 'd9e8', 'A4+5'], [afterCannon, 'e9e8', 'K5+1'],
  ];
  for (const [position, move, wxf] of cases) assert.equal(n.toWxf(position, move), wxf, move);
  // Two cannons on one file: front and rear, counted from the mover's side.
  const tandem = n.parseFen('4k4/9/9/9/9/4C4/9/9/4C4/3K5 w');
  assert.equal(n.toWxf(tandem, 'e4e7'), 'C++3');
  assert.equal(n.toWxf(tandem, 'e1f1'), 'C-=4');
  const blackTandem = n.parseFen('3k5/9/4c4/9/9/4c4/9/9/9/4K4 b');
  assert.equal(n.toWxf(blackTandem, 'e4e1'), 'C++3');
  assert.equal(n.toWxf(blackTandem, 'e7d7'), 'C-=4');
});

test('WXF read back against the legal moves', () => {
  const legal = ['h2e2', 'b2e2', 'h0g2', 'h0i2', 'i0i1'];
  const cases = [['C2=5', 'h2e2'], ['c2.5', 'h2e2'], ['N2+3', 'h0g2'], ['H2+1', 'h0i2'], ['R1+1', 'i0i1'], ['C2=4', null], ['junk', null]];
  for (const [text, move] of cases) assert.equal(n.fromWxf(start, text, legal), move, text);
  assert.equal(n.normaliseWxf('+C=5'), 'C+=5');
});

test('FEN in and out', () => {
  assert.equal(n.writeFen(start), n.START_FEN);
  assert.equal(n.writeFen(n.parseFen('rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w')), n.START_FEN);
  for (const bad of ['', 'rnbakabnr/9 w', '10/9/9/9/9/9/9/9/9/9 w', 'xnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w', `${n.START_FEN.split(' ')[0]} x`]) {
    assert.equal(n.parseFen(bad), null, bad);
  }
  // Games keep their FEN in the engine's letters and side names.
  assert.equal(new n.Game('rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR r').startFen, n.START_FEN);
  assert.throws(() => new n.Game('not a fen'));
  assert.equal(n.looksLikeFen(n.START_FEN), true);
  assert.equal(n.looksLikeFen('1. h2e2 h9g7'), false);
});

test('PGN written out, with the set-up FEN and Black moving first', () => {
  const game = new n.Game();
  for (const move of ['h2e2', 'h9g7', 'h0g2']) game.play(move);
  game.players = { red: 'You', black: 'qorat' };
  const pgn = n.exportPgn(game);
  assert.match(pgn, /\[Variant "xiangqi"\]/);
  assert.match(pgn, /\[Result "\*"\]/);
  assert.doesNotMatch(pgn, /\[FEN/);
  assert.match(pgn, /\n1\. h2e2 h9g7 2\. h0g2 \*\n$/);
  assert.equal(n.exportMoves(game, true), 'C2=5 H8+7 H2+3');

  const setUp = new n.Game('3k5/R8/9/9/9/9/9/9/9/1R2K4 b - - 0 1');
  setUp.play('d9e9');
  setUp.result = { score: '1-0', reason: 'Red mates' };
  setUp.players = { red: 'a "b"', black: 'c' };
  const text = n.exportPgn(setUp);
  assert.match(text, /\[SetUp "1"\]\n\[FEN "3k5\/R8\/9\/9\/9\/9\/9\/9\/9\/1R2K4 b - - 0 1"\]/);
  assert.match(text, /\[White "a \\"b\\""\]/);
  assert.match(text, /1\.\.\. d9e9 \{Red mates\} 1-0/);
});
