# Sourced, not run: the engine the web page plays, for scripts/web.sh and its
# tests: the shipped build's binary and the working folder it runs in (run/,
# with the shipped Skarvel.rc and book, as scripts/run.sh lays it out).
web_engine() {
  echo "$PWD/build/ship/skarvel"
}

# Builds the shipped engine when it is missing or older than the sources and
# lays out run/ (a Skarvel.rc changed there is kept, as scripts/run.sh does).
prepare_web_engine() {
  bash scripts/run.sh --prepare
}
