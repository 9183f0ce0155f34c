// The import/export panel: FEN, PGN and move lists pasted or opened from a file, and written
// out to the text box or downloaded.
import { $, App } from './app.js';
import { Game } from './game.js';
import { writeFen } from './position.js';
import { exportMoves, exportPgn, importGame, looksLikeFen } from './pgn.js';

export function setupIo(app: App, onLoaded: () => void) {
  const text = $<HTMLTextAreaElement>('io-text');

  const load = async (input: string) => {
    const trimmed = input.trim();
    if (!trimmed) return;
    try {
      let game: Game;
      if (looksLikeFen(trimmed)) {
        game = new Game(trimmed);
        const rules = await app.engine.rules(game.startFen, []);
        if (!rules || rules.illegal) throw new Error('the engine refuses this position');
        game.rules[0] = rules;
      } else {
        game = await importGame(trimmed, app.engine);
        game.cursor = game.end;
      }
      app.game = game;
      app.showResult();
      onLoaded();
      app.status(`Loaded: ${game.end} moves.`);
    } catch (error) {
      app.status(`Cannot load: ${(error as Error).message}.`, true);
    }
  };

  $('io-load').addEventListener('click', () => load(text.value));
  $<HTMLInputElement>('io-file').addEventListener('change', async (event) => {
    const file = (event.target as HTMLInputElement).files?.[0];
    if (!file) return;
    if (file.size > 1_000_000) {
      app.status('That file is too big for a game.', true);
      return;
    }
    text.value = await file.text();
    load(text.value);
  });
  $('export-fen').addEventListener('click', () => (text.value = writeFen(app.game.position)));
  $('export-pgn').addEventListener('click', () => (text.value = exportPgn(app.game)));
  $('export-wxf').addEventListener('click', () => (text.value = exportMoves(app.game, true)));
  $('export-iccs').addEventListener('click', () => (text.value = exportMoves(app.game, false)));
  $('download-pgn').addEventListener('click', () => {
    const blob = new Blob([exportPgn(app.game)], { type: 'application/x-chess-pgn' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'qorat-game.pgn';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
}
