// Games as text: PGN with the xiangqi variant tag (a FEN tag for set-up games, moves in
// coordinates), and bare move lists in WXF or coordinates, read back by asking the engine
// which moves are legal.
import type { EngineLink } from './engine.js';
import { Game } from './game.js';
import { MOVE_PATTERN, START_FEN, parseFen } from './position.js';
import { fromWxf, toWxf } from './wxf.js';

export function exportPgn(game: Game): string {
  const players = game.players;
  const date = new Date().toISOString().slice(0, 10).replace(/-/g, '.');
  const result = game.result?.score ?? '*';
  const tags: [string, string][] = [
    ['Event', 'qorat web board'], ['Site', '?'], ['Date', date], ['Round', '-'],
    ['White', players.red], ['Black', players.black], ['Result', result], ['Variant', 'xiangqi'],
  ];
  if (game.startFen !== START_FEN) tags.push(['SetUp', '1'], ['FEN', game.startFen]);
  if (game.result) tags.push(['Termination', game.result.reason]);
  const words: string[] = [];
  const offset = game.positions[0].turn === 'b' ? 1 : 0;
  game.moves.forEach((move, i) => {
    const number = Math.floor((i + offset) / 2) + 1;
    if (game.positions[i].turn === 'w') words.push(`${number}.`);
    else if (i === 0) words.push(`${number}...`);
    words.push(move);
  });
  words.push(game.result ? `{${game.result.reason}} ${result}` : result);
  const escape = (value: string) => value.replace(/[\\"]/g, '\\$&');
  return `${tags.map(([k, v]) => `[${k} "${escape(v)}"]`).join('\n')}\n\n${wrap(words.join(' '))}\n`;
}

function wrap(text: string): string {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(' ')) {
    if (line && line.length + word.length + 1 > 79) {
      lines.push(line);
      line = word;
    } else line = line ? `${line} ${word}` : word;
  }
  if (line) lines.push(line);
  return lines.join('\n');
}

export function exportMoves(game: Game, wxf: boolean): string {
  return game.moves.map((move, i) => (wxf ? toWxf(game.positions[i], move) : move)).join(' ');
}

export function looksLikeFen(text: string): boolean {
  return /^[KAEBNHRCPkaebnhrcp1-9]+(\/[KAEBNHRCPkaebnhrcp1-9]+){9}(\s+[wrb](\s+\S+){0,4})?$/.test(text.trim());
}

// Reads PGN or a bare move list; moves are checked one by one against the engine's legal list.
export async function importGame(text: string, engine: EngineLink): Promise<Game> {
  let startFen = START_FEN;
  const fenTag = /\[FEN\s+"([^"]*)"\]/i.exec(text);
  if (fenTag) startFen = fenTag[1];
  let body = text.replace(/\[[^\]]*\]/g, ' ');
  body = body.replace(/\{[^}]*\}/g, ' ').replace(/;[^\n]*/g, ' ');
  while (/\([^()]*\)/.test(body)) body = body.replace(/\([^()]*\)/g, ' ');
  const tokens = body
    .split(/\s+/)
    .map((token) => token.replace(/^\d+\.(\.\.)?/, '').replace(/^\.+/, '').replace(/[!?]+$/, ''))
    .filter((token) => token && !/^(1-0|0-1|1\/2-1\/2|\*|\$\d+|\d+\.*|…)$/.test(token));
  const position = parseFen(startFen);
  if (!position) throw new Error('the FEN tag is not a FEN');
  const game = new Game(startFen);
  const tag = (name: string) => new RegExp(`\\[${name}\\s+"((?:[^"\\\\]|\\\\.)*)"\\]`).exec(text)?.[1].replace(/\\(.)/g, '$1');
  game.players = { red: tag('White') ?? tag('Red') ?? '?', black: tag('Black') ?? '?' };
  for (const token of tokens) {
    const rules = await engine.rules(game.startFen, game.moves);
    if (!rules) throw new Error('no answer from the engine');
    if (rules.illegal) throw new Error('the engine refuses the starting position');
    game.rules[game.end] = rules;
    const coordinate = token.replace('-', '').toLowerCase();
    const move = MOVE_PATTERN.test(coordinate) ? coordinate : fromWxf(game.position, token, rules.legal);
    if (!move || !rules.legal.includes(move)) throw new Error(`move ${game.end + 1} (${token}) is not legal there`);
    game.play(move);
  }
  return game;
}
