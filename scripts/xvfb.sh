# Sourced: when there is no display, starts a private Xvfb and exports DISPLAY; it ends with the shell.
# The server picks a free display number itself and reports it once it takes connections
# (-displayfd): its own lock file decides, so test runs started at the same moment never share a
# display or take one another's.
if [ -z "${DISPLAY:-}" ]; then
  _xvfb_size="${XVFB_SCREEN:-1920x1080x24}"
  _xvfb_dir="$(mktemp -d /tmp/xvfb-start.XXXXXX)"
  mkfifo "$_xvfb_dir/display"
  Xvfb -displayfd 3 -screen 0 "$_xvfb_size" -nolisten tcp 3>"$_xvfb_dir/display" >/dev/null 2>&1 &
  _xvfb_pid=$!
  trap 'kill $_xvfb_pid 2>/dev/null || true' EXIT
  _xvfb_disp=""
  read -r -t 30 _xvfb_disp <"$_xvfb_dir/display" || true
  rm -rf "$_xvfb_dir"
  if [ -n "$_xvfb_disp" ]; then
    export DISPLAY=":$_xvfb_disp"
  else
    echo "xvfb.sh: Xvfb did not start; no display for the tests that need one" >&2
  fi
fi
