#pragma once
// Small services on C strings in place, for names and lines read from files.

// Removes the leading blanks of text in place.
void text_trim_left(char* text);
// Upper-cases the first letter of text and each after a blank , - . / or _,
// lower-cases the others (ASCII only).
void text_proper_case(char* text);
