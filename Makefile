# Set-up and everyday commands; CMake does the building.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fen move_text input_line book

.PHONY: all play web test tsan perft bench install fuzz lint clean deps
.DEFAULT_GOAL := all

# What the build needs, and for "make test" what the tests need too, installed with apt-get
# where missing (a quick look and nothing more when all is there). Runs once per make.
DEPS_FOR = $(if $(filter test tsan,$(MAKECMDGOALS)),test,$(if $(filter web,$(MAKECMDGOALS)),web,build))

deps:
	@bash tools/ensure_deps.sh $(DEPS_FOR)

all: deps $(BUILD_DIR)/Makefile
	cmake --build $(BUILD_DIR) -j $(JOBS)

$(BUILD_DIR)/Makefile: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DQORAT_BENCHMARKS=ON

$(TEST_BUILD_DIR)/Makefile: | deps
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORAT_SANITIZE=ON -DQORAT_TESTS=ON \
	  -DQORAT_WEB_ENGINE=$(abspath $(BUILD_DIR))/qorat

# A game needs the program alone, not the tools and benchmarks "all" builds.
play: deps $(BUILD_DIR)/Makefile
	cmake --build $(BUILD_DIR) -j $(JOBS) --target qorat
	./$(BUILD_DIR)/qorat

# The browser board (web/): its packages as locked, the page built, and the server on
# WEB_HOST:WEB_PORT giving each page its own engine; Ctrl-C stops it and every engine.
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080

web: deps $(BUILD_DIR)/Makefile
	cmake --build $(BUILD_DIR) -j $(JOBS) --target qorat
	cd web && npm ci --no-audit --no-fund --loglevel=error && npm run --silent build
	node web/server/main.mjs --host $(WEB_HOST) --port $(WEB_PORT) --engine $(BUILD_DIR)/qorat

perft: all

bench: all

test: deps all $(TEST_BUILD_DIR)/Makefile
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)
	cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

TSAN_BUILD_DIR ?= build-tsan
TSAN_LABELS = search|e2e
# Left out: tests that hold a program several times slower than usual to a time: answers
# within a second, a depth or a draw judged within the default clock or a minute, or the first lines of a new
# search not written before the answer to a ping sent with the command that starts it.
TSAN_SKIPPED = ^BadInput\.|^XBoardEngine\.(AnalysisFollowsTheBoard|ExcludedMovesAreNotAnalysed|PondersOnTheExpectedReply|SettingsChangedWhileThinkingWaitForTheMove|DrawOffersInAFreshPosition)$$|^Uci\.SettingsChangedWhilePonderingWaitForTheNextSearch$$

# The tests whose code runs threads, the search's own and those of the whole program, on a
# ThreadSanitizer build of their own; the suppressions let only the table's lock-free entries be.
# One test at a time, as they run slowly and some wait on the program. The races found are
# shown after the tests, from the reports each process wrote.
tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORAT_TESTS=ON -DQORAT_TSAN=ON
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target search_tests e2e_tests
	rm -f $(TSAN_BUILD_DIR)/tsan-reports/report.*
	cd $(TSAN_BUILD_DIR) && ctest --output-on-failure -L '^($(TSAN_LABELS))$$' -E '$(TSAN_SKIPPED)' || \
	  { cat tsan-reports/report.* 2>/dev/null; exit 1; }
	@! ls $(TSAN_BUILD_DIR)/tsan-reports/report.* 2>/dev/null || \
	  { cat $(TSAN_BUILD_DIR)/tsan-reports/report.*; echo "ThreadSanitizer reported the races above"; exit 1; }

# The program is configured for the prefix it is installed under, so that it finds its book there,
# and its net, which ships once a trained one lies at the repository root.
install:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DQORAT_BENCHMARKS=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	install -D -m 755 $(BUILD_DIR)/qorat $(DESTDIR)$(PREFIX)/bin/qorat
	install -D -m 644 book.dat $(DESTDIR)$(PREFIX)/share/qorat/book.dat
	if [ -f qorat.nnue ]; then install -D -m 644 qorat.nnue $(DESTDIR)$(PREFIX)/share/qorat/qorat.nnue; fi
	install -D -m 644 share/qorat.eng $(DESTDIR)$(PREFIX)/share/games/plugins/xboard/qorat.eng
	install -D -m 644 share/qorat.png $(DESTDIR)$(PREFIX)/share/games/plugins/logos/qorat.png
	install -D -m 644 share/qorat.6 $(DESTDIR)$(PREFIX)/share/man/man6/qorat.6

# Each fuzz target runs for FUZZ_SECONDS; findings are left in $(FUZZ_BUILD_DIR).
fuzz:
	command -v clang++ >/dev/null || (apt-get update && apt-get install -y clang libclang-rt-dev)
	cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORAT_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$target $(FUZZ_BUILD_DIR)/findings; \
	  ./$(FUZZ_BUILD_DIR)/tests/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -artifact_prefix=$(FUZZ_BUILD_DIR)/findings/$$target- \
	    $(FUZZ_BUILD_DIR)/corpus/$$target tests/fuzz/seeds/$$target || exit 1; \
	done

LINT_BUILD_DIR ?= build-lint
LINT_SOURCES = $(shell find src tools -name '*.cpp')

# Static analysis of our own code; suppressions carry their reason where they stand.
lint:
	cmake -S . -B $(LINT_BUILD_DIR) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	clang-tidy -p $(LINT_BUILD_DIR) --quiet --warnings-as-errors='*' $(LINT_SOURCES)
	cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --enable=warning,performance,portability \
	  --inline-suppr -I src $(LINT_SOURCES)

clean:
	rm -rf $(LINT_BUILD_DIR)  $(BUILD_DIR) $(TEST_BUILD_DIR) $(FUZZ_BUILD_DIR) $(TSAN_BUILD_DIR)
