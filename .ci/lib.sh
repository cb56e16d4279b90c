# Shared by the CI scripts: install the Debian packages that are missing,
# with the same script the README's commands start with.
install_missing() {
  sh tools/install-deps "$@"
}
