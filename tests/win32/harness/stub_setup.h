// Brings a test program to the state start-up leaves the stub in before its checks: signatures
// completed, CRC table built, the work buffers and text blocks allocated, the resource block
// unpacked (so CatalogueText works). Needs sfxcore, sfxresources and sfxcodec.
#pragma once

namespace winetest {

// Idempotent; fails the calling test (gtest ASSERT) when the resources do not unpack.
void PrepareStartupState();

}  // namespace winetest
