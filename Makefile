# Set-up and everyday commands. `make run` and `make test`
# install whatever Debian packages are missing, build, and go.

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

# What the build needs; what the program needs at run time is a subset.
PACKAGES := g++ make cmake ninja-build pkg-config qt6-base-dev firebird-dev \
            firebird3.0-server-core firebird3.0-utils libxlsxwriter-dev zlib1g-dev \
            fonts-dejavu-core adwaita-icon-theme python3-openpyxl openssl qt6-translations-l10n \
            qtkeychain-qt6-dev
# What the tests need besides: LibreOffice reads back the documents the program writes and
# makes their PDFs, pdftotext (poppler-utils) reads the PDFs back, the CUPS client (lp) is the
# print command the printer choice needs; desktop-file-validate checks the package's menu entry;
# the server-mode suite runs a Firebird server of its own.
TEST_PACKAGES := libreoffice-writer-nogui poppler-utils cups-client desktop-file-utils firebird3.0-server
FUZZ_PACKAGES := clang libclang-rt-14-dev
FORMAT_PACKAGES := clang-format git


.PHONY: deps configure build run test package bench fuzz format format-check clean

deps:
	@./scripts/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/ensure-locale.sh
	@$(BUILD)/app/quillmoret $(ARGS)

test: build
	@./scripts/install-deps.sh $(TEST_PACKAGES)
	@./scripts/ensure-locale.sh
	@cd $(BUILD) && LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 ctest --output-on-failure -j $(JOBS)

# The Debian package of the program, in $(BUILD)/package/.
package: build
	@cmake --build $(BUILD) --target package

# Every benchmark, by name (one line per figure). The last, quill_bench_growth, measures the
# figures again on shops of 1, 10 and 30 years kept in $(BUILD)/bench-data/ (filled at its first
# run, which takes several minutes) and ends with the growth table ("growth: ...").
BENCHMARKS := quill_bench quill_bench_lists quill_bench_orders quill_bench_startup quill_bench_windows quill_bench_journals quill_bench_documents quill_bench_reports quill_bench_backup quill_bench_server quill_bench_transactions quill_bench_gridsort quill_bench_desksearch quill_bench_growth

bench: build
	@for b in $(BENCHMARKS); do $(BUILD)/bench/$$b || exit 1; done

fuzz:
	@./scripts/install-deps.sh $(PACKAGES) $(FUZZ_PACKAGES)
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILL_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz --target fuzz_scriptsplitter
	@mkdir -p fuzz/corpus-run
	@$(BUILD)-fuzz/fuzz/fuzz_scriptsplitter fuzz/corpus-run fuzz/corpus -dict=fuzz/isql.dict \
	    -max_total_time=$${FUZZ_SECONDS:-60} -timeout=5 -print_final_stats=1

# The tree's one format (.clang-format): format rewrites the sources, format-check fails on any
# file that differs from it (run by CI).
FORMAT_FILES = $$(git ls-files '*.cpp' '*.h')

format:
	@./scripts/install-deps.sh $(FORMAT_PACKAGES)
	@clang-format -i $(FORMAT_FILES)

format-check:
	@./scripts/install-deps.sh $(FORMAT_PACKAGES)
	@clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	@rm -rf $(BUILD) $(BUILD)-fuzz
