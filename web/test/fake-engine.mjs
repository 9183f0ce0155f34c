#!/usr/bin/env node
// A stand-in engine for the server's tests: writes every line it is sent to the file named by
// FAKE_ENGINE_LOG and answers just enough UCI to keep the server going.
import { appendFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const log = process.env.FAKE_ENGINE_LOG;
createInterface({ input: process.stdin }).on('line', (line) => {
  if (log) appendFileSync(log, `${line}\n`);
  const say = (text) => process.stdout.write(`${text}\n`);
  if (line === 'uci') say('uciok');
  else if (line === 'isready') say('readyok');
  else if (line === 'rules') say('legal h2e2\ncheck no\nresult none');
  else if (line.startsWith('go')) say('info depth 1 score cp 10 nodes 5 nps 5 pv h2e2\nbestmove h2e2');
  else if (line === 'quit') process.exit(0);
});
