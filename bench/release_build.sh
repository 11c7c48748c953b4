# Sourced by the benches that drive the real application: builds the release test build in
# $CORVALA_BENCH_BUILD (default build-release) with its test certificates and the test scripts'
# packages, and exports its executable as CORVALA_APP. Run from the repository's root.
build=${CORVALA_BENCH_BUILD:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TEST_BUILD=ON >/dev/null
cmake --build "$build" -j2 --target corvala-native
scripts/make-test-certs "$build/test-certs"
[ -d tests/node_modules ] || (cd tests && npm ci --no-audit --no-fund >/dev/null)
export CORVALA_APP="$(cd "$build" && pwd)/corvala-native"
# A test build trusts the certificate authority in its own folder (the path is compiled in): each
# further build given (another tree's, say) gets this build's certificates, so that every application
# trusts the one fake service.
share_test_certs() {
  for other in "$@"; do
    mkdir -p "$(dirname "$other")/test-certs"
    cp -a "$build/test-certs/." "$(dirname "$other")/test-certs/"
  done
}
