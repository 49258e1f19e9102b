#pragma once
// A journal of state hooks: states named by one letter note every hook the
// state machine calls on them, in order, as "x.preinit c.shutdown x.init
// x.update".
#include "framework/state.hpp"

namespace test_support {

extern char journal[160];

void clearJournal();
void note(char state, const char* hook);
// True when the journal holds `expected`; otherwise prints the journal.
bool journalIs(const char* expected);

class JournalState : public up_nivra::uc_State {
public:
    explicit JournalState(char name) : name(name) {}
    void preinit() override { note(name, "preinit"); }
    void init() override { note(name, "init"); }
    void update() override { note(name, "update"); }
    void shutdown() override { note(name, "shutdown"); }

    char name;
};

} // namespace test_support
