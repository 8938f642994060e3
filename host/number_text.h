// The number-to-text helpers behind every parameter display, and the bounded
// copies every text handed to a host goes through. Plain functions of their
// arguments, free of any host interface: a format adapter, a parameter table
// and the base effect class (whose members call these) share them. Any thread.
//
// Each writes at most maxLen characters and then a terminator after them, so
// the buffer needs at most maxLen + 1 bytes; a negative maxLen writes nothing.
#pragma once

// A fixed-point text of eight characters for ordinary values, sign and point
// included, digits truncated (never rounded): 0.7f reads "0.699999", -12
// "-12.0000". "Huge!" beyond eight digits, "NaN" for a value that is no number.
void float2string(float value, char* text, int maxLen);
// A decimal integer without leading zeros; 0 gives an empty text. "Huge!" from 100000000.
void int2string(int value, char* text, int maxLen);

// Copies source up to its terminator, at most maxLen characters, then a terminator
// and nothing more, as every text handed to the host is copied (no padding).
void vstCopyText(char* dest, const char* source, int maxLen);
// Appends to the text in dest so that it holds at most maxLen characters.
void vstAppendText(char* dest, const char* source, int maxLen);
