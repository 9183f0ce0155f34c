// Draws the board and the pieces as SVG files into public/: round discs with their Chinese
// characters, and a board with its river and palaces. Run again after changing the drawing.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const out = join(dirname(fileURLToPath(import.meta.url)), '../public');
mkdirSync(join(out, 'pieces'), { recursive: true });

// Kai-style fonts first: they look like carved pieces; any CJK font serves.
const FONT = "'AR PL UKai CN','AR PL UKai TW','KaiTi','STKaiti','Noto Serif CJK SC','Source Han Serif SC','SimSun','WenQuanYi Zen Hei',serif";

const NAMES = {
  red: { k: '帥', a: '仕', b: '相', n: '傌', r: '俥', c: '炮', p: '兵' },
  black: { k: '將', a: '士', b: '象', n: '馬', r: '車', c: '砲', p: '卒' },
};
const INK = { red: '#c0161d', black: '#1d1d1d' };

function piece(colour, letter) {
  const ink = INK[colour];
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<!-- A ${colour} ${letter} piece for the browser board, drawn by web/tools/draw-art.mjs. -->
<defs><radialGradient id="g" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#fbf1d9"/><stop offset="1" stop-color="#e2c48f"/></radialGradient></defs>
<circle cx="50" cy="52" r="45" fill="#7a5a2c" opacity="0.45"/>
<circle cx="50" cy="50" r="45" fill="url(#g)" stroke="#6b4a1c" stroke-width="2"/>
<circle cx="50" cy="50" r="37" fill="none" stroke="${ink}" stroke-width="2.5"/>
<text x="50" y="51" text-anchor="middle" dominant-baseline="central" font-family="${FONT}" font-size="46" font-weight="bold" fill="${ink}">${NAMES[colour][letter]}</text>
</svg>
`;
}

for (const colour of ['red', 'black']) {
  for (const letter of Object.keys(NAMES[colour])) {
    writeFileSync(join(out, 'pieces', `${colour}-${letter}.svg`), piece(colour, letter));
  }
}

// Intersections sit at the centres of a 9x10 grid of 100-unit cells, where the board library
// puts its squares.
function board() {
  const x = (file) => 50 + 100 * file;
  const y = (rank) => 50 + 100 * rank;
  const lines = [];
  for (let rank = 0; rank < 10; rank++) lines.push(`M${x(0)} ${y(rank)}H${x(8)}`);
  for (let file = 0; file < 9; file++) {
    if (file === 0 || file === 8) lines.push(`M${x(file)} ${y(0)}V${y(9)}`);
    else lines.push(`M${x(file)} ${y(0)}V${y(4)}M${x(file)} ${y(5)}V${y(9)}`);
  }
  for (const top of [0, 7]) {
    lines.push(`M${x(3)} ${y(top)}L${x(5)} ${y(top + 2)}M${x(5)} ${y(top)}L${x(3)} ${y(top + 2)}`);
  }
  // The small marks where cannons and soldiers start.
  const marks = [];
  const mark = (file, rank) => {
    const cx = x(file), cy = y(rank), g = 8, l = 16;
    for (const dx of [-1, 1]) {
      if ((file === 0 && dx < 0) || (file === 8 && dx > 0)) continue;
      for (const dy of [-1, 1]) {
        marks.push(`M${cx + dx * (g + l)} ${cy + dy * g}H${cx + dx * g}V${cy + dy * (g + l)}`);
      }
    }
  };
  for (const rank of [2, 7]) for (const file of [1, 7]) mark(file, rank);
  for (const rank of [3, 6]) for (const file of [0, 2, 4, 6, 8]) mark(file, rank);
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 900 1000">
<!-- The browser board's board, river and palaces, drawn by web/tools/draw-art.mjs. -->
<rect width="900" height="1000" fill="#e9c88b"/>
<rect x="44" y="44" width="812" height="912" fill="none" stroke="#5b3a12" stroke-width="5"/>
<path d="${lines.join('')}" stroke="#5b3a12" stroke-width="3" fill="none"/>
<path d="${marks.join('')}" stroke="#5b3a12" stroke-width="2.5" fill="none"/>
<text x="250" y="500" text-anchor="middle" dominant-baseline="central" font-family="${FONT}" font-size="64" fill="#5b3a12">楚 河</text>
<text x="650" y="500" text-anchor="middle" dominant-baseline="central" font-family="${FONT}" font-size="64" fill="#5b3a12">漢 界</text>
</svg>
`;
}

writeFileSync(join(out, 'board.svg'), board());
