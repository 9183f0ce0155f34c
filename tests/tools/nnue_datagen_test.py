"""qorat-datagen and the batches of tools/nnue/generate.py: the same seed gives the same
file, the records hold positions the engine takes back as they were, quiet, with sane scores
and results, numbered by game and ply; the options are checked; the batches on the task
layer are the generator's own files, a second run keeps them, batches of either version of
the format are counted, and SIGTERM stops a run with its generators; a generator
whose parent is killed outright ends with it.

Run as: /usr/bin/python3 nnue_datagen_test.py QORAT_DATAGEN_BINARY (exit 77 without numpy)."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools")
sys.path.insert(0, TOOLS)
DATAGEN = None

try:
    import numpy as np
    from nnue import dataset, features, netfile, network
except ImportError:
    dataset = None

# Small enough for the sanitized build to play in seconds.
NODES = "600"
GAMES = "3"
# The position after the one opening line of the tests' file, with no random plies.
OPENING = "h2e2 h9g7\n"
AFTER_OPENING = "rheakae1r/9/1c4hc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RHEAKAEHR r"
# Scores beyond this are won or lost games, which the generator leaves out.
KNOWN_WIN = 10000


def generate(scratch, name, seed, *more, games=GAMES):
    out = os.path.join(scratch, name)
    run = subprocess.run([DATAGEN, "--seed", str(seed), "--games", games, "--nodes", NODES, "--out", out]
                         + list(more), capture_output=True, text=True, timeout=240)
    if run.returncode != 0:
        raise AssertionError(run.stderr)
    return out


def random_net(path, seed=1, hidden=32):
    """A net file of small seeded random weights: an evaluation other than the hand-written one."""
    rng = np.random.default_rng(seed)
    net = network.Net(rng.integers(-40, 41, (features.FEATURES, hidden)).astype(np.int16),
                      rng.integers(-100, 101, hidden).astype(np.int16),
                      rng.integers(-127, 128, 2 * hidden).astype(np.int16), int(rng.integers(-5000, 5001)))
    netfile.write(path, net)
    return path


def generators(path):
    """The running processes of the program at PATH."""
    found = subprocess.run(["pgrep", "-f", "^" + path], capture_output=True, text=True, timeout=10)
    return found.stdout.split()


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)
    return True


def running(pid):
    """Whether process PID runs (a zombie, dead and not yet reaped, does not)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def printed(path):
    run = subprocess.run([sys.executable, os.path.join(TOOLS, "nnue", "dataset.py"), "print", path],
                         capture_output=True, text=True, check=True, timeout=60)
    return [line.split(";") for line in run.stdout.splitlines()]


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.first = generate(cls.scratch.name, "first.bin", 5)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_same_seed_gives_the_same_file_and_another_seed_another(self):
        again = generate(self.scratch.name, "again.bin", 5)
        other = generate(self.scratch.name, "other.bin", 6)
        with open(self.first, "rb") as a, open(again, "rb") as b, open(other, "rb") as c:
            first = a.read()
            self.assertEqual(first, b.read())
            self.assertNotEqual(first, c.read())

    def test_a_net_plays_games_of_its_own_and_a_file_that_is_no_net_is_refused(self):
        net = random_net(os.path.join(self.scratch.name, "random.nnue"))
        with_net = generate(self.scratch.name, "net.bin", 5, "--net", net)
        again = generate(self.scratch.name, "net-again.bin", 5, "--net", net)
        with open(self.first, "rb") as a, open(with_net, "rb") as b, open(again, "rb") as c:
            netted = b.read()
            self.assertNotEqual(a.read(), netted)
            self.assertEqual(netted, c.read())
        run = subprocess.run([DATAGEN, "--seed", "1", "--games", "1", "--out", with_net, "--net", self.first],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertIn("is no net", run.stderr)

    def test_positions_come_back_from_the_engine_as_written_and_quiet(self):
        lines = printed(self.first)
        self.assertGreater(len(lines), 20)
        fens = "".join(fen + "\n" for fen, _, _ in lines)
        checked = subprocess.run([DATAGEN, "check"], input=fens, capture_output=True, text=True,
                                 check=True, timeout=60).stdout
        self.assertEqual(checked, fens)

    def test_scores_and_results_are_in_range(self):
        records = dataset.read(self.first)
        scores = records["score"].astype(int)
        self.assertTrue((abs(scores) < KNOWN_WIN).all(), scores)
        self.assertGreater(len(set(scores)), 3)
        self.assertTrue(set(dataset.result_for_red(records)) <= {0.0, 0.5, 1.0})
        self.assertTrue(set(records["side"]) <= {dataset.RED_TO_MOVE, dataset.BLUE_TO_MOVE})

    def test_records_hold_their_game_and_ply(self):
        records = dataset.read(self.first)
        with open(self.first, "rb") as f:
            self.assertEqual(f.read(16)[8:], bytes([2, 0, 0, 0, 40, 0, 0, 0]))   # version 2, 40 bytes
        games, plies = records["game"].astype(int), records["ply"].astype(int)
        self.assertEqual(sorted(set(games)), list(range(int(GAMES))))
        self.assertTrue((np.diff(games) >= 0).all())
        self.assertTrue(((np.diff(plies) > 0) | (np.diff(games) == 1)).all())
        # Games start with Red to move, so an even ply is Red's move.
        self.assertTrue(((plies % 2) == records["side"]).all())

    def test_games_start_from_the_opening_lines(self):
        openings = os.path.join(self.scratch.name, "openings.txt")
        with open(openings, "w") as f:
            f.write("# one line\n" + OPENING)
        out = generate(self.scratch.name, "opened.bin", 1, "--openings", openings, "--random-plies", "0")
        self.assertEqual(printed(out)[0][0], AFTER_OPENING)

    @unittest.skipUnless(sys.platform.startswith("linux"), "the parent's death is signalled on Linux")
    def test_a_generator_ends_when_its_parent_is_killed(self):
        # A parent that starts a long run, tells its pid and waits; SIGKILL leaves it no say.
        parent_code = ("import subprocess, sys\n"
                       "p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
                       "print(p.pid, flush=True)\n"
                       "p.wait()\n")
        out = os.path.join(self.scratch.name, "orphan.bin")
        parent = subprocess.Popen([sys.executable, "-c", parent_code, DATAGEN, "--seed", "1", "--games", "100000",
                                   "--nodes", NODES, "--out", out], stdout=subprocess.PIPE, text=True)
        generator = None
        try:
            told, _, _ = select.select([parent.stdout], [], [], 60)
            self.assertTrue(told, "the parent told no pid")
            generator = int(parent.stdout.readline())
            # Its file is opened once the program is under way.
            self.assertTrue(wait_for(lambda: os.path.exists(out), 60), "the generator never started")
            self.assertTrue(running(generator))
            parent.kill()
            parent.wait(timeout=10)
            self.assertTrue(wait_for(lambda: not running(generator), 10), "the generator outlived its parent")
        finally:
            parent.kill()
            parent.wait()
            parent.stdout.close()
            if generator is not None and running(generator):
                os.kill(generator, signal.SIGKILL)

    def test_bad_command_lines_are_refused(self):
        openings = os.path.join(self.scratch.name, "bad-openings.txt")
        with open(openings, "w") as f:
            f.write("h2e2\nh2e2 h2e3\n")
        out = os.path.join(self.scratch.name, "refused.bin")
        cases = [
            (["--seed", "1", "--games", "1"], 2, "usage"),                       # no --out
            (["--seed", "1", "--games", "0", "--out", out], 2, "usage"),
            (["--seed", "1", "--games", "4294967296", "--out", out], 2, "usage"),  # beyond a game's number
            (["--seed", "x", "--games", "1", "--out", out], 2, "usage"),
            (["--seed", "1", "--games", "1", "--out", out, "--nodes"], 2, "usage"),
            (["--seed", "1", "--games", "1", "--out", out, "--depth", "3"], 2, "usage"),
            (["--seed", "1", "--games", "1", "--out", out, "--openings", openings], 1, ":2: h2e3"),
            (["--seed", "1", "--games", "1", "--out", out, "--openings", out + ".none"], 1, "cannot read"),
        ]
        for args, code, said in cases:
            with self.subTest(args=args):
                run = subprocess.run([DATAGEN] + args, capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertIn(said, run.stderr)


class BatchesTest(unittest.TestCase):
    """generate.py on a local cluster of one worker."""

    def run_generate(self, out, batches, *more):
        run = subprocess.run([sys.executable, os.path.join(TOOLS, "nnue", "generate.py"), "--seed", "10",
                              "--batches", str(batches), "--games-per-batch", "1", "--nodes", NODES,
                              "--workers", "1", "--datagen", DATAGEN, "--out", out, *more],
                             capture_output=True, text=True, timeout=240)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def test_batches_are_the_generators_files_and_a_second_run_adds_to_them(self):
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "batches")
            self.assertIn("0 there, 2 to play", self.run_generate(out, 2))
            made = os.path.getmtime(os.path.join(out, "batch-10.bin"))
            self.assertIn("2 there, 1 to play", self.run_generate(out, 3))
            self.assertEqual(os.path.getmtime(os.path.join(out, "batch-10.bin")), made)
            for seed in (10, 11, 12):
                direct = generate(scratch, "direct.bin", seed, "--openings",
                                  os.path.join(TOOLS, "..", "bench", "openings.txt"), games="1")
                with open(direct, "rb") as a, open(os.path.join(out, "batch-%d.bin" % seed), "rb") as b:
                    self.assertEqual(a.read(), b.read(), seed)

    def test_a_nets_batches_are_its_own_games_in_a_folder_of_their_own(self):
        with tempfile.TemporaryDirectory() as scratch:
            net = random_net(os.path.join(scratch, "random.nnue"))
            out = os.path.join(scratch, "batches")
            self.run_generate(out, 1, "--net", net)
            direct = generate(scratch, "direct.bin", 10, "--openings", os.path.join(TOOLS, "..", "bench", "openings.txt"),
                              "--net", net, games="1")
            with open(direct, "rb") as a, open(os.path.join(out, "batch-10.bin"), "rb") as b:
                self.assertEqual(a.read(), b.read())
            # The same folder with another net, or none, holds other games.
            for other in (["--net", random_net(os.path.join(scratch, "other.nnue"), seed=2)], []):
                run = subprocess.run([sys.executable, os.path.join(TOOLS, "nnue", "generate.py"), "--seed", "10",
                                      "--batches", "1", "--games-per-batch", "1", "--nodes", NODES,
                                      "--datagen", DATAGEN, "--out", out, *other],
                                     capture_output=True, text=True, timeout=60)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("other settings", run.stderr)

    def test_sigterm_stops_a_run_leaving_no_generator_running_and_no_batch_cut_short(self):
        with tempfile.TemporaryDirectory() as scratch:
            # A generator of our own path, so that its processes can be told from any other.
            datagen = shutil.copy(DATAGEN, os.path.join(scratch, "qorat-datagen"))
            run = subprocess.Popen([sys.executable, os.path.join(TOOLS, "nnue", "generate.py"), "--seed", "10",
                                    "--batches", "1", "--games-per-batch", "1000", "--nodes", NODES,
                                    "--workers", "1", "--datagen", datagen, "--out", os.path.join(scratch, "out")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.assertTrue(wait_for(lambda: generators(datagen), 120), "no generator started")
                run.send_signal(signal.SIGTERM)
                self.assertEqual(run.wait(timeout=60), 130)
            finally:
                run.kill()
                run.wait()
            self.assertTrue(wait_for(lambda: not generators(datagen), 10), "a generator outlived the run")
            self.assertFalse(os.path.exists(os.path.join(scratch, "out", "batch-10.bin")))

    def test_positions_are_counted_in_batches_of_either_version(self):
        fixtures = os.path.join(HERE, "fixtures")
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "batches")
            os.makedirs(out)
            shutil.copy(os.path.join(fixtures, "nnue_positions.bin"), os.path.join(out, "batch-10.bin"))
            shutil.copy(os.path.join(fixtures, "nnue_positions_v2.bin"), os.path.join(out, "batch-11.bin"))
            self.assertIn("%d positions in 2 batches" % (373 + 269), self.run_generate(out, 2))

    def test_a_folder_of_other_settings_and_a_missing_generator_are_refused(self):
        with tempfile.TemporaryDirectory() as scratch:
            with open(os.path.join(scratch, "settings.txt"), "w") as f:
                f.write("nodes 1\n")
            cases = [(DATAGEN, "other settings"), (os.path.join(scratch, "none"), "missing")]
            for datagen, said in cases:
                with self.subTest(said=said):
                    run = subprocess.run([sys.executable, os.path.join(TOOLS, "nnue", "generate.py"),
                                          "--batches", "1", "--datagen", datagen, "--out", scratch],
                                         capture_output=True, text=True, timeout=60)
                    self.assertNotEqual(run.returncode, 0)
                    self.assertIn(said, run.stderr)


if __name__ == "__main__":
    if dataset is None:
        print("numpy missing: skipped")
        sys.exit(77)
    DATAGEN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
