#pragma once
// Marks a function that takes a printf format so the compiler checks its arguments against the
// printf the program really runs. MinGW's default archetype is the Microsoft runtime's, which
// knows no %zu or %lld; our Windows builds use MinGW's own C99 printf, so they check by that one.

#if defined(__MINGW32__)
#define ORVYN_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(gnu_printf, format_index, first_argument)))
#else
#define ORVYN_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))
#endif
