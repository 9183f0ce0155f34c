// A review of the whole game: each position searched in turn, then the moves that lost most
// marked, each with the move the engine preferred.
import { $, App, paramNumber } from './app.js';
import { redCentipawns } from './game.js';
import { toWxf } from './wxf.js';
import type { Analysis } from './analysis.js';

const REVIEW_DEPTH = 10;
// Losses smaller than this (centipawns) are not worth a mark.
const MARK_FROM = 60;
const MARKED = 5;

export function setupReview(app: App, analysis: Analysis) {
  const button = $<HTMLButtonElement>('review');
  button.addEventListener('click', async () => {
    const game = app.game;
    if (!game.end) {
      app.status('No moves to review.');
      return;
    }
    button.disabled = true;
    analysis.stop();
    analysis.paused = true;
    const depth = paramNumber('reviewDepth') ?? REVIEW_DEPTH;
    try {
      for (let ply = 0; ply <= game.end; ply++) {
        if (game !== app.game) return;
        app.status(`Reviewing: position ${ply} of ${game.end}…`);
        let score: { cp?: number; mate?: number } | undefined;
        const answer = await app.engine.go(game.startFen, game.movesTo(ply), { depth }, (info) => {
          if ((info.multipv ?? 1) === 1 && info.score && !info.bound) score = info.score;
        });
        if (score) game.evals[ply] = redCentipawns(score, game.positions[ply].turn);
        else if (ply === game.end && game.rules[ply]?.result) {
          const result = game.rules[ply]!.result!;
          game.evals[ply] = result.score === '1-0' ? 10000 : result.score === '0-1' ? -10000 : 0;
        }
        if (answer?.move) game.best[ply] = answer.move;
        for (const listener of app.listeners) listener();
      }
      const losses: { ply: number; loss: number }[] = [];
      for (let ply = 0; ply < game.end; ply++) {
        const before = game.evals[ply];
        const after = game.evals[ply + 1];
        if (before === undefined || after === undefined || game.best[ply] === game.moves[ply]) continue;
        const sign = game.positions[ply].turn === 'w' ? 1 : -1;
        const loss = Math.min(2000, (before - after) * sign);
        if (loss >= MARK_FROM) losses.push({ ply, loss });
      }
      losses.sort((a, b) => b.loss - a.loss);
      game.mistakes = new Set(losses.slice(0, MARKED).map(({ ply }) => ply));
      app.renderMoves();
      const list = $('review-list');
      list.replaceChildren();
      for (const { ply, loss } of losses.slice(0, MARKED)) {
        const item = document.createElement('li');
        const position = game.positions[ply];
        const number = Math.floor((ply + (game.positions[0].turn === 'b' ? 1 : 0)) / 2) + 1;
        const best = game.best[ply];
        item.textContent = `${number}${position.turn === 'w' ? '.' : '…'} ${toWxf(position, game.moves[ply])}? lost ${(loss / 100).toFixed(1)}` +
          (best ? `; better ${toWxf(position, best)}` : '');
        item.addEventListener('click', () => app.goTo(ply + 1));
        list.append(item);
      }
      if (!losses.length) list.innerHTML = '<li>No move lost much.</li>';
      app.status('Review done.');
    } finally {
      button.disabled = false;
      analysis.paused = false;
      analysis.restart();
    }
  });
}
