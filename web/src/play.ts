// Playing the engine: the settings of a new game, the engine's moves under the clocks, flag
// fall, takeback, resignation and draw offers.
import { $, App, paramNumber } from './app.js';
import { formatClock, TimeControl } from './clock.js';
import type { Limits } from './engine.js';
import { formatScore, Game } from './game.js';
import { Colour, colourName, START_FEN } from './position.js';

// Thinking time for a move when the game is untimed.
const UNTIMED_MOVETIME = 1500;
// A draw offer is taken when the engine's own score is at most this (centipawns).
const DRAW_ACCEPT_CP = 0;
const DRAW_JUDGE_DEPTH = 8;

export class Play {
  private thinking = false;
  private search = 0;
  // The engine's last score from its own side, for draw offers.
  private engineScore: number | undefined;
  // The game being played; any other game loaded onto the board (an import, a set-up) is not.
  private live: Game | null = null;

  private get playing(): boolean {
    return this.live !== null && this.live === this.app.game;
  }

  constructor(private app: App) {
    app.hooks.play = {
      movable: (rules) => this.movable(rules),
      moved: () => this.app.clocks.moved(this.app.human),
      shown: (rules) => this.shown(rules),
      enter: () => this.enter(),
      leave: () => this.leave(),
    };
    app.busy = () => this.thinking;
    app.clocks.onTick = () => this.renderClocks();
    app.clocks.onFlag = (colour) => this.flagged(colour);
    app.listeners.push(() => this.renderClocks());
    $('new-game').addEventListener('click', () => this.newGame());
    $('takeback').addEventListener('click', () => this.takeback());
    $('resign').addEventListener('click', () => this.resign());
    $('offer-draw').addEventListener('click', () => this.offerDraw());
    $<HTMLSelectElement>('time-control').addEventListener('change', (event) => {
      $('custom-time').hidden = (event.target as HTMLSelectElement).value !== 'custom';
    });
    $<HTMLSelectElement>('strength-kind').addEventListener('change', (event) => {
      const elo = (event.target as HTMLSelectElement).value === 'elo';
      $('elo-row').hidden = !elo;
      $('skill-row').hidden = elo;
    });
    $<HTMLInputElement>('skill').addEventListener('input', (event) => {
      $('skill-out').textContent = (event.target as HTMLInputElement).value;
    });
  }

  private get engineColour(): Colour {
    return this.app.human === 'w' ? 'b' : 'w';
  }

  // A live game waits, clocks stopped, while the board is used for something else.
  private enter() {
    this.applyStrength();
    const game = this.app.game;
    if (this.playing && !game.result && game.end > 0 && game.position.turn === this.app.human) this.app.clocks.start(this.app.human);
  }

  private leave() {
    this.stopThinking();
    this.app.clocks.stop();
    this.renderClocks();
  }

  private movable(_rules: unknown): 'white' | 'black' | undefined {
    const game = this.app.game;
    if (!this.playing || game.result || this.thinking || game.cursor !== game.end) return undefined;
    if (game.position.turn !== this.app.human) return undefined;
    return this.app.human === 'w' ? 'white' : 'black';
  }

  private timeControl(): TimeControl | null {
    const value = $<HTMLSelectElement>('time-control').value;
    if (value === 'untimed') return null;
    if (value === 'custom') {
      const minutes = Math.min(300, Math.max(0.1, Number($<HTMLInputElement>('custom-minutes').value) || 5));
      const increment = Math.min(120, Math.max(0, Math.floor(Number($<HTMLInputElement>('custom-increment').value) || 0)));
      return { minutes, increment };
    }
    const [minutes, increment] = value.split('+').map(Number);
    return { minutes, increment };
  }

  private applyStrength() {
    const byElo = $<HTMLSelectElement>('strength-kind').value === 'elo';
    const elo = Math.min(2625, Math.max(822, Math.round(Number($<HTMLInputElement>('elo').value) || 1500)));
    const skill = Number($<HTMLInputElement>('skill').value);
    this.app.engine.setOptions(byElo ? { limitStrength: true, elo, skill: 20, multipv: 1 } : { limitStrength: false, skill, multipv: 1 });
  }

  // From the start, or from a given position with the human playing the side to move.
  newGame(startFen = START_FEN, human?: Colour) {
    const app = this.app;
    this.stopThinking();
    const choice = $<HTMLSelectElement>('colour').value;
    app.human = human ?? (choice === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : (choice as Colour));
    if (app.orientation !== app.human) app.flip();
    app.engine.newGame();
    this.applyStrength();
    app.clocks.reset(this.timeControl());
    this.engineScore = undefined;
    const game = new Game(startFen);
    game.players = app.human === 'w' ? { red: 'You', black: 'qorat' } : { red: 'qorat', black: 'You' };
    this.live = game;
    app.setMode('play');
    app.loadGame(game);
    // The clocks start with the first move, not while the player is still settling in.
    app.status(`New game: you play ${colourName(app.human)}.`);
  }

  // Every shown position at the end of a live game: a result ends it, else the engine may move.
  private shown(rules: { result: { score: string; reason: string } | null; illegal: boolean }) {
    const game = this.app.game;
    if (!this.playing || game.result || game.cursor !== game.end) return;
    if (rules.result) {
      this.finish(rules.result);
      return;
    }
    if (game.position.turn === this.engineColour && !this.thinking) this.engineMove();
  }

  private limits(): Limits {
    const depth = paramNumber('depth');
    const movetime = paramNumber('movetime');
    if (depth) return { depth };
    if (movetime) return { movetime };
    const clocks = this.app.clocks;
    if (!clocks.timed) return { movetime: UNTIMED_MOVETIME };
    return {
      wtime: Math.round(clocks.now('w')), btime: Math.round(clocks.now('b')),
      winc: clocks.increment, binc: clocks.increment,
    };
  }

  private async engineMove() {
    const app = this.app;
    const game = app.game;
    const search = ++this.search;
    this.thinking = true;
    app.clocks.start(this.engineColour);
    app.status('qorat is thinking…');
    const answer = await app.engine.go(game.startFen, game.movesTo(game.end), this.limits(), (info) => {
      if (info.score && (info.multipv ?? 1) === 1) this.engineScore = info.score.mate !== undefined ? Math.sign(info.score.mate) * 10000 : info.score.cp;
      if (info.score) app.status(`qorat is thinking… depth ${info.depth}, ${formatScore(info.score, game.position.turn)}`);
    });
    if (search !== this.search || game !== app.game) return;
    this.thinking = false;
    if (!answer?.move || game.result) {
      if (!game.result) app.status(answer?.illegal ? 'The engine refused this position.' : 'The engine gave no move.', true);
      return;
    }
    game.cursor = game.end;
    game.play(answer.move);
    app.clocks.moved(this.engineColour);
    app.status('Your move.');
    app.show();
  }

  private stopThinking() {
    if (this.thinking) this.app.engine.stop();
    this.thinking = false;
    this.search++;
  }

  private finish(result: { score: string; reason: string }) {
    this.stopThinking();
    this.live = null;
    this.app.finish(result);
    this.app.status('Game over.');
  }

  private flagged(colour: Colour) {
    if (!this.playing) return;
    this.finish({ score: colour === 'w' ? '0-1' : '1-0', reason: `${colourName(colour)} runs out of time` });
  }

  private takeback() {
    const app = this.app;
    const game = app.game;
    if (!this.playing || game.result) return;
    const wasThinking = this.thinking;
    this.stopThinking();
    // Back to the latest position before the end where it was the human's turn.
    let ply = game.end - 1;
    while (ply >= 0 && game.positions[ply].turn !== app.human) ply--;
    if (ply < 0) {
      app.status('Nothing to take back.');
      if (wasThinking) this.engineMove();
      return;
    }
    game.truncate(ply);
    game.cursor = ply;
    app.clocks.start(app.human);
    app.status('Move taken back.');
    app.show();
  }

  private resign() {
    if (!this.playing || this.app.game.result) return;
    const human = this.app.human;
    this.finish({ score: human === 'w' ? '0-1' : '1-0', reason: `${colourName(human)} resigns` });
  }

  private async offerDraw() {
    const app = this.app;
    const game = app.game;
    if (!this.playing || game.result) return;
    if (this.engineScore === undefined && !this.thinking) {
      // Not searched yet: a short look at the position first, its score turned to the engine's side.
      let score: number | undefined;
      await app.engine.go(game.startFen, game.movesTo(game.end), { depth: DRAW_JUDGE_DEPTH }, (info) => {
        if (info.score && (info.multipv ?? 1) === 1) score = info.score.mate !== undefined ? Math.sign(info.score.mate) * 10000 : info.score.cp;
      });
      if (score !== undefined) this.engineScore = game.position.turn === this.engineColour ? score : -score;
      if (game !== app.game || !this.playing) return;
    }
    if (this.engineScore !== undefined && this.engineScore <= DRAW_ACCEPT_CP) {
      this.finish({ score: '1/2-1/2', reason: 'Draw agreed' });
    } else {
      app.status('qorat declines the draw.');
    }
  }

  renderClocks() {
    const app = this.app;
    const clocks = app.clocks;
    const bottom = app.orientation;
    const top: Colour = bottom === 'w' ? 'b' : 'w';
    for (const [id, colour] of [['clock-bottom', bottom], ['clock-top', top]] as const) {
      const el = $(id);
      const who = colour === app.human ? 'You' : 'qorat';
      el.querySelector('.who')!.textContent = `${colourName(colour)} · ${this.playing || app.game.result ? who : ''}`.replace(/ · $/, '');
      el.querySelector('.time')!.textContent = clocks.timed ? formatClock(clocks.now(colour)) : '–';
      el.classList.toggle('running', clocks.running === colour);
      el.classList.toggle('low', clocks.timed && clocks.now(colour) < 10_000);
      el.dataset.colour = colour;
    }
  }
}
