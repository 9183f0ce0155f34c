// The page's end of the WebSocket to its engine: structured requests out, structured answers
// back, matched by id. Requests for a new position end the search still running.

export interface Score { cp?: number; mate?: number }
export interface Info {
  id: number; depth: number; multipv?: number; score?: Score; wdl?: [number, number, number];
  nodes?: number; nps?: number; time?: number; pv?: string[]; bound?: string;
}
export interface Rules { legal: string[]; check: boolean; result: { score: string; reason: string } | null; illegal: boolean }
export interface Limits {
  wtime?: number; btime?: number; winc?: number; binc?: number; movestogo?: number;
  movetime?: number; depth?: number; nodes?: number; infinite?: boolean;
}
export interface Options { skill?: number; limitStrength?: boolean; elo?: number; multipv?: number; wdl?: boolean }

const SENDS_PER_SECOND = 40;

type Pending = { resolve: (value: any) => void; onInfo?: (info: Info) => void };

export class EngineLink {
  private socket: WebSocket;
  private nextId = 1;
  private pending = new Map<number, Pending>();
  private opened: Promise<void>;
  private refused = false;
  onError: (message: string) => void = () => {};

  constructor(url: string) {
    this.socket = new WebSocket(url);
    this.opened = new Promise((resolve, reject) => {
      this.socket.addEventListener('open', () => resolve());
      this.socket.addEventListener('error', () => reject(new Error('no connection to the server')));
    });
    this.socket.addEventListener('message', (event) => this.receive(JSON.parse(String(event.data))));
    this.socket.addEventListener('close', (event) => {
      // The server's own message, when it sent one, says more than the close code.
      if (event.code !== 1000 && !this.refused) this.onError(event.reason ? `Connection closed: ${event.reason}` : 'Connection to the server lost.');
      for (const [, waiting] of this.pending) waiting.resolve(null);
      this.pending.clear();
    });
  }

  private receive(message: any) {
    if (message.type === 'error') {
      if (message.code === 'busy') this.refused = true;
      this.onError(message.message);
      this.pending.get(message.id)?.resolve(null);
      this.pending.delete(message.id);
      return;
    }
    const waiting = this.pending.get(message.id);
    if (!waiting) return;
    if (message.type === 'info') waiting.onInfo?.(message as Info);
    else {
      this.pending.delete(message.id);
      waiting.resolve(message);
    }
  }

  // Kept under the server's rate limit (50 a second): a long import asks once per move.
  private recent: number[] = [];
  private paced: Promise<void> = Promise.resolve();

  private send(message: object): Promise<void> {
    this.paced = this.paced.then(async () => {
      await this.opened;
      const now = performance.now();
      this.recent = this.recent.filter((time) => now - time < 1000);
      if (this.recent.length >= SENDS_PER_SECOND) await new Promise((r) => setTimeout(r, 1000 - (now - this.recent[0]) + 5));
      this.recent.push(performance.now());
      this.socket.send(JSON.stringify(message));
    });
    return this.paced;
  }

  private request(message: object, onInfo?: (info: Info) => void): Promise<any> {
    const id = this.nextId++;
    const answer = new Promise((resolve) => this.pending.set(id, { resolve, onInfo }));
    this.send({ ...message, id }).catch((error) => {
      this.onError(error.message);
      this.pending.get(id)?.resolve(null);
    });
    return answer;
  }

  async rules(fen: string, moves: string[]): Promise<Rules | null> {
    return this.request({ type: 'rules', fen, moves });
  }

  // Resolves to the best move (null when none or the position is refused), after the infos.
  async go(fen: string, moves: string[], limits: Limits, onInfo?: (info: Info) => void): Promise<{ move: string | null; illegal?: boolean } | null> {
    const answer = await this.request({ type: 'go', fen, moves, limits }, onInfo);
    if (!answer) return null;
    return answer.type === 'illegal' ? { move: null, illegal: true } : { move: answer.move };
  }

  stop() {
    this.send({ type: 'stop' }).catch(() => {});
  }

  setOptions(options: Options) {
    this.send({ type: 'options', ...options }).catch(() => {});
  }

  newGame() {
    this.send({ type: 'newgame' }).catch(() => {});
  }
}
