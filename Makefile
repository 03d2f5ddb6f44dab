# Draxelon: one-command set-up, build, play and test on Debian.
#   make                 build the game and its data into build/run
#   make play            install what is missing, build, start the windowed 1024x768 build
#   make play DELIVERABLE=draxelon-800x600-window   start another build
#   make test            install what is missing, build, run every test
#   make bench           build, then measure the cost of the game's frames (BENCH_ARGS="--rounds 5")

BUILD ?= build
DELIVERABLE ?= draxelon-1024x768-window
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

BUILD_PACKAGES := g++ make cmake pkg-config liballegro4-dev liballeggl4-dev libdumb1-dev libaldmb1-dev libx11-dev libxxf86vm-dev \
	libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 libcairo2-dev libfreetype-dev fonts-dejavu-core
TEST_PACKAGES := libgtest-dev xvfb xauth x11-utils xdotool imagemagick sox
FULLSCREEN_TEST_PACKAGES := xserver-xorg-core xserver-xorg-video-dummy

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
missing = $(shell for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done)

.PHONY: all build configure deps test-deps play test bench clean

all: build

deps:
	@m="$(call missing,$(BUILD_PACKAGES))"; if [ -n "$$m" ]; then \
		echo "Installing $$m"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$m; fi

test-deps: deps
	@m="$(call missing,$(TEST_PACKAGES))"; if [ -n "$$m" ]; then \
		echo "Installing $$m"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$m; fi
	@m="$(call missing,$(FULLSCREEN_TEST_PACKAGES))"; if [ -n "$$m" ]; then \
		echo "Installing $$m"; \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$m; fi

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: deps build
	cd $(BUILD)/run && ./$(DELIVERABLE)

test: test-deps build
	tests/run-tests.sh $(BUILD)

bench: test-deps build
	tools/bench/run-bench.sh $(BUILD) $(BENCH_ARGS)

clean:
	rm -rf $(BUILD)
