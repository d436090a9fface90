# The engine the web page plays, for scripts/web.sh and its tests to source:
# the shipped build's binary and the working folder it runs in (run/, with
# the shipped Skarvel.rc and book, as scripts/run.sh lays it out).
web_engine() {
  echo "$PWD/build/release/skarvel"
}

# Builds the engine when it is missing (a build that is there is kept as it
# is, profile-guided or not) and lays out run/.
prepare_web_engine() {
  [ -x "$(web_engine)" ] || bash scripts/run.sh --prepare
  mkdir -p run
  cp Skarvel.rc run/Skarvel.rc
  cp book/skarvel_book.txt run/skarvel_book.txt
}
