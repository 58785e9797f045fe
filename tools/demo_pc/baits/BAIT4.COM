#!/bin/sh
# BAIT4.COM: a bait program of the BaitWard demo PC. It does nothing
# and ends at once; BaitWard runs it so that a virus resident in memory
# gets the chance to infect it, and then checks it again.
# -------------------------------------------------------------
# -------------------------------------------------------------
# -------------------------------------------------------------
# -------------------------------------------------------------
# -------------------------------------------------------------
# -----------------
exit 66  # the code by which BaitWard knows it ran
#################
# end of BAIT4.COM, 648 bytes
