/*
 * Defines the one shared caller record, zero and empty at start.
 */
#include "door/caller_info.hpp"

CallerInfo caller_info;
