// The game record: its starting FEN, its moves, the positions they lead to, what the rules
// said at each, the evaluations found, and how it ended.
import { applyMove, parseFen, Position, START_FEN, writeFen } from './position.js';
import type { Rules } from './engine.js';

export interface Result { score: string; reason: string }

export class Game {
  readonly startFen: string;
  moves: string[] = [];
  positions: Position[];
  rules: (Rules | undefined)[] = [];
  // Evaluation in centipawns from Red's side, and the engine's best move, by ply.
  evals: (number | undefined)[] = [];
  best: (string | undefined)[] = [];
  // Moves (by index) a review found to have lost most.
  mistakes = new Set<number>();
  result: Result | null = null;
  // Who played which side, when known (a game played here, or a PGN's tags).
  players = { red: '?', black: '?' };
  cursor = 0;

  constructor(startFen: string = START_FEN) {
    const position = parseFen(startFen);
    if (!position) throw new Error('not a FEN');
    // Written again in the letters and side names the engine takes (N/B, w/b).
    this.startFen = writeFen(position);
    this.positions = [position];
  }

  get end() {
    return this.moves.length;
  }

  get position(): Position {
    return this.positions[this.cursor];
  }

  // The moves up to the cursor, as the engine is told them.
  movesTo(ply = this.cursor): string[] {
    return this.moves.slice(0, ply);
  }

  // Plays a move at the cursor; whatever followed it there is dropped.
  play(move: string) {
    this.truncate(this.cursor);
    this.moves.push(move);
    this.positions.push(applyMove(this.positions[this.cursor], move));
    this.cursor = this.moves.length;
  }

  truncate(ply: number) {
    this.moves.length = ply;
    this.positions.length = ply + 1;
    this.rules.length = Math.min(this.rules.length, ply + 1);
    this.evals.length = Math.min(this.evals.length, ply + 1);
    this.best.length = Math.min(this.best.length, ply + 1);
    for (const index of this.mistakes) if (index >= ply) this.mistakes.delete(index);
    this.cursor = Math.min(this.cursor, ply);
  }
}

// A score from the side to move's view, as centipawns from Red's (mates as large values).
export function redCentipawns(score: { cp?: number; mate?: number }, turn: 'w' | 'b'): number {
  // "mate 0": the side to move is mated.
  const own = score.mate !== undefined ? (score.mate > 0 ? 1 : -1) * (10000 - Math.abs(score.mate) * 10) : score.cp ?? 0;
  return turn === 'w' ? own : -own;
}

export function formatScore(score: { cp?: number; mate?: number }, turn: 'w' | 'b'): string {
  if (score.mate !== undefined) {
    const redMates = (score.mate > 0) === (turn === 'w');
    return `${redMates ? '' : '-'}#${Math.abs(score.mate)}`;
  }
  const cp = redCentipawns(score, turn) / 100;
  return (cp > 0 ? '+' : '') + cp.toFixed(2);
}
