// The page's state and what every mode shares: the game, the board kept in step with it, the
// rules of the shown position (asked of the engine), the move list and stepping through it.
import type { Api } from 'chessgroundx/api';
import { createBoard, destinations, placement, toKey } from './board.js';
import { Clocks } from './clock.js';
import { EngineLink, Rules } from './engine.js';
import { Game, Result } from './game.js';
import { Colour } from './position.js';
import { toWxf } from './wxf.js';

export type Mode = 'play' | 'analysis' | 'editor' | 'io';

export const $ = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T;

// Limits a URL may set, so that a test on a slow machine can keep the engine quick.
export const params = new URLSearchParams(location.search);
export const paramNumber = (name: string): number | undefined => {
  const value = Number(params.get(name));
  return params.has(name) && Number.isFinite(value) && value > 0 ? Math.floor(value) : undefined;
};

export interface ModeHooks {
  enter?(): void;
  leave?(): void;
  // The shown position's rules have come (or were known).
  shown?(rules: Rules): void;
  // May the user move the pieces of this colour now (or both)?
  movable?(rules: Rules): 'white' | 'black' | 'both' | undefined;
  moved?(move: string): void;
}

export class App {
  game = new Game();
  mode: Mode = 'play';
  engine: EngineLink;
  board: Api;
  clocks = new Clocks();
  hooks: Partial<Record<Mode, ModeHooks>> = {};
  // Play: the human's colour; the bottom of the board follows it until flipped.
  human: Colour = 'w';
  orientation: Colour = 'w';
  private shownVersion = 0;
  listeners: (() => void)[] = [];

  constructor() {
    this.engine = new EngineLink(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/engine`);
    this.engine.onError = (message) => this.status(message, true);
    this.board = createBoard($('board'), (move) => this.userMove(move));
  }

  get hook(): ModeHooks {
    return this.hooks[this.mode] ?? {};
  }

  setMode(mode: Mode) {
    if (mode === this.mode) return;
    this.hook.leave?.();
    this.mode = mode;
    document.body.dataset.mode = mode;
    for (const button of document.querySelectorAll<HTMLButtonElement>('#tabs button')) {
      button.classList.toggle('active', button.dataset.mode === mode);
    }
    for (const name of ['play', 'analysis', 'editor', 'io']) $(`panel-${name}`).hidden = name !== mode;
    this.hook.enter?.();
    if (mode !== 'editor') this.show();
  }

  status(text: string, error = false) {
    const el = $('status');
    el.textContent = text;
    el.classList.toggle('error', error);
  }

  // Draws the position at the cursor, then asks (or recalls) its rules for the moves and check.
  show() {
    const game = this.game;
    const ply = game.cursor;
    const position = game.position;
    const version = ++this.shownVersion;
    const last = ply > 0 ? game.moves[ply - 1] : undefined;
    this.board.set({
      fen: placement(position),
      orientation: this.orientation === 'w' ? 'white' : 'black',
      turnColor: position.turn === 'w' ? 'white' : 'black',
      lastMove: last ? [toKey(last.slice(0, 2)), toKey(last.slice(2, 4))] : [],
      check: false,
      movable: { color: undefined, dests: new Map(), free: false },
      drawable: { autoShapes: [] },
    });
    this.renderMoves();
    for (const listener of this.listeners) listener();
    const known = game.rules[ply];
    if (known) this.applyRules(known);
    else if (this.mode !== 'editor') {
      if (this.mode === 'play' && this.busy()) return;
      this.engine.rules(game.startFen, game.movesTo(ply)).then((rules) => {
        if (!rules || game !== this.game) return;
        game.rules[ply] = rules;
        if (version === this.shownVersion) this.applyRules(rules);
      });
    }
  }

  // Set by play while the engine thinks: then no other request may interrupt its search.
  busy: () => boolean = () => false;

  private applyRules(rules: Rules) {
    const colour = this.hook.movable?.(rules);
    const turn = this.game.position.turn === 'w' ? 'white' : 'black';
    this.board.set({
      check: rules.check ? turn : false,
      movable: { color: colour, dests: colour ? destinations(rules.legal) : new Map() },
    });
    this.hook.shown?.(rules);
  }

  private userMove(move: string) {
    this.game.play(move);
    this.hook.moved?.(move);
    this.show();
  }

  goTo(ply: number) {
    const target = Math.max(0, Math.min(this.game.end, ply));
    if (target === this.game.cursor) return;
    this.game.cursor = target;
    this.show();
  }

  flip() {
    this.orientation = this.orientation === 'w' ? 'b' : 'w';
    this.board.set({ orientation: this.orientation === 'w' ? 'white' : 'black' });
    for (const listener of this.listeners) listener();
  }

  loadGame(game: Game) {
    this.game = game;
    this.showResult();
    this.show();
  }

  finish(result: Result) {
    this.game.result = result;
    this.clocks.stop();
    this.showResult();
    this.board.set({ movable: { color: undefined, dests: new Map() } });
  }

  showResult() {
    const result = this.game.result;
    const el = $('result');
    el.hidden = !result;
    el.textContent = result ? `${result.score} — ${result.reason}` : '';
  }

  renderMoves() {
    const list = $('moves');
    const game = this.game;
    list.replaceChildren();
    const offset = game.positions[0].turn === 'b' ? 1 : 0;
    for (let i = 0; i < game.moves.length; i++) {
      const item = document.createElement('li');
      const mover = game.positions[i].turn;
      const number = Math.floor((i + offset) / 2) + 1;
      item.textContent = `${mover === 'w' || i === 0 ? `${number}${mover === 'b' ? '…' : '.'} ` : ''}${toWxf(game.positions[i], game.moves[i])}`;
      item.dataset.ply = String(i + 1);
      item.title = game.moves[i];
      if (i + 1 === game.cursor) item.classList.add('current');
      if (game.mistakes.has(i)) item.classList.add('mistake');
      item.addEventListener('click', () => this.goTo(i + 1));
      list.append(item);
    }
    list.querySelector('.current')?.scrollIntoView({ block: 'nearest' });
  }
}
