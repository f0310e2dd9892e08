# Sourced: when there is no display, starts a private Xvfb and exports DISPLAY; it ends with the shell.
if [ -z "${DISPLAY:-}" ]; then
  _xvfb_size="${XVFB_SCREEN:-1920x1080x24}"
  for _n in $(seq 91 160); do
    if [ ! -e "/tmp/.X11-unix/X$_n" ] && [ ! -e "/tmp/.X$_n-lock" ]; then _xvfb_disp=$_n; break; fi
  done
  Xvfb ":$_xvfb_disp" -screen 0 "$_xvfb_size" -nolisten tcp >/dev/null 2>&1 &
  _xvfb_pid=$!
  trap 'kill $_xvfb_pid 2>/dev/null || true' EXIT
  for _i in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$_xvfb_disp" ] && break; sleep 0.05; done
  export DISPLAY=":$_xvfb_disp"
fi
