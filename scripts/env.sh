# Sourced by the test and run scripts: the environment that keeps a development machine safe.
# Nothing may reboot, power off, set the clock or reach the real master's network.
export DISABLE_REBOOT_ON_EXIT=1
export SHELL_CMD_RESTART="${SHELL_CMD_RESTART_SAFE:-true}"
export SHELL_CMD_SHUTDOWN="${SHELL_CMD_SHUTDOWN_SAFE:-true}"
# The round automaton's power commands (the master's power orders): harmless here.
export POWER_CMD_SHUTDOWN_SCRIPT=/bin/true POWER_CMD_POWER_OFF=/bin/true POWER_CMD_DELAYED_REBOOT=/bin/true
export POWER_CMD_INTERFACE_DOWN=/bin/true POWER_CMD_RESTART_SCRIPT=/bin/true
# The master controller's address (built-in default 10.5.10.254) is overridden to loopback.
export STATION_MASTER_HOST="${STATION_MASTER_HOST:-127.0.0.1}"
# Serial devices: the drivers open pseudo-terminals only (pty pairs with simulated peers), and
# "AUTO" scans only the ports listed in STATION_SERIAL_AUTO_PORTS, so nothing touches a real port.
export STATION_SERIAL_PTY_ONLY=1
# The touch calibration writes its X configuration file here instead of the X server's directory.
export STATION_XORG_CONF_DIR="${STATION_XORG_CONF_DIR:-${TMPDIR:-/tmp}/station-xorg.conf.d}"
mkdir -p "$STATION_XORG_CONF_DIR"
