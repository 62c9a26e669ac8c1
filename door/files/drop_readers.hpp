#pragma once
// The readers of the drop-file kinds besides DORINFO, behind drop_file_read.

#include "door/files/dos_file.hpp"

// DOOR32.SYS into caller_info and drop_visit.
void door32_read(dos::TextReader& file);
// DOOR.SYS into caller_info and drop_visit; its password line is passed over.
void door_sys_read(dos::TextReader& file);
