// Protocol output, the dialogue log and the version text.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ground/options.h"
#include "ground/output.h"

namespace {

// A short version; when it is empty the build date stands in for it.
constexpr const char* VERSION = "0.1";

// Search threads may report too: whole lines go out one at a time.
std::mutex output_lock;

bool log_enabled() { return option_find("Log") != nullptr && option_is_on("Log"); }

}  // namespace

void log_line(char direction, const char* text) {
  if (!log_enabled()) return;
  FILE* log = fopen(LOG_FILE_NAME, "a");
  if (log == nullptr) return;  // an unwritable log is skipped
  fprintf(log, "%c %s\n", direction, text);
  fclose(log);
}

void send_line(const char* format, ...) {
  char line[OUTPUT_LINE_SIZE + 1];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(line, OUTPUT_LINE_SIZE, format, arguments);
  va_end(arguments);
  if (length < 0) length = 0;
  if (length > OUTPUT_LINE_SIZE - 1) length = OUTPUT_LINE_SIZE - 1;
  line[length] = '\n';
  std::lock_guard<std::mutex> guard(output_lock);
  fwrite(line, 1, static_cast<size_t>(length) + 1, stdout);
  fflush(stdout);
  line[length] = '\0';
  log_line('>', line);
}

void version_format(const char* version, const char* build_date, char* buffer, int size) {
  if (size <= 0) return;
  if (version != nullptr && version[0] != '\0') {
    snprintf(buffer, static_cast<size_t>(size), "%s", version);
    return;
  }
  static const char MONTHS[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char month_name[4] = {};
  int day = 0;
  int year = 0;
  int month = 0;
  if (sscanf(build_date, "%3s %d %d", month_name, &day, &year) == 3) {
    const char* found = strstr(MONTHS, month_name);
    if (found != nullptr && strlen(month_name) == 3 && (found - MONTHS) % 3 == 0) {
      month = static_cast<int>(found - MONTHS) / 3 + 1;
    }
  }
  snprintf(buffer, static_cast<size_t>(size), "%02d/%02d/%02d", day, month, year % 100);
}

const char* version_text() {
  static char text[32];
  if (text[0] == '\0') version_format(VERSION, __DATE__, text, sizeof text);
  return text;
}
