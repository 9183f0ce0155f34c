// The board editor: pieces placed from a palette, removed, or dragged; the side to move; the
// position made is handed to analysis once the engine accepts it.
import type { Key } from 'chessgroundx/types';
import type { Piece as CgPiece } from 'chessgroundx/types';
import { $, App } from './app.js';
import { placement } from './board.js';
import { Game } from './game.js';
import { parseFen, START_FEN } from './position.js';

const LETTERS = ['k', 'a', 'b', 'n', 'r', 'c', 'p'] as const;

export function setupEditor(app: App, onDone: () => void) {
  let chosen: CgPiece | 'erase' | null = null;
  const palette = $('palette');
  const buttons: HTMLButtonElement[] = [];
  const choose = (button: HTMLButtonElement, value: CgPiece | 'erase') => {
    const again = button.classList.contains('chosen');
    for (const other of buttons) other.classList.remove('chosen');
    chosen = again ? null : value;
    if (!again) button.classList.add('chosen');
  };
  for (const colour of ['white', 'black'] as const) {
    for (const letter of LETTERS) {
      const button = document.createElement('button');
      button.className = `palette-piece ${colour}-${letter}`;
      button.title = `${colour === 'white' ? 'Red' : 'Black'} ${letter.toUpperCase()}`;
      button.dataset.piece = `${colour}-${letter}`;
      const piece = { role: `${letter}-piece`, color: colour } as CgPiece;
      button.addEventListener('click', () => choose(button, piece));
      buttons.push(button);
      palette.append(button);
    }
  }
  const eraser = document.createElement('button');
  eraser.className = 'palette-piece erase';
  eraser.textContent = '✕';
  eraser.title = 'Remove';
  eraser.addEventListener('click', () => choose(eraser, 'erase'));
  buttons.push(eraser);
  palette.append(eraser);

  const setBoard = (fen: string) => app.board.set({ fen, lastMove: [], check: false });

  app.hooks.editor = {
    enter: () => {
      const position = app.game.position;
      $<HTMLSelectElement>('editor-turn').value = position.turn;
      app.board.set({
        fen: placement(position), lastMove: [], check: false,
        movable: { free: true, color: 'both', dests: new Map() },
        draggable: { deleteOnDropOff: true },
        drawable: { autoShapes: [] },
      });
    },
    leave: () => app.board.set({ movable: { free: false }, draggable: { deleteOnDropOff: false } }),
  };

  // With a palette piece chosen, a press on the board places (or removes) before the board
  // library sees it; without one, presses go on to the library, which drags pieces.
  const place = (event: MouseEvent | TouchEvent) => {
    if (app.mode !== 'editor' || !chosen) return;
    const point = 'touches' in event ? event.touches[0] : event;
    if (!point) return;
    const key = app.board.getKeyAtDomPos([point.clientX, point.clientY]) as Key | undefined;
    if (!key) return;
    event.preventDefault();
    event.stopPropagation();
    const diff = new Map([[key, chosen === 'erase' ? undefined : { ...chosen }]]);
    app.board.setPieces(diff as never);
    app.board.unselect();
  };
  $('board').addEventListener('mousedown', place, { capture: true });
  $('board').addEventListener('touchstart', place, { capture: true, passive: false });

  $('editor-start').addEventListener('click', () => setBoard(START_FEN.split(' ')[0]));
  $('editor-clear').addEventListener('click', () => setBoard('9/9/9/9/9/9/9/9/9/9'));
  $('editor-done').addEventListener('click', async () => {
    const fen = `${app.board.getFen().split(' ')[0]} ${$<HTMLSelectElement>('editor-turn').value} - - 0 1`;
    if (!parseFen(fen)) {
      app.status('That is not a board.', true);
      return;
    }
    const rules = await app.engine.rules(fen, []);
    if (!rules || rules.illegal) {
      app.status('The engine refuses this position (two kings needed, pieces on their own squares, no king left in check).', true);
      return;
    }
    const game = new Game(fen);
    game.rules[0] = rules;
    app.game = game;
    app.showResult();
    onDone();
  });
}
