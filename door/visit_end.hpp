#pragma once

// The normal end: the record, the log, the farewell, the closing notice,
// exit code 0. Does not return.
[[noreturn]] void visit_end();
