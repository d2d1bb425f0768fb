// Protocol output, the dialogue log and the version text.
#pragma once

constexpr int OUTPUT_LINE_SIZE = 4096;
constexpr int MOVE_TEXT_SIZE = 256;

// The name of the protocol log, written in the current directory when Log is on.
constexpr const char* LOG_FILE_NAME = "quorvel.log";

// Writes one whole line to standard output (search threads may report too: lines never
// mix) and to the log.
void send_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends one line ("< text" for input, "> text" for output) to the log when Log is on.
void log_line(char direction, const char* text);
const char* version_text();
// The version text built from a version constant and a compiler date ("Mmm dd yyyy"):
// the constant itself, or the date as "dd/mm/yy" when the constant is empty.
void version_format(const char* version, const char* build_date, char* buffer, int size);
