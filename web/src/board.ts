// The board on screen: chessgroundx set to 9x10, with our squares (ranks 0-9) turned into its
// keys (ranks '1'..':'), and our position written as its FEN.
import { Chessground } from 'chessgroundx';
import type { Api } from 'chessgroundx/api';
import type { Key } from 'chessgroundx/types';
import type { DrawShape } from 'chessgroundx/draw';
import { Position } from './position.js';

const RANK_KEYS = '123456789:';

export const toKey = (square: string) => (square[0] + RANK_KEYS[Number(square[1])]) as Key;
export const fromKey = (key: string) => key[0] + RANK_KEYS.indexOf(key[1]);

export function placement(position: Position): string {
  const rows: string[] = [];
  for (let rank = 9; rank >= 0; rank--) {
    let row = '';
    let empty = 0;
    for (const piece of position.board[rank]) {
      if (!piece) empty++;
      else {
        row += (empty || '') + (piece.colour === 'w' ? piece.letter.toUpperCase() : piece.letter);
        empty = 0;
      }
    }
    rows.push(row + (empty || ''));
  }
  return rows.join('/');
}

export function createBoard(element: HTMLElement, onMove: (move: string) => void): Api {
  const ground = Chessground(element, {
    dimensions: { width: 9, height: 10 },
    kingRoles: ['k-piece'],
    coordinates: false,
    autoCastle: false,
    highlight: { lastMove: true, check: true },
    animation: { enabled: true, duration: 150 },
    movable: { free: false, showDests: true, events: { after: (orig, dest) => onMove(fromKey(orig) + fromKey(dest)) } },
    premovable: { enabled: false },
    drawable: { enabled: true, visible: true },
  });
  window.addEventListener('resize', () => ground.redrawAll());
  return ground;
}

export function destinations(legal: string[]): Map<Key, Key[]> {
  const dests = new Map<Key, Key[]>();
  for (const move of legal) {
    const from = toKey(move.slice(0, 2));
    const list = dests.get(from) ?? [];
    list.push(toKey(move.slice(2, 4)));
    dests.set(from, list);
  }
  return dests;
}

export function arrow(move: string, brush: string, lineWidth?: number): DrawShape {
  const shape: DrawShape = { orig: toKey(move.slice(0, 2)), dest: toKey(move.slice(2, 4)), brush };
  if (lineWidth) shape.modifiers = { lineWidth };
  return shape;
}
