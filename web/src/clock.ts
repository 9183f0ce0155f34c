// The two clocks: time left for each side, the increment, which one runs, and the flag.
import type { Colour } from './position.js';

export interface TimeControl { minutes: number; increment: number } // null control: untimed

export class Clocks {
  left: Record<Colour, number> = { w: 0, b: 0 };
  increment = 0;
  timed = false;
  running: Colour | null = null;
  private since = 0;
  private timer: number | undefined;
  onFlag: (colour: Colour) => void = () => {};
  onTick: () => void = () => {};

  reset(control: TimeControl | null) {
    this.stop();
    this.timed = control !== null;
    const ms = control ? control.minutes * 60_000 : 0;
    this.left = { w: ms, b: ms };
    this.increment = control ? control.increment * 1000 : 0;
    this.onTick();
  }

  // Time left now, counting the running clock up to this moment.
  now(colour: Colour): number {
    if (this.running !== colour) return this.left[colour];
    return Math.max(0, this.left[colour] - (performance.now() - this.since));
  }

  start(colour: Colour) {
    if (!this.timed) return;
    this.stop();
    this.running = colour;
    this.since = performance.now();
    this.timer = window.setInterval(() => {
      this.onTick();
      if (this.running && this.now(this.running) <= 0) {
        const flagged = this.running;
        this.stop();
        this.onFlag(flagged);
      }
    }, 100);
  }

  stop() {
    if (this.running) this.left[this.running] = this.now(this.running);
    this.running = null;
    window.clearInterval(this.timer);
  }

  // The side that has just moved gets its increment, and the other side's clock starts.
  moved(mover: Colour) {
    if (!this.timed) return;
    this.stop();
    this.left[mover] += this.increment;
    this.start(mover === 'w' ? 'b' : 'w');
    this.onTick();
  }
}

export function formatClock(ms: number): string {
  const total = Math.ceil(ms / 1000);
  const minutes = Math.floor(total / 60);
  const seconds = total % 60;
  const tenths = ms < 10_000 ? `.${Math.floor((ms % 1000) / 100)}` : '';
  return ms < 10_000 ? `${Math.floor(ms / 1000)}${tenths}` : `${minutes}:${String(seconds).padStart(2, '0')}`;
}
