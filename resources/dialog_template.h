// Serialises a dialog description into the in-memory template that DialogBoxIndirectParamA takes.
//
// Layout (non-extended DLGTEMPLATE, little-endian, strings UTF-16 with a 0x0000 terminator):
//   DWORD style, DWORD exStyle, WORD item count, short x, y, cx, cy,
//   WORD 0 (no menu), WORD 0 (no window class), title,
//   [only with DS_SETFONT: WORD point size, face name],
//   then per item, each starting on a DWORD boundary counted from the template's first byte:
//   DWORD style, DWORD exStyle, short x, y, cx, cy, WORD id,
//   class (0xFFFF + atom of a predefined class, or the class name), title, WORD 0 (no creation data).
// The texts are ASCII, so each character widens to one UTF-16 unit.
#pragma once
#include <cstdint>
#include <vector>

#include "resources/resource_sources.h"

std::vector<uint8_t> BuildDialogTemplate(const DialogDescription& dialog);
