// The stub's own header record, in its initialised data (own_header.cpp).
#pragma once
#include "format/sfx_header.h"

// Volatile: the building tool changes the record in the file after compilation, so the compiler
// must never fold its values.
extern volatile SfxHeaderRecord SfxHeader;
