// UCI options, held as text in two option sets (0 for play, 1 for the match test).
#pragma once

constexpr int OPTION_SLOTS = 256;
constexpr int OPTION_VALUE_SIZE = 256;

struct option_row {
  const char* name;  // null in the row that ends a set
  char value[OPTION_VALUE_SIZE];
};

void options_init();
void option_set_select(int n);
const option_row* option_set_rows(int n);
option_row* option_find(const char* name);
bool option_assign(const char* name, const char* value);
const char* option_get(const char* name);
bool option_is_on(const char* name);
int option_int(const char* name);
const char* option_text(const char* name);
// A button carries no value: setting it only sets off its effect.
bool option_is_button(const char* name);
void options_declare();
