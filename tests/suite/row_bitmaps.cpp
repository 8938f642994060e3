/*
 * Keeps the bitmap table a test chose and answers the toolkit's library-wide lookup from it.
 */
#include "tests/suite/row_bitmaps.h"

namespace {

suite::BitmapLookup current = nullptr;

}  // namespace

void suite::useBitmaps(BitmapLookup lookup) { current = lookup; }

const gui::BitmapResource* gui::findBitmapResource(long id, int scale) {
    // Until a table is chosen, or after choosing null, each lookup answers null.
    return current ? current(id, scale) : nullptr;
}
