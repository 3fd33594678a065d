# The two commands of the README: `make run` starts the builder, `make test` runs every test.
# Both install what they need first and build from scratch where it matters.

BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)

DEB_PACKAGES := qt6-base-dev libqt6sql6-sqlite qt6-multimedia-dev libqscintilla2-qt6-dev \
	qt6-webengine-dev libcurl4-openssl-dev libcpp-httplib-dev libevent-dev libsqlite3-dev python3-aiosmtpd python3-pyftpdlib xvfb xauth xdotool imagemagick \
	cmake ninja-build g++ libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format \
	fonts-dejavu-core fonts-liberation2 gstreamer1.0-plugins-good gstreamer1.0-libav \
	cmark-gfm desktop-file-utils dpkg-dev file \
	postgresql mariadb-server odbc-postgresql libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc unixodbc \
	libzstd-dev bubblewrap patchelf
# The Flash emulator of built programs comes from the npm registry, pinned; a machine whose
# Node.js already brings npm keeps it (Debian's npm package would conflict with it).
NPM_PACKAGE := $(shell command -v npm >/dev/null 2>&1 || echo npm)
RUFFLE_DIR := $(BUILD_DIR)/out/data/ruffle
# Only for the script benchmark, which compares the interpreter with it.
BENCH_PACKAGES := lua5.4

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PREFIX ?= /usr/local

.PHONY: deps configure build runnable run service install package test mutants bench fuzz fuzz-script format clean

deps:
	@missing=""; for p in $(DEB_PACKAGES) $(BENCH_PACKAGES) $(NPM_PACKAGE); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	sh tools/ruffle/fetch-ruffle.sh $(RUFFLE_DIR)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_WERROR=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what running needs (the builder, the runtime stub, the media player, pictures and help);
# a second `make run` rebuilds only what changed.
runnable: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kivo_runnable

run: runnable
	$(BUILD_DIR)/out/kivo

# The local custom functions service that the builder's Functions view talks to by default
# (posts on https://127.0.0.1:8443/, queries and packages on http://127.0.0.1:8080/, the
# developer page on http://127.0.0.1:8080/dev/). It prints the account key to enter in the builder.
SERVICE_DATA ?= $(HOME)/.local/share/kivo/service

service: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kivo-service
	$(BUILD_DIR)/out/kivo-service --data "$(SERVICE_DATA)"

# Installs under $(PREFIX) (default /usr/local); DESTDIR is honoured for staged installs.
install: runnable
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package in this folder: apt install ./kivo_*.deb
package: runnable
	cd $(BUILD_DIR) && cpack -G DEB -B $(CURDIR)/$(BUILD_DIR)/package
	cp $(BUILD_DIR)/package/kivo_*.deb .

test: deps
	rm -rf $(BUILD_DIR)
	$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300

# Plants each slip of tools/mutants/mutations.txt in a scratch copy ($(BUILD_DIR)-mutants) and
# checks that its tests catch it; MUTANTS=regex runs only the mutations whose names match.
MUTANTS ?=
mutants: deps
	python3 tools/mutants/mutants.py --build-dir $(BUILD_DIR) --jobs $(JOBS) --only '$(MUTANTS)'

# The builder's own open time needs a display and the benchmark's document: kivo_bench leaves
# its documents in BENCH_DIR.
BENCH_DIR = $(CURDIR)/$(BUILD_DIR)/bench-files
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kivo_benches
	rm -rf $(BENCH_DIR) && mkdir -p $(BENCH_DIR)
	KIVO_BENCH_DIR=$(BENCH_DIR) $(BUILD_DIR)/out/kivo_bench
	xvfb-run -a -s "-screen 0 1400x900x24" \
		tools/bench/open-in-builder.sh $(BUILD_DIR)/out/kivo $(BENCH_DIR)/bench-1.kivo 5
	xvfb-run -a -s "-screen 0 1400x900x24" \
		tools/bench/program-footprints.sh $(BUILD_DIR)/out/kivo $(BENCH_DIR)/programs 3
	rm -rf $(BENCH_DIR)
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/out/kivo_designer_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/out/kivo_runtime_bench
	$(BUILD_DIR)/out/kivo_catalogue_bench
	$(BUILD_DIR)/out/kivo_problems_bench
	$(BUILD_DIR)/out/kivo_script_bench
	$(BUILD_DIR)/out/kivo_customfunctions_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/out/kivo_database_bench

# Coverage-guided fuzzing of the project document reader (clang + libFuzzer).
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIVO_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target kivo_fuzz_reader
	mkdir -p fuzz-corpus && cp -n tests/fixtures/*.kivo fuzz-corpus/ 2>/dev/null || true
	tests/fuzz/make-seeds.sh fuzz-corpus
	# Inputs up to a megabyte, where a reader quadratic in unclosed tags takes most of a minute
	# (a linear one a few seconds under the sanitizers); units slower than 2 s are shown.
	$(FUZZ_DIR)/out/kivo_fuzz_reader -max_total_time=$(FUZZ_SECONDS) -max_len=1048576 \
		-rss_limit_mb=4096 -timeout=10 -report_slow_units=2 fuzz-corpus

# Coverage-guided fuzzing of the script parser and interpreter (clang + libFuzzer).
fuzz-script: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIVO_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target kivo_fuzz_script
	mkdir -p fuzz-script-corpus && cp -n tests/fixtures/scripts/*.pas fuzz-script-corpus/ 2>/dev/null || true
	$(FUZZ_DIR)/out/kivo_fuzz_script -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
		-rss_limit_mb=2048 -timeout=10 fuzz-script-corpus

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(BUILD_DIR)-mutants
