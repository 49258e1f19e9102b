#pragma once

#include <cstdint>

#include "runtime/fixed_point.hpp"
#include "runtime/object.hpp"

namespace up_core::up_lang {
class uc_String;
}

namespace up_nivra::up_mode {

// A screen mode: the object through which the program draws. It holds the
// text state, the view offset and the frame-time state, and implements every
// shape, text and timing operation on top of the primitives a concrete mode
// supplies: width, height, and the integer setPixel, drawHLine and drawVLine,
// always called as virtual operations. The declaration order below is the
// order of the operation table.
class uc_ScreenMode : public up_core::up_lang::uc_Object {
public:
    using uc_String = up_core::up_lang::uc_String;

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    // Frame pacing.
    virtual SFixed fps();
    virtual void flush();

    virtual void setTextPosition(SFixed x, SFixed y);
    virtual void setTextColor(long colour);

    virtual long width() = 0;
    virtual long height() = 0;

    // Shapes. Every SFixed overload subtracts the view offset from its
    // positions unless screenSpace is set, floors its arguments and calls the
    // integer overload.
    virtual void setPixel(SFixed x, SFixed y, long colour, bool screenSpace);
    virtual void setPixel(unsigned long x, unsigned long y, long colour);
    virtual void drawHLine(SFixed x, SFixed y, SFixed w, long colour, bool screenSpace);
    virtual void drawHLine(long x, long y, long w, long colour);
    virtual void drawVLine(SFixed x, SFixed y, SFixed h, long colour, bool screenSpace);
    virtual void drawVLine(long x, long y, long h, long colour);
    virtual void drawRect(SFixed x, SFixed y, SFixed w, SFixed h, long colour, bool screenSpace);
    virtual void drawRect(long x, long y, long w, long h, long colour);
    virtual void fillRect(SFixed x, SFixed y, SFixed w, SFixed h, long colour, bool screenSpace);
    virtual void fillRect(long x, long y, long w, long h, long colour);
    virtual void drawCircle(SFixed x, SFixed y, SFixed r, long colour, bool screenSpace);
    virtual void drawCircle(long x, long y, long r, long colour);
    virtual void fillCircle(SFixed x, SFixed y, SFixed r, long colour, bool screenSpace);
    virtual void fillCircle(long x, long y, long r, long colour);
    virtual void drawLine(SFixed x0, SFixed y0, SFixed x1, SFixed y1, long colour, bool screenSpace);
    virtual void drawLine(long x0, long y0, long x1, long y1, long colour);
    virtual void fillTriangle(long x0, long y0, long x1, long y1, long x2, long y2, signed char colour);

    // Text.
    virtual long textHeight();
    virtual long textWidth(uc_String* s);
    virtual void println(uc_String* s);
    virtual void print(uc_String* s);
    virtual void print(unsigned long v);
    virtual void print(long v);
    virtual void print(SFixed v);
    virtual void putchar(char c);

    // Frames counted for each frame-time sample.
    static constexpr long framesPerSample = 64;
    // Milliseconds taken by the last complete sampling period of flush.
    static long frameTime;

    const uint8_t* font; // null: text draws nothing
    long textLeft;       // x at which a new line starts
    long textWrap;       // the cursor moves to the next line once its x reaches this
    long lineSpacing;    // rows added to the font height for the line advance
    long charSpacing;    // columns added to a glyph's width for the cursor advance
    SFixed textX;        // cursor: top-left pixel of the next glyph cell
    SFixed textY;
    long textColor;
    SFixed cameraX; // view offset of the SFixed drawing overloads
    SFixed cameraY;
    unsigned long sampleTime; // clock at the last frame-time sample, milliseconds
    long framesToSample;      // flush calls left before the next sample

protected:
    uc_ScreenMode();

private:
    // View coordinates to screen coordinates, unless they already are.
    void toScreen(SFixed& x, SFixed& y, bool screenSpace) const;
    // Every character of a NUL-terminated text through putchar.
    void putText(const char* text);
};

} // namespace up_nivra::up_mode
