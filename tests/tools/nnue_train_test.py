"""The trainer (tools/nnue/train.py) on a small fixture: its loss is the one the definitions
give; it writes a net file of exactly the format's size with a valid checksum, the same bytes
for the same seed, with its losses and their plot beside it, or in bench/nets/ for a net at
the repository root, or in the folder asked for; its model computes what
network.py's float net does, and the written net's integer evaluation follows it to within
the quantisation's error. Records no position makes stop it before it starts, with a line
naming them.

The fixture holds the 269 positions of
    qorat-datagen --seed 1 --games 5 --nodes 1000 --openings bench/openings.txt --out FILE
and the version 1 fixture the 373 of an older generator, the same command. The positions held
out are whole games, or the files asked for, never learned from.

Run as: /usr/bin/python3 nnue_train_test.py (exit 77 without torch or numpy)."""

import csv
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools")
sys.path.insert(0, TOOLS)
FIXTURE = os.path.join(HERE, "fixtures", "nnue_positions_v2.bin")
FIXTURE_V1 = os.path.join(HERE, "fixtures", "nnue_positions.bin")
HIDDEN = 32

try:
    import numpy as np
    import torch

    from nnue import dataset, features, netfile, network, train
except ImportError:
    train = None


def options(out, seed=1, *more):
    return train.parse_options(["--data", FIXTURE, "--out", out, "--hidden", str(HIDDEN), "--epochs", "2",
                                "--batch-size", "64", "--seed", str(seed)] + list(more))


@unittest.skipIf(train is None, "torch or numpy missing")
class TrainerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.scratch.name, "first", "net.nnue")
        cls.model, cls.quantised = train.train(options(cls.out), log=lambda line: None)
        cls.records = dataset.read(FIXTURE)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_file_has_the_formats_size_and_a_valid_checksum(self):
        with open(self.out, "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 8 + 4 + 4 + 2 * (1260 * HIDDEN + HIDDEN + 2 * HIDDEN) + 4 + 8)
        self.assertEqual(int.from_bytes(data[-8:], "little"), netfile.fnv1a64(data[:-8]))
        read = netfile.read(self.out)
        self.assertTrue(np.array_equal(read.weights, self.quantised.weights))

    def test_the_same_seed_gives_the_same_bytes_and_another_seed_others(self):
        again = os.path.join(self.scratch.name, "again.nnue")
        other = os.path.join(self.scratch.name, "other.nnue")
        train.train(options(again), log=lambda line: None)
        train.train(options(other, 2), log=lambda line: None)
        with open(self.out, "rb") as a, open(again, "rb") as b, open(other, "rb") as c:
            first = a.read()
            self.assertEqual(first, b.read())
            self.assertNotEqual(first, c.read())

    def test_losses_and_their_plot_lie_beside_the_net(self):
        with open(os.path.join(os.path.dirname(self.out), "net.csv")) as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([r["epoch"] for r in rows], ["1", "2"])
        for r in rows:
            self.assertTrue(0 < float(r["training_loss"]) < 0.25 and 0 < float(r["validation_loss"]) < 0.25, r)
        with open(os.path.join(os.path.dirname(self.out), "net.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_a_record_of_an_unknown_piece_stops_the_run_with_a_line_naming_it(self):
        records = np.array(self.records)
        records["pieces"][7, 0] &= 0xF0       # the first piece's code 0, no piece at all
        with tempfile.TemporaryDirectory() as scratch:
            bad = os.path.join(scratch, "bad.bin")
            dataset.write(bad, records)
            run = subprocess.run([sys.executable, os.path.join(TOOLS, "nnue", "train.py"), "--data", FIXTURE, bad,
                                  "--out", os.path.join(scratch, "net.nnue"), "--hidden", str(HIDDEN),
                                  "--epochs", "1"], capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 1)
            self.assertRegex(run.stderr, "^train: .*bad.bin: record 7: piece code 0 on square \\d+[^\n]*\n$")
            self.assertFalse(os.path.exists(os.path.join(scratch, "net.nnue")))

    def test_losses_of_a_net_at_the_root_go_to_bench_nets_or_the_folder_asked_for(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = os.path.join(scratch, "root")
            # (net, more options, where its losses and plot go, without the extension)
            cases = [
                (os.path.join(root, "qorat.nnue"), [], os.path.join(root, "bench", "nets", "qorat")),
                (os.path.join(root, "qorat.nnue"), ["--report-dir", os.path.join(scratch, "reports")],
                 os.path.join(scratch, "reports", "qorat")),
                (os.path.join(scratch, "nets", "h32.nnue"), ["--report-dir", os.path.join(root, "seen")],
                 os.path.join(root, "seen", "h32")),
            ]
            kept = train.ROOT
            train.ROOT = root
            try:
                for out, more, base in cases:
                    with self.subTest(out=out, more=more):
                        train.train(options(out, 1, "--epochs", "1", *more), log=lambda line: None)
                        self.assertTrue(os.path.exists(out))
                        for extension in (".csv", ".png"):
                            self.assertTrue(os.path.exists(base + extension), base + extension)
                            self.assertFalse(os.path.exists(os.path.splitext(out)[0] + extension))
            finally:
                train.ROOT = kept

    def test_whole_games_or_the_files_asked_for_are_held_out(self):
        with tempfile.TemporaryDirectory() as scratch:
            v1_a, v1_b, v2 = (shutil.copy(source, os.path.join(scratch, name))
                              for name, source in (("a.bin", FIXTURE_V1), ("b.bin", FIXTURE_V1), ("c.bin", FIXTURE)))
            # (--data, --validation, positions learned from, positions held out); None: not fixed.
            cases = [
                ([v2], None, None, None),           # one of its 5 numbered games
                ([v1_a, v1_b], None, 373, 373),     # a whole file of version 1
                ([scratch], [v1_b], 373 + 269, 373),  # the file asked for, though in --data's folder
            ]
            for data, validation, learned_count, held_count in cases:
                with self.subTest(data=data, validation=validation):
                    learning, held, _ = train.split(data, validation, np.random.default_rng(1))
                    if learned_count is not None:
                        self.assertEqual((len(learning), len(held)), (learned_count, held_count))
                    else:
                        self.assertEqual(len(set(held["game"])), 1)
                        self.assertFalse(set(held["game"]) & set(learning["game"]))
                        self.assertEqual(len(learning) + len(held), 269)
            with self.assertRaisesRegex(ValueError, "--validation"):
                train.split([v1_a], None, np.random.default_rng(1))
            # A run with --validation learns from the other files only.
            lines = []
            train.train(train.parse_options(["--data", scratch, "--validation", v1_b, "--out",
                                             os.path.join(scratch, "nets", "net.nnue"), "--hidden", str(HIDDEN),
                                             "--epochs", "1", "--batch-size", "64"]), log=lines.append)
            self.assertIn("%d positions from 2 files to learn from, 373 held out" % (373 + 269), lines[0])

    def test_the_loss_is_the_definitions(self):
        # A net whose output is 1 everywhere predicts sigmoid(1 * 400 / 400) = 0.731.
        model = train.Model(HIDDEN)
        with torch.no_grad():
            for parameter in model.parameters():
                parameter.zero_()
            model.output.bias.fill_(1.0)
        # Red to move scoring +400 in a game Red won; Blue to move scoring -400 in the same.
        records = dataset.from_fens(["4k4/9/9/9/9/9/9/9/4R4/4K4 r", "4k4/9/9/9/9/9/9/9/4R4/4K4 b"], [400, -400], 2)
        settings = train.parse_options(["--lambda", "0.75", "--scale-k", "400"])
        predicted = 1 / (1 + math.exp(-1))
        targets = [0.75 * predicted + 0.25 * 1, 0.75 * (1 - predicted) + 0.25 * 0]
        want = sum((predicted - t) ** 2 for t in targets) / 2
        got = float(train.loss_of(model, train.batch_tensors(records, settings), settings))
        self.assertAlmostEqual(got, want, places=6)

    def test_the_model_computes_the_float_net(self):
        mover, other = features.perspectives(self.records)
        with torch.no_grad():
            computed = self.model(torch.from_numpy(mover), torch.from_numpy(other)).numpy()
        expected = network.float_output(self.model.float_net(), mover, other)
        self.assertLess(np.abs(computed - expected).max(), 1e-4)

    def test_the_written_net_follows_the_float_net_within_its_rounding(self):
        mover, other = features.perspectives(self.records)
        floats = self.model.float_net()
        quantised = netfile.read(self.out)
        evaluated = network.evaluate(quantised, mover, other)
        floated = network.SCALE * network.float_output(floats, mover, other)
        bound = network.quantisation_bound(floats, quantised, mover, other)
        self.assertTrue((np.abs(evaluated - floated) <= bound).all())
        exact = network.SCALE * network.float_output(network.dequantise(quantised), mover, other)
        self.assertLess(np.abs(evaluated - exact).max(), 1 + network.SCALE / (network.QA * network.QB))
        # The trained net is no constant: its evaluations tell the positions apart.
        self.assertGreater(len(set(evaluated)), 20)


if __name__ == "__main__":
    if train is None:
        print("torch or numpy missing: skipped")
        sys.exit(77)
    unittest.main()
