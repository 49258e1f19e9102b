#pragma once

// The blob field: the contribution of one source to a pixel, by the pixel's offset from
// the source. 256 rows (vertical distance 0 … 255) of 512 columns (horizontal distance
// column − 256, so −256 … 255), row-major, in flash. The table is generated when the image
// is built, by field_table_generator.cpp.
class uc_vimble {
public:
    static constexpr int rows = 256;
    static constexpr int columns = 512;

    static const unsigned char* bin() { return table; }

private:
    static const unsigned char table[rows * columns];
};
