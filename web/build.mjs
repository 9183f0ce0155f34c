// Builds the page into dist/ (or the folder named by --out): the TypeScript bundled and
// minified by esbuild, and the static files (HTML, style, board and pieces) copied beside it.
import { build } from 'esbuild';
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv.indexOf('--out');
const dist = out > 0 ? resolve(process.argv[out + 1]) : join(here, 'dist');
rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });
cpSync(join(here, 'public'), dist, { recursive: true });
await build({
  entryPoints: [join(here, 'src/main.ts')],
  bundle: true,
  minify: true,
  format: 'esm',
  target: 'es2020',
  sourcemap: true,
  outfile: join(dist, 'app.js'),
  legalComments: 'eof',
  // The board library's licence travels with the bundle (see README.md).
  banner: { js: '/* qorat web board. Includes chessgroundx (c) its authors, GPL-3.0-or-later; the source of this page is web/ in the qorat repository */' },
  logLevel: 'warning',
});
