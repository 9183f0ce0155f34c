// One page's engine: a `qorat -uci` process, fed one request at a time, whose answers are
// read here and passed on as structured messages (the page never sees the engine's text).
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

// Small on purpose: many pages share a small machine.
const HASH_MB = 16;
const THREADS = 1;

export function parseInfo(line) {
  const words = line.split(' ');
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    switch (word) {
      case 'depth': case 'seldepth': case 'multipv': case 'nodes': case 'nps': case 'time': case 'hashfull':
        info[word] = Number(words[++i]);
        break;
      case 'score':
        info.score = { [words[i + 1] === 'mate' ? 'mate' : 'cp']: Number(words[i + 2]) };
        i += 2;
        break;
      case 'lowerbound': case 'upperbound':
        info.bound = word;
        break;
      case 'wdl':
        info.wdl = [Number(words[i + 1]), Number(words[i + 2]), Number(words[i + 3])];
        i += 3;
        break;
      case 'pv':
        info.pv = words.slice(i + 1).filter((move) => /^[a-i][0-9][a-i][0-9]$/.test(move));
        i = words.length;
        break;
      case 'string':
        return null;
      default:
        break;
    }
  }
  return info;
}

export function parseResult(line) {
  const match = /^result (\S+)(?: \{(.*)\})?$/.exec(line);
  if (!match || match[1] === 'none') return null;
  return { score: match[1], reason: match[2] ?? '' };
}

export class Engine {
  // send(message) gets every answer for the page; onExit(code) tells the engine has gone.
  constructor(program, send, onExit) {
    this.send = send;
    this.queue = [];
    this.current = null;
    this.lineWaiter = null;
    this.child = spawn(program, ['-uci'], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.pid = this.child.pid;
    this.alive = true;
    this.child.on('error', () => this.gone(onExit, -1));
    this.child.on('exit', (code) => this.gone(onExit, code));
    this.child.stdin.on('error', () => {});
    createInterface({ input: this.child.stdout }).on('line', (line) => this.lineWaiter?.(line.trim()));
    this.enqueue({ kind: 'init', commands: ['uci'], until: 'uciok' });
    this.enqueue({ kind: 'init', commands: [`setoption name Threads value ${THREADS}`, `setoption name Hash value ${HASH_MB}`] });
  }

  gone(onExit, code) {
    if (!this.alive) return;
    this.alive = false;
    this.queue = [];
    onExit(code);
  }

  write(lines) {
    if (this.alive) this.child.stdin.write(lines.map((line) => `${line}\n`).join(''));
  }

  // A new request ends a running search first: the page has moved on.
  enqueue(request) {
    if (request.kind === 'stop') {
      // Searches not yet started are stopped as soon as they start.
      for (const waiting of this.queue) if (waiting.kind === 'go') waiting.stopped = true;
      if (this.current?.kind === 'go') {
        this.current.stopped = true;
        if (this.current.searching) this.write(['stop']);
      }
      return;
    }
    this.queue.push(request);
    if (this.current?.kind === 'go' && this.current.searching) this.write(['stop']);
    this.next();
  }

  next() {
    if (this.current || !this.queue.length || !this.alive) return;
    const request = (this.current = this.queue.shift());
    const done = (message) => {
      this.lineWaiter = null;
      this.current = null;
      if (message) this.send(message);
      this.next();
    };
    if (request.kind === 'rules') this.runRules(request, done);
    else if (request.kind === 'go') this.runGo(request, done);
    else this.runPlain(request, done);
  }

  runPlain(request, done) {
    const until = request.until ?? 'readyok';
    this.lineWaiter = (line) => {
      if (line === until) done(request.kind === 'init' ? null : { type: 'done', what: request.kind });
    };
    this.write(until === 'readyok' ? [...request.commands, 'isready'] : request.commands);
  }

  runRules(request, done) {
    const answer = { type: 'rules', id: request.id, legal: [], check: false, result: null, illegal: false };
    this.lineWaiter = (line) => {
      if (line.startsWith('info string Illegal') || line.startsWith('info string illegal')) answer.illegal = true;
      else if (line.startsWith('info string')) answer.illegal ||= /illegal|refused|invalid/i.test(line);
      else if (line.startsWith('legal')) answer.legal = line.split(' ').slice(1).filter(Boolean);
      else if (line.startsWith('check ')) answer.check = line === 'check yes';
      else if (line.startsWith('result ')) answer.result = parseResult(line);
      else if (line === 'readyok') done(answer);
    };
    this.write([...request.commands, 'rules', 'isready']);
  }

  runGo(request, done) {
    let illegal = false;
    this.lineWaiter = (line) => {
      if (line.startsWith('info string') && /illegal/i.test(line)) illegal = true;
      if (line !== 'readyok') return;
      if (illegal) return done({ type: 'illegal', id: request.id });
      request.searching = true;
      // Something came in while the position was being set: this search is already outdated.
      const outdated = this.queue.length > 0 || request.stopped;
      this.lineWaiter = (answer) => {
        if (answer.startsWith('info ')) {
          const info = parseInfo(answer);
          if (info && info.depth !== undefined && (info.pv || info.score)) this.send({ type: 'info', id: request.id, ...info });
        } else if (answer.startsWith('bestmove')) {
          const words = answer.split(' ');
          const move = /^[a-i][0-9][a-i][0-9]$/.test(words[1]) ? words[1] : null;
          done({ type: 'bestmove', id: request.id, move, ponder: words[2] === 'ponder' ? words[3] : undefined });
        }
      };
      this.write(outdated ? [request.go, 'stop'] : [request.go]);
    };
    this.write([...request.commands, 'isready']);
  }

  // Ends the process for good: asked to quit, and killed if it has not gone a moment later.
  close() {
    if (!this.alive) return;
    this.write(['stop', 'quit']);
    const child = this.child;
    const timer = setTimeout(() => child.kill('SIGKILL'), 300);
    child.once('exit', () => clearTimeout(timer));
  }
}
