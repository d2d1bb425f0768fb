// The machine probe: read from the system's own report files.
#include "ground/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int machine_runnable_threads() {
  // The fourth field of the load average file: "<runnable>/<all>".
  FILE* file = fopen("/proc/loadavg", "re");
  if (file == nullptr) return -1;
  char text[128];
  const size_t length = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  if (length == 0) return -1;
  text[length] = '\0';
  const char* field = text;
  for (int blanks = 0; blanks < 3 && field != nullptr; blanks++) {
    field = strchr(field, ' ');
    if (field != nullptr) field++;
  }
  if (field == nullptr || *field < '0' || *field > '9') return -1;
  return atoi(field);
}
