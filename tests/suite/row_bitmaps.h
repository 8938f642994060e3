// The pictures of the plug-in under test, in programs that link every
// plug-in's effect: each table sits under its own name (<ns>::bitmaps::
// findResource), and the library-wide lookup the toolkit calls answers from
// the one a test has chosen.
#pragma once

#include "gui/resources.h"

namespace suite {

using BitmapLookup = const gui::BitmapResource* (*)(long id, int scale);

// The table gui::findBitmapResource answers from from now on; null: none.
void useBitmaps(BitmapLookup lookup);

}  // namespace suite
