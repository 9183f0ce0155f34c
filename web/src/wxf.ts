// WXF notation, as English Xiangqi books write moves (C2=5, H8+7, +R-1), computed from the
// board: the piece, its file counted from its own side's right, the direction, then a file
// (for sideways moves and for horses, elephants and advisors) or a number of steps.
import { applyMove, Colour, Letter, Position, square } from './position.js';

const WXF_LETTER: Record<Letter, string> = { k: 'K', a: 'A', b: 'E', n: 'H', r: 'R', c: 'C', p: 'P' };

const fileNumber = (file: number, colour: Colour) => (colour === 'w' ? 9 - file : file + 1);

export function toWxf(position: Position, move: string): string {
  const from = square(move.slice(0, 2));
  const to = square(move.slice(2, 4));
  const piece = position.board[from.rank]?.[from.file];
  if (!piece) return move;
  const { colour, letter } = piece;
  const forward = colour === 'w' ? 1 : -1;
  const name = WXF_LETTER[letter];

  // Like pieces on the same file are told apart as front (+) and rear (-), from the mover's side.
  const sameFile: number[] = [];
  for (let rank = 0; rank < 10; rank++) {
    const other = position.board[rank][from.file];
    if (other && other.colour === colour && other.letter === letter) sameFile.push(rank);
  }
  let origin = String(fileNumber(from.file, colour));
  let head = name + origin;
  if (sameFile.length >= 2 && letter !== 'k' && letter !== 'a' && letter !== 'b') {
    const ordered = sameFile.sort((x, y) => (y - x) * forward);
    const index = ordered.indexOf(from.rank);
    if (ordered.length === 2) origin = index === 0 ? '+' : '-';
    else origin = index === 0 ? '+' : index === ordered.length - 1 ? '-' : String(index + 1);
    head = name + origin;
  }

  const dRank = to.rank - from.rank;
  const direction = dRank === 0 ? '=' : dRank * forward > 0 ? '+' : '-';
  const straight = 'krcp'.includes(letter);
  const tail = straight && dRank !== 0 ? String(Math.abs(dRank)) : String(fileNumber(to.file, colour));
  return head + direction + tail;
}

// Spellings told the same: '.' for '=', N/B for H/E, the tandem sign before the letter.
export function normaliseWxf(text: string): string {
  let t = text.trim().toUpperCase().replace(/\./g, '=').replace(/N/g, 'H').replace(/B/g, 'E');
  const tandem = /^([+-])([KAEHRCP])(.*)$/.exec(t);
  if (tandem) t = tandem[2] + tandem[1] + tandem[3];
  return t;
}

// The legal move that a WXF text names, if exactly one does.
export function fromWxf(position: Position, text: string, legal: string[]): string | null {
  const wanted = normaliseWxf(text);
  const found = legal.filter((move) => toWxf(position, move) === wanted);
  return found.length === 1 ? found[0] : null;
}

export function lineToWxf(position: Position, moves: string[]): string[] {
  const out: string[] = [];
  let current = position;
  for (const move of moves) {
    out.push(toWxf(current, move));
    current = applyMove(current, move);
  }
  return out;
}
