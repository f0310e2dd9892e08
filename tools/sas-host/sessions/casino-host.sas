# What a casino host trips on, checked against a running station the way a standard host polls it.
# scripts/run.sh starts a station with sas-host polling it; give the session to that sas-host:
#
#   build/tools/sas-host/sas-host --send run/sas-host.sock script tools/sas-host/sessions/casino-host.sas
#
# Each "expect" checks the report of the command before it; the last line counts the checks. It
# takes about two rounds of the wheel (the real-time checks wait for a winning number).
sync

# Nothing addressed to 0 is answered: on a multi-drop line every machine would answer at once.
bcastread 1a
expect no answer
bcastbad 02
expect no answer
bcastbad 7f 01 02 20 26 10 00 00
expect no answer
bcast 0e 00
expect no answer

# The game identity a host reads at start: one game, game 1, the same identity everywhere, and
# what the station read of its machine, never the defaults of a load that did not finish (paytable
# 000000, base percentage 0, max bet 255 for none, serial number "no-serial").
games
expect 1 implemented, selected 1, enabled 1
expect identity consistent
expect-not paytable 000000
expect-not base 0000
expect-not max bet 255
expect-not serial "no-serial"

# The ROM signature is answered for any seed (the first ask may find it still being computed).
romsig 0000
expect rom signature
romsig 5c45
expect rom signature

# AFT: a cancel is a defined transfer code; with nothing pending the host hears the newest transfer
# as it stands.
aftcancel
expect aft cancel: position
expect-not (unsupported transfer code)

# A transfer in reconciled against what the host reads at once when it is reported complete: the
# credit shows it, or it was refused and nothing moved.
aftreconcile 100 SESSION-IN 20000
expect holds

# In ordinary mode a round's winning number (exception 0x88) is never heard; in real-time mode it
# is, as an event of reel 1 (the first watch outlasts a round of the run command's; the second
# ends at the event, or after two rounds).
realtime off
expect acknowledged
watch 30000
expect-not 88
realtime on
expect acknowledged
watch 45000 until rt 88
expect rt 88
realtime off
expect acknowledged

# A burst of line noise costs the next poll nothing, and the log is not flooded.
noise 4096 7 polls
wait 500
sync
r 1a
expect answer 01 1a

# A fragment run straight into a poll: on a line with the wake-up bit the poll is answered; on a
# pseudo-terminal (no ninth bit) it goes with the fragment. Either way the next poll is answered.
fragment 01 then 1a
wait 100
r 1a
expect answer 01 1a

# The answer times as the host sees them.
latency 200

summary
