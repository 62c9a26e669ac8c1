#pragma once

// The help page and the two scoring tables, each blanked after its key.
void help_show();
