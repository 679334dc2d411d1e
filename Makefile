.PHONY: run test build
run:
	scripts/run.sh
test:
	scripts/test.sh
build:
	scripts/install-deps.sh && scripts/build.sh --tests
