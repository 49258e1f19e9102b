// The state protocol of one pass of the state machine: which hooks run, on
// which state, in which order.
#include "framework/game.hpp"
#include "framework/state_machine.hpp"
#include "tests/support/check.hpp"
#include "tests/support/journal.hpp"

using up_nivra::uc_State;
using up_nivra::uc_StateMachine;

namespace {

class Machine : public uc_StateMachine {};

// A journalling state whose preinit may request another state.
class RequestingState : public test_support::JournalState {
public:
    using JournalState::JournalState;

    void preinit() override {
        JournalState::preinit();
        if (requestInPreinit != nullptr) machine->setState(requestInPreinit);
    }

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
    RequestingState* states[] = {new RequestingState('c'), new RequestingState('x'),
                                 new RequestingState('y')};
    auto byName = [&](char name) -> RequestingState* {
        for (RequestingState* s : states)
            if (s->name == name) return s;
        return nullptr;
    };
    for (RequestingState* s : states) s->machine = machine;
    byName(c.requested)->requestInPreinit = byName(c.requestedInPreinit);
    machine->current = byName(c.running);
    machine->setState(byName(c.requested));

    test_support::clearJournal();
    machine->update();

    const bool ok = test_support::journalIs(c.journal) && machine->current == byName(c.runningAfter) &&
                    machine->getState() == byName(c.runningAfter);
    test_support::check(ok, c.what);
}

} // namespace

int main() {
    for (const Case& c : cases) runCase(c);

    // The Game runs the same protocol around its initial state, pass after pass.
    test_support::JournalState* initial = new test_support::JournalState('x');
    up_nivra::uc_Game* game = new up_nivra::uc_Game(nullptr, initial);
    test_support::clearJournal();
    game->update();
    game->update();
    CHECK(test_support::journalIs("x.preinit x.init x.update x.update"));
    CHECK(up_nivra::uc_Game::instance == game);
    CHECK_EQUAL(game->handles, 1);

    test_support::finish();
}
