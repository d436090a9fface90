# The engine the web page plays, for scripts/web.sh and its tests to source:
# the shipped build's binary and the working folder it runs in (run/, with
# the shipped Skarvel.rc and book, as scripts/run.sh lays it out).
web_engine() {
  echo "$PWD/build/release/skarvel"
}

# Builds the engine and lays out run/ when either is missing.
prepare_web_engine() {
  if [ ! -x "$(web_engine)" ] || [ ! -f run/Skarvel.rc ] || [ ! -f run/skarvel_book.txt ]; then
    bash scripts/run.sh --prepare
  fi
}
