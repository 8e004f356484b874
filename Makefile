# Tarvelo: the two commands are `make run` and `make test`; both install what is missing first.
.PHONY: run test build install install-test page host unit e2e ctest clean windows release

BUILD ?= build
WINBUILD ?= build-win
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

install:
	tools/installiere.sh run

install-test:
	tools/installiere.sh test

page:
	node tools/baue-seite.mjs $(BUILD)/Tarvelo.html

host: page
	tools/hole-httplib.sh
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Tarvelo.exe for Windows, cross-built with mingw-w64 (see README).
windows:
	tools/installiere.sh windows
	node tools/baue-seite.mjs $(WINBUILD)/Tarvelo.html
	tools/hole-httplib.sh
	cmake -S . -B $(WINBUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(WINBUILD) -j $(JOBS)

release: windows
	node tools/release.mjs

build: install host

run: build
	$(BUILD)/tarvelo

ctest:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

unit:
	node tools/node-tests.mjs app/test

e2e:
	TEST_JOBS=1 node tools/node-tests.mjs app/e2e

test: install-test host windows
	$(MAKE) --no-print-directory ctest
	$(MAKE) --no-print-directory unit
	$(MAKE) --no-print-directory e2e

clean:
	rm -rf $(BUILD) $(WINBUILD)
