# Draxelon: one-command set-up, build, play and test on Debian.
#   make                 build the game, its data and the benchmark (and the tests, where GoogleTest is installed)
#   make game            install what is missing, build only the game and its data
#   make play            the same, then start the windowed 1024x768 build
#   make play DELIVERABLE=draxelon-800x600-window   start another build
#   make test            install what is missing, build, run every test
#   make bench           build, then measure the cost of the game's frames (BENCH_ARGS="--rounds 5 --frames 600")
#   make clean           remove the build folder
#   make help            show this text
# Variables: BUILD (build folder, default build), JOBS (parallel compiles and
# tests, default every core), CMAKE_FLAGS (added to the cmake configure line),
# DELIVERABLE (the build that make play starts; one of the seven programs of
# CMakeLists.txt), BENCH_ARGS (the benchmark's options: --rounds N, --frames N).

BUILD ?= build
DELIVERABLE ?= draxelon-1024x768-window
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

BUILD_PACKAGES := g++ make cmake pkg-config liballegro4-dev liballeggl4-dev libdumb1-dev libaldmb1-dev libx11-dev libxxf86vm-dev \
	libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 libcairo2-dev libfreetype-dev fonts-dejavu-core
# What the game needs beside its libraries: xmessage (in x11-utils) shows its
# message boxes; without it, each box's text goes to stdout.
RUN_PACKAGES := x11-utils
# A private virtual X server, for the tests and the benchmark (xdpyinfo, which
# waits for it to start, comes with x11-utils above).
VIRTUAL_X_PACKAGES := xvfb xauth
TEST_PACKAGES := libgtest-dev xdotool imagemagick sox
FULLSCREEN_TEST_PACKAGES := xserver-xorg-core xserver-xorg-video-dummy

CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The seven programs, as CMakeLists.txt lists them: name, width, height, full
# screen (1) or window (0), colour depth.
DELIVERABLE_TABLE = sed -n '/^set(DRAXELON_DELIVERABLES/,/)/s/^ *"\([^"]*\)".*/\1/p' CMakeLists.txt
DELIVERABLES := $(shell $(DELIVERABLE_TABLE) | cut -d' ' -f1)

# A misspelt DELIVERABLE stops make play before anything is installed or built.
ifneq ($(filter play,$(MAKECMDGOALS)),)
ifneq ($(words $(DELIVERABLE)) $(filter $(DELIVERABLE),$(DELIVERABLES)),1 $(DELIVERABLE))
$(shell { echo 'DELIVERABLE="$(DELIVERABLE)" is none of the seven programs. make play DELIVERABLE=NAME takes:'; \
	$(DELIVERABLE_TABLE) | awk '{ printf "  %-28s %sx%s %s%s\n", $$1, $$2, $$3, \
	$$4 == 1 ? "full screen" : "window", $$5 == 16 ? ", 16-bit colour" : "" }'; } >&2)
$(error no program named "$(DELIVERABLE)")
endif
endif

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
missing = $(shell for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done)
# Installs those of the packages $(1) that are missing, with apt-get options $(2).
install = @m="$(call missing,$(1))"; if [ -n "$$m" ]; then \
	echo "Installing $$m"; \
	$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $(2) $$m; fi

.PHONY: all build configure deps virtual-x-deps test-deps game play test bench clean help

all: build

deps:
	$(call install,$(BUILD_PACKAGES) $(RUN_PACKAGES))

virtual-x-deps: deps
	$(call install,$(VIRTUAL_X_PACKAGES))

test-deps: virtual-x-deps
	$(call install,$(TEST_PACKAGES))
	$(call install,$(FULLSCREEN_TEST_PACKAGES),--no-install-recommends)

configure:
	$(CONFIGURE)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the game and its data: nothing of the tests or the benchmark.
game: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target game

# Leaving through the menu's "exit game" gives exit code 1: like 0, a
# player's normal way out, so make stays quiet about it.
play: game
	@cd $(BUILD)/run || exit 2; ./$(DELIVERABLE); status=$$?; [ $$status -le 1 ] || exit $$status

test: test-deps
	$(CONFIGURE) -DDRAXELON_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	JOBS=$(JOBS) tests/run-tests.sh $(BUILD)

bench: virtual-x-deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target draxelon-bench
	tools/bench/run-bench.sh $(BUILD) $(BENCH_ARGS)

clean:
	rm -rf $(BUILD)

# Prints the opening comment of this Makefile: the one list of its targets and
# variables.
help:
	@sed -n '/^#/!q; s/^# \{0,1\}//p' $(firstword $(MAKEFILE_LIST))
