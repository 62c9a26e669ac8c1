#pragma once
// The minutes won or lost in play handed back to the board beside
// Corvale.Tym, when the sysop sets BRAKMOR_HANDBACK=1: MODUSER.DAT for a
// DOOR32.SYS visit, DOOR.SYS itself for a DOOR.SYS visit. What is handed
// back is minutes_credit(): play and the sysop's keys, not the idle minutes,
// which the board's own clock has charged already.

// True when BRAKMOR_HANDBACK is 1 and the drop file is of a kind handed back to.
bool handback_wanted();
// Removes an old MODUSER.DAT beside a DOOR32.SYS, so that a visit that ends
// without handing back leaves none from an earlier caller.
void handback_prepare();
// Writes the board's file; false when it could not be written.
bool handback_write();
