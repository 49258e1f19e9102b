#pragma once

#include <cstdint>

#include "demo/vimble.hpp"
#include "display/direct.hpp"
#include "framework/program.hpp"
#include "framework/state.hpp"
#include "runtime/array.hpp"
#include "runtime/fixed_point.hpp"
#include "runtime/ref.hpp"
#include "runtime/string.hpp"

// The blob-field demo: the program's one application state. Every update draws one
// frame of the current scene; B steps to the next scene, A clears the screen.
class uc_Main : public up_nivra::uc_State {
public:
    uc_Main();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void update() override;

    // Palette building and its colour arithmetic.
    virtual SFixed abs(SFixed a);
    virtual SFixed mod(SFixed a, SFixed b);
    virtual SFixed mid(SFixed a, SFixed b, SFixed c);
    virtual long mid(long a, long b, long c);
    virtual long hsl(SFixed h, SFixed s, SFixed l);
    virtual void dorun(uc_Array<long, false>* a, long length, long start, long end, long value);
    virtual void colormap(uc_Array<long, false>* stops, long stopCount, uc_Array<short, false>* out,
                          long count);

    // The program's screen, made by the static initialiser; all the demo's drawing goes
    // through it.
    static constexpr up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct>& screen =
        up_nivra::programScreen;

    int64_t lastTime;
    long scene;
    uc_Array<short, false>* line;
    uc_Array<short, false>* palette512A;
    uc_Array<short, false>* palette384A;
    uc_Array<short, false>* palette512B;
    uc_Array<short, false>* palette384B;
    long vimbleCount;
    uc_Array<uc_Vimble, true>* vimbles;

private:
    // The sources the scene sums: 2, 3 or 4.
    long drawnCount() const { return scene % 3 + 2; }
    void createVimbles();
    void moveVimbles();
    void drawField();
    void drawReadout(up_core::up_lang::uc_String* name);
};
