# Sourced by the benches that run the built page in headless Chromium: builds the page from this tree
# into a temporary folder, removed when the script exits, and exports it as CORVALA_WEB_DIST. Run
# from the repository's root.
CORVALA_WEB_DIST=$(mktemp -d)
export CORVALA_WEB_DIST
trap 'rm -rf "$CORVALA_WEB_DIST"' EXIT
(cd web && npx vite build --outDir "$CORVALA_WEB_DIST" --emptyOutDir --logLevel error)
