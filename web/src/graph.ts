// The evaluation over the game as a line (Red's advantage up); a click goes to that move.
import { $, App } from './app.js';

const WIDTH = 300;
const HEIGHT = 80;
const CLAMP = 1000;

export function setupGraph(app: App) {
  const svg = $('graph') as unknown as SVGSVGElement;
  const draw = () => {
    const game = app.game;
    const n = Math.max(1, game.end);
    const x = (ply: number) => (ply / n) * WIDTH;
    const y = (cp: number) => HEIGHT / 2 - (Math.max(-CLAMP, Math.min(CLAMP, cp)) / CLAMP) * (HEIGHT / 2 - 2);
    const points: string[] = [];
    for (let ply = 0; ply <= game.end; ply++) {
      const cp = game.evals[ply];
      if (cp !== undefined) points.push(`${x(ply).toFixed(1)},${y(cp).toFixed(1)}`);
    }
    const area = points.length ? `M${points[0].split(',')[0]},${HEIGHT / 2}L${points.join('L')}L${points[points.length - 1].split(',')[0]},${HEIGHT / 2}Z` : '';
    svg.innerHTML =
      `<rect width="${WIDTH}" height="${HEIGHT}" fill="#2b2b2b"/>` +
      `<line x1="0" x2="${WIDTH}" y1="${HEIGHT / 2}" y2="${HEIGHT / 2}" stroke="#777" stroke-width="0.5"/>` +
      (area ? `<path d="${area}" fill="rgba(214,60,60,0.35)"/><polyline points="${points.join(' ')}" fill="none" stroke="#f0c0a0" stroke-width="1.2"/>` : '') +
      `<line x1="${x(game.cursor)}" x2="${x(game.cursor)}" y1="0" y2="${HEIGHT}" stroke="#6cf" stroke-width="1"/>`;
  };
  svg.addEventListener('click', (event) => {
    const box = svg.getBoundingClientRect();
    const share = (event.clientX - box.left) / box.width;
    app.goTo(Math.round(share * app.game.end));
  });
  app.listeners.push(draw);
  draw();
}
