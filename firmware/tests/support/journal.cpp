/*
 * Hooks are appended to one shared text with a single space between entries, so one string
 * comparison checks both which hooks ran and their order since the last clearJournal().
 */
#include "tests/support/journal.hpp"

#include <cstring>

#include "tests/support/semihosting.hpp"

namespace test_support {

char journal[160];

void clearJournal() { journal[0] = '\0'; }

void note(char state, const char* hook) {
    size_t n = strlen(journal);
    if (n != 0) journal[n++] = ' ';
    journal[n++] = state;
    journal[n++] = '.';
    strcpy(journal + n, hook);
}

bool journalIs(const char* expected) {
    if (strcmp(journal, expected) == 0) return true;
    print("  journal: ");
    print(journal);
    print("\n");
    return false;
}

} // namespace test_support
