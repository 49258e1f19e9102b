// The state protocol of one pass of the state machine: which hooks run, on
// which state, in which order.
#include <cstring>

#include "framework/game.hpp"
#include "framework/state_machine.hpp"
#include "tests/support/check.hpp"

using up_nivra::uc_State;
using up_nivra::uc_StateMachine;

namespace {

// The hook calls of one pass, as "x.preinit c.shutdown x.init x.update".
char journal[128];

void note(char state, const char* hook) {
    size_t n = strlen(journal);
    if (n != 0) journal[n++] = ' ';
    journal[n++] = state;
    journal[n++] = '.';
    strcpy(journal + n, hook);
}

class Machine : public uc_StateMachine {};

class JournalState : public uc_State {
public:
    explicit JournalState(char name) : name(name) {}

    void preinit() override {
        note(name, "preinit");
        if (requestInPreinit != nullptr) machine->setState(requestInPreinit);
    }
    void init() override { note(name, "init"); }
    void update() override { note(name, "update"); }
    void shutdown() override { note(name, "shutdown"); }

    char name;
    Machine* machine = nullptr;
    uc_State* requestInPreinit = nullptr;
};

struct Case {
    const char* what;
    char running;            // the current state before the pass, '-' for none
    char requested;          // the state set before the pass
    char requestedInPreinit; // what the requested state's preinit asks for, '-' for nothing
    const char* journal;
    char runningAfter;
};

const Case cases[] = {
    {"first pass", '-', 'x', '-', "x.preinit x.init x.update", 'x'},
    {"requested state already running", 'x', 'x', '-', "x.update", 'x'},
    {"switch", 'c', 'x', '-', "x.preinit c.shutdown x.init x.update", 'x'},
    {"setState inside preinit", 'c', 'x', 'y', "x.preinit c.shutdown y.init y.update", 'y'},
    {"setState inside the first preinit", '-', 'x', 'y', "x.preinit y.init y.update", 'y'},
};

void runCase(const Case& c) {
    Machine* machine = new Machine();
    JournalState* states[] = {new JournalState('c'), new JournalState('x'), new JournalState('y')};
    auto byName = [&](char name) -> JournalState* {
        for (JournalState* s : states)
            if (s->name == name) return s;
        return nullptr;
    };
    for (JournalState* s : states) s->machine = machine;
    byName(c.requested)->requestInPreinit = byName(c.requestedInPreinit);
    machine->current = byName(c.running);
    machine->setState(byName(c.requested));

    journal[0] = '\0';
    machine->update();

    bool ok = strcmp(journal, c.journal) == 0 && machine->current == byName(c.runningAfter) &&
              machine->getState() == byName(c.runningAfter);
    if (!ok) {
        test_support::print(c.what);
        test_support::print(": ");
        test_support::print(journal);
        test_support::print("\n");
    }
    test_support::check(ok, c.what);
}

} // namespace

int main() {
    for (const Case& c : cases) runCase(c);

    // The Game runs the same protocol around its initial state, pass after pass.
    JournalState* initial = new JournalState('x');
    up_nivra::uc_Game* game = new up_nivra::uc_Game(nullptr, initial);
    journal[0] = '\0';
    game->update();
    game->update();
    CHECK(strcmp(journal, "x.preinit x.init x.update x.update") == 0);
    CHECK(up_nivra::uc_Game::instance == game);
    CHECK_EQUAL(game->handles, 1);

    test_support::finish();
}
