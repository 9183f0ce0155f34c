// The board as the page keeps it: pieces by square, side to move, FEN in and out, and moves
// applied without judging them (the engine's `rules` judges; this only follows).

export type Colour = 'w' | 'b';
export type Letter = 'k' | 'a' | 'b' | 'n' | 'r' | 'c' | 'p';
export interface Piece { colour: Colour; letter: Letter }
// board[rank][file], rank 0 being Red's back rank.
export type Board = (Piece | null)[][];
export interface Position { board: Board; turn: Colour }

export const START_FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
export const FILES = 'abcdefghi';
export const MOVE_PATTERN = /^[a-i][0-9][a-i][0-9]$/;

// Accepts the letters of both usages: H/E as well as N/B.
const ALIASES: Record<string, Letter> = { h: 'n', e: 'b' };

export function parseFen(fen: string): Position | null {
  const [placement, side = 'w'] = fen.trim().split(/\s+/);
  const rows = placement.split('/');
  if (rows.length !== 10 || !/^[wrb]$/.test(side)) return null;
  const board: Board = [];
  for (let row = 0; row < 10; row++) {
    const rank: (Piece | null)[] = [];
    for (const char of rows[row]) {
      if (/[1-9]/.test(char)) for (let i = 0; i < Number(char); i++) rank.push(null);
      else {
        const lower = char.toLowerCase();
        const letter = (ALIASES[lower] ?? lower) as Letter;
        if (!'kabnrcp'.includes(letter)) return null;
        rank.push({ colour: char === lower ? 'b' : 'w', letter });
      }
    }
    if (rank.length !== 9) return null;
    board[9 - row] = rank;
  }
  return { board, turn: side === 'b' ? 'b' : 'w' };
}

export function writeFen(position: Position): string {
  const rows: string[] = [];
  for (let rank = 9; rank >= 0; rank--) {
    let row = '';
    let empty = 0;
    for (const piece of position.board[rank]) {
      if (!piece) {
        empty++;
        continue;
      }
      if (empty) row += empty;
      empty = 0;
      row += piece.colour === 'w' ? piece.letter.toUpperCase() : piece.letter;
    }
    rows.push(empty ? row + empty : row);
  }
  return `${rows.join('/')} ${position.turn} - - 0 1`;
}

export interface Square { file: number; rank: number }

export function square(name: string): Square {
  return { file: name.charCodeAt(0) - 97, rank: name.charCodeAt(1) - 48 };
}

export function squareName(sq: Square): string {
  return FILES[sq.file] + sq.rank;
}

export function applyMove(position: Position, move: string): Position {
  const from = square(move.slice(0, 2));
  const to = square(move.slice(2, 4));
  const board = position.board.map((rank) => rank.slice());
  board[to.rank][to.file] = board[from.rank][from.file];
  board[from.rank][from.file] = null;
  return { board, turn: position.turn === 'w' ? 'b' : 'w' };
}

export function kingSquare(position: Position, colour: Colour): string | null {
  for (let rank = 0; rank < 10; rank++) {
    for (let file = 0; file < 9; file++) {
      const piece = position.board[rank][file];
      if (piece && piece.letter === 'k' && piece.colour === colour) return squareName({ file, rank });
    }
  }
  return null;
}

export const colourName = (colour: Colour) => (colour === 'w' ? 'Red' : 'Black');
