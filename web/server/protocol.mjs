// The page's messages, checked: each is turned into engine commands only from values that pass
// strict patterns and bounds, so no text from the page ever reaches the engine as it came.

export const MAX_MOVES = 1024;

// Engine strength bounds as qorat announces them (UCI_Elo's min and max).
export const ELO_MIN = 822;
export const ELO_MAX = 2625;

const MOVE = /^[a-i][0-9][a-i][0-9]$/;
// Board, side to move, and at most four more short fields (castling/en passant dashes, counters).
const FEN = /^[KAEBNHRCPkaebnhrcp1-9/]{17,90} [wrb](?: (?:-|[0-9]{1,5})){0,4}$/;
const CONTROL = /[\u0000-\u001f\u007f]/;

export class Refusal extends Error {}

function refuse(why) {
  throw new Refusal(why);
}

// A control character anywhere (a newline most of all) could start a second command.
function assertNoControl(value, depth = 0) {
  if (depth > 4) refuse('message nested too deep');
  if (typeof value === 'string') {
    if (CONTROL.test(value)) refuse('control characters are not allowed');
  } else if (Array.isArray(value)) {
    for (const item of value) assertNoControl(item, depth + 1);
  } else if (value && typeof value === 'object') {
    for (const [key, item] of Object.entries(value)) {
      assertNoControl(key, depth + 1);
      assertNoControl(item, depth + 1);
    }
  }
}

function int(value, name, min, max) {
  if (!Number.isInteger(value) || value < min || value > max) refuse(`${name} must be a whole number from ${min} to ${max}`);
  return value;
}

function bool(value, name) {
  if (typeof value !== 'boolean') refuse(`${name} must be true or false`);
  return value;
}

function requestId(value) {
  return int(value, 'id', 0, 2 ** 31);
}

function position(msg) {
  let fen = 'startpos';
  if (msg.fen !== undefined && msg.fen !== 'startpos') {
    if (typeof msg.fen !== 'string' || !FEN.test(msg.fen)) refuse('fen is not a FEN');
    fen = msg.fen;
  }
  const moves = msg.moves ?? [];
  if (!Array.isArray(moves) || moves.length > MAX_MOVES) refuse(`moves must be a list of at most ${MAX_MOVES}`);
  for (const move of moves) if (typeof move !== 'string' || !MOVE.test(move)) refuse('a move is not in coordinates like h2e2');
  const head = fen === 'startpos' ? 'position startpos' : `position fen ${fen}`;
  return moves.length ? `${head} moves ${moves.join(' ')}` : head;
}

const LIMITS = {
  wtime: [0, 86_400_000], btime: [0, 86_400_000], winc: [0, 600_000], binc: [0, 600_000],
  movestogo: [1, 500], movetime: [1, 3_600_000], depth: [1, 64], nodes: [1, 1_000_000_000],
};

function goCommand(limits) {
  if (limits === undefined) limits = {};
  if (!limits || typeof limits !== 'object' || Array.isArray(limits)) refuse('limits must be an object');
  const words = ['go'];
  for (const [key, value] of Object.entries(limits)) {
    if (key === 'infinite') {
      if (bool(value, 'infinite')) words.push('infinite');
    } else if (key in LIMITS) {
      words.push(key, String(int(value, key, ...LIMITS[key])));
    } else {
      refuse(`unknown limit ${key}`);
    }
  }
  return words.join(' ');
}

function optionCommands(msg) {
  const commands = [];
  const set = (name, value) => commands.push(`setoption name ${name} value ${value}`);
  if (msg.skill !== undefined) set('Skill Level', int(msg.skill, 'skill', 0, 20));
  if (msg.limitStrength !== undefined) set('UCI_LimitStrength', bool(msg.limitStrength, 'limitStrength'));
  if (msg.elo !== undefined) set('UCI_Elo', int(msg.elo, 'elo', ELO_MIN, ELO_MAX));
  if (msg.multipv !== undefined) set('MultiPV', int(msg.multipv, 'multipv', 1, 5));
  if (msg.wdl !== undefined) set('UCI_ShowWDL', bool(msg.wdl, 'wdl'));
  for (const key of Object.keys(msg)) {
    if (!['type', 'skill', 'limitStrength', 'elo', 'multipv', 'wdl'].includes(key)) refuse(`unknown setting ${key}`);
  }
  return commands;
}

// Parses one message's text into a request for the engine bridge:
// { kind, id?, commands: [...] } or throws a Refusal saying why.
export function parseMessage(text) {
  let msg;
  try {
    msg = JSON.parse(text);
  } catch {
    refuse('message is not JSON');
  }
  if (!msg || typeof msg !== 'object' || Array.isArray(msg)) refuse('message must be a JSON object');
  assertNoControl(msg);
  switch (msg.type) {
    case 'options':
      return { kind: 'options', commands: optionCommands(msg) };
    case 'newgame':
      return { kind: 'newgame', commands: ['ucinewgame'] };
    case 'rules':
      return { kind: 'rules', id: requestId(msg.id), commands: [position(msg)] };
    case 'go':
      return { kind: 'go', id: requestId(msg.id), commands: [position(msg)], go: goCommand(msg.limits) };
    case 'stop':
      return { kind: 'stop' };
    default:
      refuse('unknown message type');
  }
}
