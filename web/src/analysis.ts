// Analysis: the engine's lines for the shown position (MultiPV), as arrows and as move lists in
// WXF or ICCS, with depth and speed, the evaluation bar and the win/draw/loss bar.
import { $, App, paramNumber } from './app.js';
import { arrow } from './board.js';
import type { DrawShape } from 'chessgroundx/draw';
import type { Info } from './engine.js';
import { formatScore, redCentipawns } from './game.js';
import { writeFen } from './position.js';
import { lineToWxf } from './wxf.js';
import type { Play } from './play.js';

const BRUSHES = ['green', 'blue', 'yellow', 'paleBlue', 'paleGrey'];

export class Analysis {
  private lines: Info[] = [];
  private search = 0;
  private running = false;
  private drawPending = false;
  // Set while a review owns the engine.
  paused = false;

  constructor(private app: App, play: Play) {
    app.hooks.analysis = {
      enter: () => this.enter(),
      leave: () => this.stop(),
      movable: (rules) => (rules.result ? undefined : 'both'),
      shown: (rules) => this.start(rules),
    };
    $<HTMLSelectElement>('multipv').addEventListener('change', () => {
      this.options();
      this.restart();
    });
    $<HTMLSelectElement>('notation').addEventListener('change', () => this.render());
    $('play-from-here').addEventListener('click', () => {
      const position = app.game.position;
      play.newGame(writeFen(position), position.turn);
    });
  }

  private options() {
    this.app.engine.setOptions({ limitStrength: false, skill: 20, multipv: Number($<HTMLSelectElement>('multipv').value), wdl: true });
  }

  private enter() {
    this.options();
    this.app.status('Analysing: move pieces for either side, step with ← →.');
  }

  restart() {
    const rules = this.app.game.rules[this.app.game.cursor];
    if (rules) this.start(rules);
  }

  stop() {
    if (this.running) this.app.engine.stop();
    this.running = false;
    this.search++;
  }

  private async start(rules: { result: { score: string; reason: string } | null }) {
    const app = this.app;
    this.stop();
    this.lines = [];
    this.render();
    if (this.paused) return;
    if (rules.result) {
      $('engine-stats').textContent = `${rules.result.score} — ${rules.result.reason}`;
      return;
    }
    const game = app.game;
    const ply = game.cursor;
    const search = this.search;
    this.running = true;
    const depth = paramNumber('analysisDepth');
    await app.engine.go(game.startFen, game.movesTo(ply), depth ? { depth } : { infinite: true }, (info) => {
      if (search !== this.search || !info.pv?.length) return;
      this.lines[(info.multipv ?? 1) - 1] = info;
      if ((info.multipv ?? 1) === 1 && info.score && !info.bound) {
        game.evals[ply] = redCentipawns(info.score, game.positions[ply].turn);
        game.best[ply] = info.pv[0];
      }
      this.schedule();
    });
    if (search === this.search) this.running = false;
  }

  private schedule() {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => {
      this.drawPending = false;
      this.render();
      for (const listener of this.app.listeners) listener();
    });
  }

  render() {
    const app = this.app;
    const position = app.game.position;
    const wxf = $<HTMLSelectElement>('notation').value === 'wxf';
    const list = $('lines');
    list.replaceChildren();
    const shapes: DrawShape[] = [];
    const lines = this.lines.filter(Boolean);
    lines.forEach((info, index) => {
      const item = document.createElement('li');
      const score = document.createElement('b');
      score.textContent = info.score ? formatScore(info.score, position.turn) : '';
      const moves = (wxf ? lineToWxf(position, info.pv!) : info.pv!).slice(0, 12);
      item.append(score, ` ${moves.join(' ')}`);
      item.title = `depth ${info.depth}`;
      list.append(item);
      shapes.push(arrow(info.pv![0], BRUSHES[index] ?? 'paleGrey', index === 0 ? 12 : 8));
    });
    if (app.mode === 'analysis') app.board.setAutoShapes(shapes);
    const best = lines[0];
    $('engine-stats').textContent = best ? `depth ${best.depth}${best.nps ? ` · ${Math.round(best.nps / 1000)} kN/s` : ''}${best.nodes ? ` · ${best.nodes.toLocaleString('en')} nodes` : ''}` : '';
    this.bars(best);
  }

  private bars(best: Info | undefined) {
    const position = this.app.game.position;
    const fill = $('eval-bar').querySelector<HTMLElement>('.fill')!;
    // Red's share grows from Red's side of the board.
    $('eval-bar').classList.toggle('flipped', this.app.orientation === 'b');
    const label = $('eval-bar').querySelector<HTMLElement>('.label')!;
    if (!best?.score) {
      fill.style.height = '50%';
      label.textContent = '';
    } else {
      const cp = redCentipawns(best.score, position.turn);
      // A smooth squash: two pawns up fills about three quarters.
      const share = 1 / (1 + Math.exp(-cp / 350));
      fill.style.height = `${(share * 100).toFixed(1)}%`;
      label.textContent = formatScore(best.score, position.turn);
    }
    const bar = $('wdl-bar');
    if (best?.wdl) {
      const [w, d, l] = position.turn === 'w' ? best.wdl : [best.wdl[2], best.wdl[1], best.wdl[0]];
      const total = w + d + l || 1;
      for (const [cls, value] of [['w', w], ['d', d], ['l', l]] as const) {
        const part = bar.querySelector<HTMLElement>(`.${cls}`)!;
        part.style.width = `${(value / total) * 100}%`;
        part.textContent = value / total > 0.12 ? `${Math.round((value / total) * 100)}%` : '';
      }
      bar.title = `Red wins ${(w / 10).toFixed(1)}%, draw ${(d / 10).toFixed(1)}%, Black wins ${(l / 10).toFixed(1)}%`;
    }
  }
}
