// A class whose __mark__ forgets one of its fields: the collection frees the
// string that only the field holds, and the program then reads it. The
// emulator's memory checker stops at that read.
#include "runtime/object.hpp"
#include "runtime/ref.hpp"
#include "runtime/string.hpp"
#include "tests/support/check.hpp"

using namespace up_core::up_lang;

namespace {

class Holder : public uc_Object {
public:
    long __sizeof__() override { return sizeof(Holder); }
    void __mark__(int mode) override { markSelf(mode); } // `text` is not shaded

    uc_String* text = nullptr;
};

uc_StaticRef<Holder> holder;

// Out of main's frame, so that no stack word keeps the string; the scratch
// registers that may still hold it are cleared before the collection.
__attribute__((noinline)) void fill() {
    holder->text = new uc_String("forgotten");
    asm volatile("movs r0, #0\n movs r1, #0\n movs r2, #0\n movs r3, #0" ::: "r0", "r1", "r2", "r3");
}

} // namespace

int main() {
    holder = new Holder();
    fill();
    uc_Object::__gc__();
    const char* volatile text = holder->text->data;
    CHECK(text != nullptr);
    test_support::finish();
}
