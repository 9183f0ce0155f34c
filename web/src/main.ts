// The page's entry: builds the app and its modes, and wires the tabs, the board's buttons and
// the arrow keys.
import 'chessgroundx/assets/chessground.base.css';
import { $, App, Mode } from './app.js';
import { Analysis } from './analysis.js';
import { setupEditor } from './editor.js';
import { setupGraph } from './graph.js';
import { setupIo } from './io.js';
import { Play } from './play.js';
import { setupReview } from './review.js';

const app = new App();
const play = new Play(app);
const analysis = new Analysis(app, play);
setupGraph(app);
setupReview(app, analysis);
setupEditor(app, () => {
  app.setMode('analysis');
  app.show();
});
setupIo(app, () => {
  app.setMode('analysis');
  app.show();
});

for (const button of document.querySelectorAll<HTMLButtonElement>('#tabs button')) {
  button.addEventListener('click', () => app.setMode(button.dataset.mode as Mode));
}
$('nav-first').addEventListener('click', () => app.goTo(0));
$('nav-back').addEventListener('click', () => app.goTo(app.game.cursor - 1));
$('nav-forward').addEventListener('click', () => app.goTo(app.game.cursor + 1));
$('nav-last').addEventListener('click', () => app.goTo(app.game.end));
$('flip').addEventListener('click', () => app.flip());

document.addEventListener('keydown', (event) => {
  const target = event.target as HTMLElement;
  if (target.closest('input, textarea, select')) return;
  const moves: Record<string, number> = { ArrowLeft: app.game.cursor - 1, ArrowRight: app.game.cursor + 1, Home: 0, End: app.game.end };
  if (event.key in moves) {
    event.preventDefault();
    app.goTo(moves[event.key]);
  }
});

document.body.dataset.mode = 'play';
play.renderClocks();
play.newGame();
app.status('Your move as Red — or choose side, strength and time and press New game.');
// For tests and the curious: the app at the console.
(window as unknown as { qorat: unknown }).qorat = { app, play, analysis };
