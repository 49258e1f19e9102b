#include "chime.hpp"

#include "type_ids.hpp"

uc_Chime::uc_Chime() : remaining(0) {}

long uc_Chime::__sizeof__() { return sizeof(uc_Chime); }

bool uc_Chime::__instanceof__(unsigned long id) { return id == program_type_id::Chime; }

long uc_Chime::nextSample() {
    const long left = remaining;
    if (left <= 0) return 128;
    remaining = left - 1;
    // The half wave lengthens from 4 to 12 samples as the chime runs out.
    const long halfWave = 12 - 8 * left / length;
    return left / halfWave % 2 == 0 ? 168 : 88;
}

void uc_Chime::play() { remaining = length; }
